/*
 * Serves bytes at a given offset from an open file or a memory buffer. Opening a file checks its
 * kind and takes its size before any read, so a source that was constructed has a valid descriptor
 * until its destructor closes it. Reads carry their own offset and keep no position between calls,
 * and a short count is their only sign of trouble, while opening reports failure by exception.
 */
#include "ByteSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vistrak {

namespace {

// Errors of files that exist but are no regular files.
class TFileKindCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "vistrak.file"; }
    std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

const std::error_category& FileKindCategory()
{
    // Error categories are compared by address, so one shared instance is needed for codes to
    // match.
    static const TFileKindCategory category;
    return category;
}

const char* FileKindText(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    default: return "a special file";
    }
}

TFileSource::TFileSource(const std::string& path)
{
    // Without blocking: opening a FIFO for reading would otherwise wait for a
    // writer. What was opened is checked before anything is read from it.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        // close may overwrite errno, so it is saved first. The destructor does not run when a
        // constructor throws, hence the close on each failing path.
        int err = errno;
        ::close(m_fd);
        throw std::system_error(err, std::generic_category(), "cannot read " + path);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        throw std::system_error(EISDIR, std::generic_category(), "cannot open " + path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(m_fd);
        throw std::system_error(kNotRegularFile, FileKindCategory(),
                                "cannot read " + path + " (" + FileKindText(st.st_mode) + ")");
    }
    // Taken once: Size() does not follow a file that grows later, though ReadAt does.
    m_size = static_cast<int64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

TFileSource::~TFileSource()
{
    if (m_fd >= 0) ::close(m_fd);
}

size_t TFileSource::ReadAt(int64_t off, void* dst, size_t n)
{
    if (off < 0) return 0;
    size_t done = 0;
    auto* out = static_cast<char*>(dst);
    while (done < n) {
        ssize_t r = ::pread(m_fd, out + done, n - done, static_cast<off_t>(off) + static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;  // end of file or a read error: report what we have
        done += static_cast<size_t>(r);
    }
    return done;
}

size_t TMemorySource::ReadAt(int64_t off, void* dst, size_t n)
{
    if (off < 0 || static_cast<uint64_t>(off) >= m_size) return 0;
    // Cannot wrap after the check above. With 100 bytes, offset 90 and n 20 copy 10.
    size_t avail = m_size - static_cast<size_t>(off);
    size_t count = n < avail ? n : avail;
    if (count) std::memcpy(dst, m_data + off, count);
    return count;
}

std::string ReadFileRange(const std::string& FileName, int32_t Start, int32_t Stop)
{
    // Opened before the range is checked, so a missing file throws even for an empty range.
    TFileSource file(FileName);
    if (Stop <= Start || Start < 0) return {};
    std::string out(static_cast<size_t>(Stop - Start), '\0');
    out.resize(file.ReadAt(Start, out.data(), out.size()));
    return out;
}

}  // namespace vistrak
