/*
 * Drives the export controller through its buttons with generated recordings and ffmpeg, while a
 * script answers the dialogs. A test sets the playing file, queues the answers, clicks, and waits
 * for the count of running exports to reach zero before it looks at the finished files and the
 * reported results. Answers must be queued before the click, because the dialogs are answered
 * inside it. The recordings are made once and shared, while each test has its own temporary root
 * with program folder, settings and output. The tests of queueing, cancelling and closing start
 * shell scripts instead, which wait on a flag file and so hold an export at a known point.
 */
#include "CardMaker.h"
#include "EvidenceController.h"
#include "ExportCommands.h"
#include "ExportController.h"
#include "ExportFixture.h"
#include "FileData.h"
#include "ImageButton.h"
#include "IniFile.h"
#include "MediaGen.h"
#include "PathBytes.h"
#include "TextTables.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// Answers the export's questions from a script and records what was asked.
struct ScriptedDialogs : IExportDialogs {
    // Taken from the front, one for each dialog. A nullopt stands for a cancelled dialog, and so
    // does an empty queue, so a dialog that a test did not expect starts no export.
    std::deque<std::optional<QString>> answers;
    std::vector<TSaveFileRequest> saveRequests;
    std::vector<QString> folderStarts;
    std::vector<QString> messages;
    std::optional<QString> Next()
    {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    // The request is stored and answered within the call, so a test can check it, and what the
    // answer caused, right after the click without running the event loop.
    void AskSaveFile(QWidget*, const TSaveFileRequest& r, TDialogAnswer answer) override
    {
        saveRequests.push_back(r);
        answer(Next());
    }
    void AskFolder(QWidget*, const QString& start, TDialogAnswer answer) override
    {
        folderStarts.push_back(start);
        answer(Next());
    }
    void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
    void ShowWarning(QWidget*, const QString& text) override
    {
        // A warning goes into both lists: messages holds all texts in the order shown, warnings
        // just the failures.
        messages.push_back(text);
        warnings.push_back(text);
    }
    std::vector<QString> warnings;
};

// Front channel 320x180, rear channel 160x90 (easy to tell apart), 2 s at
// 30 fps each.
constexpr int kFrontWidth = 320;
constexpr int kRearWidth = 160;
constexpr int kFps = 30;

// Recordings of a sample card shared by all tests: a two-channel AVI (also
// copied as X.Y.AVI), the card's one-channel AVI, and an MP4 front/rear pair.
class Recordings {
public:
    static Recordings& Get()
    {
        // Built on first use and kept until the program ends, so the card is made once for the
        // whole run. Tests must not change these files: those that need a damaged or renamed
        // recording work on a copy.
        static Recordings r;
        return r;
    }
    QString avi, oneChannelAvi, mp4A, mp4B;
    bool ok = false;
    std::string error;

private:
    Recordings()
    {
        cardgen::TCardSpec params;
        params.iSeconds = 2;
        params.szFront = QSize(kFrontWidth, 180);
        params.szRear = QSize(kRearWidth, 90);
        params.iRecordings = 7;
        std::vector<cardgen::TCardRecording> made;
        QString why;
        if (!cardgen::MakeCard(dir.path() + "/card", params, &why, &made)) {
            error = why.toStdString();
            return;
        }
        QString twoChannelAvi;
        for (const auto& r : made) {
            // The first two-channel AVI is kept. This kind holds both channels in one file,
            // whereas an MP4 recording has its rear channel in a second file, which is why the MP4
            // test below asks for a rear path.
            if (r.strContainer == "AVI" && r.bTwoChannel && twoChannelAvi.isEmpty()) twoChannelAvi = r.strFront;
            if (r.strContainer == "AVI" && !r.bTwoChannel) oneChannelAvi = r.strFront;
            if (r.strContainer == "MP4" && !r.strRear.isEmpty() && mp4A.isEmpty()) {
                mp4A = r.strFront;
                mp4B = r.strRear;
            }
        }
        // The second dot in the name is wanted: image names use the part before the first dot, so
        // this recording must give "X" and not "X.Y".
        avi = dir.path() + "/X.Y.AVI";
        // The copy is made last and just when all kinds were found. A false result is reported by
        // SetUp, since a constructor cannot use the fatal test assertions.
        ok = !twoChannelAvi.isEmpty() && !oneChannelAvi.isEmpty() && !mp4A.isEmpty() && QFile::copy(twoChannelAvi, avi);
        if (!ok) error = "the card lacks a kind of recording";
    }
    QTemporaryDir dir;
};

class ExportControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Recordings::Get().ok) << Recordings::Get().error;
        ASSERT_TRUE(root.isValid());
        // The blank in the folder name makes each test also cover a program path that has to stay
        // one argument.
        exePath = root.path() + "/prog dir/";
        QDir().mkpath(exePath + "env");
        QDir().mkpath(root.path() + "/cwd");
        oldCwd = QDir::currentPath();
        // The working folder lies below root, so a file written by a relative path shows up when a
        // test lists everything under root.
        QDir::setCurrent(root.path() + "/cwd");
        texts.LoadTextTables();
        texts.gstrDefaultLang = "ENG";
        // The labels, like the buttons, are children of the window, which deletes them.
        lblMessage = new QLabel(&window);
        lblDirFile = new QLabel(&window);
        for (auto** b : {&btnSaveFront, &btnSaveRear, &btnImgSaveFront, &btnImgSaveRear})
            *b = new TImageButton(&window);
        auto d = std::make_unique<ScriptedDialogs>();
        // The controller takes ownership of the dialogs below, so this plain pointer is good for
        // as long as the controller lives.
        dialogs = d.get();
        // The two callbacks read the fixture's fields when they are called, so a test can change
        // frontFile or currentIndex after the controller was built.
        controller = new TExportController(
            {lblMessage, lblDirFile, btnSaveFront, btnSaveRear, btnImgSaveFront, btnImgSaveRear}, texts, catalogue,
            exePath, {[this] { return frontFile; }, [this] { return currentIndex; }}, &window, std::move(d));
        // Each report is kept as its number and its success. A cancelled export adds nothing here,
        // which several tests rely on.
        QObject::connect(controller, &TExportController::ExportReported,
                         [this](int n, bool ok) { reports.emplace_back(n, ok); });
    }
    // The old working folder is restored before the fixture's members are destroyed, so the
    // process does not stand in the temporary folder while it is removed.
    void TearDown() override { QDir::setCurrent(oldCwd); }

    // Plays a single-file source.
    void PlayFile(const QString& path)
    {
        // The label and the front file are set together, as for a single opened file. Tests of
        // folder or card sources set frontFile alone, so that the two differ.
        lblDirFile->setText(path);
        frontFile = path;
    }
    bool WaitIdle()
    {
        // The count covers exports that wait in the queue as well as the one that runs, so zero
        // means that all of this controller's exports have ended.
        return WaitFor([&] { return controller->RunningThreadsCount == 0; });
    }
    QString Setting(const QString& section) const
    {
        return TIniFile(exePath + "env/conf.ini").ReadString(section, "DIR", "<none>");
    }
    // This builds the path and creates nothing: a test has to make the folder before an export can
    // write there.
    QString Out(const QString& name) const { return root.path() + "/out/" + name; }

    QTemporaryDir root;
    QString exePath, oldCwd, frontFile;
    int currentIndex = -1;
    QWidget window;
    QLabel* lblMessage = nullptr;
    QLabel* lblDirFile = nullptr;
    TImageButton *btnSaveFront = nullptr, *btnSaveRear = nullptr, *btnImgSaveFront = nullptr, *btnImgSaveRear = nullptr;
    TTextTables texts;
    TCatalogue catalogue;
    ScriptedDialogs* dialogs = nullptr;
    TExportController* controller = nullptr;
    std::vector<std::pair<int, bool>> reports;
};

