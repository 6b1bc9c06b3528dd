// Writes sample media with the ffmpeg tool and reads back the frame-number row.
#include "MediaGen.h"

#include "ChildProcess.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace vistrak::cardgen {

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

QString Num(double v) { return QString::number(v, 'g', 10); }

// Names are drawn with drawtext; keep only characters that need no escaping.
QString SafeName(const QString& name)
{
    QString out;
    for (QChar c : name)
        if (c.isLetterOrNumber() || c == ' ' || c == '-' || c == '_') out += c;
    return out;
}

// Bits of the channel number, one block each from the left of the bottom row.
constexpr int kChannelNumberBits = 3;

// One channel's picture: moving test pattern, the frame-number row, the channel
// mark (number >= 0: the channel number's blocks), name and clock.
QString ChannelFilter(const QString& in, const QString& out, const QString& name, int64_t clockStart, int mark,
                      int number, int firstFrame)
{
    QStringList chain;
    chain << in + "drawbox=x=0:y=0:w=iw:h=ih/10:c=black:t=fill";
    if (number >= 0) {
        for (int bit = 0; bit < kChannelNumberBits; ++bit)
            chain << QString("drawbox=x=iw*%1/4:y=ih*9/10:w=iw/4:h=ih/10:c=%2:t=fill")
                         .arg(bit)
                         .arg((number >> bit) & 1 ? "white" : "black");
    } else {
        chain << QString("drawbox=x=0:y=ih*9/10:w=iw/4:h=ih/10:c=%1:t=fill").arg(mark == 1 ? "white" : "black");
    }
    for (int k = 0; k < kFrameNumberBits; ++k) {
        const int bit = kFrameNumberBits - 1 - k;
        chain << QString("drawbox=x=%1*iw/%2:y=0:w=iw/%2:h=ih/10:c=white:t=fill:enable='mod(floor((n+%4)/%3),2)'")
                     .arg(k)
                     .arg(kFrameNumberBits)
                     .arg(1 << bit)
                     .arg(firstFrame);
    }
    if (QFileInfo::exists(kFontFile)) {
        const QString clock = QString(R"(%{pts\:gmtime\:%1\:%Y-%m-%d %H\\\:%M\\\:%S})").arg(clockStart);
        const QString text =
            "drawtext=fontfile=%1:text='%2':x=10:y=%3:fontsize=h/12:fontcolor=white:box=1:boxcolor=black";
        if (number >= 0) {
            // The longer names of the numbered channels on a line of their own, so that
            // the clock stays whole on narrow pictures too.
            chain << QString(text).arg(kFontFile, SafeName(name), "h/10+10");
            chain << QString(text).arg(kFontFile, clock, "h/10+h/12+20");
        } else {
            chain << QString(text).arg(kFontFile, SafeName(name) + " " + clock, "h/10+10");
        }
    }
    return chain.join(',') + out;
}

// Mean luma of a block; `rgbAt(x, y)` gives the pixel's red, green and blue.
template <typename RgbAt>
int BlockLuma(const RgbAt& rgbAt, int x0, int x1, int y0, int y1)
{
    int64_t sum = 0;
    int64_t count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto [r, g, b] = rgbAt(x, y);
            sum += (r * 299 + g * 587 + b * 114) / 1000;
            ++count;
        }
    }
    return count ? static_cast<int>(sum / count) : -1;
}

// 1 for a light block, 0 for a dark one, -1 for one in between.
int BlockBit(int luma)
{
    if (luma >= 160) return 1;
    if (luma >= 0 && luma <= 96) return 0;
    return -1;
}

template <typename RgbAt>
int FrameNumberOf(const RgbAt& rgbAt, int width, int height)
{
    if (width < kFrameNumberBits * 2 || height < 20) return -1;
    // Middle of the bar vertically, middle half of each block horizontally.
    const int y0 = height / 40;
    const int y1 = std::max(y0 + 1, height * 3 / 40);
    int value = 0;
    for (int k = 0; k < kFrameNumberBits; ++k) {
        const int bx0 = k * width / kFrameNumberBits;
        const int bx1 = (k + 1) * width / kFrameNumberBits;
        const int margin = (bx1 - bx0) / 4;
        const int bit = BlockBit(BlockLuma(rgbAt, bx0 + margin, std::max(bx0 + margin + 1, bx1 - margin), y0, y1));
        if (bit < 0) return -1;
        value = (value << 1) | bit;
    }
    return value;
}

