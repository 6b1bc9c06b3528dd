// Another camera's card played by the real window: a recording of the type-letter
// layout with front, rear and interior channels plays all three at once.
#include "CardFamilies.h"
#include "EvidenceController.h"
#include "EvidenceDialog.h"
#include "FileData.h"
#include "ImageButton.h"
#include "LevelBar.h"
#include "MediaGen.h"
#include "Picture.h"
#include "PlaybackFixture.h"
#include "TextTables.h"
#include "VideoView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// The channel number the card drew into the picture a channel's view shows.
int ChannelShown(TProgram& p, int channel)
{
    TFFVideoView* view = TFFVideoView::ForPanel(p.Parts().players->TheHandle(channel));
    return view ? cardgen::DecodeChannelNumber(view->CurrentImage()) : -1;
}

// A card of the type-letter layout whose recordings have three channels: front
// 320x180, rear and interior 256x144, 3 s each.
cardgen::TCardSpec ThreeChannelSpec()
{
    cardgen::TCardSpec params;
    params.iSeconds = 3;
    params.szFront = {320, 180};
    params.szRear = {256, 144};
    params.iChannels = 3;
    return params;
}

int RowNamed(QTableView* list, const QString& name)
{
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 1).data().toString() == name) return r;
    return -1;
}

}  // namespace

