/*
 * Keeps a short most-recent-first list of opened sources in the settings file. Remembering a
 * source reads the whole list, moves or inserts the entry at the front, and writes every key
 * again, so a key's number is simply the entry's current rank. Entries that cannot be parsed are
 * skipped on reading, and the next write closes the gaps they left.
 */
#include "RecentSources.h"

#include "IniFile.h"

namespace vistrak {

namespace {

const char* const kSection = "RECENT";

QString KeyOf(int i) { return QStringLiteral("SOURCE%1").arg(i + 1); }

QString KindText(TSourceKind kind)
{
    switch (kind) {
    case TSourceKind::Drive: return QStringLiteral("DRIVE");
    case TSourceKind::File: return QStringLiteral("FILE");
    case TSourceKind::Folder: break;
    }
    return QStringLiteral("FOLDER");
}

}  // namespace

QString RecentSourceText(const TRecentSource& source) { return KindText(source.kind) + '|' + source.path; }

std::optional<TRecentSource> ParseRecentSource(const QString& text)
{
    // Only the first bar separates, so a path may contain bars itself: "FILE|/a|b.avi" gives the
    // path "/a|b.avi".
    const qsizetype bar = text.indexOf('|');
    if (bar < 0) return std::nullopt;
    const QString kind = text.left(bar);
    TRecentSource source;
    source.path = text.mid(bar + 1);
    if (source.path.isEmpty()) return std::nullopt;
    if (kind == QLatin1String("DRIVE")) source.kind = TSourceKind::Drive;
    else if (kind == QLatin1String("FILE")) source.kind = TSourceKind::File;
    else if (kind == QLatin1String("FOLDER")) source.kind = TSourceKind::Folder;
    else return std::nullopt;
    return source;
}

QVector<TRecentSource> WithRecentSource(QVector<TRecentSource> list, const TRecentSource& source)
{
    // Equality covers kind and path, so one path opened as a drive and as a folder makes two
    // entries. Removing before prepending keeps the count: A B C D E with C opened again becomes C
    // A B D E, while a new F pushes out E.
    list.removeAll(source);
    list.prepend(source);
    if (list.size() > kRecentSourceCount) list.resize(kRecentSourceCount);
    return list;
}

QVector<TRecentSource> ReadRecentSources(const QString& iniPath)
{
    QVector<TRecentSource> list;
    const TIniFile ini(iniPath);
    for (int i = 0; i < kRecentSourceCount; ++i)
        if (const auto source = ParseRecentSource(ini.ReadString(kSection, KeyOf(i), QString()))) list << *source;
    return list;
}

void RememberRecentSource(const QString& iniPath, const TRecentSource& source)
{
    if (source.path.isEmpty()) return;
    TIniFile ini(iniPath);
    if (!ini.FileExists()) return;  // as the remembered drive: only into an existing settings file
    const QVector<TRecentSource> list = WithRecentSource(ReadRecentSources(iniPath), source);
    // Keys are never deleted: the unused ones are written empty.
    for (int i = 0; i < kRecentSourceCount; ++i)
        ini.WriteString(kSection, KeyOf(i), i < list.size() ? RecentSourceText(list[i]) : QString());
}

}  // namespace vistrak