const QString kSaved = "Successfully saved !";

QString UserClipFolder()
{
    // Works out the expected start folder by the machine's own state: the movies folder if it
    // exists, else the home folder. The trailing separator matters, because the rear dialog's
    // proposed name is this text plus "Rear.AVI".
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString folder = QFileInfo(movies).isDir() ? movies : QDir::homePath();
    return folder + "/";
}
// Used as the start of a failure text; the reason follows after an empty line.
const QString kFailed = "Saving failed !";

}  // namespace

TEST_F(ExportControllerTest, FrontClipHoldsTheFrontStreamPacketForPacket)
{
    const Recordings& rec = Recordings::Get();
    PlayFile(rec.avi);
    QDir().mkpath(Out(""));
    dialogs->answers = {Out("Front.AVI")};
    btnSaveFront->click();
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    const TSaveFileRequest& r = dialogs->saveRequests[0];
    EXPECT_EQ(r.title, "Save your clip");
    EXPECT_EQ(r.filter, "Movie file (*.avi *.mov *.mp4)");
    EXPECT_EQ(r.proposedName, "Front.AVI");
    EXPECT_EQ(r.startFolder, UserClipFolder()) << "the user's videos or home folder, not the program's";
    // Checked before any waiting: the busy text is set during the click itself.
    EXPECT_EQ(lblMessage->text(), "Saving clip...");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, std::vector<QString>{kSaved});
    EXPECT_EQ(lblMessage->text(), "");
    EXPECT_EQ(StreamCount(Out("Front.AVI")), 1);
    const StreamFacts src = ProbeStream(rec.avi, "0:0");
    EXPECT_EQ(src.width, kFrontWidth);
    // 2 s at 30 frames per second are 60 packets. The equality below then shows that the clip has
    // the same facts as the source stream, as a copy without re-encoding should.
    EXPECT_EQ(src.packets, 2 * kFps);
    EXPECT_EQ(ProbeStream(Out("Front.AVI"), "0:0"), src);
    EXPECT_FALSE(QFile::exists(exePath + "env/conf.ini"));  // no setting touched

    // Saving again over the same file replaces it.
    dialogs->answers = {Out("Front.AVI")};
    // The file from the first save is still there. The "-y" argument lets the tool overwrite it
    // without a question that nobody could answer.
    btnSaveFront->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, (std::vector<QString>{kSaved, kSaved}));
    EXPECT_EQ(ProbeStream(Out("Front.AVI"), "0:0"), src);
}

