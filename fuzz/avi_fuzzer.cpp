#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vistrak::fuzz::RunReader(data, size,
                             [](auto& src, auto& rec, auto& env) { vistrak::ReadAviTelemetryFrom(src, rec, env); });
    return 0;
}
