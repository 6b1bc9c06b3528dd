/*
 * Finds the loudest magnitude for each of two meters in one pass, then scales a peak to a level of
 * 0 to 100.
 */
#include "ChannelPeaks.h"

namespace vistrak {

TChannelPeaks MeasureChannelPeaks(const int16_t* samples, int size, int channels)
{
    TChannelPeaks peaks;
    if (!samples || size <= 0 || channels <= 0) return peaks;
    const int frames = (size / 2) / channels;
    const int16_t* p = samples;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c, ++p) {
            // Widened to int first: 32768 does not fit int16_t.
            const int magnitude = *p < 0 ? -static_cast<int>(*p) : *p;
            int& peak = (c & 1) ? peaks.PeakOdd : peaks.PeakEven;
            if (magnitude > peak) peak = magnitude;
        }
    }
    return peaks;
}

int MeterLevelOfPeak(int peak)
{
    const int scaled = peak * 100;
    int level = scaled / 32768;
    const int rest = scaled % 32768;
    // A tie goes to the even level: 4096 (12.5) gives 12, 12288 (37.5) gives 38.
    if (2 * rest > 32768 || (2 * rest == 32768 && (level & 1))) ++level;
    return level;
}

}  // namespace vistrak