TEST_F(ExportControllerTest, RearClipHoldsTheRearStreamAndRemembersItsFolder)
{
    const Recordings& rec = Recordings::Get();
    PlayFile(rec.avi);
    // Written before the click, so the dialog has a stored folder to start from.
    TIniFile(exePath + "env/conf.ini").WriteString("SAVE", "DIR", root.path() + "/start/");
    QDir().mkpath(Out("New"));
    dialogs->answers = {Out("New/R.MOV")};
    btnSaveRear->click();
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    const TSaveFileRequest& r = dialogs->saveRequests[0];
    EXPECT_EQ(r.title, "Save your clip");
    EXPECT_EQ(r.filter, "AVI file (*.avi *.mov *.mp4)");
    EXPECT_EQ(r.startFolder, root.path() + "/start/");
    // The rear dialog proposes a full path, where the front dialog proposes a bare file name.
    EXPECT_EQ(r.proposedName, root.path() + "/start/Rear.AVI");
    // The folder is stored as soon as the dialog is answered, with its trailing separator, and
    // does not depend on how the export ends.
    EXPECT_EQ(Setting("SAVE"), Out("New/"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, std::vector<QString>{kSaved});
    // In this AVI the sound lies between the two videos, so the rear video is stream 2 of the file
    // and at the same time the second video stream that the export asks for.
    const StreamFacts src = ProbeStream(rec.avi, "0:2");
    EXPECT_EQ(src.width, kRearWidth);
    // The clip changes container from AVI to MOV, so the pictures are compared and not all the
    // stream facts.
    EXPECT_TRUE(SamePictures(ProbeStream(Out("New/R.MOV"), "0:0"), src));
    EXPECT_EQ(StreamCount(Out("New/R.MOV")), 1);
    // The next rear dialog starts in the folder chosen last.
    dialogs->answers = {std::nullopt};
    // This dialog is cancelled; just its proposed name matters, and that must come from the folder
    // stored by the save before.
    btnSaveRear->click();
    EXPECT_EQ(dialogs->saveRequests.back().proposedName, Out("New/Rear.AVI"));
}

// A recording named with a byte that is not UTF-8 is read by the tool under
// its own bytes.
TEST_F(ExportControllerTest, AClipOfARecordingNamedWithAByteThatIsNotUtf8IsSaved)
{
    const Recordings& rec = Recordings::Get();
    // The byte 0xff cannot occur in valid UTF-8. The escape ends at the dot, which is no
    // hexadecimal digit.
    const std::string bytes = QFile::encodeName(root.path()).toStdString() + "/FILE240522-123456\xff.AVI";
    // Qt cannot remove a name that is not UTF-8: the file goes by its bytes.
    struct RemoveAtEnd {
        std::string bytes;
        // Runs when the test body is left, also by a failed assertion, and so before the fixture
        // removes its temporary folder.
        ~RemoveAtEnd() { ::unlink(bytes.c_str()); }
    } removeAtEnd{bytes};
    ASSERT_TRUE(QFile::copy(rec.avi, root.path() + "/plain.AVI"));
    // The copy is made under a plain name and then renamed with the C function, which takes the
    // bytes as they are with no text conversion in between.
    ASSERT_EQ(std::rename(QFile::encodeName(root.path() + "/plain.AVI").constData(), bytes.c_str()), 0);
    PlayFile(PathFromBytes(bytes));
    QDir().mkpath(Out(""));
    dialogs->answers = {Out("front.AVI")};
    btnSaveFront->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, std::vector<QString>{kSaved});
    EXPECT_EQ(ProbeStream(Out("front.AVI"), "0:0"), ProbeStream(rec.avi, "0:0"));
}

TEST_F(ExportControllerTest, ClipsComeFromTheRecordingThatPlays)
{
    const Recordings& rec = Recordings::Get();
    // A single file played first, then a card: the source label still names the
    // file, but the card's MP4 recording plays and is the one saved.
    PlayFile(rec.avi);
    // Just the playing file changes; the label keeps the AVI's path. If the export went by the
    // label, the pictures compared below would come from the wrong recording.
    frontFile = rec.mp4A;
    QDir().mkpath(Out(""));
    dialogs->answers = {Out("front.mp4")};
    btnSaveFront->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, std::vector<QString>{kSaved});
    EXPECT_TRUE(SamePictures(ProbeStream(Out("front.mp4"), "0:0"), ProbeStream(rec.mp4A, "0:0")));
}

TEST_F(ExportControllerTest, RearClipOfAFileWithoutSoundIsItsSecondVideoStream)
{
    cardgen::TMediaSpec params;
    params.dSeconds = 1;
    params.iFps = kFps;
    params.szFront = QSize(kFrontWidth, 180);
    params.szRear = QSize(kRearWidth, 90);
    // Without sound the rear video is stream 1, and "0:2" would match nothing. Counting video
    // streams finds it in both layouts.
    params.bAudio = false;  // video, video
    const QString silent = root.path() + "/FILE190522-120000.AVI";
    QString why;
    ASSERT_TRUE(cardgen::MakeMediaFile(silent, params, &why)) << why.toStdString();
    PlayFile(silent);
    QDir().mkpath(Out(""));
    dialogs->answers = {Out("rear.avi")};
    btnSaveRear->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, std::vector<QString>{kSaved});
    // The width tells the channels apart: 160 is the rear picture, 320 would be the front one.
    EXPECT_EQ(ProbeStream(Out("rear.avi"), "0:0").width, kRearWidth);
}

TEST_F(ExportControllerTest, RearDialogWithoutSettingsStartsEmptyAndCreatesThem)
{
    PlayFile(Recordings::Get().avi);
    QDir().mkpath(Out(""));
    dialogs->answers = {Out("r.avi")};
    btnSaveRear->click();
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].startFolder, UserClipFolder());
    EXPECT_EQ(dialogs->saveRequests[0].proposedName, UserClipFolder() + "Rear.AVI");
    // The settings file did not exist before the click; the answered dialog creates it with the
    // chosen folder.
    EXPECT_EQ(Setting("SAVE"), Out(""));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, std::vector<QString>{kSaved});
}

