/*
 * Makes test cards whose folders and file names follow one of several naming families. A plan
 * function lists each family's recordings as paths and channels; PlanFamily turns that into
 * absolute paths with start times, and MakeFamilyCard writes the files, encoding one per channel
 * and copying it for the rest where it can. The start time goes into the names and is also worked
 * out from a recording's place in the plan, so each plan's order must agree with the steps used in
 * its names. The sixcam family also gets event notes, written into folders the media files have
 * already created.
 */
#include "CardFamilies.h"

#include "DriveSimulation.h"
#include "MediaGen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace vistrak::cardgen {

namespace {

// One file of a planned recording, relative to the card, with the recording's
// start already in its name.
struct TPlannedFile {
    QString strPath;
    int iChannel;  // the channel whose recording it is written from
};

// The files of one recording of a family card.
using TPlanned = std::vector<TPlannedFile>;

QString Stamp(const QDateTime& t, const char* format) { return t.toString(QString::fromLatin1(format)); }

// Pads with zeros and does not cut longer numbers: 1 at width 6 gives 000001.
QString Seq(int n, int width) { return QString("%1").arg(n, width, 10, QChar('0')); }

// An interior file beside every front/rear pair, named as the rear with its channel
// letter (the one before the extension) an I.
void AddInteriors(std::vector<TPlanned>& plan)
{
    for (TPlanned& recording : plan) {
        const auto has = [&](int channel) {
            return std::any_of(recording.begin(), recording.end(),
                               [channel](const TPlannedFile& f) { return f.iChannel == channel; });
        };
        // A recording with only one of the two channels gets no interior.
        if (!has(0) || !has(1)) continue;
        // The loop runs over a copy because push_back may move the vector's storage, which would
        // leave the loop with dangling iterators.
        for (const TPlannedFile& f : TPlanned(recording)) {
            if (f.iChannel != 1) continue;
            QString interior = f.strPath;
            // The letter is found from the last dot, so "_0001R.MP4" becomes "_0001I.MP4" whatever
            // stands before it.
            interior[interior.lastIndexOf('.') - 1] = QChar('I');
            recording.push_back({interior, 2});
        }
    }
}

// Three recordings: a pair, a pair in a subfolder with a three-digit number, and a front on its
// own, which therefore has no interior. Channel counts 0 and 2 give the same plan.
std::vector<TPlanned> SequencePlan(const QDateTime& t0, int step, int channels)
{
    // The widening to qint64 comes before the multiplication, so a long step cannot overflow an
    // int.
    auto t = [&](int k) { return Stamp(t0.addSecs(qint64(k) * step), "yyyy_MMdd_hhmmss"); };
    std::vector<TPlanned> plan = {
        {{"DCIM/Movie/" + t(0) + "_0001F.MP4", 0}, {"DCIM/Movie/" + t(0) + "_0001R.MP4", 1}},
        {{"DCIM/Movie/RO/" + t(1) + "_002F.MP4", 0}, {"DCIM/Movie/RO/" + t(1) + "_002R.MP4", 1}},
        {{"DCIM/Movie/" + t(2) + "_0003F.MP4", 0}},
    };
    if (channels == 3) AddInteriors(plan);
    return plan;
}

// Four pairs with different first letters, then a rear without its front. The count decides about
// interiors: 0 adds one to the first recording, 2 adds none, and 3 adds one to each pair.
std::vector<TPlanned> LettersPlan(const QDateTime& t0, int step, int channels)
{
    auto n = [&](int k, const char* xy) {
        return "Record/" + Stamp(t0.addSecs(qint64(k) * step), "yyyyMMdd_hhmmss") + "_" + xy + ".mp4";
    };
    std::vector<TPlanned> plan = {
        {{n(0, "NF"), 0}, {n(0, "NR"), 1}},
        {{n(1, "EF"), 0}, {n(1, "ER"), 1}},
        {{n(2, "PF"), 0}, {n(2, "PR"), 1}},
        {{n(3, "MF"), 0}, {n(3, "MR"), 1}},
        {{n(4, "ER"), 1}},
    };
    // The family's own card: one interior, a copy of the rear.
    if (channels == 0) plan[0].push_back({n(0, "NI"), 1});
    if (channels == 3) AddInteriors(plan);
    return plan;
}

// The number in the name is k + 1 and runs on through the folders, so the parking pair has 000003.
// Both files of that pair share a folder, while the other pairs are split into two.
std::vector<TPlanned> PrefixedPlan(const QDateTime& t0, int step)
{
    auto n = [&](int k, const char* prefix, const char* channel) {
        return prefix + Stamp(t0.addSecs(qint64(k) * step), "yyyyMMdd-hhmmss") + "-" + Seq(k + 1, 6) + channel + ".MP4";
    };
    return {
        {{"Normal/Front/" + n(0, "NO", "F"), 0}, {"Normal/Back/" + n(0, "NO", "B"), 1}},
        {{"Event/Front/" + n(1, "EV", "F"), 0}, {"Event/Back/" + n(1, "EV", "B"), 1}},
        {{"Parking/" + n(2, "PA", "F"), 0}, {"Parking/" + n(2, "PA", "B"), 1}},
    };
}

// The last recording lies in evt_rec but carries the REC prefix, so here folder and file name
// disagree. It has no rear.
std::vector<TPlanned> RecPlan(const QDateTime& t0, int step)
{
    auto n = [&](int k, const char* folder, const char* prefix, const char* channel) {
        return QString(folder) + "/" + prefix + "_" + Stamp(t0.addSecs(qint64(k) * step), "yyyy_MM_dd_hh_mm_ss") + "_" +
               channel + ".MP4";
    };
    return {
        {{n(0, "cont_rec", "REC", "F"), 0}, {n(0, "cont_rec", "REC", "R"), 1}},
        {{n(1, "evt_rec", "EVT", "F"), 0}, {n(1, "evt_rec", "EVT", "R"), 1}},
        {{n(2, "manual_rec", "MAN", "F"), 0}, {n(2, "manual_rec", "MAN", "R"), 1}},
        {{n(3, "parking_rec", "PARK", "F"), 0}, {n(3, "parking_rec", "PARK", "R"), 1}},
        {{n(4, "evt_rec", "REC", "F"), 0}},
    };
}

std::vector<TPlanned> ChannelsPlan(const QDateTime& t0, int step)
{
    // The stamp serves twice for the saved and sentry recordings, as folder and as the start of
    // the file name, while the recent ones lie directly in their folder.
    auto stamp = [&](int k) { return Stamp(t0.addSecs(qint64(k) * step), "yyyy-MM-dd_hh-mm-ss"); };
    const QString recent = "TeslaCam/RecentClips/" + stamp(0);
    const QString saved = "TeslaCam/SavedClips/" + stamp(1) + "/" + stamp(1);
    const QString sentry = "TeslaCam/SentryClips/" + stamp(2) + "/" + stamp(2);
    // The side channels are copies of the front.
    return {
        {{recent + "-front.mp4", 0},
         {recent + "-left_repeater.mp4", 0},
         {recent + "-right_repeater.mp4", 0},
         {recent + "-back.mp4", 1}},
        {{saved + "-front.mp4", 0}, {saved + "-back.mp4", 1}},
        {{sentry + "-front.mp4", 0}, {sentry + "-back.mp4", 1}},
    };
}

// These names hold no time, so PlanFamily marks the files to carry their start inside as a
// creation time.
std::vector<TPlanned> CounterPlan()
{
    return {
        {{"DCIM/100GOPRO/GX010001.MP4", 0}}, {{"DCIM/100GOPRO/GX020001.MP4", 0}}, {{"DCIM/105UNSVD/GRMN0001.MP4", 0}}};
}

// The sixcam channels in the order of their numbers: the marks in the file names
// and the names drawn in the pictures.
struct TSixCamChannel {
    const char* mark;
    const char* name;
};
// A channel's number is its index here, and a card with fewer channels takes the first ones.
// Reordering the rows changes both the file names and the pictures.
const TSixCamChannel kSixCamChannels[] = {{"front", "FRONT"},
                                          {"back", "BACK"},
                                          {"left_repeater", "LEFT REPEATER"},
                                          {"right_repeater", "RIGHT REPEATER"},
                                          {"left_pillar", "LEFT PILLAR"},
                                          {"right_pillar", "RIGHT PILLAR"}};
// The smallest sixcam card has channels 0 to 3, so the one left out exists on each of them.
constexpr int kSixCamRightRepeater = 3;  // the channel the second saved recording misses

// The card's other channel names, by channel number.
const char* const kCardChannelNames[] = {"FRONT", "REAR", "INTERIOR"};

// No count means all six channels, unlike the other families, where 0 selects a fixed layout.
int SixCamChannels(const TCardSpec& params) { return params.iChannels > 0 ? params.iChannels : 6; }

int SixCamRecordings(const TCardSpec& params) { return std::max(2, params.iRecordings); }

// The starts of the sixcam events, in steps after the card's start: the saved
// recordings follow the RecentClips drive, the sentry recording follows them.
int SixCamSavedStep(const TCardSpec& params) { return SixCamRecordings(params); }
// The 2 is the number of saved recordings. With two recent ones the steps are 0 and 1, then saved
// 2 and 3, then sentry 4.
int SixCamSentryStep(const TCardSpec& params) { return SixCamRecordings(params) + 2; }

QString SixCamStamp(const QDateTime& t0, int step, int k)
{
    return Stamp(t0.addSecs(qint64(k) * step), "yyyy-MM-dd_hh-mm-ss");
}

// The folder is named after the first saved recording and holds both. The plan and the notes both
// get it from here, which keeps event.json beside its recordings.
QString SixCamSavedFolder(const TCardSpec& params, int step)
{
    return "SixCam/SavedClips/" + SixCamStamp(params.dtStart, step, SixCamSavedStep(params)) + "/";
}

QString SixCamSentryFolder(const TCardSpec& params, int step)
{
    return "SixCam/SentryClips/" + SixCamStamp(params.dtStart, step, SixCamSentryStep(params)) + "/";
}

// Recording k of each kind follows the one before by a step, so the plan's index is
// each recording's step.
std::vector<TPlanned> SixCamPlan(const TCardSpec& params, int step)
{
    const int channels = SixCamChannels(params);
    // Passing -1 as missing leaves out no channel. The stamp comes from k, which must equal the
    // index the recording gets in the plan.
    auto recording = [&](const QString& folder, int k, int missing) {
        TPlanned files;
        const QString base = folder + SixCamStamp(params.dtStart, step, k) + "-";
        for (int c = 0; c < channels; ++c)
            if (c != missing) files.push_back({base + kSixCamChannels[c].mark + ".mp4", c});
        return files;
    };
    std::vector<TPlanned> plan;
    const int recordings = SixCamRecordings(params);
    for (int k = 0; k < recordings; ++k) plan.push_back(recording("SixCam/RecentClips/", k, -1));
    const QString saved = SixCamSavedFolder(params, step);
    plan.push_back(recording(saved, SixCamSavedStep(params), -1));
    plan.push_back(recording(saved, SixCamSavedStep(params) + 1, kSixCamRightRepeater));
    plan.push_back(recording(SixCamSentryFolder(params, step), SixCamSentryStep(params), -1));
    return plan;
}

// An event.json as the cars write it: every value a string, in this order.
QByteArray SixCamEvent(const QDateTime& firstStart, int step, const TCardSpec& params, const char* reason)
{
    // The position is the start of the drive when one was asked for, otherwise the default
    // drive's, so the note agrees with where the recordings begin.
    const double lat = params.ptDriveStart ? params.ptDriveStart->first : DefaultDriveStartLat();
    const double lon = params.ptDriveStart ? params.ptDriveStart->second : DefaultDriveStartLon();
    // The event's time lies halfway through the first recording: step seconds times 500
    // milliseconds is half a step, so 60 seconds puts it 30 seconds in.
    const QString json = QString(R"({"timestamp":"%1","city":"Springfield","est_lat":"%2","est_lon":"%3",)"
                                 R"("reason":"%4","camera":"0"})")
                             .arg(firstStart.addMSecs(qint64(step) * 500).toString("yyyy-MM-ddThh:mm:ss"))
                             .arg(lat, 0, 'f', 4)
                             .arg(lon, 0, 'f', 4)
                             .arg(QString::fromLatin1(reason));
    return json.toUtf8();
}

// The channel counts a family takes, where it takes any.
struct TChannelRange {
    const char* family;
    int min, max;
};
// A family without a row here has fixed channels and refuses any count other than 0.
const TChannelRange kChannelRanges[] = {
    {"sequence", 2, 3}, {"letters", 2, 3}, {"prefixed", 2, 2}, {"rec", 2, 2}, {"sixcam", 4, 6}};

// The files of a card without a channel count: the front picture, or the rear picture
// for every other channel (the letters interior, a copy of the rear).
TMediaSpec OwnChannelMedia(int channel, const TCardSpec& params)
{
    TMediaSpec media;
    media.dSeconds = params.iSeconds;
    media.szFront = params.szFront;
    // One file holds one picture, drawn from the front settings, so a rear file puts the rear's
    // size, name and mark in their place.
    if (channel != 0) {
        media.szFront = params.szRear;
        media.strFrontName = "REAR";
        media.iFrontMark = 1;
    }
    return media;
}

// A channel that shows its number and name: sixcam channels all at the front size
// and codec, the others' rear and interior at the rear's.
TMediaSpec NumberedChannelMedia(const QString& family, int channel, const TCardSpec& params)
{
    const bool sixcam = family == "sixcam";
    const bool asFront = sixcam || channel == 0;
    TMediaSpec media;
    media.dSeconds = params.iSeconds;
    media.iFps = params.iFps;
    media.szFront = asFront ? params.szFront : params.szRear;
    media.strVideoCodec = asFront ? params.strFrontCodec : params.strRearCodec;
    media.strPreset = params.strPreset;
    media.strFrontName = sixcam ? kSixCamChannels[channel].name : kCardChannelNames[channel];
    media.iChannelNumber = channel;
    return media;
}

// Returning false lets a caller report and leave in one statement. A null error pointer drops the
// message.
bool Fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

}  // namespace

