// The sound of an evidence export is kept or left out as asked, through the
// job, the window's dialog (and its remembered choice) and the console, with
// the real ffmpeg tool: ffprobe finds a sound stream exactly when it was kept,
// copied where the MP4 file holds the recording's codec and encoded otherwise.
#include "EvidenceArguments.h"
#include "EvidenceCard.h"
#include "EvidenceController.h"
#include "EvidenceDialog.h"
#include "EvidenceJob.h"
#include "EvidenceSource.h"
#include "ExportDialogs.h"
#include "ExportFixture.h"
#include "IniFile.h"
#include "TextTables.h"
#include "WaitFor.h"

#include "MediaGen.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vistrak {
namespace {

using test::Card;
using test::RunTool;
using test::WaitFor;

// The codecs of a file's sound streams, in order (empty: no sound).
QStringList SoundCodecs(const QString& file)
{
    // With `csv=p=0` ffprobe prints the bare codec name, one line per stream. Skipping empty parts
    // drops the piece after the last newline, so a file without sound gives an empty list and not
    // a list with one empty string.
    return QString::fromUtf8(RunTool("ffprobe", {"-v", "error", "-select_streams", "a", "-show_entries",
                                                 "stream=codec_name", "-of", "csv=p=0", file}))
        .split('\n', Qt::SkipEmptyParts);
}

// Each row goes through the same path: probe the source, build the arguments, run the job, then
// read the output back with ffprobe. The arguments are checked apart from the result, so a failure
// shows whether the choice was lost before or after the tool ran.
TEST(EvidenceSoundTest, TheExportHasSoundExactlyWhenItIsKept)
{
    ASSERT_TRUE(Card::Get().error.empty()) << Card::Get().error;
    QTemporaryDir out;
    // A rear file without sound of its own: the rear picture carries the front's.
    const QString silentRear = out.filePath("SILENT_REAR.MP4");
    cardgen::TMediaSpec rear;
    // Long enough to cover the range from 2 s to 5 s that each case exports.
    rear.dSeconds = 10;
    rear.szFront = QSize(320, 180);
    rear.bAudio = false;
    rear.iFrontMark = 1;
    QString made;
    ASSERT_TRUE(cardgen::MakeMediaFile(silentRear, rear, &made)) << made.toStdString();
    struct Case {
        const char* name;
        QString front, rear;
        TEvidenceChannels channels;
        bool overlay;
        bool keep;
        const char* codec;  // of the export's sound when kept
        // In the rows that drop the sound, `codec` is not read and `copied` is false, since there
        // are no packets to compare.
        bool copied;        // the recording's sound packets as they are
    };
    const Case cases[] = {
        // The MOV's sound is PCM, which an MP4 file does not hold: encoded to AAC.
        {"mov-copy-keep", Card::Get().mov, {}, TEvidenceChannels::Front, false, true, "aac", false},
        {"mov-copy-drop", Card::Get().mov, {}, TEvidenceChannels::Front, false, false, "", false},
        {"mov-encode-keep", Card::Get().mov, {}, TEvidenceChannels::Both, true, true, "aac", false},
        {"mov-encode-drop", Card::Get().mov, {}, TEvidenceChannels::Both, true, false, "", false},
        // The MP4's sound is AAC already: copied as it is.
        {"mp4-copy-keep", Card::Get().mp4Front, Card::Get().mp4Rear, TEvidenceChannels::Front, false, true, "aac",
         true},
        {"mp4-copy-drop", Card::Get().mp4Front, Card::Get().mp4Rear, TEvidenceChannels::Front, false, false, "", false},
        {"mp4-encode-keep", Card::Get().mp4Front, Card::Get().mp4Rear, TEvidenceChannels::Both, true, true, "aac",
         true},
        {"mp4-encode-drop", Card::Get().mp4Front, Card::Get().mp4Rear, TEvidenceChannels::Both, true, false, "", false},
        {"rear-copy-keep", Card::Get().mp4Front, silentRear, TEvidenceChannels::Rear, false, true, "aac", true},
        {"rear-encode-keep", Card::Get().mp4Front, silentRear, TEvidenceChannels::Rear, true, true, "aac", true},
        {"rear-encode-drop", Card::Get().mp4Front, silentRear, TEvidenceChannels::Rear, true, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEvidenceSource s;
        QString why;
        ASSERT_TRUE(ProbeEvidenceSource(c.front, c.rear, &s, &why)) << why.toStdString();
        // Without sound in the source, the rows that drop it would pass whatever the option did.
        ASSERT_TRUE(s.frontAudio);
        TEvidenceOptions o;
        o.from = 2;
        o.to = 5;
        o.channels = c.channels;
        o.overlay = {c.overlay, c.overlay, false, TCorner::BottomLeft, 0};
        o.keepSound = c.keep;
        o.output = out.filePath(QString(c.name) + ".mp4");
        const QStringList args = EvidenceArguments(s, o);
        // `-an` is ffmpeg's switch for no audio, so it has to be there exactly when the sound is
        // dropped.
        EXPECT_EQ(args.contains("-an"), !c.keep);
        TEvidenceJob job("ffmpeg", s, o, ReadRecordingGps(s.frontFile));
        bool done = false, ok = false;
        // Connected before Start, so the signal cannot be missed. A failed job sets `done` as
        // well, which is why `ok` is asserted separately after the wait.
        QObject::connect(&job, &TEvidenceJob::finished, [&](bool r) {
            done = true;
            ok = r;
        });
        job.Start();
        ASSERT_TRUE(WaitFor([&] { return done; }));
        ASSERT_TRUE(ok) << job.ErrorText().toStdString();
        const QStringList codecs = SoundCodecs(o.output);
        EXPECT_EQ(codecs, c.keep ? QStringList{c.codec} : QStringList{});
        // The comparison is with the front file in the rear cases too, because the silent rear
        // file has no packets of its own.
        if (c.copied) {
            // Copied sound: its packets are the recording's, byte for byte.
            const QStringList source = test::ProbeStream(c.front, "0:a:0").packetHashes;
            const QStringList kept = test::ProbeStream(o.output, "0:a:0").packetHashes;
            // The slices below need entries 1 to 10, so at least 11 packets. `mid` would quietly
            // return a shorter list otherwise.
            ASSERT_GT(kept.size(), 10);
            // The first kept packet is left out and the second is looked up in the recording. If
            // it is found at 90, kept packets 1 to 10 must equal source packets 90 to 99. A packet
            // that is not there gives -1 and fails the next check, as does a match at the very
            // start.
            const qsizetype at = source.indexOf(kept[1]);
            ASSERT_GE(at, 1);
            EXPECT_EQ(kept.mid(1, 10), source.mid(at, 10));
        }
    }
}

// Answers the file and folder questions at once with no choice, and collects messages so that a
// failed export can print them.
struct Answers : IExportDialogs {
    void AskSaveFile(QWidget*, const TSaveFileRequest&, TDialogAnswer answer) override { answer(std::nullopt); }
    void AskFolder(QWidget*, const QString&, TDialogAnswer answer) override { answer(std::nullopt); }
    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    void ShowWarning(QWidget*, const QString& text) override { messages << text; }
    QStringList messages;
};

// The order matters: the default is checked first, while no export has stored a choice, and the
// later loop relies on what the round before it saved.
TEST(EvidenceSoundTest, TheDialogsChoiceIsHonouredAndRemembered)
{
    ASSERT_TRUE(Card::Get().error.empty()) << Card::Get().error;
    QTemporaryDir exe;
    ASSERT_TRUE(QDir(exe.path()).mkpath("env"));
    ASSERT_TRUE(QDir(exe.path()).mkpath("out"));
    TTextTables texts;
    texts.LoadTextTables();
    // Times are in microseconds: a recording of 10 s, marked from 1 s to 3 s. The rear file is
    // empty because the MOV holds both channels.
    TEvidencePlayback p;
    p.frontFile = [] { return Card::Get().mov; };
    p.rearFile = [] { return QString(); };
    p.position = [] { return int64_t(0); };
    p.duration = [] { return int64_t(10'000'000); };
    p.speedUnit = [] { return 0; };
    p.markIn = [] { return int64_t(1'000'000); };
    p.markOut = [] { return int64_t(3'000'000); };
    QWidget window;
    auto owned = std::make_unique<Answers>();
    // The controller takes ownership below, so this pointer is valid only while `ctl` lives.
    Answers* answers = owned.get();
    TEvidenceController ctl(texts, exe.path() + "/", p, &window, std::move(owned));

    // The check box speaks each language.
    for (const char* lang : {"KOR", "ENG", "JAP"}) {
        texts.gstrDefaultLang = lang;
        TEvidenceDialog* dialog = ctl.OpenDialog();
        ASSERT_NE(dialog, nullptr);
        // An empty text would match an unlabelled check box and prove nothing.
        ASSERT_FALSE(texts.Text(245).isEmpty()) << lang;
        EXPECT_EQ(dialog->chkSound->text(), texts.Text(245)) << lang;
        EXPECT_TRUE(dialog->chkSound->isChecked()) << "kept unless left out";
        // Closed without accepting, so no export starts here.
        dialog->close();
    }
    // If the languages shared one text, the label checks above could not tell them apart.
    EXPECT_NE(texts.Text("KOR", 245), texts.Text("ENG", 245));
    EXPECT_NE(texts.Text("JAP", 245), texts.Text("ENG", 245));
    texts.gstrDefaultLang = "ENG";

    // Dropping comes first: that round opens with the default, checked, and stores 0. The second
    // then opens unchecked and stores 1, so each round changes the choice it finds.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "left out");
        TEvidenceDialog* dialog = ctl.OpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->chkSound->isChecked(), !keep) << "the last choice comes back";
        dialog->chkSound->setChecked(keep);
        dialog->edtFolder->setText(exe.path() + "/out");
        dialog->edtName->setText(keep ? "kept.mp4" : "dropped.mp4");
        // Read before accepting; the dialog is not touched afterwards.
        const QString output = dialog->Options().output;
        dialog->accept();
        // An empty queue says only that the export has ended, so the file itself is checked next.
        ASSERT_TRUE(WaitFor([&] { return ctl.Exports().Pending().isEmpty(); }));
        ASSERT_TRUE(QFileInfo(output).isFile()) << answers->messages.join('\n').toStdString();
        EXPECT_EQ(SoundCodecs(output).size(), keep ? 1 : 0);
        // Remembered in the settings, after the other choices of the section.
        const TIniFile ini(exe.path() + "/env/conf.ini");
        // The fallback of -1 tells a missing key from a stored 0.
        EXPECT_EQ(ini.ReadInteger("EVIDENCE", "SOUND", -1), keep ? 1 : 0);
        QFile conf(exe.path() + "/env/conf.ini");
        ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
        // The order of the keys shows only in the raw text, not in a lookup by name.
        const QByteArray text = conf.readAll();
        EXPECT_GT(text.indexOf("SOUND="), text.indexOf("DIR="));
    }
}