TEST_F(ExportControllerTest, Mp4PairFromAFolderSourceUsesThePlayingFiles)
{
    const Recordings& rec = Recordings::Get();
    // A folder source: the source label is empty, the players hold the A file.
    TFileData& d = catalogue.Append(QFileInfo(rec.mp4A).fileName().toStdString(), rec.mp4A.toStdString());
    d.sRearFile = rec.mp4B.toStdString();
    currentIndex = 0;
    frontFile = rec.mp4A;
    QDir().mkpath(Out(""));
    // The answers are used in click order. Both clicks come before any waiting, so two exports are
    // pending at once and both must succeed.
    dialogs->answers = {Out("Front.MP4"), Out("Rear.MP4")};
    btnSaveFront->click();
    btnSaveRear->click();
    EXPECT_EQ(dialogs->saveRequests.at(0).proposedName, "Front.MP4");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, (std::vector<QString>{kSaved, kSaved}));
    EXPECT_EQ(ProbeStream(Out("Front.MP4"), "0:0"), ProbeStream(rec.mp4A, "0:0"));
    const StreamFacts rear = ProbeStream(Out("Rear.MP4"), "0:0");
    EXPECT_EQ(rear.width, kRearWidth);
    // The rear channel is the first stream of its own file here, so it is compared with stream 0:0
    // of the B file and not with a second stream of the A file.
    EXPECT_EQ(rear, ProbeStream(rec.mp4B, "0:0"));
}

TEST_F(ExportControllerTest, NothingPlayedAsksNothingAndStartsNothing)
{
    const std::vector<std::pair<const char*, TImageButton**>> buttons = {{"front", &btnSaveFront},
                                                                         {"rear", &btnSaveRear},
                                                                         {"img front", &btnImgSaveFront},
                                                                         {"img rear", &btnImgSaveRear}};
    for (const auto& [name, button] : buttons) {
        // Just the messages are cleared in each round. The request lists must stay empty over all
        // four buttons, so one dialog shown too many fails this round and the later ones.
        dialogs->messages.clear();
        (*button)->click();
        EXPECT_EQ(dialogs->messages, std::vector<QString>{"There is no movie playing !"}) << name;
        EXPECT_TRUE(dialogs->saveRequests.empty()) << name;
        EXPECT_TRUE(dialogs->folderStarts.empty()) << name;
        EXPECT_EQ(controller->RunningThreadsCount, 0) << name;
        EXPECT_TRUE(controller->SimpleThreadList.isEmpty()) << name;
    }
    EXPECT_FALSE(QFile::exists(exePath + "env/conf.ini"));
}

TEST_F(ExportControllerTest, ImageExtractionNamesImagesAfterTheFrontFile)
{
    const Recordings& rec = Recordings::Get();
    struct Case {
        const char* name;
        QString source;
        TImageButton* button;
        QString prefix;
        QString base;
        int width;
    };
    const QString mp4Base = ImageBaseName(rec.mp4A);
    ASSERT_FALSE(mp4Base.isEmpty());
    // The AVI is named X.Y.AVI, hence the base "X". The MP4 rear case expects the front file's
    // base although its pictures come from the rear file.
    const Case cases[] = {
        {"avi front", rec.avi, btnImgSaveFront, "FRONT_", "X", kFrontWidth},
        {"avi rear", rec.avi, btnImgSaveRear, "REAR_", "X", kRearWidth},
        {"mp4 front", rec.mp4A, btnImgSaveFront, "FRONT_", mp4Base, kFrontWidth},
        {"mp4 rear", rec.mp4A, btnImgSaveRear, "REAR_", mp4Base, kRearWidth},
    };
    catalogue.Append(QFileInfo(rec.mp4A).fileName().toStdString(), rec.mp4A.toStdString())
        .sRearFile = rec.mp4B.toStdString();
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayFile(c.source);
        const QString folder = Out(QString("img%1").arg(run++));
        QDir().mkpath(folder);
        dialogs->answers = {folder};
        dialogs->messages.clear();
        c.button->click();
        // The program's own images folder is made during the click, before the export has ended.
        EXPECT_TRUE(QFileInfo(exePath + "images").isDir());
        EXPECT_EQ(lblMessage->text(), "Extract continous images from current movie...");
        // The image folder is stored just as it was answered, without an added separator, unlike
        // the clip folder under SAVE.
        EXPECT_EQ(Setting("IMGSAVE"), folder);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(dialogs->messages, std::vector<QString>{kSaved});
        EXPECT_EQ(lblMessage->text(), "");
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        // The second that follows second 1 of a 2 s recording: frames 30 to 59.
        ASSERT_EQ(files.size(), kFps);
        EXPECT_EQ(files.first(), c.prefix + c.base + "_001.jpg");
        // With a width of 3 and "0" as fill, 30 becomes "030", the form that the counter "%03d"
        // gives.
        EXPECT_EQ(files.last(), c.prefix + c.base + QString("_%1.jpg").arg(kFps, 3, 10, QChar('0')));
        const QImage first(folder + "/" + files.first()), last(folder + "/" + files.last());
        EXPECT_EQ(first.width(), c.width);
        // The frame number is read from the picture itself: image 001 must be frame 30 and image
        // 030 frame 59, so a shifted start is found even if the number of files is right.
        EXPECT_EQ(cardgen::DecodeFrameNumber(first), kFps);
        EXPECT_EQ(cardgen::DecodeFrameNumber(last), 2 * kFps - 1);
    }
    // The pictures go to the chosen folder; nothing may be left in the program's folder.
    EXPECT_TRUE(QDir(exePath + "images").isEmpty());
    // The folder dialog starts from the setting once the settings file exists.
    EXPECT_EQ(dialogs->folderStarts, (std::vector<QString>{"", Out("img0"), Out("img1"), Out("img2")}));
}

