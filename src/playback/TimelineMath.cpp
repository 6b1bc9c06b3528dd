/*
 * Stateless integer conversions between slider positions and times, multiplying before dividing to
 * keep precision.
 */
#include "TimelineMath.h"

namespace vistrak {

int64_t ThumbForTime(int64_t max, int64_t t, int64_t duration) { return duration > 0 ? max * t / duration : 0; }

int64_t TimeForThumb(int64_t max, int64_t position, int64_t duration)
{
    return max > 0 ? duration * position / max : 0;
}

bool EntersAnotherSecond(int64_t apts, int64_t oldApts) { return apts / 1000000 != oldApts / 1000000; }

// With a duration of 60000000, positions from 59500000 on count as near the end.
bool IsNearEnd(int64_t apts, int64_t duration) { return apts + kEndMarginUs >= duration; }

}  // namespace vistrak
