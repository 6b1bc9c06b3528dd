// Recordings a card can hold besides the happy path, played by the real window:
// a MOV carrying both channels, a recording longer than a minute, and files that
// cannot be played or are damaged between good ones.
#include "CardMaker.h"
#include "Damage.h"
#include "FileData.h"
#include "ImageButton.h"
#include "MediaGen.h"
#include "PlayRun.h"
#include "PlaybackFixture.h"
#include "TelemetryDisplay.h"
#include "TelemetryText.h"
#include "VideoView.h"

#include <QDir>
#include <QFile>
#include <QLCDNumber>
#include <QLabel>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace vistrak;
using namespace vistrak::test;

namespace {

cardgen::TMediaSpec SmallTwoChannel(double seconds)
{
    cardgen::TMediaSpec params;
    params.dSeconds = seconds;
    params.iFps = 25;
    params.szFront = QSize(320, 180);
    params.szRear = QSize(256, 144);
    params.iGop = 12;
    return params;
}

// Overwrites `count` ranges of `length` bytes in the middle part of the file with noise.
bool Damage(const QString& path, int count, int length)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    const qint64 size = f.size();
    QRandomGenerator rng(12345);
    for (int i = 0; i < count; ++i) {
        const qint64 at = size / 3 + (size / 3) * i / count;
        QByteArray noise(length, '\0');
        for (char& c : noise) c = static_cast<char>(rng.bounded(256));
        f.seek(at);
        f.write(noise);
    }
    return true;
}

// A card folder: good, unplayable and damaged recordings in list order.
struct TMixedCard {
    QTemporaryDir dir;
    QString folder;
    QStringList rows;
    std::set<int> unplayable;  // rows that cannot be played at all
    QString error;
    TMixedCard()
    {
        folder = dir.path() + "/DATA/";
        QDir().mkpath(folder);
        auto good = [&](const QString& name) {
            QString why;
            if (!cardgen::MakeMediaFile(folder + name, SmallTwoChannel(2), &why)) error = why;
            rows << folder + name;
        };
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(folder + name);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) error = "cannot write " + name;
            unplayable.insert(static_cast<int>(rows.size()));
            rows << folder + name;
        };
        // Broken copies of a good HEVC recording with both channels, made aside.
        auto broken = [&](const QString& name, auto&& writeCopy) {
            cardgen::TMediaSpec hevc = SmallTwoChannel(3);
            hevc.strVideoCodec = "libx265";
            const QString source = dir.path() + "/source.MOV";
            QString why;
            if (!QFile::exists(source) && !cardgen::MakeMediaFile(source, hevc, &why)) error = why;
            if (!writeCopy(source, folder + name, &why)) error = why;
            rows << folder + name;
        };
        good("FILE190522-120000.MOV");  // both channels in one MOV
        write("FILE190522-120100.MOV", "This is not a movie.\n");
        good("FILE190522-120200.AVI");
        good("FILE190522-120300.AVI");
        if (!Damage(rows.last(), 4, 4096)) error = "cannot damage";
        // Its pictures' times leap ten minutes ahead at 1.5 s, as from a damaged table.
        broken("FILE190522-120330.MOV", [](const QString& from, const QString& to, QString* why) {
            return cardgen::WriteTimeJumpCopy(from, to, 1.5, 600, why);
        });
        // Its data stops half-way while its header tells the whole length.
        broken("FILE190522-120345.MOV", [](const QString& from, const QString& to, QString* why) {
            return cardgen::WriteCutCopy(from, to, 0.5, why);
        });
        write("FILE190522-120400.AVI", QByteArray());
        good("FILE190522-120500.AVI");
    }
};

int ChannelMarkShown(TProgram& p, int channel)
{
    TFFVideoView* view = TFFVideoView::ForPanel(p.Parts().players->TheHandle(channel));
    return view ? cardgen::DecodeChannelMark(view->CurrentImage()) : -1;
}

}  // namespace

TEST(RecordingKinds, AMovWithTwoVideoStreamsShowsItsRearChannelInTheRearView)
{
    QTemporaryDir dir;
    const QString mov = dir.path() + "/FILE190522-120000.MOV";
    QString why;
    ASSERT_TRUE(cardgen::MakeMediaFile(mov, SmallTwoChannel(3), &why)) << why.toStdString();
    TProgram p;
    ASSERT_TRUE(p.OpenFile(mov));
    ASSERT_TRUE(p.WaitPlaying(0, mov));
    ASSERT_TRUE(p.WaitPlaying(1, mov));
    EXPECT_TRUE(WaitFor([&] { return ChannelMarkShown(p, 0) == 0 && ChannelMarkShown(p, 1) == 1; }))
        << "front view mark " << ChannelMarkShown(p, 0) << ", rear view mark " << ChannelMarkShown(p, 1);
    EXPECT_EQ(p.Rear().VideoStreamIndex(), 2);
    EXPECT_TRUE(p.Rear().DisableAudio());
    EXPECT_TRUE(p.Main().Ui().pnlButtonRear->isEnabled());
}

