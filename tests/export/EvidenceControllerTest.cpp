// The window's evidence export: the dialog (its texts in each language, the
// copy or re-encode note, remembered choices), the queue with its progress
// panel and Cancel, marks and the I/O/S keys, snapshots and telemetry files,
// on recordings of the sample card with the real ffmpeg tool.
#include "EvidenceArguments.h"
#include "EvidenceCard.h"
#include "EvidenceController.h"
#include "EvidenceDialog.h"
#include "EvidenceSource.h"
#include "ExportDialogs.h"
#include "ExportFixture.h"
#include "ImageButton.h"
#include "IniFile.h"
#include "TextTables.h"
#include "WaitFor.h"

#include "MediaGen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace vistrak {
namespace {

using test::Card;
using test::RunTool;
using test::WaitFor;

// Dialogs that answer from a script, so a test runs without anyone clicking. A test pushes its
// answers before the action that asks; every question takes the front one, whether it wants a file
// or a folder. With none left the answer is nullopt, not a path. The answer is given inside the
// Ask call itself, so what the controller does with it can be checked right after a click.
struct Answers : IExportDialogs {
    std::deque<std::optional<QString>> answers;
    // Plain messages and warnings land in the same list, so an empty list shows that neither kind
    // came up.
    std::vector<QString> messages;
    // Save-file questions are recorded here; folder questions are not, though they use up answers
    // too.
    std::vector<TSaveFileRequest> saves;
    std::optional<QString> Next()
    {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void AskSaveFile(QWidget*, const TSaveFileRequest& r, TDialogAnswer answer) override
    {
        saves.push_back(r);
        answer(Next());
    }
    void AskFolder(QWidget*, const QString&, TDialogAnswer answer) override { answer(Next()); }
    void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
    void ShowWarning(QWidget*, const QString& text) override { messages.push_back(text); }
};

// Runs the controller against a playback that is nothing but the members below. A test sets front,
// position, in and out, and the controller sees the new values at its next call; marks it sets
// itself come back in in and out. Settings and output go to a temporary folder of each test, while
// the recordings come from the shared card. ctl is declared after window and texts, so it is
// destroyed before them.
class EvidenceControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a card that could not be made
        // shows up with its own reason.
        ASSERT_TRUE(Card::Get().error.empty()) << Card::Get().error;
        // Settings() lies in env and the exports go to out; both folders must be there before a
        // test writes into them.
        ASSERT_TRUE(QDir(exe.path()).mkpath("env"));
        ASSERT_TRUE(QDir(exe.path()).mkpath("out"));
        texts.LoadTextTables();
        texts.gstrDefaultLang = "ENG";
        TEvidencePlayback p;
        // The lambdas read the members at each call instead of taking a copy, which lets a test
        // move playback on halfway through.
        p.frontFile = [this] { return front; };
        p.rearFile = [this] { return rear; };
        p.position = [this] { return position; };
        // Ten seconds in microseconds, the length of the card's recordings.
        p.duration = [] { return int64_t(10'000'000); };
        p.speedUnit = [] { return 0; };
        p.markIn = [this] { return in; };
        p.markOut = [this] { return out; };
        p.setMarkIn = [this](int64_t t) { in = t; };
        p.setMarkOut = [this](int64_t t) { out = t; };
        auto owned = std::make_unique<Answers>();
        // The controller takes ownership of the dialogs, so this plain pointer is taken before the
        // move and is good for as long as ctl lives.
        answers = owned.get();
        ctl = std::make_unique<TEvidenceController>(texts, exe.path() + "/", p, &window, std::move(owned));
        ctl->PlaceButtons(&window, QPoint(0, 0));
    }

    QString Settings() const { return exe.path() + "/env/conf.ini"; }
    QString OutFolder() const { return exe.path() + "/out"; }

    QTemporaryDir exe;
    QWidget window;
    TTextTables texts;
    Answers* answers = nullptr;
    std::unique_ptr<TEvidenceController> ctl;
    // Initialising front makes the card if no earlier test has, before SetUp looks at its error.
    // rear stays empty because the MOV holds both channels in one file.
    QString front = Card::Get().mov, rear;
    // Microseconds of the recording: 2'000'000 is 2 s. The marks hold -1 until something sets
    // them.
    int64_t position = 0, in = -1, out = -1;
};

