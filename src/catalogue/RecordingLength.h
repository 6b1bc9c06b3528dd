#pragma once
// A recording's length from its container's header, without decoding anything.
#include <QString>
#include <cstdint>

namespace vistrak {

// Milliseconds, or 0 when the file cannot be opened or tells no length.
int64_t ProbeLengthMs(const QString& path);

}  // namespace vistrak