TEST_F(ExportControllerTest, PathsWithShellCharactersAreJustPaths)
{
    // Mixes Korean text, blanks, both quotes, a command separator, two command substitutions and
    // an image counter. A shell would run the touch commands; the image writer would replace the
    // "%03d".
    const QString odd = QString::fromUtf8("후방 a b'c\";d$(touch x)&e `touch y` %03d");
    const QString srcDir = root.path() + "/" + odd;
    QDir().mkpath(srcDir + "/" + odd);
    const QString source = srcDir + "/" + odd + ".AVI";
    ASSERT_TRUE(QFile::copy(Recordings::Get().avi, source));
    PlayFile(source);
    // The first answer is a clip file, the second a folder whose name is the same odd text, so
    // both kinds of output path are covered.
    dialogs->answers = {srcDir + "/out " + odd + ".AVI", srcDir + "/" + odd};
    btnSaveFront->click();
    btnImgSaveRear->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, (std::vector<QString>{kSaved, kSaved}));
    // This is the complete list of files allowed below root, the working folder included, so a
    // file "x" or "y" made by a touch command would break the comparison.
    QStringList expected{odd + "/" + odd + ".AVI", odd + "/out " + odd + ".AVI", "prog dir/env/conf.ini"};
    // The number is put into its own small piece, and the rest is joined to it afterwards, so the
    // percent sign in the odd name is not read as a place for an argument.
    for (int n = 1; n <= kFps; ++n)
        expected << odd + "/" + odd + "/REAR_" + odd + QString("_%1.jpg").arg(n, 3, 10, QChar('0'));
    expected.sort();
    // Files are listed, not folders, so the empty images folder in the program folder does not
    // appear.
    EXPECT_EQ(FilesBelow(root.path()), expected);
    EXPECT_FALSE(QFile::exists(oldCwd + "/x"));
    EXPECT_EQ(ProbeStream(srcDir + "/out " + odd + ".AVI", "0:0"), ProbeStream(Recordings::Get().avi, "0:0"));
}

TEST_F(ExportControllerTest, FailingToolShowsTheFailureWithItsLastLines)
{
    const Recordings& rec = Recordings::Get();
    struct Case {
        const char* name;
        QString source;
        TImageButton* button;
        QString expectInDetails;
    };
    const Case cases[] = {
        {"missing input", root.path() + "/gone.AVI", btnSaveFront, "No such file"},
        {"no rear stream", rec.oneChannelAvi, btnSaveRear, "matches no streams"},
        {"images, missing input", root.path() + "/gone.AVI", btnImgSaveRear, "No such file"},
    };
    QDir().mkpath(Out(""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayFile(c.source);
        dialogs->messages.clear();
        // An image extraction is answered with a folder, a clip with a file name.
        dialogs->answers = {c.button == btnImgSaveRear ? Out("") : Out("clip.avi")};
        QFile::remove(Out("clip.avi"));
        c.button->click();
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->warnings, dialogs->messages) << "a failure is shown as a warning";
        EXPECT_TRUE(dialogs->messages[0].startsWith(kFailed + "\n\n")) << dialogs->messages[0].toStdString();
        EXPECT_TRUE(dialogs->messages[0].contains(c.expectInDetails)) << dialogs->messages[0].toStdString();
        // One readable line of reason; the tool's whole output is in the log.
        EXPECT_EQ(dialogs->messages[0].count('\n'), 2) << dialogs->messages[0].toStdString();
        QFile log(exePath + "DebugFile.txt");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromLocal8Bit(log.readAll());
        EXPECT_TRUE(logged.contains("Export failed: ")) << logged.toStdString();
        EXPECT_TRUE(logged.contains("ffmpeg version")) << "the whole output, banner included";
        EXPECT_TRUE(logged.contains(c.expectInDetails));
        // The messages are cleared at the start of a round and the warnings here, so that the two
        // lists can be compared for one case at a time.
        dialogs->warnings.clear();
        EXPECT_EQ(lblMessage->text(), "");
        EXPECT_FALSE(reports.back().second);
    }
}

// While it lives, no file this process or its children write grows past `bytes`:
// a write beyond fails with "File too large", as one on a full disk fails with
// "No space left" (the signal that would end the writer is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // An ignored signal stays ignored in a program started from here, as the size limit is
        // inherited too, so the tool sees a failed write instead of being ended.
        m_oldSignal = signal(SIGXFSZ, SIG_IGN);
        // Just the soft limit is lowered. The hard limit keeps its value, because a process
        // without privileges could not raise it again and the destructor would fail to restore the
        // old state.
        const rlimit limited{bytes, m_old.rlim_max};
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal is restored. In the other order a write in between
        // could end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldSignal);
    }
    // Tells whether the limit took effect; without it the saves would succeed and the test would
    // prove nothing.
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    sighandler_t m_oldSignal = SIG_DFL;
    bool m_set = false;
};

