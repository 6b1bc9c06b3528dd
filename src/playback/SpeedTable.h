#pragma once
// The playback speed steps of the speed track bar.

namespace vistrak {

// Factor of a speed track bar position -3..3: 0.1, 0.3, 0.7, 1.0, 1.3, 1.7, 2.0.
// Positions outside the bar's range take the nearest end.
double SpeedFactor(int position);

}  // namespace vistrak
