/*
 * Turns the marks and position of the playback into export, package, snapshot and telemetry work.
 * The exports and packages start by probing the recordings; the result becomes a job that gets a
 * row in a small progress window and then enters a queue. The queue's signals lead back to that
 * row through a map keyed by job, which also tells this controller's jobs from those of other
 * owners. A snapshot runs outside the queue, one at a time, and telemetry is written directly.
 * Dialog answers may arrive late, so their handlers carry copies of the range and a guarded
 * pointer to the controller.
 */
#include "EvidenceController.h"

#include "EvidenceDialog.h"
#include "EvidencePackage.h"
#include "EvidenceSource.h"
#include "ExportDialogs.h"
#include "FileData.h"
#include "FileNames.h"
#include "ImageButton.h"
#include "OpenDialogs.h"
#include "PathBytes.h"
#include "SettingsFolder.h"
#include "TelemetryFormats.h"
#include "TextTables.h"
#include "ToolLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

namespace vistrak {

namespace {

// Entry numbers in the text table. The last two are the package's counterparts of 238 and 239,
// which OnFinished shows for a plain export.
constexpr int kTagNoMoviePlaying = 140;
constexpr int kTagSaveFailed = 162;
constexpr int kTagPackageDone = 313;
constexpr int kTagPackageFailed = 314;

// The width follows the label's length: "[" gets 18 pixels, "MP4" with its three characters gets
// 30.
TImageButton* TextButton(QWidget* parent, const char* name, const QString& text, int tag, const QString& hint)
{
    auto* b = new TImageButton(parent, -1);
    b->setObjectName(name);
    b->setText(text);
    b->setTag(tag);
    b->setToolTip(hint);
    b->setFixedSize(text.size() > 2 ? 30 : 18, 22);
    b->setStyleSheet("font-size: 10px; font-weight: bold;");
    return b;
}

}  // namespace

QString TEvidenceController::SettingsPath() const { return SettingsFilePath(m_exePath); }

// With a window, the queue is the one WindowExportQueue gives for it, which other owners may use
// too; without one, the controller makes its own as a child object. The playback's frontFile,
// position and duration are called without a test and must be supplied, while the other callbacks
// are tested before use and may be left empty.
TEvidenceController::TEvidenceController(TTextTables& texts, QString exePath, TEvidencePlayback playback,
                                         QWidget* window, std::unique_ptr<IExportDialogs> dialogs)
    : m_texts(texts),
      m_exePath(std::move(exePath)),
      m_playback(std::move(playback)),
      m_window(window),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<TQtExportDialogs>()),
      m_queue(window ? &WindowExportQueue(window) : new TEvidenceQueue(this))
{
    ShowMessage = [this](const QString& t) { m_dialogs->ShowMessage(m_window, t); };
    // A small tool window listing the exports, shown while there are any.
    m_panel = new QWidget(window, Qt::Tool);
    m_panel->setObjectName("pnlEvidenceProgress");
    m_panel->setStyleSheet("QLabel { color: palette(window-text); }");
    m_panel->setWindowTitle(texts.Text(243));
    // The layout installs itself on the panel it is given; AddRow later reaches it through
    // m_panel->layout().
    new QVBoxLayout(m_panel);
    m_panel->setMinimumWidth(380);
    // A start counts as progress 0 with the time left unknown (-1), so the row's waiting text
    // gives way to "…".
    connect(m_queue, &TEvidenceQueue::jobStarted, this, [this](TEvidenceJob* job) { OnProgress(job, 0, -1); });
    connect(m_queue, &TEvidenceQueue::jobProgress, this, &TEvidenceController::OnProgress);
    connect(m_queue, &TEvidenceQueue::jobFinished, this, &TEvidenceController::OnFinished);
}

TEvidenceController::~TEvidenceController()
{
    // Its jobs still waiting or running go, the running one stopping and
    // removing its partial file; the other owners' jobs go on.
    m_queue->disconnect(this);
    // The jobs are copied out because the map is emptied before they are discarded. The queue was
    // disconnected first, so nothing it signals meanwhile reaches a controller that is half gone.
    const QList<TEvidenceJob*> own = m_rows.keys();
    m_rows.clear();
    for (TEvidenceJob* job : own) m_queue->Discard(job);
}

