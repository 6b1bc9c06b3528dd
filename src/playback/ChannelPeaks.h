#pragma once
// Peak levels of a block of decoded sound, for the two level meters.
#include <cstdint>

namespace vistrak {

struct TChannelPeaks {
    int PeakEven = 0;  // largest magnitude over channels 0, 2, 4, ... (left meter)
    int PeakOdd = 0;   // over channels 1, 3, 5, ... (right meter)
};

// One pass over `size` bytes of interleaved 16-bit signed samples of `channels`
// channels; bytes beyond the last whole frame are ignored. Magnitudes run 0..32768.
TChannelPeaks MeasureChannelPeaks(const int16_t* samples, int size, int channels);

// Meter position of a peak: Round(peak * 100 / 32768), halves to even.
int MeterLevelOfPeak(int peak);

}  // namespace vistrak
