#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
// UTF-8 text only: the generic converter header is not shipped by the distribution.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace vistrak {

namespace {
constexpr int kMaxTextLength = 2048;
}

EIniFileException::EIniFileException(const QString& path)
    : std::runtime_error(("Unable to write to " + path).toStdString())
{
}

EIniFileException::EIniFileException(const QString&, const QString& text) : std::runtime_error(text.toStdString()) {}

EIniFileUnreadable::EIniFileUnreadable(const QString& path)
    : EIniFileException(path, "Unable to read " + path + " (left unchanged)")
{
}

struct TIniFile::Impl {
    CSimpleIniA ini{/*isUtf8*/ true, /*multiKey*/ false, /*multiLine*/ false};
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
    }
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
    if (m_unreadable) throw EIniFileUnreadable(m_path);
    m_impl->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
    const QByteArray native = m_path.toLocal8Bit();
    if (m_impl->ini.SaveFile(native.constData(), false) < 0) throw EIniFileException(m_path);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

} // namespace vistrak
