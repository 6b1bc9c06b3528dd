#include "ByteSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vistrak {

TFileSource::TFileSource(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        int err = errno;
        ::close(m_fd);
        throw std::system_error(err, std::generic_category(), "cannot read " + path);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        throw std::system_error(EISDIR, std::generic_category(), "cannot open " + path);
    }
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
    size_t avail = m_size - static_cast<size_t>(off);
    size_t count = n < avail ? n : avail;
    if (count) std::memcpy(dst, m_data + off, count);
    return count;
}

std::string ReadFileRange(const std::string& FileName, int32_t Start, int32_t Stop)
{
    TFileSource file(FileName);
    if (Stop <= Start || Start < 0) return {};
    std::string out(static_cast<size_t>(Stop - Start), '\0');
    out.resize(file.ReadAt(Start, out.data(), out.size()));
    return out;
}

} // namespace vistrak
