#include "ContainerTime.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace vistrak {

namespace {

// Seconds between 1904-01-01 (the container's epoch) and 1970-01-01.
constexpr int64_t kEpoch1904To1970 = 2082844800;
// A damaged file could chain very many tiny boxes; the header is near the top.
constexpr int kMaxBoxes = 4096;

uint32_t Be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t Be64(const unsigned char* p) { return (uint64_t(Be32(p)) << 32) | Be32(p + 4); }

bool ReadAt(int fd, int64_t pos, unsigned char* buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buf + done, n - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Finds the box `type` among the boxes from `begin` to `end`; its payload's range
// goes to *payload and *payloadEnd.
bool FindBox(int fd, int64_t begin, int64_t end, const char* type, int64_t* payload, int64_t* payloadEnd)
{
    int64_t pos = begin;
    for (int count = 0; count < kMaxBoxes && pos + 8 <= end; ++count) {
        unsigned char head[16];
        if (!ReadAt(fd, pos, head, 8)) return false;
        int64_t size = Be32(head);
        int64_t headSize = 8;
        if (size == 1) {
            if (pos + 16 > end || !ReadAt(fd, pos + 8, head + 8, 8)) return false;
            const uint64_t large = Be64(head + 8);
            if (large > static_cast<uint64_t>(end - pos)) return false;
            size = static_cast<int64_t>(large);
            headSize = 16;
        } else if (size == 0) {
            size = end - pos;  // the box runs to the end
        }
        if (size < headSize || size > end - pos) return false;
        if (std::memcmp(head + 4, type, 4) == 0) {
            *payload = pos + headSize;
            *payloadEnd = pos + size;
            return true;
        }
        pos += size;
    }
    return false;
}

}  // namespace

bool ReadMovieCreationTime(const std::string& path, int64_t* secondsSince1970)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = false;
    const off_t fileEnd = ::lseek(fd, 0, SEEK_END);
    int64_t moov = 0, moovEnd = 0, mvhd = 0, mvhdEnd = 0;
    unsigned char h[12];
    if (fileEnd > 0 && FindBox(fd, 0, fileEnd, "moov", &moov, &moovEnd) &&
        FindBox(fd, moov, moovEnd, "mvhd", &mvhd, &mvhdEnd) && mvhdEnd - mvhd >= 12 && ReadAt(fd, mvhd, h, 12)) {
        // Version 1 keeps 64-bit times after the version and flags, version 0 32-bit ones.
        uint64_t created = 0;
        if (h[0] == 1) created = Be64(h + 4);
        else if (h[0] == 0) created = Be32(h + 4);
        if (created != 0 && created < (uint64_t(1) << 40)) {
            *secondsSince1970 = static_cast<int64_t>(created) - kEpoch1904To1970;
            ok = true;
        }
    }
    ::close(fd);
    return ok;
}

std::string MovieCreationTimeText(const std::string& path)
{
    int64_t seconds = 0;
    if (!ReadMovieCreationTime(path, &seconds)) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace vistrak
