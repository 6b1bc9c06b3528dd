#pragma once
// Walks a drive, folder or single file and appends the camera's recordings to the
// catalogue, with the naming rules of NamingRules.h.
#include "FileData.h"
#include "FolderWalk.h"
#include "NameProfiles.h"

#include <QLocale>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vistrak {

class TTextTables;

// The three file masks, always used in this order. Each matches the end of a name
// without regard to case.
inline constexpr const char* kScanMasks[] = {"*.avi", "*.mov", "*a.mp4"};

// True when the camera file name is accepted by the scan: it begins with FILE, EMER,
// PARK or MANU, or contains "A.MP4" (case-sensitive).
bool IsAcceptedRecordingName(const std::string& name);
// Index in kScanMasks of the mask that matches the name, or -1.
int MaskIndexOf(const std::string& name);
// True when a folder scan lists the name by the camera's own rules (a mask matches
// and the name is accepted); other cameras' layouts apply only to other names.
bool IsOwnCameraName(const std::string& name);

// Size of a file in bytes, read from the opened file; -1 when it cannot be opened
// or is no regular file, with the reason in *errorText (the system's error text,
// or "not a regular file (a FIFO)" and the like). Never blocks: the file is
// opened without waiting and checked before it is used.
int64_t FileSizeOf(const std::string& path, std::string* errorText = nullptr);

// Why `path` cannot be used as a source of the given kind (a folder when
// wantFolder, else a regular file), or empty when it can: the system's text of
// the error (for a link loop "Too many levels of symbolic links"), "not a
// folder" or "not a regular file (a FIFO)" and the like. Never blocks.
std::string SourcePathProblem(const std::string& path, bool wantFolder);

// What a scan reports about its source.
struct TScanResult {
    bool ok = false;
    std::string errorText;  // why the source could not be read (empty when ok)
};

// True when path is the root of a mounted volume (the root of a drive).
bool IsVolumeRoot(const std::string& path);

class TFolderScanner {
public:
    TFolderScanner(TCatalogue& catalogue, const TTextTables& texts, const QLocale& locale = QLocale());

    // Appends the accepted files matching one mask in folder and all its subfolders,
    // depth-first: a folder's own files first, then each subfolder's tree.
    // Subfolders that cannot be read are skipped; the result is not ok (and nothing
    // is appended) only when `folder` itself cannot be read.
    TScanResult ScanFolder(const std::string& folder, const std::string& mask);
    // The same as ScanFolder with each of the three masks in turn, walking the tree once.
    TScanResult ScanFolderAllMasks(const std::string& folder);
    // A folder source: the folder's whole tree; for the root of a volume only the
    // trees of its subfolders (its own files are not scanned). Not ok when the
    // folder cannot be read.
    TScanResult ScanSourceFolder(const std::string& folder);
    // The same with the volume-root test already made.
    TScanResult ScanSourceFolder(const std::string& folder, bool isVolumeRoot);

    using TSingleFileResult = TScanResult;
    // A single-file source: one record, named without ".AVI", ".MOV" or ".MP4".
    // Appends nothing when the file's size cannot be read or it is no regular file.
    TSingleFileResult ScanSingleFile(const std::string& path);

private:
    void Emit(const TWalkTree& tree, int mask);
    const std::string& TypeText(const std::string& name, const std::string& folder);
    const std::string& TagText(int tag);
    bool RearCandidateExists(const std::string& path);

    // Other cameras' names (OtherCameraScan.cpp): after the camera's own, the files
    // of the tree named by another layout, front and rear paired into one row.
    void EmitOtherCameras(const TWalkTree& tree);
    // The appended record, or none when the name is listed already or the file went.
    TFileData* AppendOtherCamera(const std::string& folder, const TWalkFile& file, const TNameMatch& match,
                                 const std::string& dir, const std::string& rear);
    // The set's channels beside front and rear that lie beside `file`, into the record.
    void AddSetChannels(TFileData* record, const std::string& folder, const TWalkFile& file, const TNameMatch& match);
    std::string FindPartner(const std::string& folder, const std::string& name, const TNameMatch& match,
                            TNameChannel channel);
    // A single file named by another layout: date and type by that layout.
    void ApplyOtherCameraName(TFileData& record, const std::string& path, std::time_t mtime);

    TCatalogue& m_catalogue;
    const TTextTables& m_texts;
    QLocale m_locale;
    std::string m_groupSeparator;
    std::map<int, std::string> m_typeTexts;  // by tag, in the language current at the scan
    // Regular files per folder, read once per scan for the rear-file candidates.
    std::unordered_map<std::string, std::unordered_set<std::string>> m_folderFiles;
    // Files of other cameras' names per folder of the tree being emitted.
    std::unordered_map<std::string, std::unordered_set<std::string>> m_walkedOthers;
};

}  // namespace vistrak