// Each button's tag is also the number of its hint in the text table. The buttons stand in a row
// one pixel apart: from x = 0 they start at 0, 19, 38, 69 and 100.
void TEvidenceController::PlaceButtons(QWidget* parent, const QPoint& at)
{
    btnMarkIn = TextButton(parent, "btnMarkIn", "[", 200, m_texts.Text(200));
    btnMarkOut = TextButton(parent, "btnMarkOut", "]", 201, m_texts.Text(201));
    btnEvidence = TextButton(parent, "btnEvidence", "MP4", 202, m_texts.Text(202));
    btnSnapshot = TextButton(parent, "btnSnapshot", "IMG", 203, m_texts.Text(203));
    btnTelemetry = TextButton(parent, "btnTelemetry", "GPS", 204, m_texts.Text(204));
    int x = at.x();
    for (TImageButton* b : {btnMarkIn, btnMarkOut, btnEvidence, btnSnapshot, btnTelemetry}) {
        b->move(x, at.y());
        x += b->width() + 1;
    }
    connect(btnMarkIn, &QToolButton::clicked, this, &TEvidenceController::MarkIn);
    connect(btnMarkOut, &QToolButton::clicked, this, &TEvidenceController::MarkOut);
    connect(btnEvidence, &QToolButton::clicked, this, &TEvidenceController::ExportClick);
    connect(btnSnapshot, &QToolButton::clicked, this, &TEvidenceController::SnapshotClick);
    connect(btnTelemetry, &QToolButton::clicked, this, &TEvidenceController::TelemetryClick);
}

// Returns true for a key that belongs to the controller even when the action declines, for
// instance a mark with no recording open; false leaves the key to the caller.
bool TEvidenceController::Key(int key)
{
    // [ and ] as printed on the mark buttons.
    if (key == Qt::Key_I || key == Qt::Key_BracketLeft) MarkIn();
    else if (key == Qt::Key_O || key == Qt::Key_BracketRight) MarkOut();
    else if (key == Qt::Key_S) SnapshotClick();
    else return false;
    return true;
}

// Without a recording, or without a callback to store the mark, this does nothing and shows no
// message. The position is passed on in microseconds, the unit Range reads back.
void TEvidenceController::MarkIn()
{
    if (m_playback.frontFile().isEmpty() || !m_playback.setMarkIn) return;
    m_playback.setMarkIn(m_playback.position());
}

void TEvidenceController::MarkOut()
{
    if (m_playback.frontFile().isEmpty() || !m_playback.setMarkOut) return;
    m_playback.setMarkOut(m_playback.position());
}

// Converts the marks from microseconds to seconds. A negative mark is an unset one: the start
// falls back to 0 and the end to the duration, so in = -1 and out = 12500000 give {0, 12.5}. The
// order of the two is not checked here; MarkedParts deals with an end at or before the start.
std::pair<double, double> TEvidenceController::Range() const
{
    const int64_t in = m_playback.markIn ? m_playback.markIn() : -1;
    const int64_t out = m_playback.markOut ? m_playback.markOut() : -1;
    const int64_t end = out >= 0 ? out : m_playback.duration();
    return {std::max<int64_t>(0, in) / 1e6, end / 1e6};
}

// Shows the reason itself when it fails, so callers just return on false without a message of
// their own.
bool TEvidenceController::CurrentSource(TEvidenceSource* source)
{
    const QString front = m_playback.frontFile();
    if (front.isEmpty()) {
        ShowMessage(m_texts.Text(kTagNoMoviePlaying));
        return false;
    }
    QString why;
    if (!ProbeEvidenceSource(front, m_playback.rearFile ? m_playback.rearFile() : QString(), source, &why,
                             m_playback.otherFiles ? m_playback.otherFiles() : TOtherChannelFiles{})) {
        ShowMessage(m_texts.Text(239) + "\n" + why);
        return false;
    }
    return true;
}

