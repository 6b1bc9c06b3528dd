#include "FolderWalk.h"

#include "FolderScan.h"
#include "NameProfiles.h"
#include "NamingRules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vistrak {

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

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

// Lists an open folder: its accepted files into `node`, its subfolders' names
// (in name order) into `subfolders`. fd stays open and owned by the caller.
// False when the folder cannot be listed.
bool ListFolder(int fd, TWalkFolder& node, std::vector<std::string>& subfolders)
{
    const int own = ::dup(fd);
    if (own < 0) return false;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return false;
    }
    for (const TEntry& e : ReadEntries(dir)) {
        const int mask = e.type == DT_DIR ? -1 : MaskIndexOf(e.name);
        const bool ownName = mask >= 0 && IsAcceptedRecordingName(e.name);
        // The camera's own names first; another camera's only where those do not apply.
        const TNameMatch other = ownName || e.type == DT_DIR ? TNameMatch() : MatchNameProfile(e.name, {});
        if (other && other.channel == TNameChannel::Rear && e.type == DT_REG) {
            // Most rear files only pair with their front: their size and time are
            // read when one is listed alone (kWalkNotRead).
            node.others.push_back({e.name, kWalkNotRead, 0});
        } else if (ownName || other) {
            struct stat st {};
            // A file that vanished, or anything but a regular file or folder, is skipped.
            if (::fstatat(fd, e.name.c_str(), &st, 0) != 0) continue;
            if (S_ISREG(st.st_mode))
                (ownName ? node.files[mask] : node.others)
                    .push_back({e.name, static_cast<int64_t>(st.st_size), st.st_mtim.tv_sec});
            else if (S_ISDIR(st.st_mode)) subfolders.push_back(e.name);
        } else if (IsFolderEntry(fd, e)) {
            subfolders.push_back(e.name);
        }
    }
    ::closedir(dir);
    return true;
}

// A folder on the walk's stack: the folder being listed and each of its
// ancestors, with the subfolders still to visit.
struct TFrame {
    std::string name;  // name in its parent (the root: its path)
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;  // -1 while closed to keep the number of open folders bounded
    std::vector<std::string> subfolders;
    size_t next = 0;
};

bool SameFolder(int fd, const TFrame& f)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == f.dev && st.st_ino == f.ino;
}

class TWalker {
public:
    explicit TWalker(TWalkTree& tree) : m_tree(tree) {}
    ~TWalker()
    {
        for (TFrame& f : m_stack)
            if (f.fd >= 0) ::close(f.fd);
    }

    bool Run(std::string* errorText)
    {
        const int fd = ::open(m_tree.root.c_str(), kOpenFolderFlags);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) return Fail(fd, errorText);
        m_visited.insert({st.st_dev, st.st_ino});
        TFrame root;
        root.name = m_tree.root;
        root.dev = st.st_dev;
        root.ino = st.st_ino;
        root.fd = fd;
        m_tree.folders.emplace_back();
        if (!ListFolder(fd, m_tree.folders.back(), root.subfolders)) return Fail(fd, errorText);
        Push(std::move(root));

        while (!m_stack.empty()) {
            TFrame& top = m_stack.back();
            if (top.next == top.subfolders.size()) {
                Pop();
                continue;
            }
            const std::string name = std::move(top.subfolders[top.next]);
            ++top.next;
            if (top.fd < 0 && !Reopen(m_stack.size() - 1)) continue;
            Enter(m_stack.back().fd, name);
        }
        return true;
    }

