#pragma once
// The window's side of the evidence export: the buttons beside the timeline
// (mark in, mark out, export, snapshot, telemetry), the export dialog, the
// queue of running exports with their progress bars, time left and Cancel
// buttons, snapshots of the picture on screen and telemetry files of the
// recording or of its marked range. The window hands over what it knows of
// playback as functions; the tool runs in the background, so the window stays
// usable.
#include "EvidenceJob.h"
#include "EvidenceSource.h"
#include "Snapshot.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vistrak {

class IExportDialogs;
class TImageButton;
class TTextTables;

// A marked range that runs through several recordings of a trip (or lies in
// a recording other than the one that plays): the recordings' files in order,
// the start in the first and the end in the last.
struct TMarkedRecordings {
    QStringList fronts;
    QStringList rears;                 // each front's separate rear file, or empty
    QList<TOtherChannelFiles> others;  // each front's set's other channels, or none
    int64_t in = 0;                    // µs of the first
    int64_t out = -1;                  // µs of the last; -1: its end
};

struct TEvidencePlayback {
    std::function<QString()> frontFile;              // recording that plays; empty: none
    std::function<QString()> rearFile;               // its separate rear file (MP4 pair), or empty
    std::function<TOtherChannelFiles()> otherFiles;  // its set's other channels; may be unset
    std::function<int64_t()> position;               // µs
    std::function<int64_t()> duration;               // µs
    std::function<int()> speedUnit;                  // 0 km/h, 1 mi/h, 2 knots
    // The marks: [in, out) in µs, -1 when unset, and setting them.
    std::function<int64_t()> markIn, markOut;
    std::function<void(int64_t)> setMarkIn, setMarkOut;
    // The marked range when it is not in the playing recording alone; no
    // fronts otherwise (then markIn and markOut tell the range). May be unset.
    std::function<TMarkedRecordings()> markedRecordings;
};

class TEvidenceController : public QObject {
    Q_OBJECT
public:
    // exePath ends with "/"; window owns the dialog, the progress panel and the
    // export queue (WindowExportQueue; without a window the controller has one of its own).
    TEvidenceController(TTextTables& texts, QString exePath, TEvidencePlayback playback, QWidget* window,
                        std::unique_ptr<IExportDialogs> dialogs = nullptr);
    ~TEvidenceController() override;

    // The five buttons in a row, children of parent at its point `at`.
    void PlaceButtons(QWidget* parent, const QPoint& at);
    TImageButton* btnMarkIn = nullptr;
    TImageButton* btnMarkOut = nullptr;
    TImageButton* btnEvidence = nullptr;
    TImageButton* btnSnapshot = nullptr;
    TImageButton* btnTelemetry = nullptr;

    // Keys I and [ (mark in), O and ] (mark out), S; false for another key.
    bool Key(int key);

    void MarkIn();
    void MarkOut();
    // Opens the dialog and queues the export it answers with.
    void ExportClick();
    // Stills of the channels chosen in the dialog, into its folder.
    void SnapshotClick();
    // Asks for a file (GPX, KML, CSV or GeoJSON by its extension) and writes
    // the telemetry of the marked range, or of the whole recording.
    void TelemetryClick();

    // Queues an export of the playing recording with these options (the
    // dialog's answer); false when nothing plays.
    bool Queue(const TEvidenceOptions& options);
    // Queues the evidence package of the recording (TEvidencePackageJob) in a
    // new folder inside `folder`, named after the recording and the range; the
    // clip is made with `options`, the report in the window's language.
    void QueuePackage(const TEvidenceSource& source, const TEvidenceOptions& options, const QString& folder);
    // The same over a range of several recordings, a part each.
    void QueuePackage(const std::vector<TEvidencePart>& parts, const TEvidenceOptions& options, const QString& folder);
    // The queue the exports run in (shared with the window's clip saves).
    TEvidenceQueue& Exports() { return *m_queue; }
    QWidget* ProgressPanel() const { return m_panel; }

signals:
    // Stills were written (full paths): the window says so in the view.
    void SnapshotSaved(const QStringList& files);

public:
    // How the outcome reaches the user; defaults to the dialogs' message box.
    std::function<void(const QString&)> ShowMessage;

    // Opens the dialog modelessly for tests and returns it (deleted on close).
    class TEvidenceDialog* OpenDialog();

private:
    bool CurrentSource(TEvidenceSource* source);
    // The marked range, a part a recording: the marks of the playing recording,
    // or those over recordings of its trip. False (and said) when it cannot be read.
    bool MarkedParts(std::vector<TEvidencePart>* parts);
    void QueueFrom(const std::vector<TEvidencePart>& parts, const TEvidenceOptions& options);
    std::pair<double, double> Range() const;
    void WriteTelemetry(const QString& chosen, const std::vector<TEvidencePart>& parts);
    QString SettingsPath() const;  // the program's settings file, portable or the user's
    void AddRow(TEvidenceJob* job);
    void OnProgress(TEvidenceJob* job, double fraction, double left);
    void OnFinished(TEvidenceJob* job, bool ok);

    struct TRow {
        QWidget* row;
        QLabel* label;
        QProgressBar* bar;
        QLabel* left;
    };

    TTextTables& m_texts;
    QString m_exePath;
    TEvidencePlayback m_playback;
    QWidget* m_window;
    std::unique_ptr<IExportDialogs> m_dialogs;
    TEvidenceQueue* m_queue;
    QWidget* m_panel = nullptr;
    QHash<TEvidenceJob*, TRow> m_rows;
    TSnapshotJob* m_snapshot = nullptr;
};

}  // namespace vistrak
