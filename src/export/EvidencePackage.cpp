/*
 * Builds the package as a chain of short steps on the event loop. Start checks the request and
 * makes the hidden folder, CopyPiece copies and hashes the originals, the clip and two rounds of
 * stills run as child jobs, HashPiece hashes what they made, and WriteReport adds the report and
 * manifest and renames the folder. A step hands on to the next or ends in Fail, which removes the
 * folder. The digests gather in m_sums under the file names and feed both the report's list and
 * the manifest. Copying and hashing share m_in and m_hash, so hashing may begin only once copying
 * has let go of them.
 */
#include "EvidencePackage.h"

#include "EvidenceReport.h"
#include "EvidenceSource.h"
#include "FileData.h"
#include "FixAtPosition.h"
#include "TelemetryFormats.h"
#include "TextTables.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace vistrak {

namespace {

// What is copied or hashed in one turn of the event loop.
constexpr qint64 kPiece = 4 << 20;

// Shares of the whole progress: copying, the clip, the stills, hashing, report.
constexpr double kCopyEnd = 0.25, kClipEnd = 0.75, kStillsEnd = 0.85, kHashEnd = 0.95;

// Rounds to whole milliseconds before splitting, so 59.9996 s gives 01:00.000 and not 00:60.000.
// Minutes run on past 59 (3600 s is 60:00.000), and a negative time counts as 0.
QString Clock(double seconds)
{
    const long long ms = std::llround(std::max(0.0, seconds) * 1000);
    return QString::asprintf("%02lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
}

}  // namespace

QString DefaultPackageName(const QString& recordingPath, double from, double to)
{
    return QFileInfo(DefaultEvidenceName(recordingPath, from, to)).completeBaseName() + "_evidence";
}

// Leaves m_range empty, which is how Prepare knows that the range is the one in the options. A
// language that is no known code falls back to English.
TEvidencePackageJob::TEvidencePackageJob(QString program, TEvidenceSource source, TEvidenceOptions clip,
                                         QString language, QObject* parent)
    : TEvidenceJob(TOtherKind{}, std::move(program), std::move(source), std::move(clip), parent),
      m_language(TTextTables::IsLanguageCode(language) ? std::move(language) : QString(kLangENG))
{
}

// The base is initialised before m_range, so the first part's source is copied while parts is
// still whole; only then is the list moved. An empty list leaves m_range empty and takes Prepare's
// single-recording branch.
TEvidencePackageJob::TEvidencePackageJob(QString program, std::vector<TEvidencePart> parts, TEvidenceOptions clip,
                                         QString language, QObject* parent)
    : TEvidenceJob(TOtherKind{}, std::move(program), parts.empty() ? TEvidenceSource{} : parts.front().source,
                   std::move(clip), parent),
      m_language(TTextTables::IsLanguageCode(language) ? std::move(language) : QString(kLangENG)),
      m_range(std::move(parts))
{
}

TEvidencePackageJob::~TEvidencePackageJob()
{
    // The tool stops and its partial file goes before the folder is removed.
    delete m_clip.data();
    delete m_snapshot.data();
    // Both files are closed here because m_tmp, a member, is destroyed after this body and deletes
    // the folder they may lie in.
    m_in.reset();
    m_out.reset();
}

// Checks what is asked and makes the hidden folder; the reason when the
// package cannot be made.
QString TEvidencePackageJob::Prepare()
{
    const TEvidenceSource& s = Source();
    const QString dest = Options().output;
    const QFileInfo destInfo(dest);
    if (Options().output.isEmpty() || destInfo.fileName().isEmpty()) return QStringLiteral("no package folder given");
    // The link is asked for as well because exists() follows it: a link to nothing reports false
    // yet still occupies the name.
    if (destInfo.exists() || destInfo.isSymLink())
        return QStringLiteral("%1 exists already; a package goes into a new folder").arg(dest);
    const QString parent = destInfo.absolutePath();
    if (!QFileInfo(parent).isDir()) return QStringLiteral("no folder %1").arg(parent);
    if (m_range.empty()) {
        m_from = Options().from;
        m_to = Options().to < 0 ? s.duration : Options().to;
        // A range that ends later than the recording by less than a frame is the recording's end.
        const double frame = 1.0 / std::max(1.0, s.frontFps);
        // At 30 fps the slack is 0.033 s: for a recording of 60 s, a range to 60.02 s passes and
        // is cut to 60 below, one to 60.05 s is refused. A frame rate under 1, zero included,
        // counts as 1.
        if (m_to > s.duration + frame)
            return QStringLiteral("the range ends at %1 s, after the recording's end (%2 s)")
                .arg(m_to, 0, 'f', 3)
                .arg(s.duration, 0, 'f', 3);
        m_to = std::min(m_to, s.duration);
        // From here on a single recording is a list of one part, so the later steps need no second
        // path.
        m_range.push_back({s, m_from, m_to, {}});
    } else {
        // Parts of 50 to 60 s and 0 to 15 s last 25 s together and give a range of 50 to 75 s.
        m_from = m_range.front().from;
        m_to = m_from + EvidenceDuration(m_range);
    }
    if (m_to <= m_from) return QStringLiteral("empty range");
    if (const QString missing = MissingChannel(m_range, Options()); !missing.isEmpty()) return missing;
    for (const TEvidencePart& p : m_range) {
        // Front and rear may be the same file; it is then listed once, since a second copy under
        // the same name would fail in CopyPiece.
        m_originals << p.source.frontFile;
        if (!p.source.rearFile.isEmpty() && p.source.rearFile != p.source.frontFile) m_originals << p.source.rearFile;
        for (const TEvidenceStream& other : p.source.others) m_originals << other.file;
    }
    // The sizes serve the progress only. A file that does not exist adds 0 here and ends the job
    // when CopyPiece opens it.
    for (const QString& file : m_originals) m_copyTotal += QFileInfo(m_originalNames.For(file)).size();

    m_tmp = std::make_unique<QTemporaryDir>(parent + "/." + destInfo.fileName() + ".partial-XXXXXX");
    if (!m_tmp->isValid()) {
        // The reason is taken first, as reset destroys the object that holds it.
        const QString why = m_tmp->errorString();
        m_tmp.reset();
        return QStringLiteral("cannot make a folder in %1: %2").arg(parent, why);
    }
    m_tmpPath = m_tmp->path();

    // One entry of m_accel is added for each part, in order; WriteReport pairs the two lists by
    // index.
    for (TEvidencePart& p : m_range) {
        TFileData rec;
        ReadRecordingTelemetry(p.source.frontFile, rec);
        p.gps = std::move(rec.arrGPSDATA);
        m_accel.push_back(std::move(rec.arrGSENDATA));
    }
    return {};
}

void TEvidencePackageJob::Start()
{
    // A second call does nothing, and neither does a start after a cancel.
    if (m_started || Done()) return;
    m_started = true;
    m_clock.start();
    const QString why = Prepare();
    if (!why.isEmpty()) {
        // Finished is emitted from the event loop, as with any job.
        QMetaObject::invokeMethod(
            this, [this, why] { Fail(why); }, Qt::QueuedConnection);
        return;
    }
    Progress(0);
    Later(&TEvidencePackageJob::CopyPiece);
}

void TEvidencePackageJob::Cancel() { Fail(QStringLiteral("cancelled")); }

// Queues a step for a later turn, so the event loop can serve other work, Cancel included, in
// between. With this as context Qt drops the call if the job is destroyed first, and the Done
// check drops it if the job has ended meanwhile.
void TEvidencePackageJob::Later(void (TEvidencePackageJob::*step)())
{
    QMetaObject::invokeMethod(
        this,
        [this, step] {
            if (!Done()) (this->*step)();
        },
        Qt::QueuedConnection);
}

// Only the first call counts, so a later failure or a late Cancel cannot change the outcome. The
// child jobs and open files go before the folder they write into.
void TEvidencePackageJob::Fail(const QString& why)
{
    if (Done()) return;
    delete m_clip.data();
    delete m_snapshot.data();
    m_in.reset();
    m_out.reset();
    m_tmp.reset();  // the hidden folder goes with all it holds
    Finish(false, why);
}

void TEvidencePackageJob::Progress(double fraction)
{
    const double elapsed = m_clock.elapsed() / 1000.0;
    // The time left assumes an even pace: 30 s spent at 0.25 gives 30 * 0.75 / 0.25 = 90 s. Up to
    // 1% that would be too rough, and -1 is sent instead.
    emit progress(fraction, fraction > 0.01 ? elapsed * (1 - fraction) / fraction : -1);
}

// One piece of the original being copied, hashed as it goes; the copy gets
// the original's modification time.
void TEvidencePackageJob::CopyPiece()
{
    // No open m_in means the job stands between two files: the next one is opened, or the clip
    // starts when none is left.
    if (!m_in) {
        if (m_copyIndex >= m_originals.size()) return StartClip();
        const QString from = m_originals[m_copyIndex];
        m_in = std::make_unique<QFile>(m_originalNames.For(from));
        // The copy's name is the original's as shown (valid UTF-8).
        m_out = std::make_unique<QFile>(QDir(m_tmpPath).filePath(DisplayName(QFileInfo(from).fileName())));
        if (!m_in->open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read %1").arg(DisplayName(from)));
        // NewOnly refuses a name already in the folder, so two originals with the same shown name
        // end the job instead of one replacing the other.
        if (!m_out->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return Fail(QStringLiteral("cannot write %1: %2").arg(m_out->fileName(), m_out->errorString()));
        m_hash.reset();
    }
    const QByteArray piece = m_in->read(kPiece);
    // A failed read also returns an empty piece. Without this check it would pass for the end of
    // the file and a cut copy would be hashed as complete.
    if (m_in->error() != QFileDevice::NoError) return Fail(QStringLiteral("cannot read %1").arg(m_in->fileName()));
    if (m_out->write(piece) != piece.size())
        return Fail(QStringLiteral("cannot write %1: %2").arg(m_out->fileName(), m_out->errorString()));
    m_hash.addData(piece);
    m_copyDone += piece.size();
    Progress(m_copyTotal > 0 ? kCopyEnd * m_copyDone / m_copyTotal : kCopyEnd);
    // An empty piece ends the file too, so an original of zero length is finished in its first
    // turn, with the digest of no bytes.
    if (!piece.isEmpty() && !m_in->atEnd()) return Later(&TEvidencePackageJob::CopyPiece);

    const QDateTime modified = QFileInfo(m_in->fileName()).lastModified();
    // The flush comes first, because data written after the time is set would move it again.
    if (!m_out->flush() || !m_out->setFileTime(modified, QFileDevice::FileModificationTime))
        return Fail(QStringLiteral("cannot write %1: %2").arg(m_out->fileName(), m_out->errorString()));
    m_out->close();
    // Asked once more after closing, as some file systems report a failed write only then.
    if (m_out->error() != QFileDevice::NoError)
        return Fail(QStringLiteral("cannot write %1: %2").arg(m_out->fileName(), m_out->errorString()));
    m_sums.insert(QFileInfo(m_out->fileName()).fileName(), QString::fromLatin1(m_hash.result().toHex()));
    m_in.reset();
    m_out.reset();
    ++m_copyIndex;
    Later(&TEvidencePackageJob::CopyPiece);
}

// The clip as the evidence export makes it, with the range's GPX beside it.
void TEvidencePackageJob::StartClip()
{
    TEvidenceOptions o = Options();
    o.gpxBeside = true;
    o.output = QDir(m_tmpPath).filePath(DefaultEvidenceName(Source().frontFile, m_from, m_to));
    m_clip = new TEvidenceJob(Program(), m_range, o, this);
    // The clip's own estimate is ignored, as Progress works one out for the whole job. Half of the
    // clip stands at 0.25 + 0.5 * 0.5 = 0.5.
    connect(m_clip, &TEvidenceJob::progress, this,
            [this](double f, double) { Progress(kCopyEnd + (kClipEnd - kCopyEnd) * f); });
    connect(m_clip, &TEvidenceJob::finished, this, [this](bool ok) {
        // m_clip is cleared before anything else, so a Fail from here does not delete the child
        // inside its own signal; deleteLater removes it once the handler has returned.
        TEvidenceJob* clip = m_clip;
        m_clip = nullptr;
        clip->deleteLater();
        if (!ok) return Fail(QStringLiteral("clip: %1").arg(clip->ErrorText()));
        Progress(kClipEnd);
        StartStills(0);
    });
    m_clip->Start();
}

// The stills of the channels at the range's start (end 0) and at its last
// frame (end 1).
void TEvidencePackageJob::StartStills(int end)
{
    // The first picture of the first part, the last of the last.
    const TEvidencePart& part = end == 0 ? m_range.front() : m_range.back();
    const TEvidenceSource& s = part.source;
    const double frame = 1.0 / std::max(1.0, s.frontFps);
    // The end of a range is exclusive, so the last picture lies one frame before it: 59.967 s for
    // an end of 60 s at 30 fps. A part shorter than a frame gives its start.
    const double at = end == 0 ? part.from : std::max(part.from, part.to - frame);
    // The caption counts from the first recording's start, as the range does.
    const double shown = end == 0 ? m_from : std::max(m_from, m_to - frame);
    QList<TSnapshotJob::TShot> shots;
    for (const TChannelName c : ExportedChannels(Options())) {
        if (!s.Has(c)) continue;
        shots << TSnapshotJob::TShot{
            c, FreePath(QDir(m_tmpPath).filePath(SnapshotName(s.frontFile, at, c, QStringLiteral("jpg"))))};
    }
    m_snapshot = new TSnapshotJob(Program(), s, at, shots, part.gps, this);
    connect(m_snapshot, &TSnapshotJob::finished, this, [this, end, shown](bool ok) {
        TSnapshotJob* job = m_snapshot;
        m_snapshot = nullptr;
        job->deleteLater();
        if (!ok) return Fail(QStringLiteral("still: %1").arg(job->ErrorText()));
        for (const auto& shot : job->Shots())
            m_stills << qMakePair(shot.output,
                                  QStringLiteral("%1  %2").arg(ChannelCaption(shot.channel), Clock(shown)));
        Progress(end == 0 ? (kClipEnd + kStillsEnd) / 2 : kStillsEnd);
        // The second round starts only after the first has ended, since m_snapshot holds one job
        // at a time.
        if (end == 0) return StartStills(1);
        // Everything made here is hashed next (the copies were as they went).
        for (const QString& name : QDir(m_tmpPath).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            if (!m_sums.contains(name)) m_toHash << name;
        Later(&TEvidencePackageJob::HashPiece);
    });
    m_snapshot->Start();
}

// Works like CopyPiece without the writing. A turn is queued after the last file as well; it finds
// the index at the end of the list and goes on to the report.
void TEvidencePackageJob::HashPiece()
{
    if (!m_in) {
        if (m_hashIndex >= m_toHash.size()) return WriteReport();
        m_in = std::make_unique<QFile>(QDir(m_tmpPath).filePath(m_toHash[m_hashIndex]));
        if (!m_in->open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read %1").arg(m_in->fileName()));
        m_hash.reset();
    }
    const QByteArray piece = m_in->read(kPiece);
    if (m_in->error() != QFileDevice::NoError) return Fail(QStringLiteral("cannot read %1").arg(m_in->fileName()));
    m_hash.addData(piece);
    if (piece.isEmpty() || m_in->atEnd()) {
        m_sums.insert(m_toHash[m_hashIndex], QString::fromLatin1(m_hash.result().toHex()));
        m_in.reset();
        ++m_hashIndex;
        Progress(kStillsEnd + (kHashEnd - kStillsEnd) * m_hashIndex / std::max<qsizetype>(1, m_toHash.size()));
    }
    Later(&TEvidencePackageJob::HashPiece);
}

void TEvidencePackageJob::WriteReport()
{
    TReportFacts facts;
    for (const QString& file : m_originals) facts.recordings << DisplayName(QFileInfo(file).fileName());
    facts.from = m_from;
    facts.to = m_to;
    // The index of the fix at the range's start; the report numbers the fixes on from it to place
    // them in time.
    facts.firstFix = FixIndexAt(std::llround(m_from * 1e6));
    facts.fixes = FixesOfParts(m_range);
    // Each part's samples in order, their times counted on from the first
    // recording's start.
    double base = m_from;
    for (size_t i = 0; i < m_range.size(); ++i) {
        const TEvidencePart& p = m_range[i];
        for (TReportFacts::TAccel a :
             AccelOfRange(m_accel[i], p.source.duration, CountsPerGOf(p.source.frontFile), p.from, p.to)) {
            // With parts of 50 to 60 s and 0 to 15 s, base is 60 for the second, so its sample at
            // 3 s lands at 63 s.
            a.at += base - p.from;
            facts.accel.push_back(a);
        }
        base += p.Seconds();
    }
    // These paths point into the hidden folder, so the report has to be drawn before the rename.
    facts.stills = m_stills;
    // The report and the manifest are not in m_sums yet: a file cannot hold its own digest, and
    // the manifest needs the report's.
    QStringList names = m_sums.keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : names) facts.hashes << qMakePair(name, m_sums.value(name));

    TTextTables texts;
    texts.LoadTextTables();
    const QString report = QDir(m_tmpPath).filePath(kReportName);
    QString why;
    if (!WriteEvidenceReport(report, facts, texts, m_language, &why))
        return Fail(QStringLiteral("report: %1").arg(why));
    QFile pdf(report);
    if (!pdf.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read %1").arg(report));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&pdf);
    m_sums.insert(kReportName, QString::fromLatin1(hash.result().toHex()));
    if (!WriteManifest(&why)) return Fail(why);

    // The folder is handed over whole: the same rights as a folder made anew
    // (the hidden one was the owner's only), then renamed into place.
    const QString dest = Options().output;
    QFile::setPermissions(m_tmpPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
    // Asked again because the destination may have appeared while the job ran, long after Prepare
    // looked.
    if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink())
        return Fail(QStringLiteral("%1 exists already; a package goes into a new folder").arg(dest));
    if (!QDir().rename(m_tmpPath, dest)) return Fail(QStringLiteral("cannot rename %1 to %2").arg(m_tmpPath, dest));
    // The folder now belongs to the destination; the temporary object must not try to remove its
    // old path.
    m_tmp->setAutoRemove(false);
    m_tmp.reset();
    m_files = QDir(dest).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    emit progress(1.0, 0.0);
    Finish(true, {});
}

bool TEvidencePackageJob::WriteManifest(QString* why)
{
    QStringList names = m_sums.keys();
    std::sort(names.begin(), names.end());
    // Every file of the folder is named, none more.
    QStringList present = QDir(m_tmpPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::sort(present.begin(), present.end());
    // Both lists are sorted alike, so one comparison finds a missing file, an extra one and a
    // stray subfolder. The manifest is written after this and does not name itself.
    if (present != names) {
        *why = QStringLiteral("the package's files changed while it was made");
        return false;
    }
    QByteArray text;
    for (const QString& name : names) text += m_sums.value(name).toLatin1() + "  " + name.toUtf8() + "\n";
    QFile manifest(QDir(m_tmpPath).filePath(kManifestName));
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::NewOnly) || manifest.write(text) != text.size() ||
        !manifest.flush()) {
        *why = QStringLiteral("cannot write %1").arg(manifest.fileName());
        return false;
    }
    return true;
}

}  // namespace vistrak
