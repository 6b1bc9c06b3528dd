#pragma once
// The PDF page set of an evidence package: what was recorded where and when,
// drawn with QPainter on a QPdfWriter (no map tiles, no other renderer): the
// recordings' names, the camera's date and time of the range, the first and
// last positions, the highest speed, the speed and G-sensor curves, the track
// as a line in a box, the stills, the SHA-256 of the package's files and the
// program that made it. Needs a QGuiApplication (fonts).
#include "TelemetryTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vistrak {

class TTextTables;

struct TReportFacts {
    QStringList recordings;       // file names of the original recordings
    double from = 0, to = 0;      // the range, seconds from the first recording's start
    std::vector<TGPSDATA> fixes;  // the fixes shown in the range, in order
    int64_t firstFix = 0;         // the recording's index of fixes[0]
    // G-sensor samples of the range: seconds into the recording and G on the
    // left-right, front-rear and up-down axes.
    struct TAccel {
        double at = 0;
        double x = 0, y = 0, z = 0;
    };
    std::vector<TAccel> accel;
    QList<QPair<QString, QString>> stills;  // picture file and its caption
    QList<QPair<QString, QString>> hashes;  // file name and its SHA-256 (hex)
};

// Facts of the range that the report states, in km/h and as texts.
// The highest speed of the fixes (the readout's km/h; 0 without fixes).
int MaxSpeedKmh(const std::vector<TGPSDATA>& fixes);
// "37.566500 N, 126.978000 E"
QString PositionText(const TGPSDATA& g);

// The G-sensor samples of seconds [from, to) of a recording of `duration`
// seconds whose samples are spread evenly over it; counts converted with
// countsPerG.
std::vector<TReportFacts::TAccel> AccelOfRange(const std::vector<TGSensorData>& samples, double duration,
                                               double countsPerG, double from, double to);

// Counts a G of the recording's G-sensor samples as the readers store them:
// 1000 for MP4 recordings, 16 for AVI and MOV.
double CountsPerGOf(const QString& recording);

// Writes the report in `language` (KOR, ENG or JAP); false with a reason.
bool WriteEvidenceReport(const QString& path, const TReportFacts& facts, const TTextTables& texts,
                         const QString& language, QString* error);

}  // namespace vistrak
