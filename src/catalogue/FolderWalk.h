#pragma once
// One walk of a folder tree that collects the camera's video files per mask, in
// the order the scan visits them. Folder links are followed; a folder already
// visited in this walk (same device and inode) is not entered again, so link
// loops end. Names beginning with "." are skipped, folders below the walk's root
// that cannot be read are skipped silently, and entries are visited in name order.
//
// The walk keeps its own stack instead of recursing, so the depth of a tree is
// not limited by the thread's stack; what it keeps grows linearly with the depth
// (each folder is stored by its name, not its path), and it holds at most
// kWalkOpenFolders folders open at a time whatever the depth.
#include "NamingRules.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

namespace vistrak {

inline constexpr int kWalkOpenFolders = 32;

// The size of a file whose size and time the walk left unread (a regular file).
inline constexpr int64_t kWalkNotRead = -1;

struct TWalkFile {
    std::string name;
    int64_t size = 0;  // kWalkNotRead: size and mtime not read
    std::time_t mtime = 0;
};

// One folder of a walk. Its path is the path of the folder before it with depth
// - 1 (its parent), its name and a separator; the root's is TWalkTree::root.
struct TWalkFolder {
    std::string name;                 // empty for the root
    int depth = 0;                    // 0 for the root
    std::vector<TWalkFile> files[3];  // accepted files per scan mask
    std::vector<TWalkFile> others;    // files named by another camera's layout (NameProfiles.h)
};

struct TWalkTree {
    std::string root;  // the walked folder, with trailing separator
    // Depth-first: each folder is followed by the trees of its subfolders, in name order.
    std::vector<TWalkFolder> folders;
};

// Walks `folder` (which gets a trailing separator). Returns false when it is not a
// readable folder, with the system's reason in *errorText.
bool WalkFolderTree(const std::string& folder, TWalkTree& tree, std::string* errorText = nullptr);

// Calls fn(path, folder) for each folder of the tree in its order; path ends with
// a separator. The paths are built one after another in one string.
template <class Fn>
void ForEachWalkFolder(const TWalkTree& tree, Fn&& fn)
{
    std::string path = tree.root;
    std::vector<size_t> lengths;  // length of the path at each depth of the current branch
    for (const TWalkFolder& f : tree.folders) {
        if (f.depth == 0) {
            path = tree.root;
        } else {
            path.resize(lengths[static_cast<size_t>(f.depth - 1)]);
            path += f.name;
            path += kPathSep;
        }
        lengths.resize(static_cast<size_t>(f.depth));
        lengths.push_back(path.size());
        fn(static_cast<const std::string&>(path), f);
    }
}

// Names of the folders directly inside `folder` that do not begin with ".", in name
// order. When `folder` cannot be read: none, with the system's reason in *errorText.
std::vector<std::string> ListSubfolders(const std::string& folder, std::string* errorText = nullptr);

// Names of the regular files (links followed) directly inside `folder`, hidden ones included.
std::unordered_set<std::string> ListRegularFiles(const std::string& folder);

}  // namespace vistrak
