#pragma once
// Drag and drop of a source onto a window: a card, a folder or a file dropped
// there opens as if it had been chosen in the media dialog.
#include "RecentSources.h"

#include <QObject>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace vistrak {

// What a dropped local path opens: the root of a mounted volume other than "/"
// (a card in its reader) as a drive, any other folder as a folder (both with a
// trailing "/"), a file as a single file; nothing for a path that does not exist.
std::optional<TRecentSource> SourceForDroppedPath(const QString& path);
// The first local path of a drop that opens something; nothing otherwise.
std::optional<TRecentSource> SourceForDrop(const QMimeData* mime);

// Makes `window` take drops of sources and hands each one to `open`.
class TSourceDropTarget : public QObject {
    Q_OBJECT
public:
    TSourceDropTarget(QWidget* window, std::function<void(const TRecentSource&)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void(const TRecentSource&)> m_open;
};

}  // namespace vistrak
