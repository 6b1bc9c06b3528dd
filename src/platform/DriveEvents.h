#pragma once
// Drive and media notifications, each with the root ("/media/card/") of the volume
// concerned. Delivered on the thread that owns the object (the window thread).
// The real source is TDriveMonitor; tests emit the signals of a plain instance.
#include <QObject>
#include <QString>
#include <string>
#include <vector>

namespace vistrak {

class TDriveEventSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void DriveAdded(const QString& root);
    void DriveRemoved(const QString& root);
    void MediaInserted(const QString& root);
    void MediaRemoved(const QString& root);
};

enum class TDriveEventKind { DriveAdded, DriveRemoved, MediaInserted, MediaRemoved };

struct TDriveEvent {
    TDriveEventKind kind;
    std::string root;
    bool operator==(const TDriveEvent&) const = default;
};

// One look at the system: the storage volumes mounted (root -> disk name, empty
// for a volume without a block disk) and the disks present.
struct TDriveSnapshot {
    std::vector<std::pair<std::string, std::string>> volumes;
    std::vector<std::string> disks;
};

// The events between two looks. A volume that appears is "media inserted" when its
// disk was present before (a card put into a reader that was there), otherwise
// "drive added"; a volume that disappears is "media removed" when its disk is still
// present, otherwise "drive removed".
std::vector<TDriveEvent> DiffDriveSnapshots(const TDriveSnapshot& before, const TDriveSnapshot& after);

}  // namespace vistrak
