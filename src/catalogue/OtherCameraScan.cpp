// The folder scan's part for other cameras' file names (NameProfiles.h): one row
// per recording set, the front file with its rear in the rear-file column and the
// set's other channels (interior, sides) beside them. A rear whose front is
// missing is listed with the channels found beside it, and an interior or side
// channel with neither front nor rear is listed alone, so nothing recorded stays
// hidden. The recordings of an event folder carry the event the camera wrote
// there (ClipEvent.h).
#include "ClipEvent.h"
#include "ContainerTime.h"
#include "FolderScan.h"
#include "NamingRules.h"
#include "SizeText.h"

#include <sys/stat.h>

namespace vistrak {

namespace {

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind(kPathSep);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names without a date take the container's creation time, else the file's own time.
std::string DateTimeOf(const TNameMatch& match, const std::string& path, std::time_t mtime)
{
    if (!match.dateTime.empty()) return match.dateTime;
    const std::string created = MovieCreationTimeText(path);
    return created.empty() ? FormatDateTime(mtime) : created;
}

}  // namespace

std::string TFolderScanner::FindPartner(const std::string& folder, const std::string& name, const TNameMatch& match,
                                        TNameChannel channel)
{
    const std::string partner = PartnerName(name, match, channel);
    if (partner.empty()) return {};
    for (const std::string& candidate : PartnerFolders(folder, channel)) {
        // A folder of the walk that holds files of other cameras' names: those are
        // known, and a partner always has such a name. Others are listed once (cached).
        const auto walked = m_walkedOthers.find(candidate);
        if (walked != m_walkedOthers.end() ? walked->second.contains(partner)
                                           : RearCandidateExists(candidate + partner))
            return candidate + partner;
    }
    return {};
}

TFileData* TFolderScanner::AppendOtherCamera(const std::string& folder, const TWalkFile& file, const TNameMatch& match,
                                             const std::string& dir, const std::string& rear)
{
    const std::string displayName = ProfileDisplayName(file.name);
    if (m_catalogue.IsFileNameListed(displayName)) return nullptr;
    int64_t size = file.size;
    std::time_t mtime = file.mtime;
    if (size == kWalkNotRead) {
        struct stat st {};
        if (::stat((folder + file.name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;  // gone meanwhile
        size = static_cast<int64_t>(st.st_size);
        mtime = st.st_mtim.tv_sec;
    }
    TFileData& d = m_catalogue.Append(displayName, dir);
    d.sDateTime = DateTimeOf(match, folder + file.name, mtime);
    d.sFileSize = SizeText(static_cast<uint64_t>(size), m_groupSeparator);
    d.sType = TagText(match.typeTag);
    d.sRearFile = rear;
    return &d;
}

void TFolderScanner::AddSetChannels(TFileData* record, const std::string& folder, const TWalkFile& file,
                                    const TNameMatch& match)
{
    if (!record) return;
    for (const TChannelName channel : ExtraChannelsOf(match.family)) {
        if (channel == match.channel) continue;
        const std::string path = FindPartner(folder, file.name, match, channel);
        if (!path.empty()) record->arrExtraChannels.push_back({channel, path});
    }
}

void TFolderScanner::EmitOtherCameras(const TWalkTree& tree)
{
    struct TRear {
        std::string folder;
        const TWalkFile* file;
        TNameMatch match;
    };
    std::vector<TRear> rears;
    m_walkedOthers.clear();
    // Only folders that hold such files: a deep tree keeps no path per folder.
    ForEachWalkFolder(tree, [&](const std::string& path, const TWalkFolder& folder) {
        if (folder.others.empty()) return;
        auto& names = m_walkedOthers[path];
        for (const TWalkFile& f : folder.others) names.insert(f.name);
    });
    // The event of each event folder, read once.
    std::unordered_map<std::string, std::optional<TClipEvent>> events;
    const auto withEvent = [&](TFileData* record, const std::string& folder, const TNameMatch& m) {
        if (!record || m.family != TNameFamily::DashedChannels || m.typeTag == kTagTypeNormal) return;
        auto it = events.find(folder);
        if (it == events.end()) it = events.emplace(folder, ReadClipEvent(folder)).first;
        record->event = it->second;
    };
    ForEachWalkFolder(tree, [&](const std::string& path, const TWalkFolder& folder) {
        for (const TWalkFile& f : folder.others) {
            const TNameMatch m = MatchNameProfile(f.name, path);
            if (!m) continue;
            TFileData* record = nullptr;
            switch (m.channel) {
            case TNameChannel::Rear: rears.push_back({path, &f, m}); break;
            case TNameChannel::Front:
                record = AppendOtherCamera(path, f, m, path + f.name, FindPartner(path, f.name, m, TNameChannel::Rear));
                AddSetChannels(record, path, f, m);
                break;
            default: {
                // An interior or side channel belongs to the set of its front, or of
                // its rear where the front is missing; alone, it is a recording of its own.
                if (FindPartner(path, f.name, m, TNameChannel::Front).empty() &&
                    FindPartner(path, f.name, m, TNameChannel::Rear).empty())
                    record = AppendOtherCamera(path, f, m, path + f.name, {});
                break;
            }
            }
            withEvent(record, path, m);
        }
    });
    for (const TRear& r : rears) {
        if (!FindPartner(r.folder, r.file->name, r.match, TNameChannel::Front).empty()) continue;
        TFileData* record = AppendOtherCamera(r.folder, *r.file, r.match, r.folder + r.file->name, {});
        AddSetChannels(record, r.folder, *r.file, r.match);
        withEvent(record, r.folder, r.match);
    }
    m_walkedOthers.clear();
}

void TFolderScanner::ApplyOtherCameraName(TFileData& record, const std::string& path, std::time_t mtime)
{
    const TNameMatch m = MatchNameProfile(NameOf(path), FolderOfPath(path));
    if (!m) return;
    record.sDateTime = DateTimeOf(m, path, mtime);
    record.sType = TagText(m.typeTag);
}

}  // namespace vistrak
