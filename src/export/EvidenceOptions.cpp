/*
 * Turns the choices of an evidence export into text and back, and answers which channels an export
 * shows and whether it can copy the stream. The name tables drive both directions, so a name
 * written by a Name function is read again by its Parse function. Each parser writes its result
 * only once the whole text is accepted; on false the caller's value stays as it was.
 * ExportedChannels settles the two ways of picking channels, and IsStreamCopy builds on its
 * answer.
 */
#include "EvidenceOptions.h"

#include "FileNames.h"
#include "PathBytes.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vistrak {

// A channel found nowhere comes back with an empty file and size, which Has takes as missing.
TEvidenceStream TEvidenceSource::Stream(TChannelName channel) const
{
    switch (channel) {
    case TChannelName::Front: return {channel, frontFile, frontVideo, frontSize};
    case TChannelName::Rear: return {channel, rearFile, rearVideo, rearSize};
    default:
        for (const TEvidenceStream& other : others)
            if (other.channel == channel) return other;
        return {channel, {}, 0, {}};
    }
}

bool TEvidenceSource::Has(TChannelName channel) const
{
    // Front counts as held even while its file or size is empty; the other channels need both.
    if (channel == TChannelName::Front) return true;
    if (channel == TChannelName::Rear) return HasRear();
    const TEvidenceStream s = Stream(channel);
    return !s.file.isEmpty() && !s.size.isEmpty();
}

std::vector<TChannelName> TEvidenceSource::Channels() const
{
    std::vector<TChannelName> all;
    for (const TChannelName c : kAllChannelNames)
        if (Has(c)) all.push_back(c);
    return all;
}

std::vector<TChannelName> ExportedChannels(const TEvidenceOptions& options)
{
    // A picked list wins over the channels field and is returned as it stands. Nothing is sorted
    // or made unique here, so it must already be in channel order, as ParseChannelList leaves it.
    if (!options.setChannels.empty()) return options.setChannels;
    switch (options.channels) {
    case TEvidenceChannels::Front: return {TChannelName::Front};
    case TEvidenceChannels::Rear: return {TChannelName::Rear};
    case TEvidenceChannels::Both: return {TChannelName::Front, TChannelName::Rear};
    }
    // Reached only by a value outside the enum.
    return {TChannelName::Front};
}

bool IsStreamCopy(const TEvidenceOptions& options)
{
    // A picked list of one channel counts as well: {Rear} without overlay is a copy, while {Rear}
    // with the time shown, or {Front, Rear}, is re-encoded.
    return ExportedChannels(options).size() == 1 && !options.overlay.Any();
}

namespace {

// Case does not matter but blanks do: "Front" matches, " front" does not.
template <typename T, size_t N>
bool ParseName(const QString& text, const std::pair<T, const char*> (&names)[N], T* v)
{
    for (const auto& [value, name] : names) {
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            *v = value;
            return true;
        }
    }
    return false;
}

template <typename T, size_t N>
QString NameOf(T v, const std::pair<T, const char*> (&names)[N])
{
    for (const auto& [value, name] : names)
        if (value == v) return QLatin1String(name);
    return {};
}

const std::pair<TEvidenceChannels, const char*> kChannels[] = {
    {TEvidenceChannels::Front, "front"}, {TEvidenceChannels::Rear, "rear"}, {TEvidenceChannels::Both, "both"}};
const std::pair<TEvidenceLayout, const char*> kLayouts[] = {{TEvidenceLayout::SideBySide, "side"},
                                                            {TEvidenceLayout::PictureInPicture, "pip"}};
const std::pair<TCorner, const char*> kCorners[] = {{TCorner::TopLeft, "top-left"},
                                                    {TCorner::TopRight, "top-right"},
                                                    {TCorner::BottomLeft, "bottom-left"},
                                                    {TCorner::BottomRight, "bottom-right"}};
const std::pair<TQualityPreset, const char*> kQualities[] = {
    {TQualityPreset::Small, "small"}, {TQualityPreset::Standard, "standard"}, {TQualityPreset::High, "high"}};

