#pragma once
// Events of a trip: G-sensor jolts above a threshold and recordings of the event
// type, as moments of the trip (milliseconds from its start), and the moves to the
// previous and next of them.
#include <cstdint>
#include <string>
#include <vector>

namespace vistrak {

struct TGSensorData;

// CameraEvent: the moment a camera saved a folder of recordings for (its event file).
enum class TEventKind { Jolt, EventRecording, CameraEvent };

struct TTripEvent {
    int64_t iAtMs = 0;  // from the start of the trip
    TEventKind kind = TEventKind::Jolt;
};

// The default threshold of a jolt, in g (the settings file may set another).
inline constexpr double kDefaultJoltG = 0.5;
// Samples above the threshold closer than this to the jolt before belong to it.
inline constexpr int64_t kJoltMergeMs = 2000;

// Raw G-sensor counts per g of a recording's samples, by its file's extension:
// 16 for .MOV and .AVI; the .MP4 records carry thousandths of a g.
double CountsPerG(const std::string& path);

// The jolts of one recording: the moments (ms from the recording's start, the
// samples spread evenly over its length) where the acceleration departs from the
// recording's resting value (the median of each axis, which holds gravity and the
// sensor's mounting) by at least thresholdG. One jolt per burst: samples within
// kJoltMergeMs of the last one above the threshold add none.
std::vector<int64_t> JoltTimesMs(const std::vector<TGSensorData>& samples, int64_t lengthMs, double countsPerG,
                                 double thresholdG);

// Sorts events by time and drops doubles (the same moment twice).
void SortEvents(std::vector<TTripEvent>& events);

// The first event more than `marginMs` after posMs, or -1.
int NextEventIndex(const std::vector<TTripEvent>& events, int64_t posMs, int64_t marginMs = 500);
// The last event more than `marginMs` before posMs (so that a press just after an
// event goes on to the one before it), or -1.
int PreviousEventIndex(const std::vector<TTripEvent>& events, int64_t posMs, int64_t marginMs = 1500);

}  // namespace vistrak