// A new family needs its name here and a branch in PlanFamily, and a row in kChannelRanges if it
// takes a channel count.
QStringList FamilyNames() { return {"sequence", "letters", "prefixed", "rec", "channels", "counter", "sixcam"}; }

bool IsFamilyName(const QString& name) { return FamilyNames().contains(name); }

bool FamilyTakesChannels(const QString& family, int channels, QString* error)
{
    // Zero means the family's own layout and passes before the name is looked at, so this does not
    // tell whether the family exists.
    if (channels == 0) return true;
    for (const TChannelRange& r : kChannelRanges) {
        if (family != QLatin1String(r.family)) continue;
        if (channels >= r.min && channels <= r.max) return true;
        const QString counts = r.min == r.max ? QString::number(r.min) : QString("%1 to %2").arg(r.min).arg(r.max);
        return Fail(error, QString("a %1 card has %2 channels, not %3").arg(family, counts).arg(channels));
    }
    return Fail(error, QString("a %1 card has fixed channels; a channel count is for sequence and letters (2 or 3), "
                               "prefixed and rec (2) and sixcam (4 to 6)")
                           .arg(family));
}

// A sixcam card starts an hour after the card's start: its names follow the
// channels family's layout, and on a card of every family they must not meet.
TCardSpec FamilyStart(const QString& family, const TCardSpec& asked)
{
    TCardSpec params = asked;
    if (family == "sixcam") params.dtStart = params.dtStart.addSecs(3600);
    return params;
}

