// A trip through the real windows and players: a generated card of one drive of
// four recordings (front/rear MP4 pairs, 3 s each, frame numbers going on from
// file to file, a hard braking in the last one).
#include "CardMaker.h"
#include "EvidenceController.h"
#include "EvidenceDialog.h"
#include "FFPlayer.h"
#include "ImageButton.h"
#include "MediaGen.h"
#include "PlaybackFixture.h"
#include "RecordingListModel.h"
#include "TripBar.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace vistrak::test {
namespace {

constexpr int kTripSeconds = 3;
constexpr int kTripFiles = 4;
constexpr int kTripFps = 30;  // the generator's rate
constexpr int64_t kFrameUs = 1000000 / kTripFps;
constexpr int64_t kTimerSlackUs = 4000;  // see PlayerGaplessTest

struct TTripCard {
    QString folder;
    std::vector<cardgen::TCardRecording> made;
    static const TTripCard& Get()
    {
        static QTemporaryDir dir;
        static TTripCard card = [] {
            TTripCard c;
            c.folder = dir.path() + "/trip";
            cardgen::TCardSpec params;
            params.iSeconds = kTripSeconds;
            params.iRecordings = kTripFiles;
            params.szFront = {320, 180};
            params.szRear = {256, 144};
            params.bTrip = true;
            QString error;
            EXPECT_TRUE(cardgen::MakeCard(c.folder, params, &error, &c.made)) << error.toStdString();
            return c;
        }();
        return card;
    }
};

TTripController& Trip(TProgram& p) { return *p.Parts().trip; }

bool OpenTrip(TProgram& p)
{
    const TTripCard& card = TTripCard::Get();
    if (card.made.size() != kTripFiles) return false;
    return p.OpenFile(card.folder) && p.WaitPlaying(0, card.made[0].strFront, 15000) &&
           WaitFor([&] { return p.Parts().now->Trip().Count() == kTripFiles; }, 5000);
}

TEST(Trip, RecordingsOfOneDriveFormTheTripShownOnTheBar)
{
    TProgram p;
    ASSERT_TRUE(OpenTrip(p));
    const TTripCard& card = TTripCard::Get();
    const std::vector<TTripFile> files = Trip(p).Recordings();
    ASSERT_EQ(files.size(), size_t(kTripFiles));
    for (int i = 0; i < kTripFiles; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i].front, card.made[i].strFront);
        EXPECT_EQ(files[i].rear, card.made[i].strRear);
        EXPECT_NEAR(static_cast<double>(files[i].offsetMs), i * kTripSeconds * 1000.0, 1000.0);
        EXPECT_NEAR(static_cast<double>(files[i].lengthMs), kTripSeconds * 1000.0, 150.0);
    }
    EXPECT_TRUE(p.Main().Ui().tripBar->isVisible());
    EXPECT_EQ(p.Main().Ui().tripBar->FileStarts().size(), size_t(kTripFiles));
    // The distance comes from the GPS fixes once the trip's telemetry is read
    // (12 s at 20 to 60 km/h, a stop in it: some 100 m).
    EXPECT_TRUE(
        WaitFor([&] { return p.Parts().now->Trip().dDistanceM > 50 && p.Parts().now->Trip().dDistanceM < 250; }, 10000))
        << p.Parts().now->Trip().dDistanceM;
}

