#pragma once
// The event.json a camera writes into a folder of recordings it saved for an event
// (a SavedClips or SentryClips folder): one JSON object with the moment
// ("timestamp", local time in ISO form), the place it estimated ("est_lat",
// "est_lon", as text or as numbers), the "city" and its "reason". Every field may
// be missing; a field of the wrong kind or out of range counts as missing.
#include "FileData.h"

#include <QByteArray>
#include <optional>
#include <string>

namespace vistrak {

// Files larger than this are no event description; they are not read.
inline constexpr qint64 kClipEventMaxBytes = 64 * 1024;

// The event in `json`; none when it is no JSON object or holds none of the fields.
std::optional<TClipEvent> ParseClipEvent(const QByteArray& json);

// The event.json of `folder` (with its trailing separator); none when the folder
// has none, or it cannot be read, is too large or does not parse.
std::optional<TClipEvent> ReadClipEvent(const std::string& folder);

}  // namespace vistrak
