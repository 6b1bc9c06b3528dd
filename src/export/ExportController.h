#pragma once
// Saving a channel of the source recording as a clip, and extracting still
// images, by running the ffmpeg tool in the background as jobs of the window's
// export queue (one tool at a time, shared with the evidence exports). The
// handlers of the main window's four export buttons live here; the main window
// owns the widgets and hands them over.
#include "EvidenceJob.h"
#include "ExportDialogs.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace vistrak {

class TCatalogue;
class TImageButton;
class TTextTables;

// The main window's widgets the export uses.
struct TExportWidgets {
    QLabel* lblMessage = nullptr;  // status label: busy text while an export runs
    QLabel* lblDirFile = nullptr;  // source path label (single-file source)
    TImageButton* btnSaveFront = nullptr;
    TImageButton* btnSaveRear = nullptr;
    TImageButton* btnImgSaveFront = nullptr;  // hidden
    TImageButton* btnImgSaveRear = nullptr;   // hidden
};

// What the export asks of playback.
struct TExportPlayback {
    // Full path of the front file of the recording in the players; empty when
    // nothing has been played.
    std::function<QString()> gstrFrontFile;
    // Catalogue index of the recording in the players, or -1.
    std::function<int()> CurrentRecordIndex;
};

// Busy text of an image extraction in a language; empty for an unknown code.
QString ImageExtractionBusyText(const QString& lang);

class TExportController : public QObject {
    Q_OBJECT
public:
    // exePath ends with "/"; the settings file, log and images folder are the
    // program's (ProgramFolders(exePath)) and the tool is found by FFmpegToolPath(exePath). window owns the dialogs
    // and the export queue (WindowExportQueue); without a window the controller has a queue of its own.
    // Without dialogs, QFileDialog and QMessageBox are used.
    TExportController(const TExportWidgets& widgets, TTextTables& texts, TCatalogue& catalogue, QString exePath,
                      TExportPlayback playback, QWidget* window, std::unique_ptr<IExportDialogs> dialogs = nullptr);
    // Stops and drops its exports still waiting or running, without messages.
    ~TExportController() override;

    // Exports queued and not yet reported, in the order they were queued, and their count.
    int RunningThreadsCount = 0;
    QList<TEvidenceJob*> SimpleThreadList;
    // Folder in which the rear clip dialog starts (settings SAVE/DIR).
    QString gstrSavePath;

    // Queues one run of the program with its arguments, numbered by the count
    // of exports not yet reported (ExportReported). output is the file whose
    // presence shows success; busyText goes into lblMessage until it is
    // reported (unchanged when empty). removePartial: a cancelled run's output
    // file is removed (false for an image sequence).
    // coverSeconds > 0: the output's pictures must cover that long (TToolCommand).
    TEvidenceJob* StartExport(const QString& program, const QStringList& arguments, const QString& output,
                              const QString& busyText, bool removePartial = true, double coverSeconds = 0);
    // The queue the exports run in.
    TEvidenceQueue& Exports() { return *m_queue; }

public slots:
    void btnSaveFrontClick();
    void btnSaveRearClick();
    void btnImgSaveFrontClick();
    void btnImgSaveRearClick();

signals:
    // After the user was told the result of a runner's export.
    void ExportReported(int InternalNumber, bool succeeded);

private:
    struct TExportSource {
        QString input;   // file handed to the tool after -i; empty: nothing to export
        QString stream;  // "0:0" or "0:2"
    };
    struct TExportJob {
        int number = 0;
        QString busyText;
        bool reported = false;
    };

    QString SourceFrontFile() const;
    QString ClipExtension() const;
    TExportSource Source(bool rear) const;
    QString RearFileOf(const QString& frontFile) const;
    QString PlayingFrontFile() const;
    QString SettingsPath() const;
    void SaveClip(const TExportSource& source, const QString& output, bool rear);
    void ExtractImages(bool rear);
    void OnJobFinished(TEvidenceJob* job, bool succeeded);
    void ReportResult(TEvidenceJob* job, int number, bool ok);
    QString BusyTextOfOtherJobs(TEvidenceJob* except) const;
    void LogFailure(TEvidenceJob* job) const;
    void WriteSetting(const QString& section, const QString& folder) const;
    void ShowText(const QString& text);

    TExportWidgets m_w;
    TTextTables& m_texts;
    TCatalogue& m_catalogue;
    QString m_exePath;
    TExportPlayback m_playback;
    QWidget* m_window;
    std::unique_ptr<IExportDialogs> m_dialogs;
    TEvidenceQueue* m_queue;
    QHash<TEvidenceJob*, TExportJob> m_jobs;
};

}  // namespace vistrak
