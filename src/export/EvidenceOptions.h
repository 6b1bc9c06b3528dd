#pragma once
// What an evidence export makes: which channels in which layout, which values
// the overlay shows, the range, the output and its quality. Shared by the
// window's export dialog and `vistrak-cli export`.
#include "FileData.h"
#include "TelemetryTypes.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace vistrak {

enum class TEvidenceChannels { Front, Rear, Both };
enum class TEvidenceLayout { SideBySide, PictureInPicture };
enum class TCorner { TopLeft, TopRight, BottomLeft, BottomRight };
enum class TQualityPreset { Small, Standard, High };

// A channel of a recording set beside its front and rear (interior, sides).
struct TEvidenceStream {
    TChannelName channel = TChannelName::Interior;
    QString file;
    int video = 0;  // index among the video streams of file
    QSize size;
};

// The recording's files and streams as the ffmpeg tool sees them.
struct TEvidenceSource {
    QString frontFile;   // the file with the front stream (and the telemetry)
    QString rearFile;    // the file with the rear stream: frontFile itself for AVI/MOV
    int frontVideo = 0;  // index among the video streams of frontFile
    int rearVideo = 1;   // index among the video streams of rearFile
    QSize frontSize;     // picture sizes; empty: channel missing
    QSize rearSize;
    double frontFps = 30;
    double duration = 0;                  // seconds of the front stream
    bool frontAudio = false;              // frontFile has a sound stream
    bool rearAudio = false;               // rearFile has a sound stream
    QString frontAudioCodec;              // the codec of frontFile's first sound stream ("aac", "pcm_s16le", ...)
    std::vector<TEvidenceStream> others;  // the set's other channels, in channel order
    bool HasRear() const { return !rearFile.isEmpty() && !rearSize.isEmpty(); }
    // The channel's stream; an empty size when the recording lacks it.
    TEvidenceStream Stream(TChannelName channel) const;
    // The recording holds the channel (front always).
    bool Has(TChannelName channel) const;
    // The channels it holds, in channel order.
    std::vector<TChannelName> Channels() const;
};

// One recording's share of a range that runs on through the recordings of a
// trip: its source, the seconds [from, to) of it, and its GPS fixes.
struct TEvidencePart {
    TEvidenceSource source;
    double from = 0;
    double to = 0;
    std::vector<TGPSDATA> gps;
    double Seconds() const { return to > from ? to - from : 0; }
};

struct TEvidenceOverlay {
    bool time = false;
    bool speed = false;
    bool position = false;
    TCorner corner = TCorner::BottomLeft;
    int speedUnit = 0;  // 0 km/h, 1 mi/h, 2 knots
    bool Any() const { return time || speed || position; }
};

struct TEvidenceOptions {
    double from = 0;  // seconds into the recording
    double to = -1;   // end of the range; < 0: the recording's end
    TEvidenceChannels channels = TEvidenceChannels::Both;
    // Channels of a recording set picked by name, in channel order; empty:
    // `channels` tells. Front and rear picked so make the same export as Both.
    std::vector<TChannelName> setChannels;
    // Two channels side by side, three or more in a grid; or picture in picture.
    TEvidenceLayout layout = TEvidenceLayout::SideBySide;
    TCorner pipCorner = TCorner::BottomRight;  // where the small pictures sit
    bool pipMirror = false;                    // rear picture mirrored left/right
    TEvidenceOverlay overlay;
    TQualityPreset quality = TQualityPreset::Standard;
    bool gpxBeside = false;  // write <output without .mp4>.gpx of the range too
    // The recording's sound goes into the export; cabin conversations are
    // private, so the user may leave it out.
    bool keepSound = true;
    QString output;                  // full path of the MP4 file
    QString snapshotFormat = "png";  // the window's snapshots: "png" or "jpg"
};

// The channels the export shows, in the order it lays them out.
std::vector<TChannelName> ExportedChannels(const TEvidenceOptions& options);

// True when the export keeps the channel's coded pictures as they are (one
// channel, no overlay): cut at key frames, no loss. Otherwise it re-encodes.
bool IsStreamCopy(const TEvidenceOptions& options);

// Names used by the console and the settings: "front", "rear", "both";
// "side", "pip"; "top-left", "top-right", "bottom-left", "bottom-right";
// "small", "standard", "high". The parsers return false for another text.
QString ChannelsName(TEvidenceChannels v);
bool ParseChannels(const QString& text, TEvidenceChannels* v);
QString LayoutName(TEvidenceLayout v);
bool ParseLayout(const QString& text, TEvidenceLayout* v);
QString CornerName(TCorner v);
bool ParseCorner(const QString& text, TCorner* v);
QString QualityName(TQualityPreset v);
bool ParseQuality(const QString& text, TQualityPreset* v);
// A comma-separated list of channel keys ("front,rear,interior", ChannelKey;
// "left-pillar" for "left_pillar" too) or "all", in any order; false for an
// empty list or another word. The result is in channel order.
bool ParseChannelList(const QString& text, std::vector<TChannelName>* channels);
QString ChannelListName(const std::vector<TChannelName>& channels);
// The channel's key as words in a message: "front", "left pillar".
QString ChannelWords(TChannelName channel);
// "keep" or "drop" of the sound.
QString SoundName(bool keep);
bool ParseSound(const QString& text, bool* keep);
// "time,speed,position" (any of them, comma-separated; empty: none).
bool ParseOverlayItems(const QString& text, TEvidenceOverlay* overlay);

// A time given as seconds ("75.5") or as [h:]mm:ss[.fff]; false for another text.
bool ParseTimeText(const QString& text, double* seconds);

// "<recording's name without extension>_<mmss>-<mmss>.mp4", the dialog's and
// the console's default output name.
QString DefaultEvidenceName(const QString& recordingPath, double from, double to);

}  // namespace vistrak
