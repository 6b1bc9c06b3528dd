#pragma once
// Shared body of the reader fuzz targets: the input is the whole file.
#include "TelemetryReaders.h"

#include <cstddef>
#include <cstdint>

namespace vistrak::fuzz {

template <class ReadFn>
void RunReader(const uint8_t* data, size_t size, ReadFn read)
{
    TMemorySource src(data, size);
    TFileData rec;
    std::atomic<int> count{-1};
    TReaderEnv env{"", nullptr, &count};
    read(src, rec, env);
    // Whatever the bytes, the record ends complete, with one graph point per
    // sample and no more samples than the file can hold.
    if (!rec.IsComplete()) __builtin_trap();
    if (rec.arrGSENGraph.size() != rec.arrGSENDATA.size()) __builtin_trap();
    if (rec.arrGSENDATA.size() > size || rec.arrGPSDATA.size() > size) __builtin_trap();
    if (count.load() != -1 && static_cast<size_t>(count.load()) != rec.arrGSENDATA.size()) __builtin_trap();
}

} // namespace vistrak::fuzz
