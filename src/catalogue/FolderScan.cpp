/*
 * Turns a folder, a volume root or a single file into catalogue records. A folder scan walks the
 * tree once into a TWalkTree, then Emit reads that tree once per mask and EmitOtherCameras comes
 * last. Emit skips a display name that is already listed, so the order of masks and folders
 * decides which file gets the row. Type texts and folder listings are read on first need and kept
 * in the scanner for later files.
 */
#include "FolderScan.h"

#include "ByteSource.h"
#include "NamingRules.h"
#include "SizeText.h"
#include "TextTables.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrak {

namespace {

// Lowers ASCII letters of s only, so tail must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    // The sizes are unsigned: without this test s.size() - n would wrap round for a short name.
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// Compares the mask's text exactly, so "*.AVI" gives -1.
int MaskIndexOfPattern(const std::string& mask)
{
    for (int i = 0; i < 3; ++i)
        if (mask == kScanMasks[i]) return i;
    return -1;
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind(kPathSep);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// rfind with position 0 can match only at the start, so this is a case-sensitive prefix test.
bool IsAcceptedRecordingName(const std::string& name)
{
    return name.rfind("FILE", 0) == 0 || name.rfind("EMER", 0) == 0 || name.rfind("PARK", 0) == 0 ||
           name.rfind("MANU", 0) == 0 || IsFrontMp4Name(name);
}

// The result also indexes TWalkFolder::files. "FILE1A.MP4" gives 2, while "FILE1B.MP4" gives -1.
int MaskIndexOf(const std::string& name)
{
    if (EndsWithNoCase(name, ".avi")) return 0;
    if (EndsWithNoCase(name, ".mov")) return 1;
    if (EndsWithNoCase(name, "a.mp4")) return 2;
    return -1;
}

bool IsOwnCameraName(const std::string& name) { return MaskIndexOf(name) >= 0 && IsAcceptedRecordingName(name); }

namespace {

// "not a regular file (a FIFO)" and the like for a mode that is no regular file.
std::string NotRegularText(mode_t mode) { return std::string("not a regular file (") + FileKindText(mode) + ")"; }

}  // namespace

int64_t FileSizeOf(const std::string& path, std::string* errorText)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        // Saved before close, which may change errno.
        const int err = errno;
        if (fd >= 0) ::close(fd);
        if (errorText) *errorText = std::strerror(err);
        return -1;
    }
    ::close(fd);
    // Opening a folder read-only succeeds, so the kind has to be tested on the opened file.
    if (!S_ISREG(st.st_mode)) {
        if (errorText) *errorText = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : NotRegularText(st.st_mode);
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

// Uses stat alone, which follows links and opens nothing, so a FIFO cannot make it wait.
std::string SourcePathProblem(const std::string& path, bool wantFolder)
{
    struct stat st {};
    if (path.empty()) return std::strerror(ENOENT);
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (wantFolder) return S_ISDIR(st.st_mode) ? std::string() : std::string("not a folder");
    if (S_ISREG(st.st_mode)) return {};
    return S_ISDIR(st.st_mode) ? std::string(std::strerror(EISDIR)) : NotRegularText(st.st_mode);
}

// A mounted root lies on another device than its "..". The root "/" is its own "..", so there the
// inodes are equal. If either stat fails the answer is false.
bool IsVolumeRoot(const std::string& path)
{
    struct stat self {};
    struct stat parent {};
    const std::string folder = WithTrailingSep(path);
    if (::stat(folder.c_str(), &self) != 0 || ::stat((folder + "..").c_str(), &parent) != 0) return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// m_groupSeparator is computed from m_locale, which must therefore stay declared before it.
TFolderScanner::TFolderScanner(TCatalogue& catalogue, const TTextTables& texts, const QLocale& locale)
    : m_catalogue(catalogue), m_texts(texts), m_locale(locale), m_groupSeparator(GroupSeparatorOf(m_locale))
{
}

void TFolderScanner::Emit(const TWalkTree& tree, int mask)
{
    ForEachWalkFolder(tree, [&](const std::string& path, const TWalkFolder& folder) {
        for (const TWalkFile& f : folder.files[mask]) {
            const std::string displayName = DisplayNameForScan(f.name);
            // The key is the display name without its folder, so an equal name in a second folder
            // gets no row.
            if (m_catalogue.IsFileNameListed(displayName)) continue;
            TFileData& d = m_catalogue.Append(displayName, path + f.name);
            d.sDateTime = DateTimeFromName(f.name, f.mtime);
            d.sFileSize = SizeText(static_cast<uint64_t>(f.size), m_groupSeparator);
            d.sType = TypeText(f.name, path);
            if (IsFrontMp4Name(f.name))
                d.sRearFile = RearFileFor(displayName, path,
                                          [this](const std::string& p) { return RearCandidateExists(p); });
        }
    });
}

const std::string& TFolderScanner::TypeText(const std::string& name, const std::string& folder)
{
    return TagText(RecordingTypeTag(name, folder));
}

// Tag 0 stands for no type and gives an empty text. The returned reference stays valid because
// inserting into a std::map moves no element.
const std::string& TFolderScanner::TagText(int tag)
{
    auto it = m_typeTexts.find(tag);
    if (it == m_typeTexts.end())
        it = m_typeTexts.emplace(tag, tag == 0 ? std::string() : m_texts.Text(tag).toStdString()).first;
    return it->second;
}

// Looks the name up in a listing of its folder instead of testing each candidate on disk. The
// substr needs FolderOfPath to return the leading part of path with its separator, so that
// "/sd/F1B.MP4" leaves "F1B.MP4".
bool TFolderScanner::RearCandidateExists(const std::string& path)
{
    const std::string folder = FolderOfPath(path);
    auto it = m_folderFiles.find(folder);
    if (it == m_folderFiles.end()) it = m_folderFiles.emplace(folder, ListRegularFiles(folder)).first;
    return it->second.contains(path.substr(folder.size()));
}

TScanResult TFolderScanner::ScanFolder(const std::string& folder, const std::string& mask)
{
    TScanResult result;
    const int index = MaskIndexOfPattern(mask);
    TWalkTree tree;
    if (index < 0) {
        result.errorText = "unknown mask " + mask;
        return result;
    }
    if (!WalkFolderTree(folder, tree, &result.errorText)) return result;
    Emit(tree, index);
    result.ok = true;
    return result;
}

TScanResult TFolderScanner::ScanFolderAllMasks(const std::string& folder)
{
    TScanResult result;
    TWalkTree tree;
    if (!WalkFolderTree(folder, tree, &result.errorText)) return result;
    // Mask by mask over the whole tree: its .avi files are all listed before the first .mov.
    for (int mask = 0; mask < 3; ++mask) Emit(tree, mask);
    EmitOtherCameras(tree);
    result.ok = true;
    return result;
}

TScanResult TFolderScanner::ScanSourceFolder(const std::string& folder)
{
    // Skips the volume test, so the walk reports an empty path as ENOENT.
    if (folder.empty()) return ScanFolderAllMasks(folder);
    return ScanSourceFolder(folder, IsVolumeRoot(folder));
}

TScanResult TFolderScanner::ScanSourceFolder(const std::string& folder, bool isVolumeRoot)
{
    const std::string base = folder.empty() ? folder : WithTrailingSep(folder);
    if (!isVolumeRoot) {
        // The folder's whole tree, per mask. Scanning each subfolder again afterwards
        // would only find names that are listed already.
        return ScanFolderAllMasks(base);
    }
    TScanResult result;
    const std::vector<std::string> names = ListSubfolders(base, &result.errorText);
    // An empty list alone could also mean a folder without subfolders, so the error text decides.
    if (!result.errorText.empty()) return result;
    // The results are dropped: an unreadable subfolder is skipped, as it is below the root of a
    // walk.
    for (const std::string& name : names) ScanFolderAllMasks(base + name + kPathSep);
    result.ok = true;
    return result;
}

TFolderScanner::TSingleFileResult TFolderScanner::ScanSingleFile(const std::string& path)
{
    TSingleFileResult result;
    // The size (and the check that it is a regular file) first, so that nothing
    // else touches a path that is no regular file.
    const int64_t size = FileSizeOf(path, &result.errorText);
    if (size < 0) return result;
    struct stat st {};
    // A failing stat here only leaves the time at 0; the record is still made.
    const std::time_t mtime = ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;

    const std::string fileName = DisplayNameForFile(NameOf(path));
    TFileData& d = m_catalogue.Append(fileName, path);
    d.sDateTime = DateTimeFromName(fileName, mtime);
    d.sFileSize = SizeText(static_cast<uint64_t>(size), m_locale);
    d.sType = RecordingTypeText(fileName, path, m_texts);
    // Tests the full name, since the masks need the extension that fileName may have lost. Runs
    // last to replace the date and type set above.
    if (!IsOwnCameraName(NameOf(path))) ApplyOtherCameraName(d, path, mtime);
    result.ok = true;
    return result;
}

}  // namespace vistrak
