#pragma once
// The trips of the listed recordings as a table: start, length, distance (blank
// without GPS) and the number of recordings, one row per trip, oldest first.
#include "TripGrouping.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace vistrak {

class TTripListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colStart, colLength, colDistance, colCount, kColumns };

    explicit TTripListModel(QObject* parent = nullptr);
    // startTexts: the list's date time of each trip's first recording.
    void SetTrips(std::vector<TTrip> trips, const std::vector<QString>& startTexts);
    // Sets trip `row` (an existing row changes in place; row == rowCount() appends).
    void SetTrip(int row, TTrip trip, const QString& startText);
    // Removes the trips from `count` on.
    void KeepFirst(int count);
    const TTrip& TripAt(int row) const { return m_trips[static_cast<size_t>(row)]; }
    void SetCaptions(const QStringList& captions);  // four, in column order

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "h:mm:ss" of a length; "1.2 km" (or "850 m") of a distance, empty below 0.
    static QString LengthText(int64_t ms);
    static QString DistanceText(double metres);

private:
    std::vector<TTrip> m_trips;
    std::vector<QString> m_starts;
    QStringList m_captions{"Start", "Length", "Distance", "Recordings"};
};

}  // namespace vistrak