// Fills the list with one part per recording of the marked range. With no recordings listed by the
// playback, the current one gives a single part; otherwise every listed recording is probed, and
// one failure abandons the whole range. On false the user has already been told why.
bool TEvidenceController::MarkedParts(std::vector<TEvidencePart>* parts)
{
    const TMarkedRecordings across = m_playback.markedRecordings ? m_playback.markedRecordings() : TMarkedRecordings{};
    if (across.fronts.isEmpty()) {
        TEvidenceSource source;
        if (!CurrentSource(&source)) return false;
        auto [from, to] = Range();
        // An end at or before the start, or past a known duration, becomes the recording's end:
        // marks at 20 s and 10 s in a 60 s recording give 20 to 60. A duration of 0 is not used as
        // an upper limit.
        if (to <= from || (source.duration > 0 && to > source.duration)) to = source.duration;
        parts->assign(1, TEvidencePart{source, from, to, ReadRecordingGps(source.frontFile)});
        return true;
    }
    std::vector<TEvidenceSource> sources;
    QString why;
    for (qsizetype i = 0; i < across.fronts.size(); ++i) {
        TEvidenceSource source;
        // The list of front files sets the count; value(i) gives an empty entry where the rear or
        // other lists are shorter, instead of reading past their end.
        if (!ProbeEvidenceSource(across.fronts[i], across.rears.value(i), &source, &why, across.others.value(i))) {
            ShowMessage(m_texts.Text(239) + "\n" + why);
            return false;
        }
        sources.push_back(source);
    }
    // The end counted from the first recording's start, as the range is split.
    double before = 0;
    // The out mark counts from the start of the last recording, so the lengths of those before it
    // are added. With three recordings of 60 s and out at 15 s, the end is 60 + 60 + 15 = 135; an
    // unset out gives 180. The in mark already counts from the first recording and needs no shift.
    for (size_t i = 0; i + 1 < sources.size(); ++i) before += sources[i].duration;
    const double to = before + (across.out < 0 ? sources.back().duration : across.out / 1e6);
    if (!SplitEvidenceRange(sources, across.in / 1e6, to, parts, &why)) {
        ShowMessage(m_texts.Text(239) + "\n" + why);
        return false;
    }
    return true;
}

// Returns null when the range could not be read. Otherwise the dialog is shown without waiting for
// it, and it deletes itself on closing, so the returned pointer must not be kept beyond that.
TEvidenceDialog* TEvidenceController::OpenDialog()
{
    std::vector<TEvidencePart> parts;
    if (!MarkedParts(&parts)) return nullptr;
    const TEvidenceSource& first = parts.front().source;
    // The channels every recording of the range holds.
    std::vector<TChannelName> channels;
    // A channel missing from even one recording is left out, as a joined clip needs a share of it
    // from each part. The order stays that of the first recording.
    for (const TChannelName c : first.Channels())
        if (std::all_of(parts.begin(), parts.end(), [c](const TEvidencePart& p) { return p.source.Has(c); }))
            channels.push_back(c);
    const bool hasRear = std::find(channels.begin(), channels.end(), TChannelName::Rear) != channels.end();
    QString folder;
    TEvidenceOptions o = LoadEvidenceChoices(SettingsPath(), &folder);
    if (folder.isEmpty()) folder = QDir::homePath();
    // The range counted from the first recording's start: past its end it goes
    // on into the recordings after it.
    o.from = parts.front().from;
    // This end can exceed the first recording's length: 50 to 60 s of one recording followed by 0
    // to 15 s of the next gives from = 50 and to = 75.
    o.to = o.from + EvidenceDuration(parts);
    o.overlay.speedUnit = m_playback.speedUnit ? m_playback.speedUnit() : 0;
    // The remembered choice may ask for the rear picture; without a rear channel common to all
    // parts it falls back to the front.
    if (!hasRear) o.channels = TEvidenceChannels::Front;
    auto* dialog = new TEvidenceDialog(m_texts, *m_dialogs, o, folder,
                                       DefaultEvidenceName(first.frontFile, o.from, o.to), channels, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The export is of the range the dialog was opened for, even when playback
    // has moved on to the next recording meanwhile.
    connect(dialog, &QDialog::accepted, this, [this, dialog, parts] {
        SaveEvidenceChoices(SettingsPath(), dialog->Options(), dialog->Folder());
        QueueFrom(parts, dialog->Options());
    });
    // The dialog's package button: the folder the package goes into is asked
    // for next (starting in the dialog's), and the package waits in the same
    // line as the exports.
    connect(dialog, &TEvidenceDialog::packageRequested, this, [this, dialog, parts] {
        SaveEvidenceChoices(SettingsPath(), dialog->Options(), dialog->Folder());
        const TEvidenceOptions options = dialog->Options();
        m_dialogs->AskFolder(m_window, dialog->Folder(),
                             [self = QPointer(this), parts, options](const std::optional<QString>& chosen) {
                                 // The controller may be gone by the time the folder is chosen,
                                 // and an answer without a value queues nothing.
                                 if (self && chosen) self->QueuePackage(parts, options, *chosen);
                             });
    });
    FocusBackOnClose(dialog, m_window);
    dialog->show();
    return dialog;
}

void TEvidenceController::ExportClick() { OpenDialog(); }

// Exports the current recording with the options as given, without a dialog and without consulting
// the marks. False means the recording could not be read; true only means the job is queued, as
// its outcome comes through OnFinished.
bool TEvidenceController::Queue(const TEvidenceOptions& options)
{
    TEvidenceSource source;
    if (!CurrentSource(&source)) return false;
    auto* job = new TEvidenceJob(FFmpegToolPath(m_exePath), source, options, ReadRecordingGps(source.frontFile));
    AddRow(job);
    m_queue->Add(job);
    return true;
}

void TEvidenceController::QueueFrom(const std::vector<TEvidencePart>& parts, const TEvidenceOptions& options)
{
    auto* job = new TEvidenceJob(FFmpegToolPath(m_exePath), parts, options);
    // The row must exist before the job enters the queue: OnProgress and OnFinished ignore any job
    // that has no row.
    AddRow(job);
    m_queue->Add(job);
}

void TEvidenceController::QueuePackage(const TEvidenceSource& source, const TEvidenceOptions& options,
                                       const QString& folder)
{
    TEvidenceOptions o = options;
    // A folder of its own that is not there yet: a second package of the same
    // range gets a numbered name.
    o.output = FreePath(QDir(folder).filePath(DefaultPackageName(source.frontFile, o.from, o.to)));
    auto* job = new TEvidencePackageJob(FFmpegToolPath(m_exePath), source, o, m_texts.gstrDefaultLang);
    AddRow(job);
    m_queue->Add(job);
}

void TEvidenceController::QueuePackage(const std::vector<TEvidencePart>& parts, const TEvidenceOptions& options,
                                       const QString& folder)
{
    TEvidenceOptions o = options;
    // The name takes its range from the parts, not from the options, so it describes the footage
    // that is actually packed.
    const double from = parts.front().from, to = from + EvidenceDuration(parts);
    o.output = FreePath(QDir(folder).filePath(DefaultPackageName(parts.front().source.frontFile, from, to)));
    auto* job = new TEvidencePackageJob(FFmpegToolPath(m_exePath), parts, o, m_texts.gstrDefaultLang);
    AddRow(job);
    m_queue->Add(job);
}

void TEvidenceController::AddRow(TEvidenceJob* job)
{
    auto* row = new QWidget(m_panel);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QFileInfo(job->Options().output).fileName(), row);
    auto* bar = new QProgressBar(row);
    // Thousandths, matching OnProgress, which multiplies the fraction by 1000: 0.25 sets the bar
    // to 250.
    bar->setRange(0, 1000);
    bar->setValue(0);
    auto* left = new QLabel(m_texts.Text(242), row);
    left->setMinimumWidth(80);
    auto* cancel = new QPushButton(m_texts.Text(235), row);
    cancel->setObjectName("btnCancelExport");
    layout->addWidget(label);
    layout->addWidget(bar, 1);
    layout->addWidget(left);
    layout->addWidget(cancel);
    m_panel->layout()->addWidget(row);
    m_rows.insert(job, {row, label, bar, left});
    // Only the queue is told here; taking the row away is left to OnFinished.
    connect(cancel, &QPushButton::clicked, this, [this, job] { m_queue->Cancel(job); });
    m_panel->show();
    m_panel->raise();
}

