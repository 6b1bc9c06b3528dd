#pragma once
// The recording list's table: one row per listed recording, holding copies of the
// record's fields, always in ascending order of the date-time text (rows with the
// same text keep the order in which they were appended).
#include "FileData.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace vistrak {

// Columns of grdFiles, in this order; some are hidden in the view.
enum TListColumn {
    colCheckBox,
    colFileName,
    colDateTime,
    colSize,
    colType,
    colResol,
    colDuration,
    colFandR,
    colDir,
    colMP4RearFile,
    kListColumnCount
};

struct TListColumnInfo {
    const char* name;     // the column's name in the list
    const char* caption;  // designed caption (UTF-8)
    bool shown;
    int width;
    Qt::Alignment alignment;
};
const TListColumnInfo& ListColumnInfo(int column);

struct TListRow {
    QString FileName, sDateTime, sFileSize, sType, Dir, sRearFile;
    int typeTag = 0;  // text tag behind sType (kTagType... of NamingRules.h), 0: none
    // The recording set's other channels (interior, sides), in channel order.
    std::vector<std::pair<TChannelName, QString>> extraChannels;
};
TListRow ListRowOf(const TFileData& record);

class TRecordingListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRecordingListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Clear();
    // Adds one row at its place in date-time order.
    void AppendRow(const TListRow& row);
    // Adds many rows at once (one reset of the view).
    void AppendRows(const std::vector<TListRow>& rows);
    const TListRow& RowAt(int row) const { return m_rows[static_cast<size_t>(row)]; }
    int Count() const { return static_cast<int>(m_rows.size()); }

    // Captions of the four shown columns (file name, date time, size, type) in a
    // language: "KOR", "ENG" or "JAP"; other codes leave the captions unchanged.
    void ApplyColumnCaptions(const QString& lang);
    QString ColumnCaption(int column) const { return m_captions[column]; }
    // The type column in another language: every row with a type tag takes
    // text(tag) as its type text.
    void ApplyTypeTexts(const std::function<QString(int tag)>& text);

private:
    std::vector<TListRow> m_rows;
    QString m_captions[kListColumnCount];
};

}  // namespace vistrak
