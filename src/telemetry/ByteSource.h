#pragma once
// Positioned, read-only access to the bytes of a recording: an open file or a
// buffer in memory (the latter for fuzzing and small tests).
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace vistrak {

class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual int64_t Size() const = 0;
    // Copies up to n bytes from offset off into dst; returns the count copied
    // (less than n only at the end of the data, 0 past it or for a negative off).
    virtual size_t ReadAt(int64_t off, void* dst, size_t n) = 0;
};

// The error code (in FileKindCategory) of a path that names something other than
// a regular file or folder: a FIFO, a device, a socket.
constexpr int kNotRegularFile = 1;
const std::error_category& FileKindCategory();
// "a regular file", "a folder", "a FIFO", "a character device" ... for a st_mode.
const char* FileKindText(unsigned mode);

// A regular file opened read-only (without blocking), shared with other readers
// and writers. The constructor throws std::system_error when the file cannot be
// opened or is no regular file (a folder: EISDIR; a FIFO, device or socket:
// kNotRegularFile, with the kind in the message), before any byte is read.
class TFileSource final : public TByteSource {
public:
    explicit TFileSource(const std::string& path);
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    int64_t Size() const override { return m_size; }
    size_t ReadAt(int64_t off, void* dst, size_t n) override;

private:
    int m_fd = -1;
    int64_t m_size = 0;
};

class TMemorySource final : public TByteSource {
public:
    TMemorySource(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    int64_t Size() const override { return static_cast<int64_t>(m_size); }
    size_t ReadAt(int64_t off, void* dst, size_t n) override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

// The Stop - Start bytes of the file from offset Start (fewer when the file ends
// early; none when Stop <= Start). Opens and closes the file; throws
// std::system_error when it cannot be opened.
std::string ReadFileRange(const std::string& FileName, int32_t Start, int32_t Stop);

}  // namespace vistrak