// A save that runs out of room is a failure and leaves nothing cut behind: the
// clip file goes (the tool ends with exit code 0 when only its trailer could not
// be written), as does an image it could not finish.
TEST_F(ExportControllerTest, SaveThatRunsOutOfRoomFailsAndLeavesNoCutFile)
{
    // An AVI and an MP4 are both tried because they are completed differently: an MP4 needs its
    // index to be readable at all.
    const struct {
        const char* name;
        TImageButton* button;
        QString answer;
    } cases[] = {
        {"AVI clip", btnSaveFront, Out("clip.avi")},
        {"MP4 clip", btnSaveRear, Out("clip.mp4")},
        {"images", btnImgSaveFront, Out("")},
    };
    PlayFile(Recordings::Get().avi);
    QDir().mkpath(Out(""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->messages.clear();
        dialogs->answers = {c.answer};
        {
            // The limit covers the click and the waiting, since the tool inherits it when it
            // starts. It ends with this block, before the results are checked. 4096 bytes are far
            // less than a 2 s clip needs.
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.Set());
            c.button->click();
            ASSERT_TRUE(WaitIdle());
        }
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_TRUE(dialogs->messages[0].startsWith(kFailed + "\n\n")) << dialogs->messages[0].toStdString();
        EXPECT_TRUE(dialogs->messages[0].contains("File too large")) << dialogs->messages[0].toStdString();
        EXPECT_FALSE(reports.back().second);
        // The list must be empty after each round, images included, so what one case leaves behind
        // cannot be hidden by the next.
        EXPECT_EQ(FilesBelow(Out("")), QStringList()) << "a cut file was left";
    }
    // Without the limit the same saves are whole.
    dialogs->answers = {Out("clip.avi")};
    btnSaveFront->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(reports.back().second);
    EXPECT_EQ(ProbeStream(Out("clip.avi"), "0:0"), ProbeStream(Recordings::Get().avi, "0:0"));
}

TEST_F(ExportControllerTest, ClipOfARecordingCutShortFailsWithTheShortfallAndLeavesNoFile)
{
    // An MP4 whose index (at its start) gives the whole 2 s while its pictures
    // stop part-way, as on a card pulled while it is read: the tool copies what
    // it can read and ends well.
    const QString cut = Out("cut.mp4");
    QDir().mkpath(Out(""));
    // The source is repacked without re-encoding, and "+faststart" moves the index to the front,
    // so that cutting the end takes pictures and leaves the index whole.
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-nostdin", "-i", Recordings::Get().avi, "-map", "0:v:0",
                                           "-c", "copy", "-movflags", "+faststart", cut}),
              0);
    QFile file(cut);
    // Keeps 45 of every 100 bytes. The index still promises 2 s, but the later pictures it points
    // to are gone.
    ASSERT_TRUE(file.resize(file.size() * 45 / 100));
    PlayFile(cut);
    dialogs->answers = {Out("clip.mp4")};
    btnSaveFront->click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // The tool reports no error here, so the failure has to come from comparing the length of the
    // clip with the 2.00 s asked for.
    EXPECT_TRUE(dialogs->messages[0].startsWith(kFailed + "\n\nthe clip holds ")) << dialogs->messages[0].toStdString();
    EXPECT_TRUE(dialogs->messages[0].contains("of the 2.00 s asked for")) << dialogs->messages[0].toStdString();
    EXPECT_FALSE(reports.back().second);
    EXPECT_FALSE(QFile::exists(Out("clip.mp4")));
}

TEST_F(ExportControllerTest, ToolThatCannotStartIsAFailure)
{
    // A tool in the program's env folder is the one used. A newly created file has no execute
    // permission, so the start itself fails and no tool output exists to take a reason from.
    QFile tool(exePath + "env/ffmpeg");  // present but not executable
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.close();
    PlayFile(Recordings::Get().avi);
    dialogs->answers = {Out("clip.avi")};
    btnSaveFront->click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].startsWith(kFailed));
    // The reason names the full path of the tool, so the user can see which program could not be
    // started.
    EXPECT_TRUE(dialogs->messages[0].contains(exePath + "env/ffmpeg: ")) << dialogs->messages[0].toStdString();
    EXPECT_EQ(lblMessage->text(), "");
    EXPECT_TRUE(controller->SimpleThreadList.isEmpty());
}

TEST_F(ExportControllerTest, ExportsRunOneAtATimeNumberedByTheCountNotYetReported)
{
    // Each run marks that it started, then waits for its flag; it makes no
    // output file, so each is reported as a failure.
    const QString wait = "touch \"$0.started\"; while [ ! -e \"$0\" ]; do sleep 0.02; done";
    // In "sh -c" the first argument after the script is $0, here the path of the flag. The
    // QPointer becomes null when the job is deleted, so the test can watch its end without holding
    // it.
    auto start = [&](const QString& flag) {
        return QPointer<TEvidenceJob>(controller->StartExport("sh", {"-c", wait, root.path() + "/" + flag}, "", ""));
    };
    auto started = [&](const QString& flag) { return QFile::exists(root.path() + "/" + flag + ".started"); };
    // Creates the flag file, which ends the loop of the script that waits for it.
    auto release = [&](const QString& flag) {
        QFile f(root.path() + "/" + flag);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    auto j1 = start("one"), j2 = start("two");
    EXPECT_EQ(controller->RunningThreadsCount, 2);
    EXPECT_EQ(controller->SimpleThreadList, (QList<TEvidenceJob*>{j1, j2}));
    // Pending holds the running job as well as the waiting one, in the order they were started.
    EXPECT_EQ(controller->Exports().Pending(), (QList<TEvidenceJob*>{j1, j2}));
    ASSERT_TRUE(WaitFor([&] { return started("one"); }));
    EXPECT_TRUE(j1->Running());
    EXPECT_FALSE(j2->Running()) << "the second waits for the first";
    EXPECT_FALSE(started("two"));
    release("one");
    // Both conditions are needed: the count drops when the export is reported, while the job
    // object may be deleted later by the event loop.
    ASSERT_TRUE(WaitFor([&] { return controller->RunningThreadsCount == 1 && j1.isNull(); }));
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>>{{1, false}}));
    EXPECT_EQ(controller->SimpleThreadList, QList<TEvidenceJob*>{j2});
    ASSERT_TRUE(WaitFor([&] { return started("two"); }));
    // Started after the first export was reported but while the second still runs, so the count
    // goes from 1 back to 2.
    auto j3 = start("three");
    EXPECT_EQ(controller->RunningThreadsCount, 2);
    release("two");
    release("three");
    ASSERT_TRUE(WaitIdle());
    // The number is the count when the export was added, itself included: the first got 1, the
    // second 2, and the third again 2, because the first was gone by then. Numbers can therefore
    // repeat and do not identify an export.
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {2, false}}));
    EXPECT_TRUE(controller->SimpleThreadList.isEmpty());
    EXPECT_TRUE(controller->Exports().Pending().isEmpty());
}

