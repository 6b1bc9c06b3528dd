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

namespace {
// The "2G" line lies 5 pixels below the top, the "-2G" line 4 above the bottom, and
// zero halfway; the designed graph has 56 pixels between them.
constexpr int kTopLine = 5, kBottomMargin = 4, kDesignedSpan = 56;
int BottomLine(int height) { return height - kBottomMargin; }
int ZeroY(int height) { return (kTopLine + BottomLine(height)) / 2; }
int RightAxis(int width) { return width - 5; }
int PlotWidth(int width) { return width - 36; }
}  // namespace

int GraphValueY(int32_t value, bool mp4, int height)
{
    int64_t d = (static_cast<int64_t>(value) * 57) / 64;  // truncates toward zero
    if (mp4) d = RoundHalfEven(static_cast<double>(d) * 0.3);
    const int span = BottomLine(height) - kTopLine;
    if (span != kDesignedSpan) d = RoundHalfEven(static_cast<double>(d) * span / kDesignedSpan);
    return ClampCoord(ZeroY(height) - d);
}

int GraphPointX(int i, int n, int width)
{
    const double step = static_cast<double>(PlotWidth(width)) / n;
    return kGraphLeftAxis + static_cast<int>(RoundHalfEven(i * step));
}

TSensorGraph::TSensorGraph() : m_image(kGraphWidth, kGraphHeight, QImage::Format_RGB32) { m_image.fill(Qt::black); }

void TSensorGraph::SetSize(QSize size, qreal pixelRatio)
{
    size = size.expandedTo(QSize(kGraphWidth, kGraphHeight));
    pixelRatio = std::max<qreal>(pixelRatio, 1);
    if (size == m_size && pixelRatio == m_image.devicePixelRatio()) return;
    m_size = size;
    // Drawn in the size's pixels; a screen with more pixels to each gets them all.
    m_image = QImage((QSizeF(size) * pixelRatio).toSize(), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(pixelRatio);
    m_image.fill(Qt::black);
}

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
    const int w = m_size.width(), h = m_size.height();
    MoveTo(0, 0);
    LineTo(p, 0, h);
    LineTo(p, w, h);
    LineTo(p, w, 0);
    LineTo(p, 0, 0);
}

void TSensorGraph::DrawGraphFrame()
{
    QPainter p(&m_image);
    DrawGraphFrame(p);
}

void TSensorGraph::ClearSensorGraph()
{
    const int H = m_size.height(), right = RightAxis(m_size.width());
    const int zero = ZeroY(H), bottom = BottomLine(H);
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), m_size), Qt::black);

    p.setPen(QPen(Qt::white, 1));
    MoveTo(30, kTopLine);
    LineTo(p, 30, bottom);  // left axis
    MoveTo(25, zero);
    LineTo(p, right, zero);  // zero line
    MoveTo(25, kTopLine);
    LineTo(p, right, kTopLine);  // "2G" line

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
    } texts[] = {{kTopLine, "2G"}, {zero, "0"}, {bottom, "-2G"}};
    for (const auto& t : texts) {
        const QString s = QString::fromLatin1(t.text);
        const int w = fm.horizontalAdvance(s), h = fm.height();
        const int top = std::clamp(t.lineY - h / 2, 1, H - 1 - h);
        const QRect cell(24 - w, top, w, h);  // left of the grid lines, which start at 25
        p.fillRect(cell, Qt::black);
        p.setPen(kYellow);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, s);
    }

    p.setPen(QPen(Qt::white, 1));
    MoveTo(25, bottom);
    LineTo(p, right, bottom);        // "-2G" line
    LineTo(p, right, kTopLine - 1);  // right axis
    DrawGraphFrame(p);
}

void TSensorGraph::DrawSensorGraph(const std::vector<TGSensorData>& points, bool mp4)
{
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawGraphFrame(p);
    const int W = m_size.width(), H = m_size.height();
    MoveTo(kGraphLeftAxis, ZeroY(H));
    const int n = static_cast<int>(points.size());
    if (n > 0) {
        const struct {
            int32_t TGSensorData::*field;
            QColor colour;
        } axes[] = {{&TGSensorData::x, kLime}, {&TGSensorData::y, kRed}, {&TGSensorData::z, kYellow}};
        bool first = true;
        for (const auto& axis : axes) {
            if (!first) {
                MoveTo(kGraphLeftAxis, ZeroY(H));
                if (axis.field == &TGSensorData::z) DrawGraphFrame(p);
            }
            first = false;
            p.setPen(QPen(axis.colour, 1, Qt::SolidLine));
            int y = ZeroY(H);
            for (int i = 0; i < n; ++i) {
                y = GraphValueY(points[static_cast<size_t>(i)].*axis.field, mp4, H);
                if (i == 0) MoveTo(kGraphLeftAxis, y);
                else LineTo(p, GraphPointX(i, n, W), y);
            }
            LineTo(p, kGraphLeftAxis + PlotWidth(W), y);  // level tail to the plot edge
        }
    }
    MoveTo(0, 0);
    DrawGraphFrame(p);
}

}  // namespace vistrak
