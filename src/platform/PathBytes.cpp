/*
 * Converts paths between raw bytes and QString without losing bytes that are not UTF-8, and does
 * file checks, folder listing and linking on those bytes through POSIX calls. PathFromBytes and
 * PathToBytes are the two directions, and the checks and lookups build on them. PathOfShownName
 * works back from a lossy display name by searching folders, while TPathStandIns gives Qt an ASCII
 * link to a path it cannot encode.
 */
#include "PathBytes.h"

#include "Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrak {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The range starts at byte 0x80, because an ASCII byte is valid UTF-8 by itself and needs no
// escape.
bool IsEscape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

}  // namespace

QString PathFromBytes(const std::string& bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = Utf8Sequence(bytes, at, &code);
        if (length == 0) {
            // A stray byte 0xE9 becomes U+DCE9. Just that one byte is consumed, so decoding
            // resumes at the next.
            out += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 here and becomes the pair D83D DE00.
            const char32_t v = code - 0x10000;
            out += QChar(static_cast<char16_t>(0xD800 + (v >> 10)));
            out += QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out += QChar(static_cast<char16_t>(code));
        }
        at += static_cast<size_t>(length);
    }
    return out;
}

std::string PathToBytes(const QString& path)
{
    if (!HasEscapedBytes(path)) return path.toStdString();
    std::string out;
    // One UTF-16 unit needs at most three bytes of UTF-8.
    out.reserve(static_cast<size_t>(path.size()) * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        // Pairs are tested before escapes: U+10080 is D800 DC80, and its second half alone would
        // look like the escaped byte 0x80.
        if (QChar::isHighSurrogate(c) && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(c, path.at(i + 1).unicode()));
            ++i;
        } else if (IsEscape(c)) {
            out += static_cast<char>(c - kEscapeBase);
        } else if (QChar::isSurrogate(c)) {
            AppendUtf8(out, 0xFFFD);  // never made by PathFromBytes
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

bool HasEscapedBytes(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (IsEscape(c.unicode())) return true;
    }
    return false;
}

QString DisplayName(const QString& path)
{
    if (!HasEscapedBytes(path)) return path;
    return QString::fromUtf8(PathToBytes(path));  // each invalid byte shows as U+FFFD
}

bool IsFileAt(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(PathToBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolderAt(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(PathToBytes(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ExistsAt(const QString& path)
{
    // stat follows links, so a link whose target is gone counts as missing.
    struct stat st {};
    return !path.isEmpty() && ::stat(PathToBytes(path).c_str(), &st) == 0;
}

QString AbsolutePathOf(const QString& path)
{
    if (path.isEmpty() || path.startsWith('/')) return path;
    std::string cwd(4096, '\0');
    // ERANGE means the buffer is too small, so it doubles until the folder fits; another error
    // gives the path back unchanged.
    while (!::getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return path;
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    return QDir::cleanPath(PathFromBytes(cwd) + '/' + path);
}

QString PathOfShownName(const QString& shown)
{
    constexpr QChar kReplacement(0xFFFD);
    if (!shown.contains(kReplacement) || ExistsAt(shown)) return shown;
    const QStringList parts = shown.split('/');
    QString resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString folder = i == 0 ? QString() : resolved;
        const QString next = (i == 0 ? QString() : resolved + '/') + part;
        // A part without U+FFFD is kept unchecked; one that really has that character in its name
        // on disk is kept too.
        if (!part.contains(kReplacement) || ExistsAt(next)) {
            resolved = next;
            continue;
        }
        // The entries of the folder by their bytes: the one shown as `part`.
        DIR* dir = ::opendir(
            PathToBytes(folder.isEmpty() ? (i == 0 ? QStringLiteral(".") : QStringLiteral("/")) : folder).c_str());
        if (!dir) return shown;
        QString match;
        int matches = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = PathFromBytes(entry->d_name);
            if (DisplayName(name) == part && ++matches == 1) match = name;
        }
        ::closedir(dir);
        // Names that differ only in a byte 0xE8 or 0xE9 can look the same when shown, so two
        // matches are ambiguous and the input comes back.
        if (matches != 1) return shown;
        resolved = (i == 0 ? QString() : resolved + '/') + match;
    }
    return resolved;
}

QString PathOfLocalUrl(const QUrl& url)
{
    if (!url.isLocalFile()) return {};
    // The fully encoded form is pure ASCII, so toLatin1 loses nothing, and %E9 comes out as the
    // byte 0xE9.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return PathFromBytes(bytes.toStdString());
}

QString TPathStandIns::For(const QString& path)
{
    if (!HasEscapedBytes(path)) return path;
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vistrak-names-XXXXXX");
        if (!m_folder->isValid()) {
            // Dropped so that the next call tries again to make the folder.
            m_folder.reset();
            return path;
        }
    }
    // The extension tells a tool the kind of file; one with odd bytes is left off.
    const QString suffix = QFileInfo(path).suffix();
    bool plain = !suffix.isEmpty() && suffix.size() <= 8;
    for (const QChar c : suffix) plain = plain && c.isLetterOrNumber() && c.unicode() < 0x80;
    // The counter keeps link names apart, giving file1.jpg and then file2.jpg even for the same
    // path.
    QString link = m_folder->filePath(QStringLiteral("file%1%2").arg(++m_count).arg(plain ? "." + suffix : QString()));
    // A relative link target would be resolved from the temporary folder, not from the working
    // folder.
    const QString absolute = path.startsWith('/') ? path : QDir::currentPath() + '/' + path;
    if (::symlink(PathToBytes(absolute).c_str(), QFile::encodeName(link).constData()) != 0) return path;
    return link;
}

}  // namespace vistrak
