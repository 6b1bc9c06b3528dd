#include "FolderWalk.h"

#include "FolderScan.h"
#include "NamingRules.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vistrak {

namespace {

using TVisited = std::set<std::pair<dev_t, ino_t>>;

struct TEntry {
    std::string name;
    unsigned char type;
};

// Reads every entry of an open folder, except those whose names begin with ".".
std::vector<TEntry> ReadEntries(DIR* dir)
{
    std::vector<TEntry> entries;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        entries.push_back({e->d_name, e->d_type});
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.name < b.name; });
    return entries;
}

// True when the entry is a folder (following a link).
bool IsFolderEntry(int dirFd, const TEntry& e)
{
    if (e.type == DT_DIR) return true;
    if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
    struct stat st {};
    return ::fstatat(dirFd, e.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// Takes ownership of fd.
void WalkOpenFolder(int fd, TWalkDir& node, TVisited& visited)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    const int dirFd = ::dirfd(dir);
    const std::vector<TEntry> entries = ReadEntries(dir);
    std::vector<const TEntry*> folders;
    for (const TEntry& e : entries) {
        const int mask = e.type == DT_DIR ? -1 : MaskIndexOf(e.name);
        if (mask >= 0 && IsAcceptedRecordingName(e.name)) {
            struct stat st {};
            // A file that vanished, or anything but a regular file or folder, is skipped.
            if (::fstatat(dirFd, e.name.c_str(), &st, 0) != 0) continue;
            if (S_ISREG(st.st_mode))
                node.files[mask].push_back({e.name, static_cast<int64_t>(st.st_size), st.st_mtim.tv_sec});
            else if (S_ISDIR(st.st_mode))
                folders.push_back(&e);
        } else if (IsFolderEntry(dirFd, e)) {
            folders.push_back(&e);
        }
    }
    for (const TEntry* e : folders) {
        const int subFd = ::openat(dirFd, e->name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (subFd < 0) continue;
        struct stat st {};
        if (::fstat(subFd, &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) {
            ::close(subFd);
            continue;
        }
        TWalkDir& sub = node.subdirs.emplace_back();
        sub.path = node.path + e->name + kPathSep;
        WalkOpenFolder(subFd, sub, visited);
    }
    ::closedir(dir);
}

} // namespace

bool WalkFolderTree(const std::string& folder, TWalkDir& root)
{
    root = TWalkDir{};
    if (folder.empty()) return false;
    root.path = WithTrailingSep(folder);
    const int fd = ::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    TVisited visited{{st.st_dev, st.st_ino}};
    WalkOpenFolder(fd, root, visited);
    return true;
}

std::vector<std::string> ListSubfolders(const std::string& folder)
{
    std::vector<std::string> names;
    if (folder.empty()) return names;
    const int fd = ::open(WithTrailingSep(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    for (const TEntry& e : ReadEntries(dir))
        if (IsFolderEntry(::dirfd(dir), e)) names.push_back(e.name);
    ::closedir(dir);
    return names;
}

std::unordered_set<std::string> ListRegularFiles(const std::string& folder)
{
    std::unordered_set<std::string> names;
    if (folder.empty()) return names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names.emplace(e->d_name);
    }
    ::closedir(dir);
    return names;
}

} // namespace vistrak
