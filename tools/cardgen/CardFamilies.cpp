#include "CardFamilies.h"

#include "MediaGen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vistrak::cardgen {

namespace {

// One recording of a family card: its files, relative to the card, with the
// recording's start already in the names.
struct TPlanned {
    QStringList front;  // files written from the front recording
    QStringList rear;   // files written from the rear recording
};

QString Stamp(const QDateTime& t, const char* format) { return t.toString(QString::fromLatin1(format)); }

QString Seq(int n, int width) { return QString("%1").arg(n, width, 10, QChar('0')); }

std::vector<TPlanned> SequencePlan(const QDateTime& t0, int step)
{
    auto t = [&](int k) { return Stamp(t0.addSecs(qint64(k) * step), "yyyy_MMdd_hhmmss"); };
    return {
        {{"DCIM/Movie/" + t(0) + "_0001F.MP4"}, {"DCIM/Movie/" + t(0) + "_0001R.MP4"}},
        {{"DCIM/Movie/RO/" + t(1) + "_002F.MP4"}, {"DCIM/Movie/RO/" + t(1) + "_002R.MP4"}},
        {{"DCIM/Movie/" + t(2) + "_0003F.MP4"}, {}},
    };
}

std::vector<TPlanned> LettersPlan(const QDateTime& t0, int step)
{
    auto n = [&](int k, const char* xy) {
        return "Record/" + Stamp(t0.addSecs(qint64(k) * step), "yyyyMMdd_hhmmss") + "_" + xy + ".mp4";
    };
    return {
        {{n(0, "NF")}, {n(0, "NR"), n(0, "NI")}},
        {{n(1, "EF")}, {n(1, "ER")}},
        {{n(2, "PF")}, {n(2, "PR")}},
        {{n(3, "MF")}, {n(3, "MR")}},
        {{}, {n(4, "ER")}},
    };
}

std::vector<TPlanned> PrefixedPlan(const QDateTime& t0, int step)
{
    auto n = [&](int k, const char* prefix, const char* channel) {
        return prefix + Stamp(t0.addSecs(qint64(k) * step), "yyyyMMdd-hhmmss") + "-" + Seq(k + 1, 6) + channel + ".MP4";
    };
    return {
        {{"Normal/Front/" + n(0, "NO", "F")}, {"Normal/Back/" + n(0, "NO", "B")}},
        {{"Event/Front/" + n(1, "EV", "F")}, {"Event/Back/" + n(1, "EV", "B")}},
        {{"Parking/" + n(2, "PA", "F")}, {"Parking/" + n(2, "PA", "B")}},
    };
}

std::vector<TPlanned> RecPlan(const QDateTime& t0, int step)
{
    auto n = [&](int k, const char* folder, const char* prefix, const char* channel) {
        return QString(folder) + "/" + prefix + "_" + Stamp(t0.addSecs(qint64(k) * step), "yyyy_MM_dd_hh_mm_ss") + "_" +
               channel + ".MP4";
    };
    return {
        {{n(0, "cont_rec", "REC", "F")}, {n(0, "cont_rec", "REC", "R")}},
        {{n(1, "evt_rec", "EVT", "F")}, {n(1, "evt_rec", "EVT", "R")}},
        {{n(2, "manual_rec", "MAN", "F")}, {n(2, "manual_rec", "MAN", "R")}},
        {{n(3, "parking_rec", "PARK", "F")}, {n(3, "parking_rec", "PARK", "R")}},
        {{n(4, "evt_rec", "REC", "F")}, {}},
    };
}

std::vector<TPlanned> ChannelsPlan(const QDateTime& t0, int step)
{
    auto stamp = [&](int k) { return Stamp(t0.addSecs(qint64(k) * step), "yyyy-MM-dd_hh-mm-ss"); };
    const QString recent = "TeslaCam/RecentClips/" + stamp(0);
    const QString saved = "TeslaCam/SavedClips/" + stamp(1) + "/" + stamp(1);
    const QString sentry = "TeslaCam/SentryClips/" + stamp(2) + "/" + stamp(2);
    return {
        {{recent + "-front.mp4", recent + "-left_repeater.mp4", recent + "-right_repeater.mp4"},
         {recent + "-back.mp4"}},
        {{saved + "-front.mp4"}, {saved + "-back.mp4"}},
        {{sentry + "-front.mp4"}, {sentry + "-back.mp4"}},
    };
}

std::vector<TPlanned> CounterPlan()
{
    return {{{"DCIM/100GOPRO/GX010001.MP4"}, {}},
            {{"DCIM/100GOPRO/GX020001.MP4"}, {}},
            {{"DCIM/105UNSVD/GRMN0001.MP4"}, {}}};
}

bool Fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

}  // namespace