private:
    bool Fail(int fd, std::string* errorText)
    {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        if (errorText) *errorText = std::strerror(err);
        m_tree.folders.clear();
        return false;
    }

    void Enter(int parentFd, const std::string& name)
    {
        const int fd = ::openat(parentFd, name.c_str(), kOpenFolderFlags);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !m_visited.insert({st.st_dev, st.st_ino}).second) {
            ::close(fd);
            return;
        }
        TWalkFolder node;
        node.name = name;
        node.depth = static_cast<int>(m_stack.size());
        TFrame frame;
        frame.name = name;
        frame.dev = st.st_dev;
        frame.ino = st.st_ino;
        frame.fd = fd;
        if (!ListFolder(fd, node, frame.subfolders)) {
            ::close(fd);  // unreadable below the root: skipped silently
            return;
        }
        m_tree.folders.push_back(std::move(node));
        Push(std::move(frame));
    }

    void Push(TFrame frame)
    {
        m_stack.push_back(std::move(frame));
        ++m_open;
        // Close the shallowest open folder; it is opened again when the walk comes
        // back to it and still needs it.
        while (m_open > kWalkOpenFolders) {
            while (m_stack[m_lowestOpen].fd < 0) ++m_lowestOpen;
            Close(m_stack[m_lowestOpen]);
        }
    }

    // Leaves the top folder. Its parent, when closed, is opened again through
    // ".." of the folder being left (the same folder unless that one was reached
    // through a link), so that going back up costs one open per level and the
    // parent can do the same for its own parent. Otherwise Reopen opens it when
    // it is needed.
    void Pop()
    {
        TFrame top = std::move(m_stack.back());
        m_stack.pop_back();
        if (!m_stack.empty()) {
            TFrame& parent = m_stack.back();
            if (parent.fd < 0 && top.fd >= 0) {
                const int fd = ::openat(top.fd, "..", kOpenFolderFlags);
                if (fd >= 0 && SameFolder(fd, parent)) {
                    SetOpen(m_stack.size() - 1, fd);
                } else if (fd >= 0) {
                    ::close(fd);
                }
            }
        }
        Close(top);
        m_lowestOpen = std::min(m_lowestOpen, m_stack.empty() ? 0 : m_stack.size() - 1);
    }

    // Opens the folder at stack index i again, from its nearest open ancestor (or
    // the root's path) down by name, each step checked against the folder first seen.
    bool Reopen(size_t i)
    {
        size_t from = i;
        while (from > 0 && m_stack[from - 1].fd < 0) --from;
        int fd = -1;
        if (from == 0) {
            fd = ::open(m_stack[0].name.c_str(), kOpenFolderFlags);
            if (fd < 0 || !SameFolder(fd, m_stack[0])) {
                if (fd >= 0) ::close(fd);
                return false;
            }
        } else {
            fd = ::openat(m_stack[from - 1].fd, m_stack[from].name.c_str(), kOpenFolderFlags);
            if (fd < 0 || !SameFolder(fd, m_stack[from])) {
                if (fd >= 0) ::close(fd);
                return false;
            }
        }
        for (size_t k = from + 1; k <= i; ++k) {
            const int sub = ::openat(fd, m_stack[k].name.c_str(), kOpenFolderFlags);
            ::close(fd);
            if (sub < 0 || !SameFolder(sub, m_stack[k])) {
                if (sub >= 0) ::close(sub);
                return false;
            }
            fd = sub;
        }
        SetOpen(i, fd);
        return true;
    }

    void SetOpen(size_t i, int fd)
    {
        m_stack[i].fd = fd;
        ++m_open;
        m_lowestOpen = std::min(m_lowestOpen, i);
        while (m_open > kWalkOpenFolders) {
            while (m_stack[m_lowestOpen].fd < 0) ++m_lowestOpen;
            if (m_lowestOpen == i) break;  // never the folder just opened
            Close(m_stack[m_lowestOpen]);
        }
    }

    void Close(TFrame& f)
    {
        if (f.fd < 0) return;
        ::close(f.fd);
        f.fd = -1;
        --m_open;
    }

    TWalkTree& m_tree;
    std::vector<TFrame> m_stack;
    TVisited m_visited;
    int m_open = 0;
    size_t m_lowestOpen = 0;  // no frame below it is open
};

}  // namespace

bool WalkFolderTree(const std::string& folder, TWalkTree& tree, std::string* errorText)
{
    tree = TWalkTree{};
    if (folder.empty()) {
        if (errorText) *errorText = std::strerror(ENOENT);
        return false;
    }
    tree.root = WithTrailingSep(folder);
    return TWalker(tree).Run(errorText);
}

std::vector<std::string> ListSubfolders(const std::string& folder, std::string* errorText)
{
    std::vector<std::string> names;
    const int fd = folder.empty() ? (errno = ENOENT, -1) : ::open(WithTrailingSep(folder).c_str(), kOpenFolderFlags);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        if (errorText) *errorText = std::strerror(err);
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

}  // namespace vistrak
