/*
 * Takes stills from a recording with ffmpeg and writes the GPS fix into them through Exiv2.
 * TSnapshotJob handles its shots one at a time: Next starts a runner for the current shot, and the
 * runner's completion callback checks the picture, adds the EXIF fields, advances m_index and
 * calls Next again. The first failure ends the chain through Fail. The free functions supply the
 * tool's arguments and the file names.
 */
#include "Snapshot.h"

#include "EvidenceArguments.h"
#include "FieldDecoding.h"
#include "FileNames.h"
#include "FixAtPosition.h"
#include "PathBytes.h"
#include "RunConsoleAndCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <exception>

namespace vistrak {

// With -ss before -i, ffmpeg seeks in the input instead of decoding it from the beginning. Six
// fixed decimals keep small times out of exponent form: 0.00001 is passed as "0.000010". "-update
// 1" makes the output one plain file name rather than a numbered pattern.
QStringList SnapshotArguments(const QString& input, int video, double seconds, const QString& output)
{
    // clang-format off
    QStringList a{"-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                  "-ss", QString::number(seconds, 'f', 6), "-i", input,
                  "-map", "0:v:" + QString::number(video), "-frames:v", "1", "-update", "1"};
    const QString ext = QFileInfo(output).suffix().toLower();
    // A lower -q:v means finer quality in ffmpeg's JPEG encoder; PNG is lossless and does not need
    // it.
    if (ext == "jpg" || ext == "jpeg") a << "-q:v" << "1";
    // clang-format on
    a << output;
    return a;
}

QString ChannelCaption(TChannelName channel) { return QString::fromLatin1(ChannelKey(channel)).toUpper(); }

QString SnapshotName(const QString& recordingPath, double seconds, TChannelName channel, const QString& ext)
{
    // Rounded to whole milliseconds before the split, so that a carry reaches the minutes: 59.9996
    // s becomes 60000 ms and gives "_01-00.000_". Minutes are not wrapped into hours: 3725.5 s
    // gives "_62-05.500_". Negative times count as 0.
    const long long ms = std::llround(std::max(0.0, seconds) * 1000);
    return MadeFileName(DisplayName(QFileInfo(recordingPath).completeBaseName()),
                        QString::asprintf("_%02lld-%02lld.%03lld_", ms / 60000, ms / 1000 % 60, ms % 1000) +
                            ChannelCaption(channel) + "." + ext);
}

QString FreePath(const QString& path)
{
    // Only looks and creates nothing, so two calls made before the first file is written return
    // the same path.
    if (!QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    // completeBaseName cuts at the last dot only, which the dot in a still's time needs:
    // "trip_00-05.250_FRONT.png" becomes "trip_00-05.250_FRONT_2.png".
    const QString stem = info.dir().filePath(info.completeBaseName());
    const QString ext = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    for (int n = 2;; ++n) {
        QString candidate = stem + "_" + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

namespace {

// d/1 m/1 s/1000 of a coordinate's absolute value.
std::string Dms(double value)
{
    // The sign is dropped because EXIF keeps the hemisphere in the Ref fields. For 48.5125, d is
    // 48, the rest is 30.75 minutes, so m is 30 and s is 45000: "48/1 30/1 45000/1000".
    double v = std::fabs(value);
    const int d = static_cast<int>(v);
    v = (v - d) * 60;
    const int m = static_cast<int>(v);
    const long long s = std::llround((v - m) * 60 * 1000);
    return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + std::to_string(s) + "/1000";
}

}  // namespace

bool WriteSnapshotExif(const QString& path, const TGPSDATA& fix, QString* error)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Read first, so that writeMetadata keeps the metadata the picture already has beside the
        // fields set here.
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        // "yyyy-MM-dd hh:nn:ss", or nothing: a fix without a time writes no date or time
        const QString when = QString::fromStdString(FixTime(fix).value_or(""));
        // EXIF dates use colons, so yyyy-MM-dd becomes yyyy:MM:dd; mid(11) below skips the space
        // and keeps the time.
        const QString date = when.left(10).replace(QLatin1Char('-'), QLatin1Char(':'));
        const QString time = when.mid(11);
        exif["Exif.GPSInfo.GPSVersionID"] = std::string("2 3 0 0");
        exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string(fix.dwLat < 0 ? "S" : "N");
        exif["Exif.GPSInfo.GPSLatitude"] = Dms(fix.dwLat);
        exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string(fix.dwLon < 0 ? "W" : "E");
        exif["Exif.GPSInfo.GPSLongitude"] = Dms(fix.dwLon);
        exif["Exif.GPSInfo.GPSAltitudeRef"] = std::string("0");
        exif["Exif.GPSInfo.GPSAltitude"] = std::to_string(std::llround(fix.lAltitude * 100)) + "/100";
        exif["Exif.GPSInfo.GPSSpeedRef"] = std::string("K");
        exif["Exif.GPSInfo.GPSSpeed"] = std::to_string(fix.usSpeed) + "/1";
        // 19 is the length of "yyyy-MM-dd hh:nn:ss". An empty text would split into a single part,
        // and hms[1] and hms[2] would not exist.
        if (when.size() == 19) {
            const QStringList hms = time.split(QLatin1Char(':'));
            exif["Exif.GPSInfo.GPSTimeStamp"] = (hms[0] + "/1 " + hms[1] + "/1 " + hms[2] + "/1").toStdString();
            exif["Exif.GPSInfo.GPSDateStamp"] = date.toStdString();
            const std::string stamp = (date + " " + time).toStdString();
            exif["Exif.Image.DateTime"] = stamp;
            exif["Exif.Photo.DateTimeOriginal"] = stamp;
        }
        image->writeMetadata();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

TSnapshotJob::TSnapshotJob(QString program, TEvidenceSource source, double seconds, QList<TShot> shots,
                           std::vector<TGPSDATA> gps, QObject* parent)
    : QObject(parent),
      m_program(std::move(program)),
      m_source(std::move(source)),
      m_seconds(seconds),
      m_shots(std::move(shots)),
      m_gps(std::move(gps))
{
}

TSnapshotJob::~TSnapshotJob()
{
    // The runner is a child object and would be deleted by ~QObject anyway, but only after this
    // job's members are gone. Deleting it here stops the tool, without a callback, while they
    // still exist.
    if (m_runner) delete m_runner.data();
}

void TSnapshotJob::Start()
{
    m_index = 0;
    // Queued, so that finished is not emitted inside Start, even with an empty shot list, which
    // ends as a success.
    QMetaObject::invokeMethod(this, &TSnapshotJob::Next, Qt::QueuedConnection);
}

void TSnapshotJob::Fail(const QString& error)
{
    // Stored before the signal, so that a slot on finished can read ErrorText().
    m_error = error;
    emit finished(false);
}

void TSnapshotJob::Next()
{
    if (m_index >= m_shots.size()) {
        emit finished(true);
        return;
    }
    const TShot shot = m_shots[m_index];
    if (!m_source.Has(shot.channel))
        return Fail(QStringLiteral("the recording has no %1 channel").arg(ChannelWords(shot.channel)));
    const TEvidenceStream stream = m_source.Stream(shot.channel);
    const QString input = stream.file;
    const int video = stream.video;
    m_runner = new TRunConsoleAndCaptureThread(
        0, m_program, SnapshotArguments(input, video, m_seconds, shot.output),
        [this, shot](TRunConsoleAndCaptureThread* runner, int) {
            // The runner has ended and deletes itself later; it stays valid for the reads below.
            m_runner = nullptr;
            // Exit code 0 does not prove that a picture was written, so the file itself is looked
            // for too.
            if (!runner->Succeeded() || !QFileInfo(shot.output).isFile()) {
                QFile::remove(shot.output);
                const QString out = QString::fromLocal8Bit(runner->AllOutput()).trimmed();
                if (!out.isEmpty()) return Fail(out);
                if (!runner->ErrorText().isEmpty()) return Fail(runner->ErrorText());
                // The tool ends without a word when there is no picture at that moment.
                return Fail(QStringLiteral("no picture at %1 s of the recording").arg(m_seconds));
            }
            // The fix the window's readout shows at that moment.
            const int64_t fix = FixIndexAt(std::llround(m_seconds * 1e6));
            // An empty sample (a record that could not be decoded) has no position to write.
            if (static_cast<uint64_t>(fix) < m_gps.size() && !IsEmptyFix(m_gps[static_cast<size_t>(fix)])) {
                // The index is in range here: as an unsigned number a negative one is huge and
                // fails the size test, which also covers an empty m_gps.
                QString why;
                if (!WriteSnapshotExif(shot.output, m_gps[static_cast<size_t>(fix)], &why)) {
                    QFile::remove(shot.output);  // rewritten in place: what is left may be cut
                    return Fail(why);
                }
            }
            // Reached only when the picture and its EXIF are done. Next returns as soon as the new
            // runner exists, since that one completes from the event loop, so the calls do not
            // nest shot by shot.
            ++m_index;
            Next();
        },
        nullptr, nullptr, this);
}

}  // namespace vistrak
