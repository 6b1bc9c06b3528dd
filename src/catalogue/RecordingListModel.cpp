/*
 * Holds the recording list as a table whose rows are kept in date order at all times. Records are
 * turned into display rows by ListRowOf, then enter singly through AppendRow or in bulk through
 * AppendRows; both rely on the existing rows being sorted and leave them so. Captions and type
 * texts can be replaced in place when the language changes, without touching the order. Each
 * change is announced to the attached views through the matching Qt model signals.
 */
#include "RecordingListModel.h"

#include "FileData.h"
#include "PathBytes.h"

#include <QBrush>
#include <algorithm>

namespace vistrak {

namespace {

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Indexed by column number, so the entries must stay in the order of the col... constants.
const TListColumnInfo kColumns[kListColumnCount] = {
    {"colCheckBox", "", false, 20, kCentre},
    {"colFileName", "File Name", true, 149, kLeft},
    {"colDateTime", "Date Time", true, 148, kCentre},
    {"colSize", "Size", true, 73, kRight},
    {"colType", "Video Type", true, 95, kCentre},
    {"colResol", "Info.", false, 52, kCentre},
    {"colDuration", "Size", false, 59, kRight},
    {"colFandR", "F / R", false, 47, kCentre},
    {"colDir", "경로", false, 100, kLeft},
    {"colMP4RearFile", "", false, 0, kLeft},
};

struct TCaptions {
    const char* lang;
    const char* fileName;
    const char* dateTime;
    const char* size;
    const char* type;
};
const TCaptions kCaptions[] = {
    {"KOR", "파일이름", "파일일시", "크기", "비디오타입"},
    {"ENG", "File Name", "Date Time", "Size", "Video Type"},
    {"JAP", "ファイル名", "ファイル日付", "サイズ", "ビデオタイプ"},
};

// Compares text, which gives time order because "yyyy-MM-dd hh:nn:ss" runs from the largest unit
// to the smallest with fixed widths. Rows without a date come first.
bool EarlierDate(const TListRow& a, const TListRow& b) { return a.sDateTime < b.sDateTime; }

}  // namespace

// The column is not checked; it must be from 0 to kListColumnCount - 1.
const TListColumnInfo& ListColumnInfo(int column) { return kColumns[column]; }

// Does not set typeTag. ApplyTypeTexts passes over rows where that is 0, so a row that should
// follow a language change needs its tag set separately.
TListRow ListRowOf(const TFileData& record)
{
    // The paths keep the file system's bytes (see PathBytes.h); the name is only shown.
    TListRow row;
    row.FileName = DisplayName(PathFromBytes(record.FileName));
    row.sDateTime = QString::fromStdString(record.sDateTime);
    row.sFileSize = QString::fromStdString(record.sFileSize);
    row.sType = QString::fromStdString(record.sType);
    row.Dir = PathFromBytes(record.Dir);
    row.sRearFile = PathFromBytes(record.sRearFile);
    for (const TChannelFile& c : record.arrExtraChannels)
        row.extraChannels.emplace_back(c.channel, PathFromBytes(c.path));
    return row;
}

TRecordingListModel::TRecordingListModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (int c = 0; c < kListColumnCount; ++c) m_captions[c] = QString::fromUtf8(kColumns[c].caption);
}

// A valid parent is a cell, and cells of a table have no children, hence 0 here and in
// columnCount.
int TRecordingListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int TRecordingListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kListColumnCount;
}

QVariant TRecordingListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(kColumns[index.column()].alignment);
    if (role == Qt::ForegroundRole) return QBrush(Qt::white);
    if (role != Qt::DisplayRole) return {};
    const TListRow& r = RowAt(index.row());
    switch (index.column()) {
    case colFileName: return r.FileName;
    case colDateTime: return r.sDateTime;
    case colSize: return r.sFileSize;
    case colType: return r.sType;
    case colDir: return r.Dir;
    case colMP4RearFile: return r.sRearFile;
    default: return QString();  // columns that are never filled
    }
}

QVariant TRecordingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kListColumnCount) return {};
    if (role == Qt::DisplayRole) return m_captions[section];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

void TRecordingListModel::Clear()
{
    if (m_rows.empty()) return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TRecordingListModel::AppendRow(const TListRow& row)
{
    // upper_bound finds the place behind rows of the same date, so equal dates keep their order of
    // arrival. With 10:00, 11:00, 11:00 present, another 11:00 goes to position 3.
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row, EarlierDate);
    const int pos = static_cast<int>(at - m_rows.begin());
    // Views must be told the position before the vector changes, and endInsertRows must follow the
    // insertion.
    beginInsertRows({}, pos, pos);
    m_rows.insert(at, row);
    endInsertRows();
}

void TRecordingListModel::AppendRows(const std::vector<TListRow>& rows)
{
    if (rows.empty()) return;
    // One reset replaces a signal for each row, which matters for a large scan; the price is that
    // views drop their selection and current item.
    beginResetModel();
    const size_t oldCount = m_rows.size();
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    // Only the new tail is sorted, then merged with the already sorted front. Both steps are
    // stable and old rows go before new ones of the same date, so the result is the same as
    // calling AppendRow for each row in turn.
    std::stable_sort(m_rows.begin() + static_cast<long>(oldCount), m_rows.end(), EarlierDate);
    std::inplace_merge(m_rows.begin(), m_rows.begin() + static_cast<long>(oldCount), m_rows.end(), EarlierDate);
    endResetModel();
}

// An unknown language code leaves the captions as they are. The signal covers the range from
// colFileName to colType, so the four translated columns must stay next to each other.
void TRecordingListModel::ApplyColumnCaptions(const QString& lang)
{
    for (const TCaptions& c : kCaptions) {
        if (lang != QLatin1String(c.lang)) continue;
        m_captions[colFileName] = QString::fromUtf8(c.fileName);
        m_captions[colDateTime] = QString::fromUtf8(c.dateTime);
        m_captions[colSize] = QString::fromUtf8(c.size);
        m_captions[colType] = QString::fromUtf8(c.type);
        emit headerDataChanged(Qt::Horizontal, colFileName, colType);
    }
}

void TRecordingListModel::ApplyTypeTexts(const std::function<QString(int tag)>& text)
{
    // Collects the changed rows into one range for a single signal: changes in rows 2 and 5
    // announce 2 to 5, unchanged rows between them included. Nothing is sent when no text differs.
    // Sorting is not needed again, as the order depends on the date alone.
    int first = -1, last = -1;
    for (int i = 0; i < Count(); ++i) {
        TListRow& r = m_rows[static_cast<size_t>(i)];
        if (r.typeTag == 0) continue;
        const QString t = text(r.typeTag);
        if (t == r.sType) continue;
        r.sType = t;
        if (first < 0) first = i;
        last = i;
    }
    if (first >= 0) emit dataChanged(index(first, colType), index(last, colType));
}

}  // namespace vistrak