TEST(Trip, NextRecordingFollowsWithoutAPauseFrontAndRear)
{
    TProgram p;
    ASSERT_TRUE(OpenTrip(p));
    const TTripCard& card = TTripCard::Get();
    TFFPlayer& front = p.Front();
    struct TShown {
        QString file;
        int64_t wall;
        int frame;
    };
    std::vector<TShown> shown;
    front.SetPresentLog(true);
    QObject::connect(&front, &TFFPlayer::OnPosition, &p.Main(), [&](qint64) {
        const auto log = front.PresentLog();
        if (!log.empty() && !front.FileName().isEmpty())
            shown.push_back(TShown{front.FileName(), log.back().iWallUs, p.ShownFrame(0)});
    });
    QStringList rearFiles;
    QObject::connect(&p.Rear(), &TFFPlayer::OnPosition, &p.Main(), [&](qint64) {
        if (rearFiles.isEmpty() || rearFiles.back() != p.Rear().FileName()) rearFiles << p.Rear().FileName();
    });
    int rearNext = 0;
    QObject::connect(&p.Rear(), &TFFPlayer::OnNextFile, &p.Main(), [&] { ++rearNext; });
    int opens = 0;
    QObject::connect(&front, &TFFPlayer::OnFileOpen, &p.Main(), [&] { ++opens; });
    // The end of the last row holds its last picture, as at the end of any list.
    ASSERT_TRUE(WaitFor(
        [&] { return p.Parts().now->CurrentRow() == kTripFiles - 1 && p.Parts().now->Phase() == TPlayPhase::Ended; },
        kTripFiles * kTripSeconds * 1000 + 15000))
        << front.FileName().toStdString() << " state " << front.PlayState() << " row " << p.Parts().now->CurrentRow();
    EXPECT_EQ(opens, 0) << "the recordings after the first are not opened by the play run";
    EXPECT_EQ(p.Parts().now->CurrentRow(), kTripFiles - 1);
    EXPECT_EQ(p.Parts().now->RearFile(), card.made.back().strRear);
    EXPECT_TRUE(p.Main().windowTitle().endsWith(QFileInfo(card.made.back().strFront).fileName()));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().file, card.made.back().strFront);

    // The rear channel went the same way, by its own preloads.
    EXPECT_EQ(rearNext, kTripFiles - 1);
    QStringList rears;
    for (const auto& r : card.made) rears << r.strRear;
    EXPECT_EQ(rearFiles.join('\n').toStdString(), rears.join('\n').toStdString());

    // The window thread of the whole program is shared with the rear player, the
    // readouts and whatever else the machine runs: a boundary must keep the pace
    // of the pictures inside the files (one frame time, or the longest wait that
    // happened inside a file anyway). The player's own test holds it to one frame time.
    int64_t worstInside = 0;
    for (size_t i = 1; i < shown.size(); ++i)
        if (shown[i].file == shown[i - 1].file) worstInside = std::max(worstInside, shown[i].wall - shown[i - 1].wall);
    int boundaries = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i].file == shown[i - 1].file) continue;
        ++boundaries;
        const int64_t gap = shown[i].wall - shown[i - 1].wall;
        SCOPED_TRACE("boundary " + std::to_string(boundaries) + ": " + std::to_string(gap) + " us, inside at most " +
                     std::to_string(worstInside));
        EXPECT_LE(gap, std::max(kFrameUs + kTimerSlackUs, worstInside));
        EXPECT_EQ(shown[i].frame, shown[i - 1].frame + 1);
    }
    EXPECT_EQ(boundaries, kTripFiles - 1);
}

TEST(Trip, ClickOnTheTripBarPlaysThatMomentOfTheFileHoldingIt)
{
    TProgram p;
    ASSERT_TRUE(OpenTrip(p));
    const TTripCard& card = TTripCard::Get();
    TTripBar* bar = p.Main().Ui().tripBar;
    const int x = static_cast<int>(0.7 * (bar->width() - 1) + 0.5);
    const int64_t target = bar->TimeAt(x);  // 70 % of 12 s: 8.4 s, 2.4 s into the third file
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
    ASSERT_TRUE(p.WaitPlaying(0, card.made[2].strFront, 15000));
    ASSERT_TRUE(p.WaitPlaying(1, card.made[2].strRear, 5000));
    const int64_t within = (target - 2 * kTripSeconds * 1000) * 1000;
    EXPECT_TRUE(WaitFor([&] { return std::llabs(p.Front().CurrentTime() - within) < 1000000; }, 5000))
        << p.Front().CurrentTime() << " vs " << within;
    EXPECT_LT(std::llabs(p.Rear().CurrentTime() - within), 1000000);
    EXPECT_EQ(p.Parts().now->CurrentRow(), 2);
    EXPECT_LT(std::llabs(Trip(p).Position() - target), 1000);
}