std::vector<TFamilyFile> PlanFamily(const QString& dir, const QString& family, const TCardSpec& asked)
{
    const TCardSpec params = FamilyStart(family, asked);
    const QString root = QDir(dir).absolutePath() + "/";
    // At least one second lies between recordings, so two of them cannot get the same stamp even
    // when the length is zero or negative.
    const int step = std::max(1, params.iSeconds);
    std::vector<TPlanned> plan;
    // An unknown family matches no branch and gives an empty list, not an error; MakeFamilyCard
    // checks the name beforehand.
    if (family == "sequence") plan = SequencePlan(params.dtStart, step, params.iChannels);
    else if (family == "letters") plan = LettersPlan(params.dtStart, step, params.iChannels);
    else if (family == "prefixed") plan = PrefixedPlan(params.dtStart, step);
    else if (family == "rec") plan = RecPlan(params.dtStart, step);
    else if (family == "channels") plan = ChannelsPlan(params.dtStart, step);
    else if (family == "counter") plan = CounterPlan();
    else if (family == "sixcam") plan = SixCamPlan(params, step);

    std::vector<TFamilyFile> files;
    for (size_t k = 0; k < plan.size(); ++k) {
        // This repeats the arithmetic behind the names: recording k starts k steps after the card,
        // so with 60 seconds the third one starts at 120.
        const QDateTime start = params.dtStart.addSecs(static_cast<qint64>(k) * step);
        for (const TPlannedFile& f : plan[k])
            files.push_back({root + f.strPath, f.iChannel, start, family == "counter"});
    }
    return files;
}