struct TRgb {
    int r, g, b;
};

// Reads the picture's pixels where they are: the readers look at a few blocks, so a
// conversion of the whole picture would cost far more than the reading (the player
// benchmark reads every painted picture).
class TImagePixels {
public:
    explicit TImagePixels(const QImage& image)
        : m_image(Is32Bit(image.format()) ? image : image.convertToFormat(QImage::Format_RGB32))
    {
    }
    TRgb operator()(int x, int y) const
    {
        const QRgb p = reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x];
        return {qRed(p), qGreen(p), qBlue(p)};
    }

private:
    static bool Is32Bit(QImage::Format f)
    {
        return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
    }
    QImage m_image;
};

}  // namespace

QString FfmpegProgram()
{
    const QString env = QProcessEnvironment::systemEnvironment().value("VISTRAK_FFMPEG");
    return env.isEmpty() ? QString("ffmpeg") : env;
}

QStringList MediaFileArguments(const QString& path, const TMediaSpec& params, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return QStringList();
    };
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != "avi" && ext != "mov" && ext != "mp4") return fail("unsupported container: " + ext);
    const bool rear = !params.szRear.isEmpty();
    if (ext == "mp4" && rear) return fail("an MP4 file holds one channel; write the rear to its own file");
    if (params.dSeconds <= 0 || params.iFps <= 0 || params.szFront.isEmpty()) return fail("bad duration, rate or size");
    if (params.iAudioChannels < 1 || params.iAudioChannels > 2) return fail("audio must be mono or stereo");
    if (params.iChannelNumber >= (1 << kChannelNumberBits)) return fail("channel numbers go from 0 to 7");
    // FFmpeg's AVI writer has no tag for HEVC (it would write an unplayable stream), and
    // cameras that record HEVC write MOV or MP4.
    if (ext == "avi" && (params.strVideoCodec == "libx265" || (rear && params.strRearCodec == "libx265")))
        return fail("HEVC is written into MOV or MP4, not AVI");

    const QString dur = Num(params.dSeconds);
    QStringList a{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    // The rear picture comes from another pattern, so the channels look different.
    auto source = [&](const char* pattern, const QSize& s) {
        QString input =
            QString("%1=s=%2x%3:r=%4:d=%5").arg(pattern).arg(s.width()).arg(s.height()).arg(params.iFps).arg(dur);
        if (params.iNoise > 0) input += QString(",noise=alls=%1:allf=t").arg(params.iNoise);
        a << "-f"
          << "lavfi"
          << "-i" << input;
    };
    source("testsrc2", params.szFront);
    int nextInput = 1;
    int rearInput = -1;
    int audioInput = -1;
    if (rear) {
        source("testsrc", params.szRear);
        rearInput = nextInput++;
    }
    if (params.bAudio) {
        QStringList expr;
        for (int c = 0; c < params.iAudioChannels; ++c)
            expr << QString("%1*sin(2*PI*%2*t)").arg(Num(params.dToneLevel[c]), Num(params.dToneHz[c]));
        a << "-f"
          << "lavfi"
          << "-i"
          << QString("aevalsrc=%1:s=%2:d=%3:c=%4")
                 .arg(expr.join('|'))
                 .arg(params.iSampleRate)
                 .arg(dur, params.iAudioChannels == 2 ? "stereo" : "mono");
        audioInput = nextInput++;
    }

    QStringList graph;
    graph << ChannelFilter("[0:v]", "[vf]", params.strFrontName, params.iClockStart, params.iFrontMark,
                           params.iChannelNumber, params.iFirstFrame);
    if (rear)
        graph << ChannelFilter(QString("[%1:v]").arg(rearInput), "[vr]", params.strRearName, params.iClockStart, 1, -1,
                               params.iFirstFrame);
    a << "-filter_complex" << graph.join(';');

    // clang-format off
    a << "-map" << "[vf]";
    if (audioInput >= 0) a << "-map" << QString("%1:a").arg(audioInput);
    if (rear) a << "-map" << "[vr]";

    const int gop = params.iGop > 0 ? params.iGop : params.iFps;
    a << "-pix_fmt" << "yuv420p" << "-g" << QString::number(gop) << "-bf" << "0";
    // Key frames exactly every `gop` frames, as a camera writes them.
    a << "-keyint_min" << QString::number(gop) << "-sc_threshold" << "0";
    // clang-format on
    const QString rearCodec = params.strRearCodec.isEmpty() ? params.strVideoCodec : params.strRearCodec;
    // Per video stream (v:0 front, v:1 rear): codec, preset, quality.
    QStringList codecs{params.strVideoCodec};
    if (rear) codecs << rearCodec;
    for (int v = 0; v < codecs.size(); ++v) {
        const QString& codec = codecs[v];
        const QString stream = QString(":v:%1").arg(v);
        a << "-c" + stream << codec;
        if (codec == "libx264" || codec == "libx265") a << "-preset" + stream << params.strPreset;
        if (codec == "libx265") {
            // No scene cuts (the key frames stay where the GOP puts them), no banner.
            a << "-x265-params" + stream << QString("keyint=%1:min-keyint=%1:scenecut=0:log-level=error").arg(gop);
            if (ext != "avi") a << "-tag" + stream << "hvc1";
        }
        if (params.iBitrateKbps > 0) a << "-b" + stream << QString("%1k").arg(params.iBitrateKbps);
        else if (codec != "libx264" && codec != "libx265") a << "-q" + stream << "4";
    }
    // clang-format off
    if (audioInput >= 0) {
        if (ext == "mp4")
            a << "-c:a" << "aac" << "-b:a" << "128k";
        else
            a << "-c:a" << "pcm_s16le";
    }
    if (!params.strCreationTime.isEmpty()) a << "-metadata" << "creation_time=" + params.strCreationTime;
    // clang-format on
    a << "-t" << dur << path;
    return a;
}

