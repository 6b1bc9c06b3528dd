#include "ExportController.h"

#include "PathBytes.h"
#include "WrittenVideo.h"

#include "DebugLog.h"
#include "ExportCommands.h"
#include "FileData.h"
#include "ImageButton.h"
#include "IniFile.h"
#include "SettingsFolder.h"
#include "TextTables.h"
#include "ToolLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <exception>

namespace vistrak {

namespace {

constexpr int kTagNoMoviePlaying = 140;
constexpr int kTagSaved = 143;
constexpr int kTagSavingFailed = 162;
constexpr int kTagSavingClip = 163;

const QString kSaveTitle = QStringLiteral("Save your clip");
const QString kFrontFilter = QStringLiteral("Movie file (*.avi *.mov *.mp4)");
const QString kRearFilter = QStringLiteral("AVI file (*.avi *.mov *.mp4)");

// Stands in for the drive root "C:\" as the folder settings' default.
QString DefaultFolder() { return QDir::rootPath(); }

// Where a clip save starts when no folder is known yet: the user's videos
// folder, else the home folder (never the program's own folder).
QString UserClipFolder()
{
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString folder = !movies.isEmpty() && QFileInfo(movies).isDir() ? movies : QDir::homePath();
    return folder.endsWith('/') ? folder : folder + '/';
}

}  // namespace

QString ImageExtractionBusyText(const QString& lang)
{
    if (lang == kLangKOR) return QString::fromUtf8("파일에서 이미지 추출중...");
    if (lang == kLangENG) return QStringLiteral("Extract continous images from current movie...");
    if (lang == kLangJAP) return QString::fromUtf8("ビデオファイルからイメージを抽出します。");
    return {};
}

TExportController::TExportController(const TExportWidgets& widgets, TTextTables& texts, TCatalogue& catalogue,
                                     QString exePath, TExportPlayback playback, QWidget* window,
                                     std::unique_ptr<IExportDialogs> dialogs)
    : QObject(window),
      m_w(widgets),
      m_texts(texts),
      m_catalogue(catalogue),
      m_exePath(std::move(exePath)),
      m_playback(std::move(playback)),
      m_window(window),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<TQtExportDialogs>()),
      m_queue(window ? &WindowExportQueue(window) : new TEvidenceQueue(this))
{
    connect(m_queue, &TEvidenceQueue::jobFinished, this, &TExportController::OnJobFinished);
    if (m_w.btnSaveFront)
        connect(m_w.btnSaveFront, &QAbstractButton::clicked, this, &TExportController::btnSaveFrontClick);
    if (m_w.btnSaveRear)
        connect(m_w.btnSaveRear, &QAbstractButton::clicked, this, &TExportController::btnSaveRearClick);
    if (m_w.btnImgSaveFront) {
        connect(m_w.btnImgSaveFront, &QAbstractButton::clicked, this, &TExportController::btnImgSaveFrontClick);
        m_w.btnImgSaveFront->hide();
    }
    if (m_w.btnImgSaveRear) {
        connect(m_w.btnImgSaveRear, &QAbstractButton::clicked, this, &TExportController::btnImgSaveRearClick);
        m_w.btnImgSaveRear->hide();
    }
}

TExportController::~TExportController()
{
    m_queue->disconnect(this);
    const QList<TEvidenceJob*> pending = SimpleThreadList;
    SimpleThreadList.clear();
    m_jobs.clear();
    for (TEvidenceJob* job : pending) m_queue->Discard(job);
}

QString TExportController::SettingsPath() const { return SettingsFilePath(m_exePath); }

// The folder to start in next time; the export goes on when it cannot be kept
// (the failure is logged; the window has told of the settings file once).
void TExportController::WriteSetting(const QString& section, const QString& folder) const
{
    try {
        TIniFile(SettingsPath()).WriteString(section, "DIR", folder);
    } catch (const EIniFileException& e) {
        prWriteTextDebug(e.what(), ProgramFolders(m_exePath).logFile.toStdString());
    }
}

QString TExportController::PlayingFrontFile() const
{
    return m_playback.gstrFrontFile ? m_playback.gstrFrontFile() : QString();
}

