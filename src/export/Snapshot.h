#pragma once
// A still of one channel at a moment of a recording, at full resolution, as
// PNG or JPEG (by the output's extension), with the moment's GPS fix (the one
// the window's readout shows then, FixIndexAt) written into its EXIF GPS and
// date fields.
#include "EvidenceOptions.h"
#include "RunConsoleAndCapture.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

namespace vistrak {

// ffmpeg arguments writing the picture of video stream `video` of input at
// `seconds` (decoded exactly, not the key frame before it).
QStringList SnapshotArguments(const QString& input, int video, double seconds, const QString& output);

// The channel's name in a still's file name and caption: "FRONT", "REAR",
// "INTERIOR", "LEFT", "RIGHT", "LEFT_PILLAR", "RIGHT_PILLAR".
QString ChannelCaption(TChannelName channel);

// "<recording's name without extension>_<mm-ss.mmm>_<ChannelCaption>.<ext>".
QString SnapshotName(const QString& recordingPath, double seconds, TChannelName channel, const QString& ext);

// `path` when nothing is there yet, else the first free one of
// "<name>_2.<ext>", "<name>_3.<ext>", ...: a second still of the same moment
// never replaces the first.
QString FreePath(const QString& path);

// Writes GPS position, altitude, speed (km/h), GPS date and time and the
// picture's date into the file's EXIF (libexiv2); a fix whose record carries no
// time gets no date or time at all. False with a reason otherwise.
bool WriteSnapshotExif(const QString& path, const TGPSDATA& fix, QString* error);

// Takes the stills of the channels asked for, one after the other; finished
// follows once all are written (or the first fails).
class TSnapshotJob : public QObject {
    Q_OBJECT
public:
    struct TShot {
        TChannelName channel = TChannelName::Front;
        QString output;  // full path
    };
    TSnapshotJob(QString program, TEvidenceSource source, double seconds, QList<TShot> shots, std::vector<TGPSDATA> gps,
                 QObject* parent = nullptr);
    ~TSnapshotJob() override;
    void Start();
    QString ErrorText() const { return m_error; }
    const QList<TShot>& Shots() const { return m_shots; }

signals:
    void finished(bool succeeded);

private:
    void Next();
    void Fail(const QString& error);

    QString m_program;
    TEvidenceSource m_source;
    double m_seconds;
    QList<TShot> m_shots;
    std::vector<TGPSDATA> m_gps;
    int m_index = 0;
    QPointer<TRunConsoleAndCaptureThread> m_runner;
    QString m_error;
};

}  // namespace vistrak
