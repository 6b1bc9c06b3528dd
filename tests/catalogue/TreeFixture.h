#pragma once
// Small folder trees of empty (or sparse) camera files for the scan tests.
#include <QTemporaryDir>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrak::test {

class TTree {
public:
    TTree() { EXPECT_TRUE(m_dir.isValid()); }
    // Root with a trailing "/".
    std::string Root() const { return m_dir.path().toStdString() + "/"; }

    // Creates the file (and its folders); size makes it sparse, mtime sets the write time.
    std::string Touch(const std::string& rel, int64_t size = 0, std::time_t mtime = 0) const
    {
        const std::string path = Root() + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path;
        if (size > 0) {
            EXPECT_EQ(::ftruncate(fd, size), 0);
        }
        ::close(fd);
        if (mtime != 0) {
            const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        return path;
    }
    void MakeDir(const std::string& rel) const { std::filesystem::create_directories(Root() + rel); }
    void Link(const std::string& target, const std::string& rel) const
    {
        std::filesystem::create_directory_symlink(target, Root() + rel);
    }

private:
    QTemporaryDir m_dir;
};

// A local time as time_t.
inline std::time_t LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace vistrak::test