QString TExportController::RearFileOf(const QString& frontFile) const
{
    const std::string front = PathToBytes(frontFile);
    int index = m_playback.CurrentRecordIndex ? m_playback.CurrentRecordIndex() : -1;
    if (index < 0 || index >= m_catalogue.Count() || m_catalogue[index].Dir != front)
        index = m_catalogue.FindFileDataIndex(front);
    if (index < 0 || index >= m_catalogue.Count()) return {};
    return PathFromBytes(m_catalogue[index].sRearFile);
}

// The recording in the players is exported. Before anything has played, the
// source label's file (a single-file source) is taken when it names a file.
// The rear channel of an MP4 pair is its own file's first stream.
QString TExportController::SourceFrontFile() const
{
    QString playing = PlayingFrontFile();
    if (!playing.isEmpty()) return playing;
    const QString label = m_w.lblDirFile ? m_w.lblDirFile->text() : QString();
    return QFileInfo(label).isFile() ? label : QString();
}

// Extension of the proposed clip names: that of the recording in the players.
QString TExportController::ClipExtension() const
{
    const QString playing = PlayingFrontFile();
    return FileExtension(playing.isEmpty() ? SourceFrontFile() : playing);
}

TExportController::TExportSource TExportController::Source(bool rear) const
{
    const QString front = SourceFrontFile();
    if (front.isEmpty()) return {};
    if (rear) {
        const QString rearFile = RearFileOf(front);
        if (!rearFile.isEmpty()) return {QFileInfo(rearFile).absoluteFilePath(), kFrontStream};
        return {QFileInfo(front).absoluteFilePath(), kRearStream};
    }
    return {QFileInfo(front).absoluteFilePath(), kFrontStream};
}

void TExportController::ShowText(const QString& text) { m_dialogs->ShowMessage(m_window, text); }

// The dialogs answer later (from the event loop): what the answer needs is
// taken when the button is clicked, and an answer that comes after the
// controller has gone is dropped.
void TExportController::btnSaveFrontClick()
{
    const TExportSource source = Source(false);
    if (source.input.isEmpty()) {
        ShowText(m_texts.Text(kTagNoMoviePlaying));
        return;
    }
    const TSaveFileRequest request{kSaveTitle, UserClipFolder(), kFrontFilter, "Front" + ClipExtension()};
    m_dialogs->AskSaveFile(m_window, request, [self = QPointer(this), source](const std::optional<QString>& chosen) {
        if (self && chosen) self->SaveClip(source, *chosen, false);
    });
}

void TExportController::btnSaveRearClick()
{
    const TExportSource source = Source(true);
    if (source.input.isEmpty()) {
        ShowText(m_texts.Text(kTagNoMoviePlaying));
        return;
    }
    try {
        {
            const TIniFile ini(SettingsPath());
            if (ini.FileExists()) gstrSavePath = ini.ReadString("SAVE", "DIR", DefaultFolder());
        }
        const QString start = gstrSavePath.isEmpty() ? UserClipFolder() : gstrSavePath;
        const TSaveFileRequest request{kSaveTitle, start, kRearFilter, start + "Rear" + ClipExtension()};
        m_dialogs->AskSaveFile(m_window, request,
                               [self = QPointer(this), source](const std::optional<QString>& chosen) {
                                   if (self && chosen) self->SaveClip(source, *chosen, true);
                               });
    } catch (const std::exception& e) {
        ShowText(QString::fromLocal8Bit(e.what()));
    }
}

// The rear clip's folder is where the rear dialog starts next time.
void TExportController::SaveClip(const TExportSource& source, const QString& output, bool rear)
{
    if (rear) WriteSetting("SAVE", FolderWithSeparator(output));
    // The clip is the whole stream: it must cover the length the recording's
    // header gives it, or the recording could not be read to its end.
    const int stream = source.stream.section(QLatin1Char(':'), 1).toInt();
    StartExport(FFmpegToolPath(m_exePath), ClipArguments(source.input, source.stream, output), output,
                m_texts.Text(kTagSavingClip), true, HeaderStreamSeconds(source.input, stream));
}

void TExportController::btnImgSaveFrontClick()
{
    // Front images need a recording that has been played.
    if (PlayingFrontFile().isEmpty()) {
        ShowText(m_texts.Text(kTagNoMoviePlaying));
        return;
    }
    ExtractImages(false);
}

void TExportController::btnImgSaveRearClick() { ExtractImages(true); }

