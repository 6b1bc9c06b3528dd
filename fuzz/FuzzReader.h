#pragma once
// Shared body of the reader fuzz targets: the input is the whole file.
#include "TelemetryReaders.h"

#include <cstddef>
#include <cstdint>

namespace vistrak::fuzz {

// The input in memory, counting the bytes the reader takes from it.
class TCountingSource final : public TByteSource {
public:
    TCountingSource(const uint8_t* data, size_t size) : m_inner(data, size) {}
    int64_t Size() const override { return m_inner.Size(); }
    size_t ReadAt(int64_t off, void* dst, size_t n) override
    {
        const size_t got = m_inner.ReadAt(off, dst, n);
        m_read += got;
        return got;
    }
    uint64_t BytesRead() const { return m_read; }

private:
    TMemorySource m_inner;
    uint64_t m_read = 0;
};

// What a reader may read of an input of `size` bytes: the two tag searches of
// the MOV and AVI readers and their payloads each pass over the file at most
// once, plus the small reads around the tags. A search that starts again with a
// fresh block for every tag of a file packed with tags reads far more.
inline uint64_t ReadBudget(size_t size) { return 6 * static_cast<uint64_t>(size) + 64 * 1024; }

template <class ReadFn>
void RunReader(const uint8_t* data, size_t size, ReadFn read)
{
    TCountingSource src(data, size);
    TFileData rec;
    std::atomic<int> count{-1};
    TReaderEnv env{"", nullptr, &count};
    read(src, rec, env);
    // Whatever the bytes, the record ends complete, with one graph point per
    // sample and no more samples than the file can hold, and the file was read
    // in a bounded number of passes.
    if (!rec.IsComplete()) __builtin_trap();
    if (rec.arrGSENGraph.size() != rec.arrGSENDATA.size()) __builtin_trap();
    if (rec.arrGSENDATA.size() > size || rec.arrGPSDATA.size() > size) __builtin_trap();
    if (count.load() != -1 && static_cast<size_t>(count.load()) != rec.arrGSENDATA.size()) __builtin_trap();
    if (src.BytesRead() > ReadBudget(size)) __builtin_trap();
}

}  // namespace vistrak::fuzz
