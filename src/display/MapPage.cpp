#include "MapPage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace vistrak {

// map.html as text: a byte-order mark picks its encoding, otherwise UTF-8
// (the system code page of this platform); lines are joined with CR LF.
bool ReadMapPageText(const QString& path, QString* text, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder dec(QStringDecoder::encodingForData(bytes).value_or(QStringConverter::Utf8),
                       QStringDecoder::Flag::Stateless);
    QString all = dec.decode(bytes);
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = all.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QString joined;
    for (const QString& line : lines) joined += line + QStringLiteral("\r\n");
    *text = joined;
    return true;
}

QString MarkerText(const QString& exePath)
{
    QString path = exePath + QStringLiteral("gmap_ufo.png");
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    path.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    path.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QStringLiteral("'file://") + path + QLatin1Char('\'');
}

bool IsValidMapKey(const QString& key)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]*$"));
    return re.match(key).hasMatch();
}

static QString JsStringLiteral(const QString& s)
{
    // A one-element JSON array gives a correctly escaped string literal.
    QByteArray json = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    json = json.mid(1, json.size() - 2);
    // Keep "</script>" from ending the script element that holds the literal.
    return QString::fromUtf8(json).replace(QStringLiteral("</"), QStringLiteral("<\\/"));
}

QString FillMapPage(const QString& html, const QString& key, const QString& exePath, const QString& tileTemplate)
{
    QString out = html;
    out.replace(QStringLiteral("$MAPKEY$"), IsValidMapKey(key) ? key : QString());
    out.replace(QStringLiteral("$MARKER$"), MarkerText(exePath));
    out.replace(QStringLiteral("$TILES$"), JsStringLiteral(tileTemplate));
    return out;
}

QString MapNumberText(double v)
{
    if (!std::isfinite(v)) return QStringLiteral("0");
    if (v == 0) return QStringLiteral("0");
    const double mag = std::fabs(v);
    if (mag < 0.00001) {
        // Mantissa with up to 15 significant digits, then E and the exponent.
        QString s = QString::number(v, 'E', 14);  // d.ddddddddddddddE-xx
        const qsizetype e = s.indexOf(QLatin1Char('E'));
        QString mant = s.left(e);
        const int exp = s.mid(e + 1).toInt();
        while (mant.endsWith(QLatin1Char('0'))) mant.chop(1);
        if (mant.endsWith(QLatin1Char('.'))) mant.chop(1);
        return mant + QStringLiteral("E") + QString::number(exp);
    }
    // 15 significant digits in plain notation.
    const int intDigits = mag >= 1 ? static_cast<int>(std::floor(std::log10(mag))) + 1 : 0;
    int decimals = 15 - intDigits;
    if (mag < 1) {
        // Leading zeros after the point do not count as significant digits.
        decimals = 15 + static_cast<int>(-std::floor(std::log10(mag))) - 1;
    }
    decimals = std::max(0, decimals);
    QString s = QString::number(v, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

QString SetLatLagScript(double lat, double lon, bool firstPosition)
{
    const int f = firstPosition ? 1 : 0;
    return QStringLiteral("setLatLag(%1, %2, %3, %4, %5)")
        .arg(MapNumberText(lat), MapNumberText(lon))
        .arg(11)
        .arg(f)
        .arg(f);
}

}  // namespace vistrak