bool MakeMediaFile(const QString& path, const TMediaSpec& params, QString* error)
{
    const QStringList args = MediaFileArguments(path, params, error);
    if (args.isEmpty()) return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    vistrak::EndWithParent(p);
    p.start(FfmpegProgram(), args);
    if (!p.waitForStarted(10000)) {
        if (error) *error = "cannot start " + FfmpegProgram();
        return false;
    }
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        if (error) *error = "ffmpeg did not finish";
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = "ffmpeg failed: " + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

int DecodeFrameNumberRgb(const uint8_t* rgb, int width, int height, int stride)
{
    if (!rgb) return -1;
    const auto rgbAt = [&](int x, int y) {
        const uint8_t* p = rgb + static_cast<int64_t>(y) * stride + static_cast<int64_t>(x) * 3;
        return TRgb{p[0], p[1], p[2]};
    };
    return FrameNumberOf(rgbAt, width, height);
}

namespace {

// The bit of the block in quarter `quarter` of the bottom tenth (its middle part).
int BottomBlockBit(const TImagePixels& pixels, int w, int h, int quarter)
{
    const int y0 = h * 37 / 40;
    const int x0 = quarter * w / 4;
    return BlockBit(BlockLuma(pixels, x0 + w / 32, x0 + w * 7 / 32, y0, std::max(y0 + 1, h * 39 / 40)));
}

}  // namespace

int DecodeChannelMark(const QImage& image)
{
    if (image.isNull() || image.width() < 16 || image.height() < 20) return -1;
    return BottomBlockBit(TImagePixels(image), image.width(), image.height(), 0);
}

int DecodeChannelNumber(const QImage& image)
{
    if (image.isNull() || image.width() < 16 || image.height() < 20) return -1;
    const TImagePixels pixels(image);
    int number = 0;
    for (int bit = 0; bit < kChannelNumberBits; ++bit) {
        const int b = BottomBlockBit(pixels, image.width(), image.height(), bit);
        if (b < 0) return -1;
        number |= b << bit;
    }
    return number;
}

int DecodeFrameNumber(const QImage& image)
{
    if (image.isNull()) return -1;
    return FrameNumberOf(TImagePixels(image), image.width(), image.height());
}

}  // namespace vistrak::cardgen
