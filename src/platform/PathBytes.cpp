#include "PathBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace vistrak {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// Length of the valid UTF-8 sequence at `at` and its code point; 0 when the
// bytes there are not one (overlong, surrogate, above U+10FFFF, cut short).
int ValidSequence(const std::string& s, size_t at, char32_t* code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    int length;
    char32_t c;
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    if (at + static_cast<size_t>(length) > s.size()) return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char b = byte(at + static_cast<size_t>(i));
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *code = c;
    return length;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

QString PathFromBytes(const std::string& bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = ValidSequence(bytes, at, &code);
        if (length == 0) {
            out += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        if (code >= 0x10000) {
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
    out.reserve(static_cast<size_t>(path.size()) * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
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

bool ExistsAt(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(PathToBytes(path).c_str(), &st) == 0;
}

QString TPathStandIns::For(const QString& path)
{
    if (!HasEscapedBytes(path)) return path;
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vistrak-names-XXXXXX");
        if (!m_folder->isValid()) {
            m_folder.reset();
            return path;
        }
    }
    // The extension tells a tool the kind of file; one with odd bytes is left off.
    const QString suffix = QFileInfo(path).suffix();
    bool plain = !suffix.isEmpty() && suffix.size() <= 8;
    for (const QChar c : suffix) plain = plain && c.isLetterOrNumber() && c.unicode() < 0x80;
    QString link = m_folder->filePath(QStringLiteral("file%1%2").arg(++m_count).arg(plain ? "." + suffix : QString()));
    const QString absolute = path.startsWith('/') ? path : QDir::currentPath() + '/' + path;
    if (::symlink(PathToBytes(absolute).c_str(), QFile::encodeName(link).constData()) != 0) return path;
    return link;
}

} // namespace vistrak
