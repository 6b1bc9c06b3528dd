/*
 * Looks up the playback factor for a speed slider position.
 */
#include "SpeedTable.h"

#include <algorithm>

namespace vistrak {

double SpeedFactor(int position)
{
    static constexpr double kFactors[] = {0.1, 0.3, 0.7, 1.0, 1.3, 1.7, 2.0};
    // Position -3 reads index 0; 5 is clamped to 3 and gives 2.0.
    return kFactors[std::clamp(position, -3, 3) + 3];
}

}  // namespace vistrak
