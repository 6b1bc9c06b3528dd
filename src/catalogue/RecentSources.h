#pragma once
// The last sources opened (a card drive, a file or a folder), newest first, kept
// in the settings file: section "RECENT", keys "SOURCE1" to "SOURCE5", each
// "DRIVE|path", "FILE|path" or "FOLDER|path" (an unused key holds nothing).
#include "MediaSelectDialog.h"

#include <QString>
#include <QVector>
#include <optional>

namespace vistrak {

struct TRecentSource {
    TSourceKind kind = TSourceKind::Folder;
    QString path;
    bool operator==(const TRecentSource&) const = default;
};

inline constexpr int kRecentSourceCount = 5;

// The text of one entry in the settings file, and back (nothing for an empty or
// unknown one).
QString RecentSourceText(const TRecentSource& source);
std::optional<TRecentSource> ParseRecentSource(const QString& text);

// The list with `source` put first: an earlier copy of it is dropped, and the
// list keeps at most kRecentSourceCount entries.
QVector<TRecentSource> WithRecentSource(QVector<TRecentSource> list, const TRecentSource& source);

// Read and written on the settings file at `iniPath`; written only when that file
// exists (write errors throw, as every settings write does).
QVector<TRecentSource> ReadRecentSources(const QString& iniPath);
void RememberRecentSource(const QString& iniPath, const TRecentSource& source);

}  // namespace vistrak
