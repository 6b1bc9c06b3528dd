#pragma once
// Small folder trees of empty (or sparse) camera files for the scan tests.
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vistrak::test {

class TTree {
public:
    TTree() { EXPECT_TRUE(m_dir.isValid()); }
    // A tree inside `parent` (for example FastTempParent()).
    explicit TTree(const QString& parent) : m_dir(parent + "/vistrak-tree-XXXXXX") { EXPECT_TRUE(m_dir.isValid()); }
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

// A folder in memory (/dev/shm) when there is one, else the temporary folder:
// for trees of many thousand folders, whose removal costs ~1 ms a folder on disk.
inline QString FastTempParent()
{
    return ::access("/dev/shm", W_OK | X_OK) == 0 ? QString("/dev/shm") : QDir::tempPath();
}

// A chain of `depth` nested folders named "d" inside the folder `base`, with a
// file at some levels (level 1 is the outermost "d"). Made and removed through
// descriptors, one level at a time, since its paths are far longer than PATH_MAX;
// removed before the tree that holds it.
class TDeepChain {
public:
    TDeepChain(std::string base, int depth, const std::map<int, std::string>& files) : m_base(std::move(base))
    {
        std::filesystem::create_directories(m_base);
        int fd = ::open(m_base.c_str(), O_RDONLY | O_DIRECTORY);
        EXPECT_GE(fd, 0) << m_base;
        for (int level = 1; level <= depth && fd >= 0; ++level) {
            EXPECT_EQ(::mkdirat(fd, "d", 0755), 0) << "level " << level;
            const int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = sub;
            const auto file = files.find(level);
            if (fd >= 0 && file != files.end()) ::close(::openat(fd, file->second.c_str(), O_CREAT | O_WRONLY, 0644));
        }
        if (fd >= 0) ::close(fd);
    }
    ~TDeepChain()
    {
        // Empty the outermost "d", lift its own "d" up beside it, remove it; again.
        const int base = ::open(m_base.c_str(), O_RDONLY | O_DIRECTORY);
        if (base < 0) return;
        for (;;) {
            const int d = ::openat(base, "d", O_RDONLY | O_DIRECTORY);
            if (d < 0) break;
            if (DIR* dir = ::fdopendir(::dup(d))) {
                std::vector<std::string> names;
                while (dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
                ::closedir(dir);
                for (const std::string& n : names)
                    if (n != "." && n != ".." && n != "d") ::unlinkat(d, n.c_str(), 0);
            }
            struct stat st {};
            const bool deeper = ::fstatat(d, "d", &st, AT_SYMLINK_NOFOLLOW) == 0;
            if (deeper) ::renameat(d, "d", base, "d.next");
            ::close(d);
            ::unlinkat(base, "d", AT_REMOVEDIR);
            if (!deeper || ::renameat(base, "d.next", base, "d") != 0) break;
        }
        ::close(base);
    }
    TDeepChain(const TDeepChain&) = delete;
    TDeepChain& operator=(const TDeepChain&) = delete;

    // The path of a level's folder, with trailing "/".
    std::string PathOf(int level) const
    {
        std::string p = m_base + "/";
        for (int i = 0; i < level; ++i) p += "d/";
        return p;
    }

private:
    std::string m_base;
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

}  // namespace vistrak::test