TEST_F(ExportControllerTest, CancelledExportIsNotReportedAndLeavesNoPartialClip)
{
    // The tool writes a part of its output, then waits; a clip's part is
    // removed, an image sequence's files stay as they were written.
    const struct {
        const char* name;
        bool removePartial;
    } cases[] = {{"clip", true}, {"images", false}};
    QDir().mkpath(Out(""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is $0 and the output $1 of the script. The flag file is not created in this
        // test, so the script would go on until it is cancelled.
        const QString flag = root.path() + "/" + c.name, output = Out(QString(c.name) + ".part");
        lblMessage->setText("before");
        QPointer<TEvidenceJob> job = controller->StartExport(
            "sh",
            {"-c", "echo part > \"$1\"; touch \"$0.started\"; while [ ! -e \"$0\" ]; do sleep 0.02; done", flag,
             output},
            output, "busy", c.removePartial);
        EXPECT_EQ(lblMessage->text(), "busy");
        // The script writes its part before it makes this mark, so the output exists when the
        // cancel comes.
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(flag + ".started"); }));
        // Cancel does its work within the call: label, count, both lists and the partial file are
        // checked with no waiting in between. Just the job object may go later, which is why its
        // end is waited for below.
        controller->Exports().Cancel(job);
        // The label is emptied and does not return to the text it had before the export.
        EXPECT_EQ(lblMessage->text(), "");
        EXPECT_EQ(controller->RunningThreadsCount, 0);
        EXPECT_TRUE(controller->SimpleThreadList.isEmpty());
        EXPECT_TRUE(controller->Exports().Pending().isEmpty());
        EXPECT_EQ(QFile::exists(output), !c.removePartial);
        ASSERT_TRUE(WaitFor([&] { return job.isNull(); }));
    }
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(ExportControllerTest, ClipWaitsForTheEvidenceExportOfTheSameWindow)
{
    const Recordings& rec = Recordings::Get();
    PlayFile(rec.avi);
    TEvidencePlayback playback;
    playback.frontFile = [&] { return rec.avi; };
    playback.rearFile = [] { return QString(); };
    playback.position = [] { return int64_t(0); };
    // Two million for a recording of 2 s: the time is given in microseconds.
    playback.duration = [] { return int64_t(2'000'000); };
    auto owned = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs* evidenceDialogs = owned.get();
    TEvidenceController evidence(texts, exePath, playback, &window, std::move(owned));
    TEvidenceQueue& queue = controller->Exports();
    // Two controllers with the same window must share one queue; with a queue each, the clip and
    // the evidence export could run at the same time.
    ASSERT_EQ(&evidence.Exports(), &queue) << "one queue for the window";
    QStringList order;
    // The output's file name identifies each job, so the list shows the order of starts and ends
    // across both controllers.
    QObject::connect(&queue, &TEvidenceQueue::jobStarted,
                     [&](TEvidenceJob* j) { order << "start " + QFileInfo(j->Options().output).fileName(); });
    QObject::connect(&queue, &TEvidenceQueue::jobFinished,
                     [&](TEvidenceJob* j, bool) { order << "end " + QFileInfo(j->Options().output).fileName(); });
    QDir().mkpath(Out(""));
    TEvidenceOptions o;
    o.channels = TEvidenceChannels::Both;
    o.overlay = {true, true, true, TCorner::BottomLeft, 0};
    o.output = Out("evidence.mp4");
    ASSERT_TRUE(evidence.Queue(o));
    dialogs->answers = {Out("Front.AVI")};
    btnSaveFront->click();
    EXPECT_EQ(lblMessage->text(), "Saving clip...");
    EXPECT_EQ(queue.Pending().size(), 2);
    // This waits for the clip's controller alone. It is enough because the clip was queued last,
    // so the evidence export has ended before it.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(order, (QStringList{"start evidence.mp4", "end evidence.mp4", "start Front.AVI", "end Front.AVI"}));
    // Each controller tells of its own export only.
    EXPECT_EQ(dialogs->messages, std::vector<QString>{kSaved});
    ASSERT_EQ(evidenceDialogs->messages.size(), 1u);
    EXPECT_EQ(evidenceDialogs->messages[0], texts.Text(238) + "\n" + o.output);
    EXPECT_EQ(ProbeStream(Out("Front.AVI"), "0:0"), ProbeStream(rec.avi, "0:0"));
}

TEST_F(ExportControllerTest, BusyTextStaysWhileAnotherExportRuns)
{
    PlayFile(Recordings::Get().avi);
    QDir().mkpath(Out("img"));
    std::vector<QString> labelAtReport;
    // The label is read inside the signal, at the moment of the report; after the waiting just its
    // final state could be seen.
    QObject::connect(controller, &TExportController::ExportReported,
                     [&](int, bool) { labelAtReport.push_back(lblMessage->text()); });
    dialogs->answers = {Out("img"), Out("f.avi")};
    btnImgSaveFront->click();
    btnSaveFront->click();
    EXPECT_EQ(controller->RunningThreadsCount, 2);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs->messages, (std::vector<QString>{kSaved, kSaved}));
    ASSERT_EQ(labelAtReport.size(), 2u);
    // The label may be cleared by the last export alone. Clearing it at the first report would
    // hide that the clip is still being saved.
    EXPECT_FALSE(labelAtReport[0].isEmpty());  // the other export still runs
    EXPECT_EQ(labelAtReport[1], "");
}