QStringList FamilyNames() { return {"sequence", "letters", "prefixed", "rec", "channels", "counter"}; }

bool IsFamilyName(const QString& name) { return FamilyNames().contains(name); }

std::vector<TFamilyFile> PlanFamily(const QString& dir, const QString& family, const TCardSpec& params)
{
    const QString root = QDir(dir).absolutePath() + "/";
    const int step = std::max(1, params.iSeconds);
    std::vector<TPlanned> plan;
    if (family == "sequence") plan = SequencePlan(params.dtStart, step);
    else if (family == "letters") plan = LettersPlan(params.dtStart, step);
    else if (family == "prefixed") plan = PrefixedPlan(params.dtStart, step);
    else if (family == "rec") plan = RecPlan(params.dtStart, step);
    else if (family == "channels") plan = ChannelsPlan(params.dtStart, step);
    else if (family == "counter") plan = CounterPlan();

    std::vector<TFamilyFile> files;
    for (size_t k = 0; k < plan.size(); ++k) {
        const QDateTime start = params.dtStart.addSecs(static_cast<qint64>(k) * step);
        for (const QString& f : plan[k].front) files.push_back({root + f, false, start, family == "counter"});
        for (const QString& f : plan[k].rear) files.push_back({root + f, true, start, false});
    }
    return files;
}

bool MakeFamilyCard(const QString& dir, const QString& family, const TCardSpec& params, QString* error,
                    std::vector<TFamilyFile>* made)
{
    if (!IsFamilyName(family)) return Fail(error, "unknown name family: " + family);
    if (params.iSeconds < 1) return Fail(error, "recordings must last at least a second");
    const std::vector<TFamilyFile> files = PlanFamily(dir, family, params);

    TMediaSpec front;
    front.dSeconds = params.iSeconds;
    front.szFront = params.szFront;
    TMediaSpec rear = front;
    rear.szFront = params.szRear;
    rear.strFrontName = "REAR";
    rear.iFrontMark = 1;

    QString frontCopy, rearCopy;  // the first file written of each channel
    for (const TFamilyFile& f : files) {
        if (!QDir().mkpath(QFileInfo(f.strPath).absolutePath()))
            return Fail(error, "cannot make the folder of " + f.strPath);
        QFile::remove(f.strPath);
        QString& copy = f.bRear ? rearCopy : frontCopy;
        QString why;
        if (f.bCreationTime) {
            TMediaSpec media = front;
            media.iClockStart = QDateTime(f.dtStart.date(), f.dtStart.time(), Qt::UTC).toSecsSinceEpoch();
            media.strCreationTime = f.dtStart.toString("yyyy-MM-ddThh:mm:ss") + "Z";
            if (!MakeMediaFile(f.strPath, media, &why)) return Fail(error, f.strPath + ": " + why);
        } else if (copy.isEmpty()) {
            TMediaSpec media = f.bRear ? rear : front;
            media.iClockStart = QDateTime(f.dtStart.date(), f.dtStart.time(), Qt::UTC).toSecsSinceEpoch();
            if (!MakeMediaFile(f.strPath, media, &why)) return Fail(error, f.strPath + ": " + why);
            copy = f.strPath;
        } else if (!QFile::copy(copy, f.strPath)) {
            return Fail(error, "cannot copy " + copy + " to " + f.strPath);
        }
        QFile file(f.strPath);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(f.dtStart.addSecs(params.iSeconds), QFileDevice::FileModificationTime);
        if (made) made->push_back(f);
    }
    return true;
}

}  // namespace vistrak::cardgen
