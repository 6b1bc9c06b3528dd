#include "SensorGraph.h"

#include "TelemetryText.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>

namespace vistrak {

namespace {
// Far outside the image but well inside what the rasterizer handles.
constexpr int64_t kCoordLimit = 1 << 20;

int ClampCoord(int64_t v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
}  // namespace

int GraphValueY(int32_t value, bool mp4)
{
    int64_t d = (static_cast<int64_t>(value) * 57) / 64;  // truncates toward zero
    if (mp4) d = RoundHalfEven(static_cast<double>(d) * 0.3);
    return ClampCoord(kGraphZeroY - d);
}

int GraphPointX(int i, int n)
{
    const double step = static_cast<double>(kGraphPlotWidth) / n;
    return kGraphLeftAxis + static_cast<int>(RoundHalfEven(i * step));
}

TSensorGraph::TSensorGraph() : m_image(kGraphWidth, kGraphHeight, QImage::Format_RGB32) { m_image.fill(Qt::black); }

void TSensorGraph::LineTo(QPainter& p, int x, int y)
{
    const QPoint to(x, y);
    if (to == m_pen) p.drawPoint(to);
    else p.drawLine(m_pen, to);
    m_pen = to;
}

void TSensorGraph::DrawGraphFrame(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    MoveTo(0, 0);
    LineTo(p, 0, kGraphHeight);
    LineTo(p, kGraphWidth, kGraphHeight);
    LineTo(p, kGraphWidth, 0);
    LineTo(p, 0, 0);
}

void TSensorGraph::DrawGraphFrame()
{
    QPainter p(&m_image);
    DrawGraphFrame(p);
}

void TSensorGraph::ClearSensorGraph()
{
    constexpr int W = kGraphWidth;
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, W, kGraphHeight, Qt::black);

    p.setPen(QPen(Qt::white, 1));
    MoveTo(30, 5);
    LineTo(p, 30, 61);  // left axis
    MoveTo(25, 33);
    LineTo(p, W - 5, 33);  // zero line
    MoveTo(25, 5);
    LineTo(p, W - 5, 5);  // "2G" line

    QFont font = p.font();
    font.setPixelSize(9);
    // Smoothed glyphs: at this size unsmoothed ones lose their shapes ("G" reads as "0").
    p.setRenderHint(QPainter::TextAntialiasing, true);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    p.setFont(font);
    const QFontMetrics fm(font);
    // Each label ends just left of the grid lines, level with its line, and lies wholly
    // inside the image (inside the one-pixel frame as well).
    const struct {
        int lineY;
        const char* text;
    } texts[] = {{5, "2G"}, {33, "0"}, {61, "-2G"}};
    for (const auto& t : texts) {
        const QString s = QString::fromLatin1(t.text);
        const int w = fm.horizontalAdvance(s), h = fm.height();
        const int top = std::clamp(t.lineY - h / 2, 1, kGraphHeight - 1 - h);
        const QRect cell(24 - w, top, w, h);  // left of the grid lines, which start at 25
        p.fillRect(cell, Qt::black);
        p.setPen(kYellow);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, s);
    }

    p.setPen(QPen(Qt::white, 1));
    MoveTo(25, 61);
    LineTo(p, W - 5, 61);  // "-2G" line
    LineTo(p, W - 5, 4);   // right axis
    DrawGraphFrame(p);
}

void TSensorGraph::DrawSensorGraph(const std::vector<TGSensorData>& points, bool mp4)
{
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawGraphFrame(p);
    MoveTo(kGraphLeftAxis, kGraphZeroY);
    const int n = static_cast<int>(points.size());
    if (n > 0) {
        const struct {
            int32_t TGSensorData::*field;
            QColor colour;
        } axes[] = {{&TGSensorData::x, kLime}, {&TGSensorData::y, kRed}, {&TGSensorData::z, kYellow}};
        bool first = true;
        for (const auto& axis : axes) {
            if (!first) {
                MoveTo(kGraphLeftAxis, kGraphZeroY);
                if (axis.field == &TGSensorData::z) DrawGraphFrame(p);
            }
            first = false;
            p.setPen(QPen(axis.colour, 1, Qt::SolidLine));
            int y = kGraphZeroY;
            for (int i = 0; i < n; ++i) {
                y = GraphValueY(points[static_cast<size_t>(i)].*axis.field, mp4);
                if (i == 0) MoveTo(kGraphLeftAxis, y);
                else LineTo(p, GraphPointX(i, n), y);
            }
            LineTo(p, kGraphLeftAxis + kGraphPlotWidth, y);  // level tail to the plot edge
        }
    }
    MoveTo(0, 0);
    DrawGraphFrame(p);
}

}  // namespace vistrak
