// The display over recordings of a generated card, read by the real telemetry
// readers: speeds per second, sensor labels and curves on the graph.
#include "CardMaker.h"
#include "FileData.h"
#include "TelemetryDisplay.h"
#include "TelemetryReaders.h"
#include "TelemetryText.h"

#include <QFrame>
#include <QLCDNumber>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace vistrak;

TEST(RealRecordings, ReadoutAndGraphFollowTheTelemetry)
{
    QTemporaryDir dir;
    cardgen::TCardSpec params;
    params.iSeconds = 4;
    params.szFront = QSize(160, 90);
    params.szRear = QSize(96, 54);
    params.iRecordings = 5;  // AVI, MOV and MP4 recordings
    QString error;
    std::vector<cardgen::TCardRecording> made;
    ASSERT_TRUE(cardgen::MakeCard(dir.path(), params, &error, &made)) << error.toStdString();

    QLocale::setDefault(QLocale::c());
    QWidget panel;
    auto* kmh = new QLCDNumber(3, &panel);
    auto* unit = new QLabel(&panel);
    auto* img = new QLabel(&panel);
    auto* line = new QFrame(&panel);
    auto* lr = new QLabel(&panel);
    auto* fr = new QLabel(&panel);
    auto* ud = new QLabel(&panel);
    img->setGeometry(15, 69, 565, 65);  // as the window places them
    line->setGeometry(45, 75, 1, 55);
    TCatalogue catalogue;
    TTelemetryDisplay display(TTelemetryWidgets{kmh, unit, img, line, lr, fr, ud}, catalogue, nullptr,
                              TTelemetrySettings{0, 0, 0});

    std::set<QString> containers;
    int movingSeconds = 0;
    for (const auto& rec : made) {
        const std::string path = rec.strFront.toStdString();
        TFileData& fd = catalogue.Append(path, path);
        ReadTelemetryByExtension(path, fd, TReaderEnv{});
        ASSERT_TRUE(fd.IsComplete());
        ASSERT_FALSE(fd.arrGPSDATA.empty()) << path;
        ASSERT_FALSE(fd.arrGSENGraph.empty()) << path;
        containers.insert(rec.strContainer);
        display.SetRecord(catalogue.Count() - 1);
        display.gintSecs = -1;

        // Speed of each second as the record says, capped and in km/h.
        const int seconds = std::min<int>(params.iSeconds, static_cast<int>(fd.arrGPSDATA.size()));
        for (int s = 0; s < seconds; ++s) {
            const QString text = display.ShowTelemetryAt(int64_t(s) * 1000000 + 500000 + 123000);
            EXPECT_EQ(text, QStringLiteral("00:00:%1.123").arg(s, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(kmh->intValue(), *SpeedReadoutValue(fd.arrGPSDATA[size_t(s)].usSpeed, 0)) << path << " " << s;
            EXPECT_EQ(display.gintSecs, s);
            if (kmh->intValue() > 0) ++movingSeconds;
        }

        // Labels at the middle of the timeline show the middle graph point.
        const int64_t max = int64_t(params.iSeconds) * 1000000;
        display.ShowMarkerAt(max / 2, max);
        const auto i = GraphPointIndex(max / 2, max, int(fd.arrGSENGraph.size()));
        ASSERT_TRUE(i.has_value());
        const TGSensorData& g = fd.arrGSENGraph[size_t(*i)];
        EXPECT_EQ(lr->text(), GValueLabelText(g.x, QLatin1Char('.')));
        EXPECT_EQ(fr->text(), GValueLabelText(g.y, QLatin1Char('.')));
        EXPECT_EQ(ud->text(), GValueLabelText(g.z, QLatin1Char('.')));
        EXPECT_EQ(line->x(), 45 + 265);

        // The curves: every point's column holds its lime, red or yellow pixel
        // unless it is off the image.
        display.ClearSensorGraph();
        display.DrawSensorGraph(catalogue.Count() - 1);
        const QImage graph = img->pixmap().toImage();
        const int n = static_cast<int>(fd.arrGSENGraph.size());
        const bool mp4 = IsMP4File(rec.strFront);
        int checked = 0;
        for (int k = 1; k < n; ++k) {
            const int y = GraphValueY(fd.arrGSENGraph[size_t(k)].z, mp4);
            if (y < 1 || y > 63) continue;
            EXPECT_EQ(graph.pixel(GraphPointX(k, n), y), qRgb(255, 255, 0)) << path << " point " << k;
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    EXPECT_EQ(containers, (std::set<QString>{"AVI", "MOV", "MP4"}));
    EXPECT_GT(movingSeconds, 5);  // the simulated drive moves
}