TEST(EvidenceSoundTest, TheConsoleKeepsTheSoundUnlessToldToDropIt)
{
    ASSERT_TRUE(Card::Get().error.empty()) << Card::Get().error;
    QTemporaryDir out;
    const QString cli = QStringLiteral(VISTRAK_BIN_DIR) + "/vistrak-cli";
    int code = -1;
    // A value that is neither keep nor drop is refused with exit code 2.
    RunTool(cli, {"export", Card::Get().mov, "--sound", "maybe"}, &code);
    EXPECT_EQ(code, 2);
    // No option must act like `keep`, and the value is accepted in capitals too.
    const struct {
        QStringList extra;
        int streams;
    } cases[] = {{{}, 1}, {{"--sound", "keep"}, 1}, {{"--sound", "drop"}, 0}, {{"--sound", "DROP"}, 0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.join(' ').toStdString());
        // Counting up gives each run its own file, 1.mp4 to 4.mp4, so none meets an earlier
        // output.
        const QString path = out.filePath(QString::number(++n) + ".mp4");
        const QByteArray made = RunTool(
            cli, QStringList{"export", Card::Get().mp4Front, "--from", "1", "--to", "3", "--out", path} + c.extra,
            &code);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(QString::fromUtf8(made).trimmed(), path);
        EXPECT_EQ(SoundCodecs(path).size(), c.streams);
    }
}

}  // namespace
}  // namespace vistrak