// Hours run on as minutes and fractions are cut: 75.5 gives "0115", 3725 gives "6205". A negative
// time gives "0000".
QString Clock(double seconds)
{
    const int s = std::max(0, static_cast<int>(std::floor(seconds)));
    return QString::asprintf("%02d%02d", s / 60, s % 60);
}

}  // namespace

QString ChannelsName(TEvidenceChannels v) { return NameOf(v, kChannels); }
bool ParseChannels(const QString& text, TEvidenceChannels* v) { return ParseName(text, kChannels, v); }
QString LayoutName(TEvidenceLayout v) { return NameOf(v, kLayouts); }
bool ParseLayout(const QString& text, TEvidenceLayout* v) { return ParseName(text, kLayouts, v); }
QString CornerName(TCorner v) { return NameOf(v, kCorners); }
bool ParseCorner(const QString& text, TCorner* v) { return ParseName(text, kCorners, v); }
QString QualityName(TQualityPreset v) { return NameOf(v, kQualities); }
bool ParseQuality(const QString& text, TQualityPreset* v) { return ParseName(text, kQualities, v); }

bool ParseChannelList(const QString& text, std::vector<TChannelName>* channels)
{
    std::vector<TChannelName> picked;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
        if (item == QLatin1String("all")) {
            // Replaces what was picked so far but reads on, so "all,xyz" still fails on its second
            // word.
            picked.assign(std::begin(kAllChannelNames), std::end(kAllChannelNames));
            continue;
        }
        const auto* found = std::find_if(std::begin(kAllChannelNames), std::end(kAllChannelNames),
                                         [&item](TChannelName c) { return item == QLatin1String(ChannelKey(c)); });
        if (found == std::end(kAllChannelNames)) return false;
        picked.push_back(*found);
    }
    if (picked.empty()) return false;
    // unique drops only equal neighbours, so the sort must come first: "rear,front,rear" becomes
    // front, rear.
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    *channels = picked;
    return true;
}

QString ChannelListName(const std::vector<TChannelName>& channels)
{
    QStringList keys;
    for (const TChannelName c : channels) keys << QLatin1String(ChannelKey(c));
    return keys.join(QLatin1Char(','));
}

QString ChannelWords(TChannelName channel)
{
    return QString::fromLatin1(ChannelKey(channel)).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString SoundName(bool keep) { return keep ? QStringLiteral("keep") : QStringLiteral("drop"); }

bool ParseSound(const QString& text, bool* keep)
{
    const QString t = text.trimmed().toLower();
    if (t != "keep" && t != "drop") return false;
    *keep = t == "keep";
    return true;
}

bool ParseOverlayItems(const QString& text, TEvidenceOverlay* overlay)
{
    // The copy keeps corner and speed unit. The three flags start cleared, so the text names the
    // full selection and an empty text switches them all off with success.
    TEvidenceOverlay o = *overlay;
    o.time = o.speed = o.position = false;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed().toLower();
        if (item == "time") o.time = true;
        else if (item == "speed") o.speed = true;
        else if (item == "position") o.position = true;
        else return false;
    }
    *overlay = o;
    return true;
}

bool ParseTimeText(const QString& text, double* seconds)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 3) return false;
    double total = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const double v = parts[i].toDouble(&ok);
        if (!ok || v < 0 || !std::isfinite(v)) return false;
        // Only the last part may have a fraction; minutes and seconds under 60.
        if (i + 1 < parts.size() && v != std::floor(v)) return false;
        // The first part has no upper limit, so "90:00" is 5400 seconds and a plain "75.5" passes.
        if (i > 0 && v >= 60) return false;
        // Each further part shifts the sum by 60: "1:02:03.5" goes 1, 62, 3723.5.
        total = total * 60 + v;
    }
    *seconds = total;
    return true;
}

// Both times must be real seconds: a negative end, which in the options means the recording's end,
// would be named "0000". From 75.5 to 130 the name's tail is "_0115-0210.mp4".
QString DefaultEvidenceName(const QString& recordingPath, double from, double to)
{
    return MadeFileName(DisplayName(QFileInfo(recordingPath).completeBaseName()),
                        "_" + Clock(from) + "-" + Clock(to) + ".mp4");
}

}  // namespace vistrak