// The three channels of a recording play at once: the front large, rear and
// interior small beside it, in step after the open and a seek; a click or a key
// makes another the large one, and a recording of one channel shows the usual views.
TEST(OtherCameraCard, ThreeChannelsPlayAtOnceInStep)
{
    QTemporaryDir dir;
    cardgen::TCardSpec params = ThreeChannelSpec();
    QString error;
    ASSERT_TRUE(cardgen::MakeFamilyCard(dir.path() + "/card", "letters", params, &error)) << error.toStdString();
    const QString record = dir.path() + "/card/Record/";

    TProgram p;
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card/"));
    QTableView* list = p.Main().Ui().grdFiles;
    ASSERT_EQ(list->model()->rowCount(), 5);  // the interior is no row of its own
    // The oldest row first: front, rear and interior.
    ASSERT_TRUE(p.WaitPlaying(0, record + "20240522_123456_NF.mp4"));
    ASSERT_TRUE(p.WaitPlaying(1, record + "20240522_123456_NR.mp4"));
    ASSERT_TRUE(p.WaitPlaying(2, record + "20240522_123456_NI.mp4"));
    EXPECT_TRUE(WaitFor([&] { return ChannelShown(p, 0) == 0 && ChannelShown(p, 1) == 1 && ChannelShown(p, 2) == 2; }));
    const TCatalogue& catalogue = p.Main().Catalogue();
    ASSERT_GE(p.Parts().now->RecordIndex(), 0);
    EXPECT_EQ(catalogue[p.Parts().now->RecordIndex()].FileName, "20240522_123456_NF");

    TViewLayoutController& layout = *p.Parts().layout;
    QWidget* views[] = {p.Parts().players->TheHandle(0), p.Parts().players->TheHandle(1),
                        p.Parts().players->TheHandle(2)};
    const QRect large = layout.FrontRect(), small = layout.RearRect();
    EXPECT_EQ(views[0]->geometry(), large);
    for (QWidget* v : {views[1], views[2]}) {
        EXPECT_TRUE(v->isVisible());
        EXPECT_TRUE(small.contains(v->geometry())) << v->objectName().toStdString();
        EXPECT_LT(v->width(), small.width());
    }
    EXPECT_FALSE(views[1]->geometry().intersects(views[2]->geometry()));
    EXPECT_EQ(views[1]->size(), views[2]->size());

    // In step: paused, and after a seek.
    const auto inStep = [&] {
        const int f0 = p.ShownFrame(0), f1 = p.ShownFrame(1), f2 = p.ShownFrame(2);
        return f0 >= 0 && f1 >= 0 && f2 >= 0 && std::abs(f0 - f1) <= 1 && std::abs(f0 - f2) <= 1;
    };
    p.Parts().now->Pause();
    EXPECT_TRUE(WaitFor(inStep)) << p.ShownFrame(0) << " " << p.ShownFrame(1) << " " << p.ShownFrame(2);
    p.Parts().now->Seek(2'000'000);
    EXPECT_TRUE(WaitFor([&] { return std::abs(p.ShownFrame(0) - 60) <= 1 && inStep(); }))
        << p.ShownFrame(0) << " " << p.ShownFrame(1) << " " << p.ShownFrame(2);

    // A click on the interior makes it the large view; key 1 gives the front back.
    QTest::mouseClick(views[2], Qt::LeftButton, {}, views[2]->rect().center());
    EXPECT_EQ(layout.LargeChannel(), 2);
    EXPECT_EQ(views[2]->geometry(), large);
    EXPECT_TRUE(small.contains(views[0]->geometry()));
    // The front's flip and zoom buttons now work on the interior, not the front.
    TFFPlayer& interior = p.Parts().players->ThePlayer(2);
    TFFPlayer& front = p.Parts().players->ThePlayer(0);
    p.Main().Ui().btnFlipFrontHorrizon->click();
    EXPECT_EQ(interior.VideoFilters(), "hflip");
    EXPECT_TRUE(front.VideoFilters().isEmpty());
    EXPECT_TRUE(p.Parts().picture->Flipped(2));
    p.Main().Ui().btnFlipFrontHorrizon->click();
    EXPECT_TRUE(interior.VideoFilters().isEmpty());
    p.Main().Ui().btnFlipVerticalFront->click();
    EXPECT_TRUE(interior.VerticalFlip());
    EXPECT_FALSE(front.VerticalFlip());
    p.Main().Ui().btnFlipVerticalFront->click();
    p.Main().Ui().btnZoomFront->click();
    QMouseEvent move(QEvent::MouseMove, QPointF(350, 250), views[2]->mapToGlobal(QPointF(350, 250)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(views[2], &move);
    EXPECT_EQ(interior.VideoFilters(), "crop=1/3*in_w:1/3*in_h:534:431");
    EXPECT_TRUE(front.VideoFilters().isEmpty());
    QTest::mouseClick(views[2], Qt::RightButton, {}, QPoint(350, 250));
    EXPECT_TRUE(interior.VideoFilters().isEmpty());
    EXPECT_EQ(p.Main().Ui().btnZoomFront->imageIndex(), 16);
    p.Main().activateWindow();
    QTest::keyClick(&p.Main(), Qt::Key_1);
    EXPECT_EQ(layout.LargeChannel(), 0);
    EXPECT_EQ(views[0]->geometry(), large);
    // The switch button steps the large view through the channels.
    for (const int next : {1, 2, 0}) {
        p.Main().Ui().btnSwitch->click();
        EXPECT_EQ(layout.LargeChannel(), next);
        EXPECT_EQ(views[next]->geometry(), large);
    }
    // A double click shows a small view's channel in full view; Escape leaves it.
    QTest::mouseDClick(views[2], Qt::LeftButton, {}, views[2]->rect().center());
    EXPECT_EQ(views[2]->geometry(), layout.FullViewRect());
    layout.EscapeKey();
    EXPECT_TRUE(WaitFor([&] { return views[2]->geometry() != layout.FullViewRect(); }));
    // The picture settings reach the interior as they reach the front.
    p.Main().Ui().trkBright->setValue(40);
    EXPECT_FALSE(front.VideoFilters().isEmpty());
    EXPECT_EQ(interior.VideoFilters(), front.VideoFilters());
    p.Main().Ui().trkBright->setValue(0);
    QTest::keyClick(&p.Main(), Qt::Key_1);

    // A recording of one channel (an event rear without its front): the two views
    // as always, the third hidden.
    const int single = RowNamed(list, "20240522_123508_ER");
    ASSERT_GE(single, 0);
    const QRect cell = list->visualRect(list->model()->index(single, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    p.ReleaseMouse();
    ASSERT_TRUE(p.WaitPlaying(0, record + "20240522_123508_ER.mp4"));
    EXPECT_FALSE(views[2]->isVisible());
    EXPECT_EQ(p.Parts().players->ThePlayer(2).PlayState(), psStop);
    EXPECT_EQ(views[0]->geometry(), large);
    EXPECT_EQ(views[1]->geometry(), small);
}

// A recording whose front and rear files have no sound: the interior's sound is
// heard, at the window's volume, and the meters show it; the next recording,
// whose front has sound, is heard from the front again.
TEST(OtherCameraCard, WithoutTheFrontsSoundTheFirstChannelWithSoundIsHeard)
{
    QTemporaryDir dir;
    cardgen::TCardSpec params = ThreeChannelSpec();
    params.iRecordings = 2;
    QString error;
    ASSERT_TRUE(cardgen::MakeFamilyCard(dir.path() + "/card", "letters", params, &error)) << error.toStdString();
    const QString record = dir.path() + "/card/Record/20240522_123456_N";
    for (const int channel : {0, 1}) {
        cardgen::TMediaSpec silent;
        silent.dSeconds = 3;
        silent.szFront = channel == 0 ? params.szFront : params.szRear;
        silent.bAudio = false;
        silent.iChannelNumber = channel;
        ASSERT_TRUE(cardgen::MakeMediaFile(record + (channel == 0 ? "F.mp4" : "R.mp4"), silent, &error))
            << error.toStdString();
    }

    TProgram p;
    p.Main().Ui().trkVolume->setValue(128);  // the blocks reach the hook at the output volume
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card/"));
    ASSERT_TRUE(p.WaitPlaying(2, record + "I.mp4"));
    TPlayers& players = *p.Parts().players;
    EXPECT_EQ(players.SoundChannel(), 2);
    EXPECT_FALSE(players.ThePlayer(2).DisableAudio());
    EXPECT_TRUE(players.ThePlayer(1).DisableAudio());
    // The card's tones peak at half and a quarter of full scale.
    const auto meters = [&](int left, int right) {
        return WaitFor(
            [&] {
                return std::abs(p.Main().Ui().prbLeft->Position() - left) <= 2 &&
                       std::abs(p.Main().Ui().prbRight->Position() - right) <= 2;
            },
            5000);
    };
    EXPECT_TRUE(meters(50, 25)) << p.Main().Ui().prbLeft->Position() << " " << p.Main().Ui().prbRight->Position();
    // Muted, the interior is silent too.
    p.Main().Ui().btnSound->click();
    EXPECT_TRUE(meters(0, 0)) << p.Main().Ui().prbLeft->Position();
    p.Main().Ui().btnSound->click();

    p.Parts().now->RequestPlay(1);
    ASSERT_TRUE(p.WaitPlaying(0, dir.path() + "/card/Record/20240522_123459_EF.mp4"));
    EXPECT_EQ(players.SoundChannel(), 0);
    EXPECT_TRUE(meters(50, 25));
}

// The evidence export of a three-channel recording offers each of its channels:
// all three go into one clip in a grid, each at the same moment; the snapshot
// then takes a still of each picked channel, and a pick of two is picture in
// picture.
TEST(OtherCameraCard, ThreeChannelsExportInAGridAndAStillOfEach)
{
    QTemporaryDir dir, out;
    cardgen::TCardSpec params = ThreeChannelSpec();
    params.iRecordings = 1;
    QString error;
    ASSERT_TRUE(cardgen::MakeFamilyCard(dir.path() + "/card", "letters", params, &error)) << error.toStdString();
    const QString record = dir.path() + "/card/Record/20240522_123456_N";

    TProgram p;
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card/"));
    ASSERT_TRUE(p.WaitPlaying(2, record + "I.mp4"));
    TNowPlaying& now = *p.Parts().now;
    now.Pause();
    now.Seek(1'000'000);
    ASSERT_TRUE(WaitFor([&] { return p.ShownFrame(0) == 30; }));

    TEvidenceDialog* dialog = p.Main().Evidence().OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->cmbChannels->isVisibleTo(dialog));
    ASSERT_EQ(dialog->chkChannels.size(), 3u);
    for (const auto& [channel, box] : dialog->chkChannels) EXPECT_TRUE(box->isChecked()) << int(channel);
    const TTextTables& texts = p.Main().TextTables();
    EXPECT_EQ(dialog->chkChannels[2].second->text(), texts.Text(330));  // "Interior"
    EXPECT_EQ(dialog->cmbLayout->itemText(0), texts.Text(335));         // "Grid"
    dialog->chkTime->setChecked(false);
    dialog->chkSpeed->setChecked(false);
    dialog->chkPosition->setChecked(false);
    dialog->edtFolder->setText(out.path());
    const QString grid = dialog->Options().output;
    int said = p.messages.size();
    dialog->accept();
    ASSERT_TRUE(WaitFor([&] { return p.messages.size() > said; }, 60000));
    ASSERT_TRUE(QFileInfo(grid).isFile()) << p.messages.last().toStdString();
    const QImage picture = ClipFrame(grid, 30);
    ASSERT_EQ(picture.size(), QSize(640, 360));
    for (int c = 0; c < 3; ++c) {
        const QImage cell = picture.copy(c % 2 * 320, c / 2 * 180, 320, 180);
        EXPECT_EQ(cardgen::DecodeChannelNumber(cell), c);
        EXPECT_EQ(cardgen::DecodeFrameNumber(cell), 30) << c;
    }

    // The snapshot takes the channels picked last, each at the moment shown.
    QSignalSpy saved(&p.Main().Evidence(), &TEvidenceController::SnapshotSaved);
    p.Main().Evidence().SnapshotClick();
    ASSERT_TRUE(WaitFor([&] { return saved.count() == 1; }, 30000));
    const QStringList stills = saved.at(0).at(0).toStringList();
    ASSERT_EQ(stills.size(), 3);
    const char* const names[] = {"_FRONT.png", "_REAR.png", "_INTERIOR.png"};
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(stills[c].endsWith(names[c])) << stills[c].toStdString();
        const QImage still(stills[c]);
        EXPECT_EQ(cardgen::DecodeChannelNumber(still), c);
        EXPECT_EQ(cardgen::DecodeFrameNumber(still), 30);
    }

    // Front and interior picked, the choices remembered: the interior inside the front.
    dialog = p.Main().Evidence().OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->edtFolder->text(), out.path());
    dialog->chkChannels[1].second->setChecked(false);
    EXPECT_EQ(dialog->cmbLayout->itemText(0), texts.Text(211));  // "Side by side"
    dialog->cmbLayout->setCurrentIndex(1);
    dialog->edtName->setText("pip.mp4");
    said = p.messages.size();
    dialog->accept();
    ASSERT_TRUE(WaitFor([&] { return p.messages.size() > said; }, 60000));
    const QImage pip = ClipFrame(out.filePath("pip.mp4"), 0);
    ASSERT_EQ(pip.size(), QSize(320, 180));
    EXPECT_EQ(cardgen::DecodeChannelNumber(pip), 0);
    EXPECT_EQ(cardgen::DecodeChannelNumber(pip.copy(320 - 4 - 106, 180 - 4 - 60, 106, 60)), 2);
}

// A car's six cameras: all six play at once, each view showing its own camera,
// the front large and the others in a grid; key 6 makes the last one large. The
// recordings follow each other as one drive: every camera goes on into the next
// recording in step, a recording that lacks a camera shows one view less, and
// the events the car wrote sit on the trip bar at their moments. A recording of the
// front and one side camera shows the side camera where the rear view stands.
TEST(OtherCameraCard, SixCamerasPlayInStepAndFollowOnTogether)
{
    QTemporaryDir dir;
    cardgen::TCardSpec params;
    params.iSeconds = 2;
    params.iRecordings = 2;
    params.szFront = {256, 192};
    QString error;
    ASSERT_TRUE(cardgen::MakeFamilyCard(dir.path() + "/card", "sixcam", params, &error)) << error.toStdString();
    const QString recent = dir.path() + "/card/SixCam/RecentClips/";
    const char* const marks[] = {"front", "back", "left_repeater", "right_repeater", "left_pillar", "right_pillar"};
    // The sentry recording keeps only its front and left repeater.
    const QString sentry = dir.path() + "/card/SixCam/SentryClips/2024-05-22_13-35-04/2024-05-22_13-35-04-";
    for (const char* gone : {"back", "right_repeater", "left_pillar", "right_pillar"})
        ASSERT_TRUE(QFile::remove(sentry + gone + ".mp4")) << gone;

    TProgram p;
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card/"));
    ASSERT_EQ(p.Main().Ui().grdFiles->model()->rowCount(), 5);  // one row a recording
    for (int c = 0; c < 6; ++c)
        ASSERT_TRUE(p.WaitPlaying(c, recent + "2024-05-22_13-34-56-" + marks[c] + ".mp4")) << marks[c];
    EXPECT_TRUE(WaitFor([&] {
        for (int c = 0; c < 6; ++c)
            if (ChannelShown(p, c) != c) return false;
        return true;
    })) << ChannelShown(p, 0)
        << ChannelShown(p, 1) << ChannelShown(p, 2) << ChannelShown(p, 3) << ChannelShown(p, 4) << ChannelShown(p, 5);

    TViewLayoutController& layout = *p.Parts().layout;
    const auto view = [&](int c) { return p.Parts().players->TheHandle(c); };
    EXPECT_EQ(view(0)->geometry(), layout.FrontRect());
    for (int c = 1; c < 6; ++c) {
        EXPECT_TRUE(layout.RearRect().contains(view(c)->geometry())) << marks[c];
        for (int d = c + 1; d < 6; ++d) EXPECT_FALSE(view(c)->geometry().intersects(view(d)->geometry()));
    }
    p.Main().activateWindow();
    QTest::keyClick(&p.Main(), Qt::Key_6);
    EXPECT_EQ(view(5)->geometry(), layout.FrontRect());
    EXPECT_TRUE(layout.RearRect().contains(view(0)->geometry()));

    // The drive goes on: every camera into the next recording, in step.
    for (int c = 0; c < 6; ++c)
        ASSERT_TRUE(p.WaitPlaying(c, recent + "2024-05-22_13-34-58-" + marks[c] + ".mp4", 15000)) << marks[c];
    p.Parts().now->Pause();
    EXPECT_TRUE(WaitFor([&] {
        const int f0 = p.ShownFrame(0);
        for (int c = 1; c < 6; ++c)
            if (f0 < 0 || std::abs(p.ShownFrame(c) - f0) > 1) return false;
        return true;
    })) << p.ShownFrame(0)
        << " " << p.ShownFrame(3) << " " << p.ShownFrame(5);

    // The saved recording without its right repeater: five views, the fourth camera's dark.
    const QString saved = dir.path() + "/card/SixCam/SavedClips/2024-05-22_13-35-00/2024-05-22_13-35-02-";
    p.Parts().now->RequestPlay(3);
    ASSERT_TRUE(p.WaitPlaying(0, saved + "front.mp4"));
    ASSERT_TRUE(p.WaitPlaying(5, saved + "right_pillar.mp4"));
    EXPECT_EQ(p.Parts().players->ThePlayer(3).PlayState(), psStop);
    EXPECT_FALSE(view(3)->isVisible());
    EXPECT_EQ(layout.Channels(), (QList<int>{0, 1, 2, 4, 5}));

    // Front and left repeater: the repeater where the rear view stands.
    p.Parts().now->RequestPlay(4);
    ASSERT_TRUE(p.WaitPlaying(2, sentry + "left_repeater.mp4"));
    EXPECT_EQ(layout.Channels(), (QList<int>{0, 2}));
    EXPECT_EQ(view(0)->geometry(), layout.FrontRect());
    EXPECT_EQ(view(2)->geometry(), layout.RearRect());
    EXPECT_TRUE(view(2)->isVisible());
    EXPECT_FALSE(view(1)->isVisible());

    // The car's two events, on the bar of the drive at their moments.
    std::vector<int64_t> cameraEvents;
    for (const TTripEvent& e : p.Parts().trip->Events())
        if (e.kind == TEventKind::CameraEvent) cameraEvents.push_back(e.iAtMs);
    EXPECT_EQ(cameraEvents, (std::vector<int64_t>{5000, 9000}));
}