TEST(RecordingKinds, ACardWithBadFilesPlaysThroughToItsLastRow)
{
    TMixedCard card;
    ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
    TProgram p;
    std::set<int> noticed;
    QLabel* notice = p.Parts().playRun->Notice(0);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (notice->isVisible()) {
            noticed.insert(p.Parts().now->CurrentRow());
            EXPECT_EQ(notice->text(), "Cannot play this recording");
            EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 3);
            EXPECT_EQ(p.Main().Ui().stxTimeStamp->text(), "00:00:00.000");
        }
    });
    watch.start(20);
    p.Main().SetLanguage("ENG");
    ASSERT_TRUE(p.OpenFile(card.folder));
    ASSERT_EQ(p.Parts().list->Count(), card.rows.size());
    // Every row is reached in turn, the last one plays to its end and holds its last picture.
    ASSERT_TRUE(
        WaitFor([&] { return p.Front().FileName() == card.rows.last() && p.Front().Stats().iFramesShown > 0; }, 60000))
        << "stuck at row " << p.Parts().now->CurrentRow();
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->Phase() == TPlayPhase::Ended; }, 15000));
    watch.stop();
    EXPECT_EQ(noticed, card.unplayable);
    EXPECT_EQ(p.Parts().now->CurrentRow(), card.rows.size() - 1);
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 3);
    EXPECT_FALSE(notice->isVisible());
}

TEST(RecordingKinds, TheLastRowThatCannotBePlayedStaysWithItsNotice)
{
    QTemporaryDir dir;
    const QString bad = dir.path() + "/FILE190522-120000.AVI";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TProgram p;
    ASSERT_TRUE(p.OpenFile(bad));
    QLabel* notice = p.Parts().playRun->Notice(0);
    ASSERT_TRUE(WaitFor([&] { return notice->isVisible(); }));
    // The last row moves on to nothing: no advance is pending and the notice stays.
    EXPECT_FALSE(p.Parts().playRun->AdvancePending());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(p.Parts().now->PlayPending());
    EXPECT_EQ(p.Front().PlayState(), psStop);
    EXPECT_FALSE(p.Main().Ui().pnlButtonRear->isEnabled());
}

TEST(RecordingKinds, SpeedFollowsARecordingPastItsFirstMinute)
{
    QTemporaryDir dir;
    cardgen::TCardSpec params;
    params.iSeconds = 130;
    params.iRecordings = 1;  // a two-channel AVI with the camera's GPS records
    params.szFront = QSize(160, 90);
    params.szRear = QSize(128, 72);
    std::vector<cardgen::TCardRecording> made;
    QString why;
    ASSERT_TRUE(cardgen::MakeCard(dir.path() + "/card", params, &why, &made)) << why.toStdString();
    ASSERT_EQ(made.size(), 1u);
    TProgram p;
    ASSERT_TRUE(p.OpenFile(made[0].strFront));
    ASSERT_TRUE(p.WaitPlaying(0, made[0].strFront));
    // The open report sets the timeline up (and sends it to the start): the move
    // below comes after it.
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->Duration() > 0; }));
    const TFileData& record = p.Main().Catalogue()[p.Parts().now->RecordIndex()];
    ASSERT_EQ(record.arrGPSDATA.size(), 130u);
    QSlider* bar = p.Main().Ui().trkBar;
    bar->setValue(bar->maximum() * 100 / 130);  // about second 100
    TTelemetryDisplay& display = p.Main().Display();
    ASSERT_TRUE(WaitFor([&] { return display.gintSecs >= 99; }, 10000)) << display.gintSecs;
    const int s = display.gintSecs;
    ASSERT_LT(s, 110);
    const int expected = *SpeedReadoutValue(record.arrGPSDATA[static_cast<size_t>(s)].usSpeed, 0);
    EXPECT_EQ(p.Main().Ui().lblKMH->intValue(), expected) << "second " << s;
    // Not the sample of the same second within the first minute.
    EXPECT_NE(record.arrGPSDATA[static_cast<size_t>(s)].usSpeed,
              record.arrGPSDATA[static_cast<size_t>(s % 60)].usSpeed);
}
