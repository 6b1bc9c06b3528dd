// Another camera's card played by the real window: a front/rear pair of the
// type-letter layout plays its rear in the rear view, and the row of its interior
// channel plays the front with the interior file in the rear view.
#include "CardFamilies.h"
#include "FileData.h"
#include "MediaGen.h"
#include "PlaybackFixture.h"
#include "VideoView.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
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

TEST(OtherCameraCard, PairAndInteriorChannelPlayFrontAndRear)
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
    ASSERT_EQ(list->model()->rowCount(), 6);
    // The oldest row first: the normal pair.
    ASSERT_TRUE(p.WaitPlaying(0, record + "20240522_123456_NF.mp4"));
    ASSERT_TRUE(p.WaitPlaying(1, record + "20240522_123456_NR.mp4"));
    EXPECT_TRUE(WaitFor([&] { return MarkShown(p, 0) == 0 && MarkShown(p, 1) == 1; }));
    const TCatalogue& catalogue = p.Main().Catalogue();
    ASSERT_GE(p.Parts().now->RecordIndex(), 0);
    EXPECT_EQ(catalogue[p.Parts().now->RecordIndex()].FileName, "20240522_123456_NF");

    const int interior = RowNamed(list, "20240522_123456_NI");
    ASSERT_GE(interior, 0);
    const QRect cell = list->visualRect(list->model()->index(interior, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    p.ReleaseMouse();
    ASSERT_TRUE(p.WaitPlaying(1, record + "20240522_123456_NI.mp4"));
    ASSERT_TRUE(p.WaitPlaying(0, record + "20240522_123456_NF.mp4"));
    EXPECT_EQ(p.Parts().now->CurrentRow(), interior);
    EXPECT_TRUE(WaitFor([&] { return MarkShown(p, 0) == 0 && MarkShown(p, 1) == 1; }));
    // The record in the players is the interior row's (its rear is what an export takes).
    ASSERT_GE(p.Parts().now->RecordIndex(), 0);
    EXPECT_EQ(catalogue[p.Parts().now->RecordIndex()].FileName, "20240522_123456_NI");
    EXPECT_EQ(catalogue[p.Parts().now->RecordIndex()].sRearFile, (record + "20240522_123456_NI.mp4").toStdString());
}