TEST_F(ExportControllerTest, CancelStartsNothingAndChangesNoSetting)
{
    PlayFile(Recordings::Get().avi);
    // Runs once without a settings file, which must not be created, and once with one, which must
    // not be rewritten.
    for (bool withSettings : {false, true}) {
        QFile::remove(exePath + "env/conf.ini");
        if (withSettings) {
            // The file object lives in this block, so the text is written out and the file closed
            // before a button is clicked.
            QFile f(exePath + "env/conf.ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[SAVE]\nDIR=/keep/\n[IMGSAVE]\nDIR=/keep\n");
        }
        for (TImageButton* b : {btnSaveFront, btnSaveRear, btnImgSaveFront, btnImgSaveRear}) {
            lblMessage->setText("before");
            dialogs->answers = {std::nullopt};
            b->click();
            EXPECT_EQ(controller->RunningThreadsCount, 0);
            EXPECT_TRUE(controller->SimpleThreadList.isEmpty());
            // The busy text may be set just after an answer was given, so a cancelled dialog
            // leaves the old label.
            EXPECT_EQ(lblMessage->text(), "before");
        }
        EXPECT_TRUE(dialogs->answers.empty());  // every dialog was shown
        // An image extraction makes the program's images folder before it asks.
        EXPECT_TRUE(QFileInfo(exePath + "images").isDir());
        if (withSettings) {
            QFile f(exePath + "env/conf.ini");
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The whole content is compared, so even a rewrite with the same values in another
            // layout would be noticed.
            EXPECT_EQ(f.readAll(), "[SAVE]\nDIR=/keep/\n[IMGSAVE]\nDIR=/keep\n");
        } else {
            EXPECT_FALSE(QFile::exists(exePath + "env/conf.ini"));
        }
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ExportControllerTest, ImageButtonsAreHidden)
{
    // Children of a window that is not shown count as not visible, so without this call the checks
    // on the two clip buttons would fail and those on the image buttons would prove nothing.
    window.show();
    EXPECT_FALSE(btnImgSaveFront->isVisible());
    EXPECT_FALSE(btnImgSaveRear->isVisible());
    EXPECT_TRUE(btnSaveFront->isVisible());
    EXPECT_TRUE(btnSaveRear->isVisible());
}

TEST_F(ExportControllerTest, ClosingStopsRunningExportsSilently)
{
    // The flag is not created, so both exports can end just by being stopped.
    const QString flag = root.path() + "/never", output = root.path() + "/part.avi";
    const QString wait = "echo part > \"$1\"; touch \"$0.started\"; while [ ! -e \"$0\" ]; do sleep 0.02; done";
    QPointer<TEvidenceJob> r = controller->StartExport("sh", {"-c", wait, flag, output}, output, "busy");
    QPointer<TEvidenceJob> waiting = controller->StartExport("sh", {"-c", wait, flag, output}, output, "busy");
    // Taken before the controller is deleted. The queue belongs to the window and outlives the
    // controller, so the reference stays usable below.
    TEvidenceQueue& queue = controller->Exports();
    // The mark follows the writing of the output, so a partial file is there to be removed. The
    // second job is still waiting at this point.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(flag + ".started"); }));
    QPointer<TExportController> alive(controller);
    // One job runs and one waits, so the destructor has to deal with both states. They must be
    // gone when it returns, since the checks below do not run the event loop.
    delete controller;
    controller = nullptr;
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(r.isNull());
    EXPECT_TRUE(waiting.isNull());
    EXPECT_TRUE(queue.Pending().isEmpty()) << "the window's queue goes on without them";
    EXPECT_FALSE(QFile::exists(output)) << "the partial clip is removed";
    EXPECT_TRUE(reports.empty());
}

TEST_F(ExportControllerTest, BusyTextAndResultFollowTheLanguage)
{
    struct Case {
        QString lang, busy, saved;
    };
    const Case cases[] = {
        {"JAP", QString::fromUtf8("ビデオファイルからイメージを抽出します。"),
         QString::fromUtf8("保存が完了しました！")},
        {"KOR", QString::fromUtf8("파일에서 이미지 추출중..."), QString::fromUtf8("저장이 완료되었습니다 !")},
        // No current language: the label keeps its text, the box has none.
        {"XYZ", "before", ""},
    };
    PlayFile(Recordings::Get().avi);
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        // Set after the controller was built: the texts are looked up when they are shown, so a
        // change of language takes effect with the next export.
        texts.gstrDefaultLang = c.lang;
        lblMessage->setText("before");
        dialogs->messages.clear();
        const QString folder = Out(QString("lang%1").arg(run++));
        QDir().mkpath(folder);
        dialogs->answers = {folder};
        btnImgSaveFront->click();
        EXPECT_EQ(lblMessage->text(), c.busy);
        ASSERT_TRUE(WaitIdle());
        // For "XYZ" this expects one message with an empty text: the box is still shown, so the
        // end of the export is announced even without words.
        EXPECT_EQ(dialogs->messages, std::vector<QString>{c.saved});
        EXPECT_TRUE(reports.back().second);
        // The label is emptied at the end in each case, also for "XYZ", where the busy text had
        // not replaced "before".
        EXPECT_EQ(lblMessage->text(), "");
    }
}