TEST_F(EvidenceControllerTest, DialogSpeaksEachLanguageAndSaysWhenItCopies)
{
    for (const char* lang : {"KOR", "ENG", "JAP"}) {
        SCOPED_TRACE(lang);
        // Set before the dialog opens, since its texts are compared with the table of this
        // language.
        texts.gstrDefaultLang = lang;
        TEvidenceDialog* dialog = ctl->OpenDialog();
        ASSERT_NE(dialog, nullptr);
        // With a missing table both sides of the next comparison could be empty and still agree.
        ASSERT_FALSE(texts.Text(205).isEmpty());
        EXPECT_EQ(dialog->windowTitle(), texts.Text(205));
        EXPECT_EQ(dialog->btnExport->text(), texts.Text(234));
        EXPECT_EQ(dialog->cmbChannels->count(), 3);
        // Both channels with an overlay: a re-encode.
        EXPECT_EQ(dialog->lblMode->text(), texts.Text(233));
        dialog->cmbChannels->setCurrentIndex(dialog->cmbChannels->findData(int(TEvidenceChannels::Rear)));
        EXPECT_EQ(dialog->lblMode->text(), texts.Text(233));  // still an overlay
        // The note follows every change at once: with the rear channel chosen, it turns from
        // re-encode to copy when the last of the three overlay boxes is cleared.
        for (QCheckBox* c : {dialog->chkTime, dialog->chkSpeed, dialog->chkPosition}) c->setChecked(false);
        EXPECT_EQ(dialog->lblMode->text(), texts.Text(232));  // one channel, no overlay: a copy
        // If the two notes had the same wording, the checks of lblMode would prove nothing.
        EXPECT_NE(texts.Text(232), texts.Text(233));
        // One channel leaves nothing to lay out, and without an overlay there is no corner to
        // choose.
        EXPECT_FALSE(dialog->cmbLayout->isEnabled());
        EXPECT_FALSE(dialog->cmbOverlayCorner->isEnabled());
        // Checks nothing: with VISTRAK_SHOT_DIR set, a picture of the dialog is saved for each
        // language.
        if (const char* shots = getenv("VISTRAK_SHOT_DIR")) {
            dialog->adjustSize();
            dialog->grab().save(QString(shots) + "/evidence-dialog-" + lang + ".png");
        }
        dialog->close();
        WaitFor([] { return true; });
    }
    // The buttons beside the timeline carry their tags for the window's
    // language switch.
    EXPECT_EQ(ctl->btnMarkIn->tag(), 200);
    EXPECT_EQ(ctl->btnSnapshot->tag(), 203);
}