TEST(Trip, JoltMakesAnEventAndNextEventLandsOnIt)
{
    TProgram p;
    ASSERT_TRUE(OpenTrip(p));
    const TTripCard& card = TTripCard::Get();
    // The braking begins half a second into the last recording.
    const int64_t jolt = (kTripFiles - 1) * kTripSeconds * 1000 + 500;
    ASSERT_TRUE(WaitFor([&] { return !Trip(p).Events().empty(); }, 15000));
    const std::vector<TTripEvent> events = Trip(p).Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TEventKind::Jolt);
    EXPECT_NEAR(static_cast<double>(events[0].iAtMs), static_cast<double>(jolt), 1000.0);
    EXPECT_EQ(p.Main().Ui().tripBar->Events().size(), 1u);
    ASSERT_TRUE(p.Main().Ui().btnNextEvent->isEnabled());

    p.Front().Pause();
    QTest::mouseClick(p.Main().Ui().btnNextEvent, Qt::LeftButton);
    ASSERT_TRUE(p.WaitPlaying(0, card.made.back().strFront, 15000));
    EXPECT_TRUE(WaitFor([&] { return std::llabs(Trip(p).Position() - events[0].iAtMs) < 1000; }, 5000))
        << Trip(p).Position();
    // The recording's own timeline carries the event too.
    const auto* ticks = p.Main().Ui().trkBar->findChild<TTimelineEventTicks*>();
    ASSERT_NE(ticks, nullptr);
    EXPECT_TRUE(WaitFor([&] { return ticks->Ticks().size() == 1u; }, 5000)) << ticks->Ticks().size();
    // Before the only event there is none to go back to; past it, "previous" finds it.
    EXPECT_FALSE(Trip(p).NextEvent());
    ASSERT_TRUE(WaitFor([&] { return Trip(p).Position() > events[0].iAtMs + 1600; }, 8000));
    EXPECT_TRUE(Trip(p).PreviousEvent());
    EXPECT_TRUE(WaitFor([&] { return std::llabs(Trip(p).Position() - events[0].iAtMs) < 1000; }, 5000));
}

TEST(Trip, MarksInTwoRecordingsOfTheTripExportOneClipBetweenThem)
{
    TProgram p;
    ASSERT_TRUE(OpenTrip(p));
    const TTripCard& card = TTripCard::Get();
    TNowPlaying& now = *p.Parts().now;
    auto seekPaused = [&](int64_t us) {
        now.Pause();
        now.Seek(us);
        return WaitFor([&] { return std::llabs(now.Position() - us) <= kFrameUs; });
    };
    ASSERT_TRUE(seekPaused(2'000'000));
    p.Main().Evidence().MarkIn();
    // On into the second recording of the trip: the mark in stays, and the mark
    // out is set there, a second in.
    Trip(p).SeekTrip(kTripSeconds * 1000 + 1000);
    ASSERT_TRUE(p.WaitPlaying(0, card.made[1].strFront, 15000));
    ASSERT_TRUE(seekPaused(1'000'000));
    p.Main().Evidence().MarkOut();
    // The timeline's band in this recording: from its start to the mark out.
    EXPECT_EQ(now.Marks().in, 0);
    EXPECT_NEAR(static_cast<double>(now.Marks().out), 1'000'000.0, kFrameUs);

    TEvidenceDialog* dialog = p.Main().Evidence().OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // The range counts from the first recording's start: 2 s to 4 s.
    EXPECT_EQ(dialog->edtName->text(), QFileInfo(card.made[0].strFront).completeBaseName() + "_0002-0004.mp4");
    dialog->cmbChannels->setCurrentIndex(dialog->cmbChannels->findData(int(TEvidenceChannels::Front)));
    QTemporaryDir out;
    dialog->edtFolder->setText(out.path());
    const QString output = dialog->Options().output;
    const int before = p.messages.size();
    dialog->accept();
    ASSERT_TRUE(WaitFor([&] { return p.messages.size() > before; }, 60000));
    ASSERT_TRUE(QFileInfo(output).isFile()) << p.messages.last().toStdString();
    // One clip of the two shares, its pictures numbered on from the mark in to
    // the picture before the mark out.
    EXPECT_EQ(ClipFrames(output), 2 * kTripFps);
    EXPECT_EQ(cardgen::DecodeFrameNumber(ClipFrame(output, 0)), 2 * kTripFps);
    EXPECT_EQ(cardgen::DecodeFrameNumber(ClipFrame(output, 2 * kTripFps - 1)), 4 * kTripFps - 1);

    // Back in the first recording the band runs from the mark in to its end.
    Trip(p).SeekTrip(500);
    ASSERT_TRUE(p.WaitPlaying(0, card.made[0].strFront, 15000));
    ASSERT_TRUE(WaitFor([&] { return now.Marks().duration > 0; }));
    EXPECT_NEAR(static_cast<double>(now.Marks().in), 2'000'000.0, kFrameUs);
    EXPECT_EQ(now.Marks().out, now.Marks().duration);
}

}  // namespace
}  // namespace vistrak::test