void TEvidenceController::OnProgress(TEvidenceJob* job, double fraction, double left)
{
    auto it = m_rows.find(job);
    if (it == m_rows.end()) return;
    it->bar->setValue(static_cast<int>(fraction * 1000));
    // A negative time left means unknown. Otherwise it is cut to whole seconds and shown as
    // minutes and seconds without hours: 125.7 becomes "2:05", 3700 becomes "61:40".
    it->left->setText(left < 0 ? QStringLiteral("…")
                               : QString::asprintf("%d:%02d ", int(left) / 60, int(left) % 60) + m_texts.Text(237));
}

void TEvidenceController::OnFinished(TEvidenceJob* job, bool ok)
{
    auto it = m_rows.find(job);
    if (it == m_rows.end()) return;  // another owner's job
    // Deletion is deferred because this may run inside the click of the row's own cancel button,
    // which must outlive its signal.
    it->row->deleteLater();
    m_rows.erase(it);
    if (m_rows.isEmpty()) m_panel->hide();
    // The job's error text doubles as the sign of a cancel, so this must match its wording
    // exactly. The user asked for the stop and gets no message, but the row is already gone.
    if (job->ErrorText() == QLatin1String("cancelled")) return;
    const bool package = qobject_cast<TEvidencePackageJob*>(job) != nullptr;
    ShowMessage(ok ? m_texts.Text(package ? kTagPackageDone : 238) + "\n" + job->Options().output
                   : m_texts.Text(package ? kTagPackageFailed : 239) + "\n" + job->ErrorText());
}