TEST_F(EvidenceControllerTest, MarkedRangeIsExportedAndTheChoicesComeBack)
{
    position = 2'000'000;
    // One mark is set by key and the other by button, so both ways are covered. Each takes the
    // position playback has at that moment.
    EXPECT_TRUE(ctl->Key(Qt::Key_I));
    position = 4'000'000;
    ctl->btnMarkOut->click();
    EXPECT_EQ(in, 2'000'000);
    EXPECT_EQ(out, 4'000'000);

    TEvidenceDialog* dialog = ctl->OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // The suggested name carries the marks: 2 s and 4 s become 0002 and 0004.
    EXPECT_EQ(dialog->edtName->text(), QFileInfo(front).completeBaseName() + "_0002-0004.mp4");
    dialog->cmbChannels->setCurrentIndex(dialog->cmbChannels->findData(int(TEvidenceChannels::Both)));
    dialog->cmbLayout->setCurrentIndex(1);  // picture in picture
    dialog->chkMirror->setChecked(true);
    dialog->chkPosition->setChecked(false);
    dialog->cmbQuality->setCurrentIndex(0);
    dialog->edtFolder->setText(OutFolder());
    // Read while the dialog is still open; the finished file is looked for under this path.
    const QString output = dialog->Options().output;
    front = Card::Get().mp4Front;  // playback moves on: the export stays with its recording
    dialog->accept();
    ASSERT_EQ(ctl->Exports().Pending().size(), 1);
    EXPECT_TRUE(ctl->ProgressPanel()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return ctl->Exports().Pending().isEmpty(); }));
    EXPECT_FALSE(ctl->ProgressPanel()->isVisible());
    ASSERT_EQ(answers->messages.size(), 1u);
    EXPECT_EQ(answers->messages[0], texts.Text(238) + "\n" + output);
    const QImage first = QImage::fromData(
        RunTool("ffmpeg", {"-v", "error", "-i", output, "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"}),
        "PNG");
    // The export starts at the mark of 2 s, and at 30 frames a second that is frame 60.
    EXPECT_EQ(cardgen::DecodeFrameNumber(first), 60);
    EXPECT_TRUE(QFileInfo(output).fileName().startsWith(QFileInfo(Card::Get().mov).completeBaseName()));
    EXPECT_EQ(test::StreamCount(output), 3);  // the picture pair, the sound, the overlay text
    // The overlay holds the MOV's fixes, not the MP4's: fix 2 from 2.5 s of the
    // recording, 0.5 s into the export.
    TEvidenceOverlay shown;
    // Must match the boxes left ticked in the dialog, time and speed without position, or the
    // expected text would have another line-up of values.
    shown.time = shown.speed = true;
    const QString srt = QString::fromUtf8(RunTool("ffmpeg", {"-v", "error", "-nostdin", "-i", output, "-map", "0:s:0",
                                                             "-f", "srt", "-"}))
                            .replace("\r\n", "\n");
    const QString movText = OverlayText(ReadRecordingGps(Card::Get().mov), 2, shown);
    // The two recordings must differ at fix 2, otherwise finding the text would not tell which one
    // the overlay was taken from.
    ASSERT_NE(movText, OverlayText(ReadRecordingGps(Card::Get().mp4Front), 2, shown));
    // Fix 2 is shown from 2.5 s to 3.5 s of the recording. Less the start at 2 s, that gives 0.5 s
    // to 1.5 s in the export.
    EXPECT_TRUE(srt.contains("00:00:00,500 --> 00:00:01,500\n" + movText + "\n")) << srt.toStdString();
    front = Card::Get().mov;

    // The choices are in the settings file and in the next dialog.
    const TIniFile ini(Settings());
    // Choices are stored as words, not as list positions, and the overlay as a list of the ticked
    // parts, so position is absent from it.
    EXPECT_EQ(ini.ReadString("EVIDENCE", "CHANNELS", ""), "both");
    EXPECT_EQ(ini.ReadString("EVIDENCE", "LAYOUT", ""), "pip");
    EXPECT_EQ(ini.ReadString("EVIDENCE", "OVERLAY", ""), "time,speed");
    EXPECT_EQ(ini.ReadString("EVIDENCE", "DIR", ""), OutFolder());
    TEvidenceDialog* again = ctl->OpenDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cmbLayout->currentIndex(), 1);
    EXPECT_TRUE(again->chkMirror->isChecked());
    EXPECT_FALSE(again->chkPosition->isChecked());
    // Entry 0, picked in the first dialog, is the Small preset.
    EXPECT_EQ(again->cmbQuality->currentData().toInt(), int(TQualityPreset::Small));
    EXPECT_EQ(again->edtFolder->text(), OutFolder());
    // The test did not touch this choice, so png is what the dialog offers by itself.
    EXPECT_EQ(again->cmbSnapshot->currentData().toString(), "png");
    again->close();
}

TEST_F(EvidenceControllerTest, CancelInThePanelRemovesThePartialFileQuietly)
{
    // Two channels with an overlay at high quality have to be encoded, which gives the export
    // enough work to be caught in the middle.
    TEvidenceOptions o;
    o.channels = TEvidenceChannels::Both;
    o.quality = TQualityPreset::High;
    o.overlay = {true, true, true, TCorner::BottomLeft, 0};
    o.output = OutFolder() + "/long.mp4";
    ASSERT_TRUE(ctl->Queue(o));
    QProgressBar* bar = ctl->ProgressPanel()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // Waits for the end as well as for progress, so an export that finishes too soon fails at the
    // next check with a clear reason instead of running into the time limit.
    ASSERT_TRUE(WaitFor([&] { return bar->value() > 0 || ctl->Exports().Pending().isEmpty(); }));
    ASSERT_FALSE(ctl->Exports().Pending().isEmpty()) << "ended before it could be cancelled";
    ctl->ProgressPanel()->findChild<QPushButton*>("btnCancelExport")->click();
    // Checked without waiting: the job has left the queue and its file is gone by the time click()
    // returns.
    EXPECT_TRUE(ctl->Exports().Pending().isEmpty());
    EXPECT_FALSE(QFile::exists(o.output));
    EXPECT_TRUE(answers->messages.empty());
}

