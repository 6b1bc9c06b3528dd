// Another camera's card played by the real window: a recording of the type-letter
// layout with front, rear and interior channels plays all three at once.
#include "CardFamilies.h"
#include "FileData.h"
#include "MediaGen.h"
#include "PlaybackFixture.h"
#include "VideoView.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

int MarkShown(TProgram& p, int channel)
{
    TFFVideoView* view = TFFVideoView::ForPanel(p.Parts().players->TheHandle(channel));
    return view ? cardgen::DecodeChannelMark(view->CurrentImage()) : -1;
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
// makes another the large one, and a recording of two channels shows two views.
TEST(OtherCameraCard, ThreeChannelsPlayAtOnceInStep)
{
    QTemporaryDir dir;
    cardgen::TCardSpec params;
    params.iSeconds = 3;
    params.szFront = {320, 180};
    params.szRear = {256, 144};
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
    EXPECT_TRUE(WaitFor([&] { return MarkShown(p, 0) == 0 && MarkShown(p, 1) == 1 && MarkShown(p, 2) == 1; }));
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
    p.Main().activateWindow();
    QTest::keyClick(&p.Main(), Qt::Key_1);
    EXPECT_EQ(layout.LargeChannel(), 0);
    EXPECT_EQ(views[0]->geometry(), large);

    // A recording of two channels: the two views as always, the third hidden.
    const int pair = RowNamed(list, "20240522_123459_EF");
    ASSERT_GE(pair, 0);
    const QRect cell = list->visualRect(list->model()->index(pair, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    p.ReleaseMouse();
    ASSERT_TRUE(p.WaitPlaying(1, record + "20240522_123459_ER.mp4"));
    EXPECT_FALSE(views[2]->isVisible());
    EXPECT_EQ(p.Parts().players->ThePlayer(2).PlayState(), psStop);
    EXPECT_EQ(views[0]->geometry(), large);
    EXPECT_EQ(views[1]->geometry(), small);
}
