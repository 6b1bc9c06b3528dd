#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <string>
// UTF-8 text only: the generic converter header is not shipped by the distribution.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace vistrak {

namespace {
constexpr int kMaxTextLength = 2048;

// The keys this program reads or writes; a file holding anything else (another
// section or key, a comment) is copied aside before its first rewrite.
struct TKnownKey {
    const char* section;
    const char* key;  // nullptr: every key of the section
};
constexpr TKnownKey kKnownKeys[] = {
    {"CONF", "SPEED"},     {"LANG", "DEFAULT"},    {"USER", "VOLUME"},    {"DEF_LATLON", "LAT"}, {"DEF_LATLON", "LON"},
    {"EVENT", "JOLT"},     {"MAP", "KEY"},         {"MAP", "TILES"},      {"MAP", "CACHEMB"},    {"SAVE", "DIR"},
    {"IMGSAVE", "DIR"},    {"SDDRIVE", "DEFAULT"}, {"RECENT", "SOURCE1"}, {"RECENT", "SOURCE2"}, {"RECENT", "SOURCE3"},
    {"RECENT", "SOURCE4"}, {"RECENT", "SOURCE5"},  {"EVIDENCE", nullptr},
};

bool IsKnownKey(const char* section, const char* key)
{
    for (const TKnownKey& k : kKnownKeys) {
        if (qstricmp(k.section, section) != 0) continue;
        if (!k.key || !key || qstricmp(k.key, key) == 0) return true;
    }
    return false;
}

bool IsIniSpace(char c) { return c == ' ' || c == '\t'; }

QByteArray TrimIniSpace(QByteArray s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsIniSpace(s[b])) ++b;
    while (e > b && IsIniSpace(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// The lines of a settings text as the parser sees them: line breaks of any kind,
// blank lines and the spaces around a line, a section name and the "=" left out.
// Two texts with the same lines hold the same settings and comments in the same order.
QList<QByteArray> SettingLines(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QList<QByteArray> lines;
    for (const QByteArray& raw : text.split('\n')) {
        QByteArray line = TrimIniSpace(raw);
        if (line.isEmpty()) continue;
        if (line[0] == '[') {
            const qsizetype close = line.indexOf(']');
            if (close > 0) line = '[' + TrimIniSpace(line.mid(1, close - 1)) + line.mid(close);
        } else if (line[0] != ';' && line[0] != '#') {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) line = TrimIniSpace(line.left(eq)) + '=' + TrimIniSpace(line.mid(eq + 1));
        }
        lines << line;
    }
    return lines;
}

// Why saving the loaded text unchanged would not give back all of it; empty when
// it would. Whatever the parser drops (a NUL byte ends its text, a line it cannot
// place, a repeated key, a comment after the last key) is found by comparing the
// text with what the parser would write.
QString RoundTripProblem(const QByteArray& text, const CSimpleIniA& ini)
{
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) return QStringLiteral("a NUL byte at offset %1").arg(nul);
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(text));
    if (utf8.hasError()) return QStringLiteral("text that is not UTF-8");
    std::string saved;
    if (ini.Save(saved, false) < 0) return QStringLiteral("text the settings reader cannot write back");
    if (SettingLines(text) != SettingLines(QByteArray::fromStdString(saved)))
        return QStringLiteral("lines the settings reader would not keep");
    return {};
}

// Whether a settings text holds anything besides the keys this program uses:
// another section or key, or a comment.
bool HoldsUnknown(const QList<QByteArray>& lines)
{
    QByteArray section;
    for (const QByteArray& line : lines) {
        if (line[0] == ';' || line[0] == '#') return true;
        if (line[0] == '[') {
            section = line.mid(1, line.indexOf(']') - 1);
            if (!IsKnownKey(section.constData(), nullptr)) return true;
            continue;
        }
        const QByteArray key = line.left(line.indexOf('='));
        if (!IsKnownKey(section.constData(), key.constData())) return true;
    }
    return false;
}
}  // namespace