TEST_F(EvidenceControllerTest, SnapshotKeyWritesTheChosenChannelsIntoTheRememberedFolder)
{
    TEvidenceOptions o;
    o.channels = TEvidenceChannels::Both;
    o.snapshotFormat = "jpg";
    // No dialog is opened in this test. The key has to find the channels, the format and the
    // folder in the settings file.
    SaveEvidenceChoices(Settings(), o, OutFolder());
    position = 3'000'000;
    QSignalSpy saved(ctl.get(), &TEvidenceController::SnapshotSaved);
    // Two shots of the same moment: the second gets numbered names, and neither
    // asks for a box to be closed.
    for (int shot = 1; shot <= 2; ++shot) {
        EXPECT_TRUE(ctl->Key(Qt::Key_S));
        // A message ends the wait too, so a failed snapshot is reported with its own text.
        ASSERT_TRUE(WaitFor([&] { return saved.count() == shot || !answers->messages.empty(); }));
        ASSERT_EQ(saved.count(), shot) << (answers->messages.empty() ? "no answer"
                                                                     : answers->messages[0].toStdString());
    }
    EXPECT_TRUE(answers->messages.empty());
    // Sorted by name, '.' comes before '_', so each channel's first shot stands ahead of its
    // numbered one and the front files ahead of the rear ones.
    const QStringList files = QDir(OutFolder()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 4);
    EXPECT_TRUE(files[0].endsWith("_00-03.000_FRONT.jpg"));
    EXPECT_TRUE(files[1].endsWith("_00-03.000_FRONT_2.jpg"));
    EXPECT_TRUE(files[2].endsWith("_00-03.000_REAR.jpg"));
    EXPECT_TRUE(files[3].endsWith("_00-03.000_REAR_2.jpg"));
    // The signal comes once for each key press and carries the paths of both channels.
    EXPECT_EQ(saved.at(1).at(0).toStringList().size(), 2);
    for (int i = 0; i < 4; ++i) {
        const QImage img(OutFolder() + "/" + files[i]);
        // 3 s at 30 frames a second is frame 90.
        EXPECT_EQ(cardgen::DecodeFrameNumber(img), 90);
        // Files 0 and 1 are front pictures with mark 0, files 2 and 3 rear pictures with mark 1.
        EXPECT_EQ(cardgen::DecodeChannelMark(img), i / 2);
    }
    // A key the controller has no use for is reported as not handled.
    EXPECT_FALSE(ctl->Key(Qt::Key_X));
}

TEST_F(EvidenceControllerTest, TelemetryOfTheMarkedRangeInEachFormat)
{
    in = 2'000'000;
    out = 5'000'000;
    struct Case {
        const char* ext;
        // Text that is counted in the file to learn how many fixes it holds.
        QByteArray perFix;
    };
    const Case cases[] = {{"gpx", "<trkpt "}, {"kml", "<gx:coord>"}, {"csv", "\n"}, {"geojson", "],["}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString path = OutFolder() + "/t." + c.ext;
        // The answer must be waiting before the click, because the save question is asked and
        // answered during it.
        answers->answers.push_back(path);
        ctl->btnTelemetry->click();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // From 2 s to 5 s the readout shows fixes 1 to 4 (CSV: a header and
        // four lines; GeoJSON: four coordinates, three separators between them).
        const int expected = QByteArray(c.ext) == "csv" ? 5 : QByteArray(c.ext) == "geojson" ? 3 : 4;
        // Fix 1 is shown from 1.5 s to 2.5 s and so covers the start, fix 4 from 4.5 s to 5.5 s
        // covers the end. The five line breaks of the CSV include one after its last line.
        EXPECT_EQ(text.count(c.perFix), expected) << text.toStdString();
    }
    EXPECT_TRUE(answers->messages.empty());
    // A range from 3.2 s starts with fix 2, the one the readout shows then,
    // and ends with fix 4, shown until 5.5 s.
    in = 3'200'000;
    const QString path = OutFolder() + "/from-3.2.csv";
    answers->answers.push_back(path);
    ctl->btnTelemetry->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after the final line break, which would otherwise count
    // as a row.
    const QStringList rows = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    const std::vector<TGPSDATA> gps = ReadRecordingGps(front);
    // Fix 4 is the highest one read below.
    ASSERT_GE(gps.size(), 5u);
    ASSERT_EQ(rows.size(), 4);  // the header and fixes 2, 3 and 4
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Row 0 is the header and row 1 holds fix 2, hence i + 1. Latitude is the first column,
        // longitude the second.
        EXPECT_NEAR(rows[i].section(',', 0, 0).toDouble(), gps[size_t(i + 1)].dwLat, 1e-6);
        EXPECT_NEAR(rows[i].section(',', 1, 1).toDouble(), gps[size_t(i + 1)].dwLon, 1e-6);
    }
    // Fixes 1 and 2 lie further apart than the tolerance above, so a file starting one fix too
    // early could not have passed.
    EXPECT_GT(std::fabs(gps[1].dwLat - gps[2].dwLat) + std::fabs(gps[1].dwLon - gps[2].dwLon), 1e-5);
    EXPECT_TRUE(answers->messages.empty());
    // Nothing plays: nothing is asked.
    front.clear();
    // With no recording the user gets one message and no save question.
    const size_t asked = answers->saves.size();
    ctl->TelemetryClick();
    EXPECT_EQ(answers->saves.size(), asked);
    EXPECT_EQ(answers->messages.size(), 1u);
}

