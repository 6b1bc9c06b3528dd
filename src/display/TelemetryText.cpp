/*
 * Turns positions, speeds and sensor values into the texts, pixel places and indices that the
 * display uses. The functions keep no state, and input without a usable result gives a fixed text,
 * zeros or an empty optional.
 */
#include "TelemetryText.h"

#include <QFileInfo>
#include <cstdlib>

namespace vistrak {

TPositionClock PositionClock(int64_t apts)
{
    TPositionClock c;
    // Tested before the subtraction, which would overflow for INT64_MIN.
    if (apts == kNoTimePosition) return c;
    const int64_t t = apts - kTimeOffsetUs;
    if (t < 0) return c;  // before half a second: 00:00:00.000, second 0
    const int64_t whole = t / 1000000;
    const int64_t rest = t % 1000000;
    c.elapsed = FixIndexAt(apts);
    c.second = whole % 60;
    c.minutes = (whole / 60) % 60;
    // Hours are not wrapped at 24. A t of 3725250000 µs gives 1 h, 2 min, 5 s and 250 ms.
    c.hours = (whole / 60) / 60;
    c.millis = (rest * 1000) / 1000000;
    return c;
}

QString PositionTimeText(int64_t apts)
{
    if (apts == kNoTimePosition) return QStringLiteral("N/A");
    const TPositionClock c = PositionClock(apts);
    return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(c.hours),
                             static_cast<long long>(c.minutes), static_cast<long long>(c.second),
                             static_cast<long long>(c.millis));
}

QString TimeLabelText(int64_t apts)
{
    // The no-time value is negative too, so it also ends up as zero here.
    const int64_t t = apts < 0 ? 0 : apts;
    const int64_t whole = t / 1000000;
    return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(whole / 3600),
                             static_cast<long long>((whole / 60) % 60), static_cast<long long>(whole % 60),
                             static_cast<long long>((t % 1000000) / 1000));
}

static QString UpperSuffix(const QString& file)
{
    // The folder part is dropped first, so a dot in a folder name is not taken for the suffix. The
    // result includes its dot.
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool HasTelemetryExtension(const QString& frontFile)
{
    const QString ext = UpperSuffix(frontFile);
    return ext == QLatin1String(".MOV") || ext == QLatin1String(".AVI") || ext == QLatin1String(".MP4");
}

bool IsMP4File(const QString& frontFile) { return UpperSuffix(frontFile) == QLatin1String(".MP4"); }

QString SpeedReadoutText(int value)
{
    // The sign takes one of the three places, so -5 reads "-05". Widening to 64 bits allows the
    // smallest int to be negated.
    if (value < 0) return QStringLiteral("-%1").arg(-static_cast<int64_t>(value), 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

bool IsMapPosition(double lat, double lon, double defaultLat, double defaultLon)
{
    // Equalling just one of the default coordinates already rules a sample out, and NaN fails the
    // range tests.
    return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180 && lat != defaultLat && lon != defaultLon;
}

int MarkerLeft(int64_t position, int64_t max, int imageWidth)
{
    if (max <= 0) return 45;
    const double f = static_cast<double>(position) / static_cast<double>(max);
    // The axes are imageWidth - 35 pixels apart. At width 565, halfway gives 265 + 45 = 310 and
    // the end gives 575.
    return static_cast<int>(RoundHalfEven(f * (imageWidth - 35))) + 45;
}

std::optional<int> GraphPointIndex(int64_t position, int64_t max, int pointCount)
{
    if (max <= 0 || pointCount <= 0) return std::nullopt;
    const double f = static_cast<double>(position) / static_cast<double>(max);
    const int64_t i = RoundHalfEven(f * pointCount);
    // Rounding can reach pointCount before the end: with 10 points, 0.94 of the way gives 9, but
    // 0.96 gives 10 and so nothing.
    if (i < 0 || i >= pointCount) return std::nullopt;
    return static_cast<int>(i);
}

QString GValueLabelText(int32_t value, QChar decimalPoint)
{
    // v / 16 is exact in binary, so work in sixteenths: |v| / 16 g is |v| * 62.5
    // thousandths; halves go away from zero.
    const int64_t v = value;
    // Adding 1 before halving rounds up: 1 gives 126 / 2 = 63, so "0.063", and -24 gives 1500, so
    // "-1.500".
    const int64_t thousandths = (std::llabs(v) * 125 + 1) / 2;
    const bool negative = v < 0;
    return QStringLiteral("%1%2%3%4")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(thousandths / 1000)
        .arg(decimalPoint)
        .arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
}

}  // namespace vistrak