void TEvidenceController::SnapshotClick()
{
    if (m_snapshot) return;  // one at a time
    TEvidenceSource source;
    if (!CurrentSource(&source)) return;
    QString folder;
    TEvidenceOptions o = LoadEvidenceChoices(SettingsPath(), &folder);
    if (folder.isEmpty()) folder = QDir::homePath();
    const double at = m_playback.position() / 1e6;
    // The channels of the export's last choice that the recording holds (a
    // set's pick only for a set, every channel of a set before any pick),
    // the front when none.
    if (source.others.empty()) o.setChannels.clear();
    else if (o.setChannels.empty()) o.setChannels = source.Channels();
    // The remembered choice may name channels this recording lacks; they are dropped here, and the
    // front stands in when nothing remains.
    std::vector<TChannelName> channels;
    for (const TChannelName c : ExportedChannels(o))
        if (source.Has(c)) channels.push_back(c);
    if (channels.empty()) channels.push_back(TChannelName::Front);
    QList<TSnapshotJob::TShot> shots;
    for (const TChannelName c : channels)
        shots << TSnapshotJob::TShot{
            c, FreePath(QDir(folder).filePath(SnapshotName(source.frontFile, at, c, o.snapshotFormat)))};
    m_snapshot = new TSnapshotJob(FFmpegToolPath(m_exePath), source, at, shots, ReadRecordingGps(source.frontFile),
                                  this);
    connect(m_snapshot, &TSnapshotJob::finished, this, [this](bool ok) {
        QStringList files;
        // The outputs and the error are copied to locals before m_snapshot is cleared, as the
        // notices below still need them.
        for (const auto& shot : m_snapshot->Shots()) files << shot.output;
        const QString error = m_snapshot->ErrorText();
        m_snapshot->deleteLater();
        // Clearing the pointer lets the next click through; until then SnapshotClick returns at
        // once.
        m_snapshot = nullptr;
        // A shot taken is said by a short notice in the view; a failure by a box.
        if (ok) emit SnapshotSaved(files);
        else ShowMessage(m_texts.Text(239) + "\n" + error);
    });
    // Started only after the connection is made, so that even an immediate finish is heard and
    // m_snapshot is cleared.
    m_snapshot->Start();
}

void TEvidenceController::TelemetryClick()
{
    std::vector<TEvidencePart> parts;
    if (!MarkedParts(&parts)) return;
    QString folder;
    LoadEvidenceChoices(SettingsPath(), &folder);
    const TSaveFileRequest request{
        m_texts.Text(204), folder.isEmpty() ? QDir::homePath() : folder,
        "GPX (*.gpx);;KML (*.kml);;CSV (*.csv);;GeoJSON (*.geojson)",
        MadeFileName(DisplayName(QFileInfo(parts.front().source.frontFile).completeBaseName()), ".gpx")};
    // The answer may come later: the recordings and the range are those of the click.
    m_dialogs->AskSaveFile(m_window, request, [self = QPointer(this), parts](const std::optional<QString>& chosen) {
        if (self && chosen) self->WriteTelemetry(*chosen, parts);
    });
}

// The chosen name's suffix picks the format, in any case: "trip.KML" is written as kml. A name
// without a suffix, such as "trip", becomes "trip.gpx".
void TEvidenceController::WriteTelemetry(const QString& chosen, const std::vector<TEvidencePart>& parts)
{
    QString format = QFileInfo(chosen).suffix().toLower();
    QString path = chosen;
    if (format.isEmpty()) {
        format = "gpx";
        path += ".gpx";
    }
    // The fixes shown in each recording's share of the range, in order.
    TFileData range;
    range.arrGPSDATA = FixesOfParts(parts);
    TTelemetryReport report;
    report.file = DisplayName(parts.front().source.frontFile).toStdString();  // a text in the file
    report.result = true;
    // The report only points at the local range, which must stay alive until the text is made.
    report.rec = &range;
    const std::string text = TelemetryText(report, format.toStdString());
    // Written beside and renamed once whole: a full disk leaves no part of a file.
    QSaveFile file(path);
    // The tests run in order and stop at the first failure. An empty text counts as a failure
    // before the file is even opened, and without a commit an existing file of that name stays as
    // it was. Success shows no message.
    if (text.empty() || !file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        ShowMessage(m_texts.Text(kTagSaveFailed));
        return;
    }
}

}  // namespace vistrak
