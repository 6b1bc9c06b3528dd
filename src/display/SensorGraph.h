#pragma once
// The G-sensor graph: three curves of a recording's graph points on a fixed
// +/-2 G scale, drawn with pen-style 1-pixel lines on an image of the graph's
// designed 565 x 65 pixels or larger (the plot then spreads over the room).
#include "TelemetryTypes.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <vector>

namespace vistrak {

inline constexpr int kGraphWidth = 565;
inline constexpr int kGraphHeight = 65;
inline constexpr int kGraphLeftAxis = 30;
inline constexpr int kGraphZeroY = 33;
// Width of the plot area: points run from x 30 to just before 30 + this.
inline constexpr int kGraphPlotWidth = kGraphWidth - 36;

// y of a graph value (MP4 recordings use a flatter scale) on a graph of `height`.
int GraphValueY(int32_t value, bool mp4, int height = kGraphHeight);
// x of point i of n on a graph of `width`.
int GraphPointX(int i, int n, int width = kGraphWidth);

class TSensorGraph {
public:
    TSensorGraph();

    // Another size for the graph (never below the designed one), drawn with
    // `pixelRatio` image pixels to each; the image is then empty until it is
    // cleared and drawn again.
    void SetSize(QSize size, qreal pixelRatio = 1);
    QSize Size() const { return m_size; }

    // The empty graph: black background, axes, grid lines, scale texts, frame.
    void ClearSensorGraph();
    // Draws the three curves of a recording's graph points over what is there.
    void DrawSensorGraph(const std::vector<TGSensorData>& points, bool mp4);
    // The black frame around the image.
    void DrawGraphFrame();

    const QImage& Image() const { return m_image; }

private:
    // Pen-style drawing: a move sets the pen position, a line draws to a point
    // (both ends included) and leaves the pen there.
    void MoveTo(int x, int y) { m_pen = QPoint(x, y); }
    void LineTo(QPainter& p, int x, int y);
    void DrawGraphFrame(QPainter& p);

    QSize m_size{kGraphWidth, kGraphHeight};
    QImage m_image;
    QPoint m_pen;
};

}  // namespace vistrak
