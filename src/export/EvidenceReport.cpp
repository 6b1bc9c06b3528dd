/*
 * Draws the report as an A4 PDF and turns raw telemetry into the figures it shows.
 * WriteEvidenceReport works from top to bottom through one TPages, whose vertical position is
 * shared by the text, the rows, the curves, the track and the stills: a block asks for room, draws
 * at the current position and moves it down by its height. Empty fixes are dropped for the times,
 * positions, top speed and track, but the speed curve walks the full list, because a fix's place
 * in it gives its time. AccelOfRange and CountsPerGOf serve the caller, which fills in the samples
 * in G beforehand.
 */
#include "EvidenceReport.h"

#include "EvidenceArguments.h"
#include "FixAtPosition.h"
#include "TelemetryReaders.h"
#include "TextTables.h"
#include "Version.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace vistrak {

namespace {

// Report texts.
constexpr int kTagTitle = 300;
constexpr int kTagRecordings = 301;
constexpr int kTagCameraTime = 302;
constexpr int kTagStart = 303;
constexpr int kTagEnd = 304;
constexpr int kTagMaxSpeed = 305;
constexpr int kTagGSensor = 306;
constexpr int kTagTrack = 307;
constexpr int kTagStills = 308;
constexpr int kTagHashes = 309;
constexpr int kTagMadeBy = 310;
constexpr int kTagNoFixes = 311;
constexpr int kTagRange = 236;
constexpr int kTagSpeed = 217;

// Rounds to milliseconds before splitting, so that a carry reaches the seconds and minutes: 75.5 s
// gives 01:15.500. The time axis of the curves shows only the first five characters, 01:15.
QString Clock(double s)
{
    const long long ms = std::llround(std::max(0.0, s) * 1000);
    return QString::asprintf("%02lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
}

// The fonts of the program's windows: DejaVu Sans for Latin text, Noto Sans
// CJK for Korean and Japanese (the one of the report's language first, so
// shared characters take that language's forms).
QFont ReportFont(const QString& language, double points, bool bold = false)
{
    QFont f;
    QStringList families{"DejaVu Sans"};
    if (language == kLangJAP)
        families << "Noto Sans CJK JP"
                 << "Noto Sans CJK KR";
    else
        families << "Noto Sans CJK KR"
                 << "Noto Sans CJK JP";
    f.setFamilies(families);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QFont MonoFont(double points)
{
    QFont f;
    f.setFamilies({"DejaVu Sans Mono", "Monospace"});
    // The hint makes Qt look for another fixed-width font when neither family is installed, so the
    // digests keep equal widths.
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(points);
    return f;
}

// One page after the other, top to bottom, in points (the writer runs at 72
// dots an inch), with the program's name and version and the page number at
// each page's foot.
class TPages {
public:
    TPages(QPdfWriter& writer, QPainter& painter, QString language)
        : m_writer(writer), m_p(painter), m_language(std::move(language))
    {
        // The painter must have begun on the writer by now. The viewport leaves out the margins:
        // an A4 page of 595 x 842 points with 40 on each side gives 515 x 762.
        m_width = m_p.viewport().width();
        m_height = m_p.viewport().height();
    }

    QPainter& P() { return m_p; }
    double Width() const { return m_width; }
    // Given by reference, as whoever draws through P() has to move the position on; otherwise the
    // next block is painted over it.
    double& Y() { return m_y; }

    // Room for `h` points more on this page, else a new page.
    void Need(double h)
    {
        // A block is not split across pages. With 762 points and 24 kept for the foot, 738 can be
        // used: at 700 a block of 40 goes to the next page.
        if (m_y + h > m_height - kFoot) NewPage();
    }
    void NewPage()
    {
        // The foot is drawn before the page is left, since a finished PDF page cannot be painted
        // on again. The last page has no successor and needs its own call to Foot.
        Foot();
        m_writer.newPage();
        m_y = 0;
        ++m_page;
    }
    void Foot()
    {
        // Saved and restored so the foot's small grey type does not pass to the block that asked
        // for room.
        m_p.save();
        m_p.setFont(ReportFont(m_language, 7));
        m_p.setPen(QColor(90, 90, 90));
        const QRectF r(0, m_height - kFoot + 6, m_width, kFoot - 6);
        m_p.drawText(r, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Vistrak %1").arg(VISTRAK_VERSION));
        m_p.drawText(r, Qt::AlignRight | Qt::AlignBottom, QString::number(m_page));
        m_p.restore();
    }

    // A line of text in a font, wrapped within the width; returns its height.
    double Text(const QString& text, const QFont& font, double indent = 0, QColor colour = Qt::black)
    {
        // Measured for the PDF writer and not for the screen, whose resolution would give other
        // line breaks. The height of 1e6 leaves the width as the only limit for wrapping.
        const QFontMetricsF fm(font, &m_writer);
        const QRectF box = fm.boundingRect(QRectF(indent, 0, m_width - indent, 1e6), Qt::TextWordWrap, text);
        // Has to come before m_y is used, because a new page sets it back to 0.
        Need(box.height());
        m_p.setFont(font);
        m_p.setPen(colour);
        m_p.drawText(QRectF(indent, m_y, m_width - indent, box.height() + 2), Qt::TextWordWrap, text);
        m_y += box.height();
        return box.height();
    }

    void Heading(const QString& text)
    {
        // More than the heading itself takes, so a line of text under it still fits on the same
        // page.
        Need(60);
        m_y += 8;
        Text(text, ReportFont(m_language, 11, true));
        m_y += 3;
    }

    // A label and its value on one row (the value wrapped in its column).
    void Row(const QString& label, const QString& value)
    {
        const QFont lf = ReportFont(m_language, 9, true), vf = ReportFont(m_language, 9);
        const double col = 140;
        const QFontMetricsF fm(vf, &m_writer);
        // The row is as high as its value. The label has 134 points of width and shares that
        // height, so it must not need more lines than the value.
        const double h = fm.boundingRect(QRectF(0, 0, m_width - col, 1e6), Qt::TextWordWrap, value).height();
        Need(h + 3);
        m_p.setFont(lf);
        m_p.setPen(Qt::black);
        m_p.drawText(QRectF(0, m_y, col - 6, h + 2), Qt::TextWordWrap, label);
        m_p.setFont(vf);
        m_p.drawText(QRectF(col, m_y, m_width - col, h + 2), Qt::TextWordWrap, value);
        m_y += h + 3;
    }

    const QString& Language() const { return m_language; }
    const QPdfWriter& Writer() const { return m_writer; }

private:
    static constexpr double kFoot = 24;
    QPdfWriter& m_writer;
    QPainter& m_p;
    QString m_language;
    double m_width = 0, m_height = 0, m_y = 0;
    int m_page = 1;
};

// A curve box: axes with scale texts, the curves mapped from [t0, t1] x
// [v0, v1]. Each curve is a list of (seconds, value) points in its colour.
struct TCurve {
    QColor colour;
    // An empty name gets no entry in the legend.
    QString name;
    std::vector<QPointF> points;
};

void DrawCurves(TPages& pages, double t0, double t1, double v0, double v1, const QString& unit,
                const std::vector<TCurve>& curves)
{
    const double height = 126, left = 36, bottom = 14;
    // Room is asked for before Y is read, as the box may move to a new page. The 36 points at the
    // left hold the value scale, the 14 below it the times.
    pages.Need(height + 4);
    QPainter& p = pages.P();
    const double top = pages.Y();
    const QRectF plot(left, top + 12, pages.Width() - left - 4, height - bottom - 16);
    p.save();
    p.setPen(QPen(QColor(160, 160, 160), 0.4));
    p.setFont(ReportFont(pages.Language(), 6.5));
    // Equal or reversed bounds are widened to a span of 1, as both mappings below divide by the
    // span.
    if (t1 <= t0) t1 = t0 + 1;
    if (v1 <= v0) v1 = v0 + 1;
    auto X = [&](double t) { return plot.left() + (t - t0) / (t1 - t0) * plot.width(); };
    // Page coordinates grow downwards, so a larger value is taken off the bottom edge.
    auto Y = [&](double v) { return plot.bottom() - (v - v0) / (v1 - v0) * plot.height(); };
    // Four steps of the value scale, and whole seconds along the time.
    for (int i = 0; i <= 4; ++i) {
        const double v = v0 + (v1 - v0) * i / 4;
        p.setPen(QPen(QColor(200, 200, 200), 0.4));
        p.drawLine(QPointF(plot.left(), Y(v)), QPointF(plot.right(), Y(v)));
        p.setPen(Qt::black);
        // A scale of -2 to 2 spans 4 and reads -2.0, -1.0, 0.0 and so on; one of 0 to 80 reads 0,
        // 20, 40, 60, 80.
        p.drawText(QRectF(0, Y(v) - 5, left - 3, 10), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', std::fabs(v1 - v0) < 8 ? 1 : 0));
    }
    const double span = t1 - t0;
    const double step = span <= 10 ? 1 : span <= 60 ? 5 : span <= 300 ? 30 : 60;
    // Lines stand on multiples of the step, not of the start: a range of 12.3 to 37.3 s has steps
    // of 5 and its first line at 15 s. The 1e-9 keeps a line that falls on the end in spite of
    // rounding.
    for (double t = std::ceil(t0 / step) * step; t <= t1 + 1e-9; t += step) {
        p.setPen(QPen(QColor(220, 220, 220), 0.4));
        p.drawLine(QPointF(X(t), plot.top()), QPointF(X(t), plot.bottom()));
        p.setPen(Qt::black);
        p.drawText(QRectF(X(t) - 20, plot.bottom() + 1, 40, bottom - 2), Qt::AlignCenter, Clock(t).left(5));
    }
    p.setPen(QPen(Qt::black, 0.6));
    p.drawRect(plot);
    p.drawText(QRectF(0, plot.top() - 12, left - 3, 9), Qt::AlignRight | Qt::AlignVCenter, unit);
    // Set after the axes and their texts, which lie outside the plot and would be cut off. The
    // extra point keeps the full width of a curve that runs along the edge.
    p.setClipRect(plot.adjusted(-1, -1, 1, 1));
    double legend = plot.left() + 4;
    for (const TCurve& c : curves) {
        p.setPen(QPen(c.colour, 0.9));
        QPainterPath path;
        for (size_t i = 0; i < c.points.size(); ++i) {
            const QPointF at(X(c.points[i].x()), Y(c.points[i].y()));
            if (i == 0) path.moveTo(at);
            else path.lineTo(at);
        }
        // A path of a single point has no line to draw, so a small ring shows it.
        if (c.points.size() == 1) p.drawEllipse(QPointF(X(c.points[0].x()), Y(c.points[0].y())), 1.2, 1.2);
        p.drawPath(path);
        if (!c.name.isEmpty()) {
            p.drawText(QRectF(legend, plot.top() + 2, 30, 9), Qt::AlignLeft | Qt::AlignVCenter, c.name);
            legend += 18;
        }
    }
    p.restore();
    pages.Y() += height;
}

// The track as a line in a box, north up, the same scale both ways (a degree
// of longitude shortened by the cosine of the latitude); the start green, the
// end red.
void DrawTrack(TPages& pages, const std::vector<TGPSDATA>& fixes)
{
    const double height = 200;
    pages.Need(height + 4);
    QPainter& p = pages.P();
    const QRectF box(0, pages.Y(), pages.Width(), height);
    p.save();
    p.setPen(QPen(Qt::black, 0.6));
    p.drawRect(box);
    std::vector<QPointF> pts;
    // Longitude goes to x and latitude to y, both in degrees. Without a usable fix the box stays
    // empty but takes up the same height.
    for (const TGPSDATA& g : fixes)
        if (!IsEmptyFix(g)) pts.emplace_back(g.dwLon, g.dwLat);
    if (!pts.empty()) {
        double minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
        for (const QPointF& q : pts) {
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
        // At 60 degrees of latitude the cosine is 0.5, so 0.01 degrees of longitude are drawn as
        // long as 0.005 of latitude. One factor, taken at the middle latitude, serves the whole
        // track.
        const double shrink = std::cos((minY + maxY) / 2 * M_PI / 180);
        // The lower bound of 1e-6 degrees prevents a division by zero when the vehicle stood
        // still; its fixes then all fall on the centre of the box.
        const double w = std::max((maxX - minX) * shrink, 1e-6), h = std::max(maxY - minY, 1e-6);
        const QRectF inner = box.adjusted(16, 16, -16, -16);
        // Points per degree of latitude. The smaller of the two scales lets the track fit both
        // ways, inside a margin of 16 points.
        const double scale = std::min(inner.width() / w, inner.height() / h);
        const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
        auto map = [&](const QPointF& q) {
            return QPointF(inner.center().x() + (q.x() - cx) * shrink * scale,
                           inner.center().y() - (q.y() - cy) * scale);
        };
        QPainterPath path;
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i == 0) path.moveTo(map(pts[i]));
            else path.lineTo(map(pts[i]));
        }
        p.setPen(QPen(QColor(20, 80, 200), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 150, 0));
        p.drawEllipse(map(pts.front()), 3, 3);
        p.setBrush(QColor(200, 0, 0));
        // Drawn last, so on a round trip the red end covers the green start.
        p.drawEllipse(map(pts.back()), 3, 3);
        // Scale of the box: its width in metres.
        p.setPen(Qt::black);
        p.setFont(ReportFont(pages.Language(), 6.5));
        // Width over scale is the box's width in degrees of latitude, at about 111320 m each: 515
        // points at 51500 points per degree are 0.01 degrees, or 1113 m.
        const double metres = box.width() / scale * 111320;
        p.drawText(box.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("↔ %1 m").arg(std::llround(metres)));
        p.drawText(box.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("N ↑"));
    }
    p.restore();
    pages.Y() += height;
}

}  // namespace

// Compares the speeds after conversion to unit 0, the unit that the report prints beside them. A
// list without a usable fix gives 0.
int MaxSpeedKmh(const std::vector<TGPSDATA>& fixes)
{
    int best = 0;
    for (const TGPSDATA& g : fixes)
        if (!IsEmptyFix(g)) best = std::max(best, SpeedInUnit(g.usSpeed, 0));
    return best;
}

// The letter carries the sign and the number is printed without it: a latitude of -33.5 reads
// 33.500000 S. Zero counts as N and E.
QString PositionText(const TGPSDATA& g)
{
    return QString::asprintf("%.6f %c, %.6f %c", std::fabs(g.dwLat), g.dwLat < 0 ? 'S' : 'N', std::fabs(g.dwLon),
                             g.dwLon < 0 ? 'W' : 'E');
}

// The samples are placed by index, spread evenly over the recording: of 600 in 60 s, number 25
// stands at 25 * 60 / 600 = 2.5 s. The range includes its start and leaves out its end, so a
// sample on the border of two adjoining ranges is taken once. No samples, or a duration or scale
// of 0 or less, gives an empty list before anything is divided.
std::vector<TReportFacts::TAccel> AccelOfRange(const std::vector<TGSensorData>& samples, double duration,
                                               double countsPerG, double from, double to)
{
    std::vector<TReportFacts::TAccel> out;
    if (samples.empty() || duration <= 0 || countsPerG <= 0) return out;
    const double n = static_cast<double>(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const double at = static_cast<double>(i) * duration / n;
        if (at < from || at >= to) continue;
        out.push_back({at, samples[i].x / countsPerG, samples[i].y / countsPerG, samples[i].z / countsPerG});
    }
    return out;
}

// The scale follows the container: a reading of 500 in an MP4 file and one of 8 in any other both
// mean 0.5 G.
double CountsPerGOf(const QString& recording)
{
    return ContainerOf(recording.toStdString()) == TContainer::Mp4 ? 1000.0 : 16.0;
}

bool WriteEvidenceReport(const QString& path, const TReportFacts& f, const TTextTables& texts, const QString& language,
                         QString* error)
{
    auto T = [&](int tag) { return texts.Text(language, tag); };
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Vistrak %1").arg(VISTRAK_VERSION));
    writer.setTitle(T(kTagTitle));
    // At 72 dots an inch one unit is one point, which the fixed sizes in this code rely on.
    // Resolution and layout are set before the painter begins, as TPages takes its page size from
    // it.
    writer.setResolution(72);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    TPages pages(writer, painter, language);

    pages.Text(T(kTagTitle), ReportFont(language, 16, true));
    pages.Y() += 10;
    pages.Row(T(kTagRecordings), f.recordings.join(QLatin1Char('\n')));
    pages.Row(T(kTagRange), Clock(f.from) + "  –  " + Clock(f.to));
    std::vector<TGPSDATA> fixes;
    for (const TGPSDATA& g : f.fixes)
        if (!IsEmptyFix(g)) fixes.push_back(g);
    // Without a usable fix one row says so, and the rows for start, end and top speed are left
    // out.
    if (fixes.empty()) {
        pages.Row(T(kTagCameraTime), T(kTagNoFixes));
    } else {
        pages.Row(T(kTagCameraTime), FixDateTimeText(fixes.front()) + "  –  " + FixDateTimeText(fixes.back()));
        pages.Row(T(kTagStart), PositionText(fixes.front()));
        pages.Row(T(kTagEnd), PositionText(fixes.back()));
        pages.Row(T(kTagMaxSpeed), QStringLiteral("%1 %2").arg(MaxSpeedKmh(fixes)).arg(SpeedUnitText(0)));
    }

    // The speed of each fix over the time the readout shows it (fix k from
    // k + 0.5 s), clipped to the range.
    pages.Heading(T(kTagSpeed));
    {
        TCurve speed{QColor(20, 80, 200), QString(), {}};
        // A top of whole twenties: the four steps of the scale are whole numbers.
        const int top = std::max(20, (MaxSpeedKmh(fixes) + 19) / 20 * 20);
        // The top above rounds up to the next twenty: 61 gives (61 + 19) / 20 * 20 = 80 in whole
        // numbers, 60 stays 60, and 20 is the least. An empty fix is skipped but still counted by
        // i, so those after it keep their times.
        for (size_t i = 0; i < f.fixes.size(); ++i) {
            if (IsEmptyFix(f.fixes[i])) continue;
            const int64_t k = f.firstFix + static_cast<int64_t>(i);
            const double v = SpeedInUnit(f.fixes[i].usSpeed, 0);
            // Two points of equal value make a level stretch for each fix, so the curve moves in
            // steps as the readout does. With firstFix 10 the third entry is fix 12, shown from
            // 12.5 to 13.5 s.
            speed.points.emplace_back(std::max(f.from, FixStartUs(k) / 1e6), v);
            speed.points.emplace_back(std::min(f.to, FixStartUs(k + 1) / 1e6), v);
        }
        DrawCurves(pages, f.from, f.to, 0, top, SpeedUnitText(0), {speed});
    }

    pages.Heading(T(kTagGSensor));
    {
        TCurve x{QColor(210, 40, 40), "X", {}}, y{QColor(30, 150, 30), "Y", {}}, z{QColor(30, 60, 200), "Z", {}};
        // Starting at 1 keeps the scale at -1 to 1 G or wider, so slight tremor is not blown up. A
        // peak of 2.3 gives -3 to 3, with zero in the middle.
        double peak = 1;
        for (const auto& a : f.accel) {
            x.points.emplace_back(a.at, a.x);
            y.points.emplace_back(a.at, a.y);
            z.points.emplace_back(a.at, a.z);
            peak = std::max({peak, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
        }
        const double scale = std::ceil(peak);
        DrawCurves(pages, f.from, f.to, -scale, scale, QStringLiteral("G"), {x, y, z});
    }

    pages.Heading(T(kTagTrack));
    DrawTrack(pages, fixes);

    if (!f.stills.isEmpty()) {
        pages.NewPage();
        pages.Heading(T(kTagStills));
        const double gap = 10, w = (pages.Width() - gap) / 2;
        int column = 0;
        double rowHeight = 0;
        for (const auto& [file, caption] : f.stills) {
            const QImage image(file);
            // A picture that cannot be loaded does not use up its column; the next one takes the
            // place.
            if (image.isNull()) continue;
            const double h = w * image.height() / std::max(1, image.width());
            // Room is asked for only with the first picture of a row. The second shares its Y, and
            // a page break between them would tear the pair apart.
            if (column == 0) {
                pages.Need(h + 14);
                rowHeight = 0;
            }
            const double x = column * (w + gap);
            painter.drawImage(QRectF(x, pages.Y(), w, h), image);
            painter.setFont(ReportFont(language, 7));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(x, pages.Y() + h + 1, w, 11), Qt::AlignLeft | Qt::AlignTop, caption);
            rowHeight = std::max(rowHeight, h + 14);
            if (++column == 2) {
                column = 0;
                pages.Y() += rowHeight;
            }
        }
        // An odd number of stills leaves a row half filled, whose height has not been added yet.
        if (column != 0) pages.Y() += rowHeight;
    }

    pages.Heading(T(kTagHashes));
    for (const auto& [name, hash] : f.hashes) {
        pages.Text(name, ReportFont(language, 8));
        // The digest stands under its file name, indented by 10 points.
        pages.Text(hash, MonoFont(7.5), 10, QColor(40, 40, 40));
        pages.Y() += 2;
    }
    pages.Y() += 8;
    pages.Row(T(kTagMadeBy), QStringLiteral("Vistrak %1").arg(VISTRAK_VERSION));
    // NewPage draws the foot of the page being left, so the last page gets its own here.
    pages.Foot();
    if (!painter.end()) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    // The size is asked only after end(), which completes the PDF on disk; an empty file does not
    // count as a report.
    return QFileInfo(path).size() > 0;
}

}  // namespace vistrak
