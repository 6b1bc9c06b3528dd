#pragma once
// Sample media files for tests and benchmarks, written by the ffmpeg command-line
// tool. Every video frame shows the channel name and a clock, and carries its own
// frame number as a row of 16 black/white blocks across the top (bit 15 at the
// left, white = 1), big enough to survive compression and scaling to a quarter.
// A block in the bottom-left corner marks the channel: black front, white rear.
// A file of a card with more channels carries its channel number 0..7 instead, as
// three such blocks across the bottom: bit 0 in the bottom-left quarter (where the
// front/rear mark stands, so 0 and 1 still read as front and rear), bit 1 in the
// second quarter, bit 2 in the third (white = 1).
// The front shows a moving colour pattern, the rear a different one. The sound is a
// sine tone of known peak level per channel.
//
// Stream layout by extension:
//   .avi / .mov  front video (stream 0), audio (stream 1), rear video (stream 2);
//                without a rear size: front video (0), audio (1)
//   .mp4         one video stream and audio (front and rear are separate files)
// HEVC goes into MOV and MP4 only.
// MOV and MP4 keep the movie header at the end of the file, so boxes can be
// appended to the file afterwards. HEVC in MOV/MP4 is tagged 'hvc1', as cameras
// write it.
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

class QImage;

namespace vistrak::cardgen {

struct TMediaSpec {
    double dSeconds = 5.0;
    int iFps = 30;
    QSize szFront{640, 360};
    QSize szRear;                    // empty: no rear stream
    QString strFrontName = "FRONT";  // letters, digits, space, '-' and '_' are drawn
    QString strRearName = "REAR";
    bool bAudio = true;
    int iSampleRate = 48000;
    int iAudioChannels = 2;              // 1 or 2
    double dToneHz[2] = {440.0, 660.0};  // left, right
    double dToneLevel[2] = {0.5, 0.25};  // peak level, fraction of full scale
    int iGop = 0;                        // key frames exactly this many frames apart; 0: one a second
    QString strVideoCodec = "libx264";   // or "libx265" (HEVC) or "mpeg4"
    QString strRearCodec;                // codec of the rear stream; empty: strVideoCodec
    QString strPreset = "veryfast";      // x264 / x265 preset
    int iBitrateKbps = 0;                // 0: constant quality
    int64_t iClockStart = 1700000000;    // UTC seconds the clock shows at frame 0
    int iFrontMark = 0;                  // channel mark of the first video stream (1: a rear file)
    int iChannelNumber = -1;             // 0..7: the first video stream shows this number (not iFrontMark)
    QString strCreationTime;             // container creation time (ISO 8601, e.g. 2024-05-22T12:34:56Z); empty: none
    int iFirstFrame = 0;                 // frame number of the first frame (a drive's later file goes on)
    // Sensor noise over the moving pattern (ffmpeg's noise filter, 0..100; 0: none), so
    // that every block of every picture is coded, as in a camera's recording of a road.
    int iNoise = 0;
};

// Number of blocks in the frame-number row.
constexpr int kFrameNumberBits = 16;

// The ffmpeg program: $VISTRAK_FFMPEG when set, else "ffmpeg" from the PATH.
QString FfmpegProgram();

// The argument list MakeMediaFile hands to ffmpeg (no shell is involved).
// Returns an empty list and sets *error when the params cannot be written.
QStringList MediaFileArguments(const QString& path, const TMediaSpec& params, QString* error = nullptr);

// Writes the file; false with a reason in *error on failure.
bool MakeMediaFile(const QString& path, const TMediaSpec& params, QString* error = nullptr);

// Reads the frame number from a picture of a whole frame (any size down to about
// 64 pixels wide). Returns -1 when the row is not readable (not such a frame).
int DecodeFrameNumber(const QImage& image);
// The channel mark of a picture of a whole frame: 0 front, 1 rear, -1 unreadable.
int DecodeChannelMark(const QImage& image);
// The channel number of a picture of a whole frame: 0..7, or -1 when one of its
// three blocks is neither clearly black nor clearly white.
int DecodeChannelNumber(const QImage& image);
// The same on packed 8-bit RGB (3 bytes a pixel, rows `stride` bytes apart).
int DecodeFrameNumberRgb(const uint8_t* rgb, int width, int height, int stride);

}  // namespace vistrak::cardgen
