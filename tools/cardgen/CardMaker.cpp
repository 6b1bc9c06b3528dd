/*
 * Builds a sample memory card in two steps: PlanCard turns the spec into a list of recordings with
 * paths, formats and times without touching the disk, and MakeCard walks that list and writes the
 * files. One simulated drive spans the whole plan, and each recording samples it from its own
 * dDriveStart, so the telemetry runs on from file to file. Within a recording the order matters:
 * the video file must exist before telemetry can be added to it, and the file times are set last
 * because later writes would change them.
 */
#include "CardMaker.h"

#include "DriveSimulation.h"
#include "FreeGpsEncode.h"
#include "LayoutTelemetry.h"
#include "MediaGen.h"
#include "TelemetryEncode.h"
#include "TelemetryReaders.h"

#include <QDir>

#include <QFile>
#include <algorithm>

#include <cmath>

namespace vistrak::cardgen {

namespace {

// One row of the card's pattern; PlanCard picks a row by recording number and adds the times,
// sequence numbers and paths.
struct Slot {
    const char* container;
    const char* type;
    const char* folder;  // AVI/MOV folder, or the MP4 front folder
    // Gives AVI and MOV files a second video stream; MP4 rows get a separate rear file from
    // PlanCard whatever this says.
    bool twoChannel;
    TMp4Layout layout;
    int rearDelay;  // seconds between an MP4 front and its rear file's name
};

// The pattern of a card, repeated for more recordings.
const Slot kSlots[] = {
    {"AVI", "FILE", "Normal", true, TMp4Layout::IndexAfterMvhd, 0},
    {"MOV", "FILE", "Normal", true, TMp4Layout::IndexAfterMvhd, 0},
    {"MP4", "FILE", "Movie_Front", true, TMp4Layout::IndexAfterMvhd, 0},
    {"AVI", "EMER", "Event", true, TMp4Layout::IndexAfterMvhd, 0},
    {"MP4", "EMER", "RO_Front", true, TMp4Layout::InsideMdat, 1},
    {"MOV", "MANU", "Manual", true, TMp4Layout::IndexAfterMvhd, 0},
    {"AVI", "PARK", "Parking", false, TMp4Layout::IndexAfterMvhd, 0},
    {"MP4", "FILE", "Movie_Front", true, TMp4Layout::InsideMdat, 2},
};
// Index into kSlots of the AVI event row, counted from zero. It has to follow that row if the
// table is reordered, or the hard braking lands in a recording of another type.
constexpr int kBrakingSlot = 3;

// Every front folder other than RO_Front maps to Movie_Rear, so a new MP4 row with its own folder
// needs a case here.
QString RearFolder(const QString& frontFolder)
{
    return frontFolder == "RO_Front" ? QString("RO_Rear") : QString("Movie_Rear");
}

// Takes the date and time digits as if they were UTC, so 12:34:56 on the camera gives the same
// count on a machine in any time zone, with no daylight saving shifts.
TClock WallClock(const QDateTime& local) { return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch(); }

// A layout of ISO boxes or tracks: a card of single-channel MP4 files.
bool IsBoxLayout(const std::string& name)
{
    const auto& names = TelemetryLayoutNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool Fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

}  // namespace

bool KnownTelemetryLayout(const std::string& name)
{
    TFreeGpsWriteLayout layout;
    // An empty name stands for the camera's own layout and is accepted first; the layout found by
    // the last test is discarded, since only the yes or no matters here.
    return name.empty() || IsBoxLayout(name) || FreeGpsWriteLayoutNamed(name, layout);
}

std::vector<TCardRecording> PlanCard(const QString& dir, const TCardSpec& params)
{
    std::vector<TCardRecording> plan;
    const QString root = QDir(dir).absolutePath() + "/";
    // A negative count is treated as zero: the plan is then empty, and MakeCard returns true
    // without writing a file.
    const int n = std::max(0, params.iRecordings);
    int sequence = 1;
    for (int i = 0; i < n; ++i) {
        static const Slot kTripSlot = {"MP4", "FILE", "Movie_Front", true, TMp4Layout::IndexAfterMvhd, 0};
        // The rows repeat after the eighth recording, so recording 8, counted from zero, is a
        // normal AVI again. A trip uses one MP4 row throughout.
        const Slot& slot = params.bTrip ? kTripSlot : kSlots[i % std::size(kSlots)];
        TCardRecording r;
        r.strContainer = slot.container;
        r.strType = slot.type;
        r.bTwoChannel = slot.twoChannel;
        // Records that only the atom index lists are the compact layout's way.
        r.mp4Layout = params.strTelemetry == kLayoutFreeGpsCompact ? TMp4Layout::IndexAfterMvhd : slot.layout;
        r.dDriveStart = static_cast<double>(i) * params.iSeconds;
        r.dtStart = params.dtStart.addSecs(static_cast<qint64>(i) * params.iSeconds);
        // Exactly one recording of a non-empty plan gets the braking: index 3 when there are at
        // least four, otherwise the last. A card of two brakes in its second.
        r.bHardBraking = n > kBrakingSlot ? i == kBrakingSlot : i == n - 1;
        // This branch overrides what the slot set above. It leaves strRear empty, which is what
        // keeps MakeCard from making a rear file.
        if (IsBoxLayout(params.strTelemetry)) {
            // Another camera's recording: one channel, its own name layout.
            r.strContainer = "MP4";
            r.strType = "FILE";
            r.bTwoChannel = false;
            r.strTelemetry = params.strTelemetry;
            r.strFront = root + r.dtStart.toString("yyyyMMdd_hhmmss") + "_NF.mp4";
        } else if (r.strContainer == "MP4") {
            const QString front = QString("%1_%2A.MP4")
                                      .arg(r.dtStart.toString("yyyy_MMdd_hhmmss"))
                                      .arg(sequence % 1000, 3, 10, QChar('0'));
            // With the default start and length, recording 4 starts at 12:35:36 and its slot has a
            // delay of 1, so the pair is 2024_0522_123536_003A.MP4 and 2024_0522_123537_004B.MP4.
            const QString rear = QString("%1_%2B.MP4")
                                     .arg(r.dtStart.addSecs(slot.rearDelay).toString("yyyy_MMdd_hhmmss"))
                                     .arg((sequence + 1) % 1000, 3, 10, QChar('0'));
            // A pair uses up two numbers, so fronts are odd and rears even; AVI and MOV recordings
            // take none. Names show the number modulo 1000, so 999 is followed by 000.
            sequence += 2;
            r.strFront = root + slot.folder + "/" + front;
            r.strRear = root + RearFolder(slot.folder) + "/" + rear;
        } else {
            r.strFront = root + slot.folder + "/" + r.strType + r.dtStart.toString("yyMMdd-hhmmss") + "." +
                         r.strContainer;
        }
        plan.push_back(r);
    }
    return plan;
}

bool MakeCard(const QString& dir, const TCardSpec& params, QString* error, std::vector<TCardRecording>* made)
{
    if (params.iSeconds < 1) return Fail(error, "recordings must last at least a second");
    if (!KnownTelemetryLayout(params.strTelemetry))
        return Fail(error, "unknown telemetry layout: " + QString::fromStdString(params.strTelemetry));
    // The freeGPS layouts keep the camera's card and change only its MP4 records.
    TFreeGpsWriteLayout otherLayout = TFreeGpsWriteLayout::Long;
    const bool otherCamera = FreeGpsWriteLayoutNamed(params.strTelemetry, otherLayout);
    const std::vector<TCardRecording> plan = PlanCard(dir, params);
    // Stays at -1 when the plan is empty and no recording brakes.
    double brakeAt = -1;
    for (const TCardRecording& r : plan)
        if (r.bHardBraking) brakeAt = r.dDriveStart + std::max(0.2, params.iSeconds / 2.0 - 1.0);  // ends within it
    // The two extra seconds let samples at the end of the last recording still fall inside the
    // drive: eight recordings of 10 s give 82 s.
    const double driveSeconds = static_cast<double>(plan.size()) * params.iSeconds + 2;
    const TDriveSimulation drive = params.ptDriveStart
                                       ? TDriveSimulation(driveSeconds, brakeAt, params.ptDriveStart->first,
                                                          params.ptDriveStart->second)
                                       : TDriveSimulation(driveSeconds, brakeAt);
    bool firstRecord = true;  // other cameras: the card's first record has no fix yet

    for (const TCardRecording& r : plan) {
        QDir().mkpath(QFileInfo(r.strFront).absolutePath());
        TMediaSpec media;
        media.dSeconds = params.iSeconds;
        media.szFront = params.szFront;
        media.iFps = params.iFps;
        media.strVideoCodec = params.strFrontCodec;
        media.strRearCodec = params.strRearCodec;
        if (r.strContainer == "AVI") {
            // AVI holds no HEVC; a camera recording HEVC writes MOV or MP4, so the AVI
            // recordings of such a card stay H.264.
            media.strVideoCodec = media.strRearCodec = "libx264";
        }
        media.strPreset = params.strPreset;
        media.iClockStart = WallClock(r.dtStart);
        // Frame numbers continue across a trip: at 30 fps, the third 10 s recording starts 20 s
        // into the drive, at frame 600.
        if (params.bTrip) media.iFirstFrame = static_cast<int>(std::lround(r.dDriveStart * media.iFps));
        // For AVI and MOV the rear is a second stream in the same file. MP4 leaves szRear unset
        // here because its rear is written as a file of its own below.
        if (r.strContainer != "MP4" && r.bTwoChannel) media.szRear = params.szRear;
        // Box layouts are finished entirely in this branch, including the file time and the entry
        // in made, and skip the freeGPS and rear steps.
        if (!r.strTelemetry.empty()) {
            QString why;
            if (!MakeMediaFile(r.strFront, media, &why)) return Fail(error, r.strFront + ": " + why);
            TLayoutWrite w;
            w.strLayout = r.strTelemetry;
            w.dDriveStart = r.dDriveStart;
            w.iSeconds = params.iSeconds;
            w.clock = WallClock(r.dtStart);
            w.bSouth = params.bSouth;
            w.bWest = params.bWest;
            std::string failure;
            if (!AddLayoutTelemetry(r.strFront.toStdString(), drive, w, &failure))
                return Fail(error, QString::fromStdString(failure));
            QFile file(r.strFront);
            if (file.open(QIODevice::ReadWrite)) file.setFileTime(r.dtStart, QFileDevice::FileModificationTime);
            if (made) made->push_back(r);
            continue;
        }
        QString why;
        if (!MakeMediaFile(r.strFront, media, &why)) return Fail(error, r.strFront + ": " + why);

        std::string failure;
        const TClock clock = WallClock(r.dtStart);
        bool ok;
        if (r.strContainer == "MP4") {
            std::vector<std::string> atoms;
            // One record per recorded second, with drive time and wall clock advancing together so
            // that position and time stay matched.
            for (int k = 0; k < params.iSeconds; ++k) {
                if (otherCamera)
                    atoms.push_back(
                        EncodeFreeGpsLayoutAtom(otherLayout, drive, r.dDriveStart + k, clock + k, !firstRecord));
                else atoms.push_back(EncodeFreeGpsAtom(drive, r.dDriveStart + k, clock + k));
                // The flag outlives the recording loop, so only the very first record of the card
                // lacks a fix, not the first of each file.
                firstRecord = false;
            }
            ok = AddMp4Telemetry(r.strFront.toStdString(), atoms, r.mp4Layout, &failure);
        } else {
            const std::string gps = GpsRecords(drive, r.dDriveStart, params.iSeconds, clock);
            const std::string gsen = GSensorSamples(drive, r.dDriveStart, params.iSeconds);
            ok = r.strContainer == "MOV" ? AppendMovTelemetry(r.strFront.toStdString(), gps, gsen, &failure)
                                         : AppendAviTelemetry(r.strFront.toStdString(), gps, gsen, &failure);
        }
        if (!ok) return Fail(error, QString::fromStdString(failure));

        if (!r.strRear.isEmpty()) {
            QDir().mkpath(QFileInfo(r.strRear).absolutePath());
            // Copies the front's length, clock, frame rate, preset and first frame number so the
            // pair stays in step, then replaces size, name, codec and mark. The rear file receives
            // no telemetry.
            TMediaSpec rear = media;
            rear.szFront = params.szRear;
            rear.strFrontName = "REAR";
            rear.strVideoCodec = params.strRearCodec;
            rear.strRearCodec.clear();
            rear.iFrontMark = 1;
            if (!MakeMediaFile(r.strRear, rear, &why)) return Fail(error, r.strRear + ": " + why);
        }
        // The camera closes each file as the recording starts; the file time is
        // the date the catalogue falls back to for names without one.
        for (const QString& path : {r.strFront, r.strRear}) {
            // AVI and MOV recordings have no rear path.
            if (path.isEmpty()) continue;
            QFile file(path);
            if (file.open(QIODevice::ReadWrite)) file.setFileTime(r.dtStart, QFileDevice::FileModificationTime);
        }
        // Reached only when all files of the recording are written, so after a failure made lists
        // the recordings completed before it. Entries are appended to what the caller's vector
        // already holds.
        if (made) made->push_back(r);
    }
    return true;
}

}  // namespace vistrak::cardgen
