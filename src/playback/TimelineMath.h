#pragma once
// Conversions between playback times (signed 64-bit microseconds) and timeline
// positions, and the test of the end of a recording.
#include <cstdint>

namespace vistrak {

// A recording counts as ended within this margin of its duration.
inline constexpr int64_t kEndMarginUs = 500000;

// Max * t div duration (truncating); 0 when the duration is not positive.
int64_t ThumbForTime(int64_t max, int64_t t, int64_t duration);
// duration * position div Max (truncating); 0 when Max is not positive.
int64_t TimeForThumb(int64_t max, int64_t position, int64_t duration);
// True when the position lies in another whole second than the last update's.
bool EntersAnotherSecond(int64_t apts, int64_t oldApts);
// True when the position is within the end margin of the duration.
bool IsNearEnd(int64_t apts, int64_t duration);

}  // namespace vistrak
