// Broken copies of sample recordings: cut short, overwritten, without index, sound only.
#include "Damage.h"

#include "ChildProcess.h"
#include "MediaGen.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <random>

namespace vistrak::cardgen {

namespace {

bool Fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

bool ReadAll(const QString& path, QByteArray* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Fail(error, "cannot read " + path);
    *out = f.readAll();
    return true;
}

// Replaces an existing target. A short write, as on a full disk, counts as failure and may leave a
// partial file behind.
bool WriteAll(const QString& path, const QByteArray& data, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        return Fail(error, "cannot write " + path);
    return true;
}

// Waits for ffmpeg to end, up to 10 s for its start and 120 s for its run. The merged channels put
// its error messages into the text that readAll returns for the failure reason.
bool RunFfmpeg(const QStringList& args, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    vistrak::EndWithParent(p);
    p.start(FfmpegProgram(), args);
    if (!p.waitForStarted(10000)) return Fail(error, "cannot start " + FfmpegProgram());
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        p.waitForFinished();
        return Fail(error, "ffmpeg did not finish");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return Fail(error, "ffmpeg failed: " + QString::fromLocal8Bit(p.readAll()).trimmed());
    return true;
}

// Judged by the extension alone, in any letter case; the content is not looked at.
bool IsIsoBmff(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == "mov" || ext == "mp4";
}

struct TBox {
    int64_t iPos = 0;     // of the box header
    int64_t iHeader = 8;  // header bytes
    int64_t iSize = 0;    // whole box
    QByteArray type;
};

// The top-level boxes of a MOV/MP4, in file order. A box that claims more bytes
// than the file has ends the walk at the end of the file.
std::vector<TBox> TopLevelBoxes(const QByteArray& file)
{
    std::vector<TBox> boxes;
    const auto* d = reinterpret_cast<const uchar*>(file.constData());
    const int64_t n = file.size();
    int64_t pos = 0;
    while (pos + 8 <= n) {
        TBox box;
        box.iPos = pos;
        box.iSize = qFromBigEndian<quint32>(d + pos);
        box.type = file.mid(pos + 4, 4);
        // A 32-bit size of 1 means the real size follows the type as a 64-bit number, making the
        // header 16 bytes; a size of 0 means the box runs to the end of the file.
        if (box.iSize == 1) {
            if (pos + 16 > n) break;
            box.iSize = static_cast<int64_t>(qFromBigEndian<quint64>(d + pos + 8));
            box.iHeader = 16;
        } else if (box.iSize == 0) {
            box.iSize = n - pos;
        }
        // A size smaller than its own header cannot be stepped over, and zero or negative steps
        // would keep the loop from ending. The boxes found so far are still returned.
        if (box.iSize < box.iHeader) break;
        box.iSize = std::min(box.iSize, n - pos);
        boxes.push_back(box);
        pos += box.iSize;
    }
    return boxes;
}

// Finds the content of the first movi list by walking the chunks after the 12-byte RIFF header.
// The outputs are set only when that list is found.
bool AviMoviRange(const QByteArray& file, int64_t* begin, int64_t* end)
{
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "AVI ") return false;
    const auto* d = reinterpret_cast<const uchar*>(file.constData());
    const int64_t n = file.size();
    int64_t pos = 12;
    while (pos + 12 <= n) {
        const int64_t size = qFromLittleEndian<quint32>(d + pos + 4);
        // The list's size counts its 4-byte type but not the 8 bytes before it. A list at 1000
        // with size 504 therefore holds data from 1012 up to 1508.
        if (file.mid(pos, 4) == "LIST" && file.mid(pos + 8, 4) == "movi") {
            *begin = pos + 12;
            *end = std::min(n, pos + 8 + size);
            return *end > *begin;
        }
        // RIFF chunks are padded to an even length that the size leaves out: a size of 5 advances
        // 14 bytes.
        pos += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace

// Recognises the container by content, AVI first and then ISO boxes. The range excludes headers,
// its end is exclusive, and the first mdat decides: if that one is empty the result is false.
bool MediaDataRange(const QByteArray& file, int64_t* begin, int64_t* end)
{
    if (AviMoviRange(file, begin, end)) return true;
    for (const TBox& box : TopLevelBoxes(file)) {
        if (box.type != "mdat") continue;
        *begin = box.iPos + box.iHeader;
        *end = box.iPos + box.iSize;
        return *end > *begin;
    }
    return false;
}

bool WriteCutCopy(const QString& source, const QString& target, double fraction, QString* error)
{
    if (fraction <= 0 || fraction >= 1) return Fail(error, "the part kept must lie between 0 and 1");
    QByteArray data;
    if (IsIsoBmff(source)) {
        // Remuxing with faststart moves the moov index ahead of the media data, so the cut below
        // removes only media and the index survives. The target doubles as the intermediate file
        // and is overwritten at the end.
        if (!RunFfmpeg({"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-i", source, "-map", "0", "-c", "copy",
                        "-movflags", "+faststart", target},
                       error))
            return false;
        if (!ReadAll(target, &data, error)) return false;
    } else if (!ReadAll(source, &data, error)) {
        return false;
    }
    int64_t begin = 0, end = 0;
    if (!MediaDataRange(data, &begin, &end)) return Fail(error, "no media data in " + source);
    // The fraction applies to the media data, not to the file: data from 40000 to 1040000 with a
    // fraction of 0.5 keeps the first 540000 bytes. Sizes stored in the headers still describe the
    // uncut data.
    const int64_t keep = begin + static_cast<int64_t>(static_cast<double>(end - begin) * fraction);
    return WriteAll(target, data.left(static_cast<qsizetype>(keep)), error);
}

// Overwrites random stretches of the media data in place, so the headers, the index and the file
// size stay as they were. With iRanges 0 the target is a plain copy.
bool WriteOverwrittenCopy(const QString& source, const QString& target, const TDamageParams& params, QString* error)
{
    if (params.dFrom < 0 || params.dFrom >= 1 || params.iRanges < 0 || params.iMinBytes < 1 ||
        params.iMaxBytes < params.iMinBytes)
        return Fail(error, "bad damage params");
    QByteArray data;
    if (!ReadAll(source, &data, error)) return false;
    int64_t begin = 0, end = 0;
    if (!MediaDataRange(data, &begin, &end)) return Fail(error, "no media data in " + source);
    const int64_t from = begin + static_cast<int64_t>(static_cast<double>(end - begin) * params.dFrom);
    if (end - from < params.iMaxBytes) return Fail(error, "too little media data to damage");
    // A fixed seed makes the damage repeatable with the same build, for the same source and
    // params.
    std::mt19937 random(params.iSeed);
    std::uniform_int_distribution<int> length(params.iMinBytes, params.iMaxBytes);
    std::uniform_int_distribution<int> byte(0, 255);
    // Ranges spread evenly over the damaged part, each at a random place in its share.
    const int64_t share = (end - from) / std::max(1, params.iRanges);
    char* d = data.data();
    for (int r = 0; r < params.iRanges; ++r) {
        // Capping the length at the share keeps ranges from overlapping. With 900000 bytes and 3
        // ranges each share is 300000, and the second range stays between offsets 300000 and
        // 600000 from the start of the damaged part.
        const int64_t len = std::min<int64_t>(length(random), share);
        std::uniform_int_distribution<int64_t> where(0, std::max<int64_t>(0, share - len));
        const int64_t at = from + r * share + where(random);
        for (int64_t i = at; i < at + len && i < end; ++i) d[i] = static_cast<char>(byte(random));
    }
    return WriteAll(target, data, error);
}

bool WriteTimeJumpCopy(const QString& source, const QString& target, double atSeconds, double jumpSeconds,
                       QString* error)
{
    if (atSeconds < 0 || jumpSeconds <= 0) return Fail(error, "bad time jump");
    // Timestamp expressions of the setts bitstream filter; commas inside are escaped
    // for the option parser.
    const QString shift =
        QString(R"(if(gte(PTS*TB\,%1)\,%2/TB\,0))").arg(atSeconds, 0, 'g', 10).arg(jumpSeconds, 0, 'g', 10);
    // PTS and DTS get the same shift, which keeps their distance. With a time base of 1/15360, a
    // jump of 3600 s adds 55296000 ticks to packets at or after atSeconds. The filter is set for
    // the first video stream alone, so sound and other streams keep their times.
    const QString filter = QString("setts=pts=PTS+%1:dts=DTS+%1").arg(shift);
    return RunFfmpeg({"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-i", source, "-map", "0", "-c", "copy",
                      "-bsf:v:0", filter, target},
                     error);
}

// Copies the top-level boxes in order, byte for byte, except moov. Without one, as in an AVI, it
// fails before the target is opened.
bool WriteCopyWithoutIndex(const QString& source, const QString& target, QString* error)
{
    QByteArray data;
    if (!ReadAll(source, &data, error)) return false;
    QByteArray out;
    bool dropped = false;
    for (const TBox& box : TopLevelBoxes(data)) {
        if (box.type == "moov") {
            dropped = true;
            continue;
        }
        out += data.mid(static_cast<qsizetype>(box.iPos), static_cast<qsizetype>(box.iSize));
    }
    if (!dropped) return Fail(error, "no movie header in " + source);
    return WriteAll(target, out, error);
}

bool MakeSoundOnlyFile(const QString& path, double seconds, QString* error)
{
    if (seconds <= 0) return Fail(error, "bad duration");
    const QString ext = QFileInfo(path).suffix().toLower();
    QStringList codec;
    // clang-format off
    if (ext == "mov" || ext == "mp4")
        codec << "-c:a" << "aac" << "-b:a" << "128k";
    else if (ext == "avi")
        codec << "-c:a" << "pcm_s16le";
    else
        return Fail(error, "unsupported container: " + ext);
    // The input is a generated 440 Hz tone and no video is mapped in. The codec options are added
    // after it because ffmpeg applies options to the next file named, here the output path.
    QStringList args{"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds, 0, 'g', 10)};
    // clang-format on
    args << codec << path;
    return RunFfmpeg(args, error);
}

}  // namespace vistrak::cardgen
