/*
 * Presents trips as a flat, read-only table and formats their length and distance for display.
 * Trips and start texts sit in two parallel vectors indexed by row, so every change touches both.
 * Changes are announced to attached views through the model's reset, insert, remove and data
 * signals.
 */
#include "TripListModel.h"

#include <algorithm>
#include <cmath>

namespace vistrak {

TTripListModel::TTripListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TTripListModel::SetTrips(std::vector<TTrip> trips, const std::vector<QString>& startTexts)
{
    beginResetModel();
    m_trips = std::move(trips);
    m_starts = startTexts;
    // Missing start texts become empty and surplus ones are dropped, so data() can index this
    // vector with any trip's row.
    m_starts.resize(m_trips.size());
    endResetModel();
}

void TTripListModel::SetTrip(int row, TTrip trip, const QString& startText)
{
    // A row beyond the end is ignored, since appending it would leave a hole.
    if (row < 0 || row > rowCount()) return;
    if (row == rowCount()) {
        beginInsertRows({}, row, row);
        m_trips.push_back(std::move(trip));
        m_starts.push_back(startText);
        endInsertRows();
        return;
    }
    m_trips[static_cast<size_t>(row)] = std::move(trip);
    m_starts[static_cast<size_t>(row)] = startText;
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void TTripListModel::KeepFirst(int count)
{
    count = std::max(count, 0);
    if (count >= rowCount()) return;
    // The last row is inclusive: keeping 2 of 5 rows removes rows 2 to 4.
    beginRemoveRows({}, count, rowCount() - 1);
    m_trips.resize(static_cast<size_t>(count));
    m_starts.resize(static_cast<size_t>(count));
    endRemoveRows();
}

void TTripListModel::SetCaptions(const QStringList& captions)
{
    // headerData() indexes the captions by section without checking their number, so a list of
    // another size must not get in.
    if (captions.size() != kColumns) return;
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

int TTripListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_trips.size());
}

int TTripListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QString TTripListModel::LengthText(int64_t ms)
{
    // Part seconds are cut off, not rounded: 3725900 ms is 3725 s and reads "1:02:05". A negative
    // length reads "0:00:00".
    const int64_t s = std::max<int64_t>(0, ms) / 1000;
    return QString("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
}

QString TTripListModel::DistanceText(double metres)
{
    if (metres < 0) return {};
    // The unit is chosen before rounding, so 999.6 reads "1000 m", while 1234 reads "1.2 km".
    if (metres < 1000) return QString("%1 m").arg(static_cast<int>(std::lround(metres)));
    return QString("%1 km").arg(metres / 1000.0, 0, 'f', 1);
}

QVariant TTripListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TTrip& t = m_trips[static_cast<size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == colStart ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                          : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case colStart: return m_starts[static_cast<size_t>(index.row())];
    case colLength: return LengthText(t.iLengthMs);
    case colDistance: return DistanceText(t.dDistanceM);
    case colCount: return t.Count();
    default: return {};
    }
}

QVariant TTripListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
    return m_captions[section];
}

}  // namespace vistrak