std::vector<TFamilyNote> PlanFamilyNotes(const QString& dir, const QString& family, const TCardSpec& asked)
{
    // The other families have no notes. For sixcam the start, step and folders are worked out just
    // as in the plan, so the paths meet.
    if (family != "sixcam") return {};
    const TCardSpec params = FamilyStart(family, asked);
    const QString root = QDir(dir).absolutePath() + "/";
    const int step = std::max(1, params.iSeconds);
    auto start = [&](int k) { return params.dtStart.addSecs(qint64(k) * step); };
    return {
        {root + SixCamSavedFolder(params, step) + "event.json",
         SixCamEvent(start(SixCamSavedStep(params)), step, params, "user_interaction_dashcam_icon_tapped")},
        {root + SixCamSentryFolder(params, step) + "event.json",
         SixCamEvent(start(SixCamSentryStep(params)), step, params, "sentry_aware_object_detection")},
    };
}

// The arguments are checked before anything is written. A later failure stops the work and leaves
// the files made so far, and made, which grows file by file, lists those that were finished.
bool MakeFamilyCard(const QString& dir, const QString& family, const TCardSpec& params, QString* error,
                    std::vector<TFamilyFile>* made)
{
    if (!IsFamilyName(family)) return Fail(error, "unknown name family: " + family);
    if (params.iSeconds < 1) return Fail(error, "recordings must last at least a second");
    if (!FamilyTakesChannels(family, params.iChannels, error)) return false;
    const std::vector<TFamilyFile> files = PlanFamily(dir, family, params);
    // Sixcam pictures are numbered even without a count, since their names come from its own
    // channel table.
    const bool numbered = params.iChannels > 0 || family == "sixcam";

    // Encoding is done once per channel, and later recordings are copies of that file. Their
    // content, including the clock start, is therefore the first recording's; the name and the
    // file time are their own.
    std::map<int, QString> copies;  // the first file written of each channel
    for (const TFamilyFile& f : files) {
        if (!QDir().mkpath(QFileInfo(f.strPath).absolutePath()))
            return Fail(error, "cannot make the folder of " + f.strPath);
        // QFile::copy refuses to overwrite, so a file left from an earlier run has to go first.
        QFile::remove(f.strPath);
        const auto copy = copies.find(f.iChannel);
        QString why;
        // The creation time is part of the content, so these files cannot be copies: each one is
        // encoded with its own start.
        if (f.bCreationTime) {
            TMediaSpec media = OwnChannelMedia(0, params);
            // The date and time digits are taken over as UTC without conversion, so 10:30 stays
            // 10:30 whatever the computer's time zone.
            media.iClockStart = QDateTime(f.dtStart.date(), f.dtStart.time(), Qt::UTC).toSecsSinceEpoch();
            media.strCreationTime = f.dtStart.toString("yyyy-MM-ddThh:mm:ss") + "Z";
            if (!MakeMediaFile(f.strPath, media, &why)) return Fail(error, f.strPath + ": " + why);
        } else if (copy == copies.end()) {
            TMediaSpec media = numbered ? NumberedChannelMedia(family, f.iChannel, params)
                                        : OwnChannelMedia(f.iChannel, params);
            media.iClockStart = QDateTime(f.dtStart.date(), f.dtStart.time(), Qt::UTC).toSecsSinceEpoch();
            if (!MakeMediaFile(f.strPath, media, &why)) return Fail(error, f.strPath + ": " + why);
            copies[f.iChannel] = f.strPath;
        } else if (!QFile::copy(copy->second, f.strPath)) {
            return Fail(error, "cannot copy " + copy->second + " to " + f.strPath);
        }
        QFile file(f.strPath);
        // The modification time is set to the end of the recording, its start plus its length. Qt
        // needs the file open for this, and it comes last so that no later write changes it.
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(f.dtStart.addSecs(params.iSeconds), QFileDevice::FileModificationTime);
        if (made) made->push_back(f);
    }
    // Opening a file does not create folders, so the notes wait until the recordings beside them
    // have made theirs.
    for (const TFamilyNote& note : PlanFamilyNotes(dir, family, params)) {
        QFile file(note.strPath);
        // A write that stores fewer bytes than the text has counts as a failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(note.baText) != note.baText.size())
            return Fail(error, "cannot write " + note.strPath);
    }
    return true;
}

}  // namespace vistrak::cardgen