TEST_F(EvidenceControllerTest, ThePackageButtonQueuesAPackageBehindTheExportInTheWindowsLanguage)
{
    texts.gstrDefaultLang = "KOR";
    in = 1'000'000;
    out = 3'000'000;
    // An export first: the package waits in the same line behind it.
    TEvidenceOptions first;
    // Options count in seconds, while the marks above are in microseconds.
    first.from = 0;
    first.to = 2;
    first.channels = TEvidenceChannels::Both;
    first.output = OutFolder() + "/first.mp4";
    ASSERT_TRUE(ctl->Queue(first));

    TEvidenceDialog* dialog = ctl->OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(texts.Text(312).isEmpty());
    EXPECT_EQ(dialog->btnPackage->text(), texts.Text(312));
    dialog->cmbChannels->setCurrentIndex(dialog->cmbChannels->findData(int(TEvidenceChannels::Front)));
    for (QCheckBox* c : {dialog->chkTime, dialog->chkSpeed, dialog->chkPosition}) c->setChecked(false);
    dialog->chkSound->setChecked(false);
    dialog->edtFolder->setText(OutFolder());
    // The folder asked for after the button: a folder of its own is made in it.
    answers->answers.push_back(OutFolder());
    // Turns null when the dialog is deleted, so the wait below asks for more than a hidden window.
    QPointer<TEvidenceDialog> gone(dialog);
    dialog->btnPackage->click();
    EXPECT_TRUE(WaitFor([&] { return gone.isNull(); })) << "the dialog closes";
    const QList<TEvidenceJob*> pending = ctl->Exports().Pending();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0]->Options().output, first.output);
    // For a package the job's output is a folder, not a file.
    const QString dir = pending[1]->Options().output;
    EXPECT_EQ(QFileInfo(dir).fileName(), QFileInfo(front).completeBaseName() + "_0001-0003_evidence");
    // Each pending job has its own bar, the waiting one included.
    EXPECT_EQ(ctl->ProgressPanel()->findChildren<QProgressBar*>().size(), 2);
    ASSERT_TRUE(WaitFor([&] { return ctl->Exports().Pending().isEmpty(); }));
    ASSERT_EQ(answers->messages.size(), 2u);
    EXPECT_EQ(answers->messages[0], texts.Text(238) + "\n" + first.output);
    EXPECT_EQ(answers->messages[1], texts.Text(313) + "\n" + dir);
    // The Korean text has to differ from the English one, or the comparison above would also
    // accept a message in the wrong language.
    EXPECT_NE(texts.Text(313), texts.Text("ENG", 313));

    // The package holds the dialog's choices: the front channel without sound,
    // and the report in the window's language.
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files.filter("_FRONT.jpg").size(), 2);
    EXPECT_TRUE(files.filter("_REAR.jpg").isEmpty());
    const QString clip = QDir(dir).filePath(QFileInfo(front).completeBaseName() + "_0001-0003.mp4");
    EXPECT_EQ(test::StreamCount(clip), 1) << "the picture only";
    QProcess check;
    // The manifest is named without a folder and sha256sum looks up the listed files relative to
    // where it runs, so it runs inside the package.
    check.setWorkingDirectory(dir);
    check.start("sha256sum", {"-c", "--quiet", "manifest.sha256"});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    // The report's text is checked where pdftotext is installed; elsewhere this part is skipped.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        // Text taken from a PDF may hold compatibility forms or split Korean syllables.
        // Normalising composes them so that they can match the table.
        const QString text = QString::fromUtf8(RunTool("pdftotext", {"-enc", "UTF-8", dir + "/report.pdf", "-"}))
                                 .normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(text.contains(texts.Text(300))) << text.toStdString();
    }

    // A second package of the same range gets a numbered folder; the first stays.
    dialog = ctl->OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // The first dialog was left through the package button, and that alone was enough to store its
    // choices.
    EXPECT_FALSE(dialog->chkSound->isChecked()) << "the choices were remembered";
    answers->answers.push_back(OutFolder());
    dialog->btnPackage->click();
    ASSERT_TRUE(WaitFor([&] { return ctl->Exports().Pending().isEmpty(); }));
    ASSERT_EQ(answers->messages.size(), 3u);
    // Recording and marks are unchanged, so the second package would get the same folder name and
    // receives the suffix _2.
    EXPECT_EQ(answers->messages[2], texts.Text(313) + "\n" + dir + "_2");
    // Compares the file names of the first package, not their contents.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), files);
}

}  // namespace
}  // namespace vistrak
