/*
 * Checks the table model behind the recording list and the view set up on top of it. Rows go in
 * through the append calls and are read back through the standard model interface, by column and
 * role, as a view would read them. The last test creates a real QTableView, so a QApplication must
 * exist before it runs.
 */
#include "CatalogueController.h"
#include "RecordingListModel.h"

#include <QBrush>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace vistrak {
namespace {

// Sets only what the ordering tests need; the other fields keep their defaults.
TListRow Row(const char* name, const char* date)
{
    TListRow r;
    r.FileName = name;
    r.sDateTime = date;
    r.Dir = QString("/card/") + name;
    return r;
}

QStringList Names(const TRecordingListModel& m)
{
    QStringList out;
    for (int i = 0; i < m.Count(); ++i) out << m.data(m.index(i, colFileName)).toString();
    return out;
}

TEST(RecordingListModel, RowsAppearInDateOrderTiesKeepAppendOrder)
{
    TRecordingListModel m;
    // Appended rows are merged into the order, not put at the end: this batch gives a, c, d. Then
    // b goes between a and c, e follows d because it ties with c and d, and the last batch goes to
    // both ends.
    m.AppendRows({Row("c", "2019-05-22 12:00:00"), Row("a", "2019-05-21 08:00:00"), Row("d", "2019-05-22 12:00:00")});
    m.AppendRow(Row("b", "2019-05-21 09:00:00"));
    m.AppendRow(Row("e", "2019-05-22 12:00:00"));
    m.AppendRows({Row("0", "2018-01-01 00:00:00"), Row("f", "2020-01-01 00:00:00")});
    EXPECT_EQ(Names(m), (QStringList{"0", "a", "b", "c", "d", "e", "f"}));
    m.Clear();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(RecordingListModel, ColumnsHoldTheRowCopies)
{
    TRecordingListModel m;
    // The values are matched by position, so they depend on the order in which TListRow declares
    // its fields.
    TListRow r{"N", "2019-05-22 12:34:56", "1,024 k", "Normal", "/card/NA.MP4", "/card/NB.MP4", 0, {}};
    m.AppendRow(r);
    ASSERT_EQ(m.columnCount(), kListColumnCount);
    const struct {
        int col;
        QString text;
        Qt::Alignment align;
    } cells[] = {
        {colCheckBox, "", Qt::AlignCenter},
        {colFileName, "N", Qt::AlignLeft | Qt::AlignVCenter},
        {colDateTime, "2019-05-22 12:34:56", Qt::AlignCenter},
        {colSize, "1,024 k", Qt::AlignRight | Qt::AlignVCenter},
        {colType, "Normal", Qt::AlignCenter},
        {colResol, "", Qt::AlignCenter},
        {colDuration, "", Qt::AlignRight | Qt::AlignVCenter},
        {colFandR, "", Qt::AlignCenter},
        {colDir, "/card/NA.MP4", Qt::AlignLeft | Qt::AlignVCenter},
        {colMP4RearFile, "/card/NB.MP4", Qt::AlignLeft | Qt::AlignVCenter},
    };
    // The check box, resolution, duration and front-and-rear columns have no text for this row but
    // still report their alignment and colour.
    for (const auto& c : cells) {
        const QModelIndex i = m.index(0, c.col);
        EXPECT_EQ(m.data(i).toString(), c.text) << c.col;
        EXPECT_EQ(m.data(i, Qt::TextAlignmentRole).value<Qt::Alignment>(), c.align) << c.col;
        EXPECT_EQ(m.data(i, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
        EXPECT_FALSE(m.flags(i) & Qt::ItemIsEditable);
    }
}

TEST(RecordingListModel, CaptionsFollowTheLanguage)
{
    TRecordingListModel m;
    auto caps = [&] {
        QStringList c;
        for (int col : {colFileName, colDateTime, colSize, colType}) c << m.headerData(col, Qt::Horizontal).toString();
        return c;
    };
    // English captions apply before any language has been set.
    EXPECT_EQ(caps(), (QStringList{"File Name", "Date Time", "Size", "Video Type"}));
    m.ApplyColumnCaptions("JAP");
    EXPECT_EQ(caps(), (QStringList{"ファイル名", "ファイル日付", "サイズ", "ビデオタイプ"}));
    m.ApplyColumnCaptions("KOR");
    EXPECT_EQ(caps(), (QStringList{"파일이름", "파일일시", "크기", "비디오타입"}));
    // With an empty language the captions are Korean.
    m.ApplyColumnCaptions("");
    EXPECT_EQ(caps()[0], "파일이름");
    EXPECT_EQ(m.headerData(colDir, Qt::Horizontal).toString(), "경로");
    // The caption is centred although the cells of this column are aligned left.
    EXPECT_EQ(m.headerData(colFileName, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::Alignment(Qt::AlignCenter));
}

TEST(RecordingListView, ColumnsWidthsRowsAndSelection)
{
    QTableView view;
    TRecordingListModel m;
    // The view is set up while the model is still empty, so the row height checked below must also
    // hold for rows added later.
    SetupRecordingListView(&view, &m);
    m.AppendRow(Row("a", "2019-05-21 08:00:00"));
    const struct {
        int col;
        bool shown;
        int width;
    } cols[] = {{colCheckBox, false, 20}, {colFileName, true, 149},  {colDateTime, true, 148}, {colSize, true, 73},
                {colType, true, 95},      {colResol, false, 52},     {colDuration, false, 59}, {colFandR, false, 47},
                {colDir, false, 100},     {colMP4RearFile, false, 0}};
    for (const auto& c : cols) {
        EXPECT_EQ(view.isColumnHidden(c.col), !c.shown) << c.col;
        // Qt reports a width of 0 for a hidden column, so the widths listed for hidden columns are
        // not compared.
        if (c.shown) {
            EXPECT_EQ(view.columnWidth(c.col), c.width) << c.col;
        }
    }
    EXPECT_EQ(view.rowHeight(0), 22);
    EXPECT_EQ(view.horizontalHeader()->height(), 23);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    // With sorting by header click off, the rows stay in the model's date order.
    EXPECT_FALSE(view.isSortingEnabled());
}

}  // namespace
}  // namespace vistrak