EIniFileException::EIniFileException(const QString& path)
    : std::runtime_error(("Unable to write to " + path).toStdString())
{
}

EIniFileException::EIniFileException(const QString&, const QString& text) : std::runtime_error(text.toStdString()) {}

EIniFileUnreadable::EIniFileUnreadable(const QString& path, const QString& why)
    : EIniFileException(path, "Unable to read " + path + " (left unchanged)" + (why.isEmpty() ? QString() : ": " + why))
{
}

struct TIniFile::Impl {
    CSimpleIniA ini{/*isUtf8*/ true, /*multiKey*/ false, /*multiLine*/ false};
    QString problem;                  // why a file that was read is not written back
    bool backupDue = false;           // the file holds what this program does not know
    Impl() { ini.SetSpaces(false); }  // "KEY=value", as hand-written files have it
};

TIniFile::TIniFile(const QString& path) : m_path(path), m_impl(std::make_unique<Impl>())
{
    // A missing or unreadable file reads as empty: every read gives its default.
    // One that exists but cannot be read is marked, so that no write replaces it.
    const QFileInfo info(path);
    if (!info.exists()) return;
    QFile file(path);
    QByteArray text;
    bool ok = info.isFile() && file.open(QIODevice::ReadOnly);
    if (ok) {
        text = file.readAll();
        ok = file.error() == QFileDevice::NoError;
    }
    if (ok) ok = m_impl->ini.LoadData(text.constData(), size_t(text.size())) >= 0;
    if (!ok) {
        m_impl->ini.Reset();
        m_unreadable = true;
        return;
    }
    // One that was read but would not be written back whole keeps what could be
    // read for the reads, and is not written either.
    m_impl->problem = RoundTripProblem(text, m_impl->ini);
    if (!m_impl->problem.isEmpty()) {
        m_unreadable = true;
        return;
    }
    m_impl->backupDue = HoldsUnknown(SettingLines(text));
}

TIniFile::~TIniFile() = default;

bool TIniFile::FileExists() const { return QFileInfo(m_path).isFile(); }

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const char* v = m_impl->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (!v) return def;
    return QString::fromUtf8(v).left(kMaxTextLength);
}

bool ParseIniInteger(const QString& text, int* value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith('-')) {
        negative = true;
        t = t.mid(1);
    } else if (t.startsWith('+')) {
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith("0x", Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    } else if (t.startsWith('$')) {
        base = 16;
        t = t.mid(1);
    }
    if (t.isEmpty()) return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok) return false;
    const qlonglong signedV = negative ? -v : v;
    // Hexadecimal values wrap into 32 bits like the original integer reads.
    if (base == 16 && !negative && v <= 0xFFFFFFFFLL) {
        *value = static_cast<int>(static_cast<quint32>(v));
        return true;
    }
    if (signedV < INT_MIN || signedV > INT_MAX) return false;
    *value = static_cast<int>(signedV);
    return true;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const char* v = m_impl->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (!v) return def;
    int result = def;
    return ParseIniInteger(QString::fromUtf8(v), &result) ? result : def;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const char* v = m_impl->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (!v) return def;
    const QString text = QString::fromUtf8(v).trimmed();
    if (text.isEmpty()) return def;
    bool ok = false;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    const double d = locale.toDouble(text, &ok);
    return ok ? d : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (m_unreadable) throw EIniFileUnreadable(m_path, m_impl->problem);
    if (m_impl->backupDue) {
        // The first rewrite of a file with other sections, keys or comments keeps
        // the file as it was beside it; a copy already there is the older one and stays.
        const QString backup = m_path + QStringLiteral(".bak");
        if (!QFileInfo::exists(backup) && !QFile::copy(m_path, backup)) throw EIniFileException(backup);
        m_impl->backupDue = false;
    }
    m_impl->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
    const QByteArray native = m_path.toLocal8Bit();
    if (m_impl->ini.SaveFile(native.constData(), false) < 0) throw EIniFileException(m_path);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

}  // namespace vistrak