void TExportController::ExtractImages(bool rear)
{
    const TExportSource source = Source(rear);
    if (source.input.isEmpty()) {
        ShowText(m_texts.Text(kTagNoMoviePlaying));
        return;
    }
    try {
        QDir().mkpath(ProgramFolders(m_exePath).imagesFolder);
        QString startFolder;
        {
            const TIniFile ini(SettingsPath());
            if (ini.FileExists()) startFolder = ini.ReadString("IMGSAVE", "DIR", DefaultFolder());
        }
        // The images are named after the front file, also for the rear channel.
        const QString base = ImageBaseName(SourceFrontFile());
        const QString prefix = rear ? "REAR_" : "FRONT_";
        m_dialogs->AskFolder(m_window, startFolder,
                             [self = QPointer(this), source, base, prefix](const std::optional<QString>& folder) {
                                 if (!self || !folder) return;
                                 self->WriteSetting("IMGSAVE", *folder);
                                 self->StartExport(FFmpegToolPath(self->m_exePath),
                                                   ImageArguments(source.input, source.stream, *folder, prefix, base),
                                                   ImageFileName(*folder, prefix, base, 1),
                                                   ImageExtractionBusyText(self->m_texts.gstrDefaultLang), false);
                             });
    } catch (const std::exception& e) {
        ShowText(QString::fromLocal8Bit(e.what()));
    }
}

TEvidenceJob* TExportController::StartExport(const QString& program, const QStringList& arguments,
                                             const QString& output, const QString& busyText, bool removePartial,
                                             double coverSeconds)
{
    if (!busyText.isEmpty() && m_w.lblMessage) m_w.lblMessage->setText(busyText);
    RunningThreadsCount = RunningThreadsCount + 1;
    auto* job = new TEvidenceJob(program, TToolCommand{arguments, output, removePartial, coverSeconds});
    m_jobs.insert(job, TExportJob{RunningThreadsCount, busyText, false});
    SimpleThreadList.append(job);
    m_queue->Add(job);
    return job;
}

void TExportController::OnJobFinished(TEvidenceJob* job, bool succeeded)
{
    const auto it = m_jobs.find(job);
    if (it == m_jobs.end()) return;  // another owner's job
    it->reported = true;
    const int number = it->number;
    if (m_w.lblMessage) m_w.lblMessage->setText(BusyTextOfOtherJobs(job));
    // A job taken out of the queue (cancelled) is not reported.
    if (job->ErrorText() != QLatin1String("cancelled")) ReportResult(job, number, succeeded);
    RunningThreadsCount = RunningThreadsCount - 1;
    SimpleThreadList.removeAll(job);
    m_jobs.remove(job);
}

// Success needs a tool that ended with exit code 0 and the output file on disk,
// not empty; anything else is a failure, shown with the tool's reason.
void TExportController::ReportResult(TEvidenceJob* job, int number, bool ok)
{
    QString text = m_texts.Text(ok ? kTagSaved : kTagSavingFailed);
    if (!ok) {
        // The box tells the reason in one line; the log keeps the tool's whole output.
        const QString reason = !job->Shortfall().isEmpty()   ? job->Shortfall()
                               : !job->ToolError().isEmpty() ? job->Program() + ": " + job->ToolError()
                                                             : LastMeaningfulLine(job->ToolOutput());
        if (!reason.isEmpty()) text += "\n\n" + reason;
        LogFailure(job);
    }
    if (ok) ShowText(text);
    else m_dialogs->ShowWarning(m_window, text);
    emit ExportReported(number, ok);
}

void TExportController::LogFailure(TEvidenceJob* job) const
{
    const std::string log = ProgramFolders(m_exePath).logFile.toStdString();
    prWriteTextDebug(("Export failed: " + job->Program()).toStdString(), log);
    if (!job->ToolError().isEmpty()) prWriteTextDebug(job->ToolError().toStdString(), log);
    const QStringList lines = QString::fromLocal8Bit(job->ToolOutput())
                                  .split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    for (const QString& line : lines) prWriteTextDebug(line.toStdString(), log);
}

QString TExportController::BusyTextOfOtherJobs(TEvidenceJob* except) const
{
    for (qsizetype i = SimpleThreadList.size() - 1; i >= 0; --i) {
        TEvidenceJob* job = SimpleThreadList[i];
        if (job == except) continue;
        const auto it = m_jobs.constFind(job);
        if (it != m_jobs.constEnd() && !it->reported && !it->busyText.isEmpty()) return it->busyText;
    }
    return {};
}

}  // namespace vistrak
