#pragma once
// One walk of a folder tree that collects the camera's video files per mask, in
// the order the scan visits them. Folder links are followed; a folder already
// visited in this walk (same device and inode) is not entered again, so link
// loops end. Names beginning with "." are skipped, folders that cannot be read
// are skipped silently, and entries are visited in name order.
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

namespace vistrak {

struct TWalkFile {
    std::string name;
    int64_t size = 0;
    std::time_t mtime = 0;
};

struct TWalkDir {
    std::string path;                 // with trailing separator
    std::vector<TWalkFile> files[3];  // accepted files per scan mask
    std::vector<TWalkDir> subdirs;
};

// Walks `folder` (which gets a trailing separator). Returns false when it is not a
// readable folder.
bool WalkFolderTree(const std::string& folder, TWalkDir& root);

// Names of the folders directly inside `folder` that do not begin with ".", in name order.
std::vector<std::string> ListSubfolders(const std::string& folder);

// Names of the regular files (links followed) directly inside `folder`, hidden ones included.
std::unordered_set<std::string> ListRegularFiles(const std::string& folder);

} // namespace vistrak
