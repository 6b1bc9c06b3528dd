/*
 * Turns drops on a window into sources to open. The event filter asks SourceForDrop about the
 * dragged data at every enter, move and drop event, and SourceForDrop passes local paths to
 * SourceForDroppedPath until one yields a source. The drop itself only queues the call to the open
 * callback.
 */
#include "SourceDrop.h"

#include "PathBytes.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace vistrak {

std::optional<TRecentSource> SourceForDroppedPath(const QString& path)
{
    // By the path's bytes: a name need not be UTF-8.
    if (!ExistsAt(path)) return std::nullopt;
    const QString clean = QDir::cleanPath(AbsolutePathOf(path));
    if (IsFileAt(clean)) return TRecentSource{TSourceKind::File, clean};
    if (!IsFolderAt(clean)) return std::nullopt;
    const QStorageInfo volume(clean);
    // QStorageInfo describes the volume that holds the path, so validity alone proves nothing.
    // With a card mounted at /media/CARD, that path is a Drive and /media/CARD/DCIM is a Folder.
    const bool volumeRoot = volume.isValid() && QDir::cleanPath(volume.rootPath()) == clean && clean != "/";
    return TRecentSource{volumeRoot ? TSourceKind::Drive : TSourceKind::Folder, clean + '/'};
}

std::optional<TRecentSource> SourceForDrop(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls()) return std::nullopt;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        if (auto source = SourceForDroppedPath(PathOfLocalUrl(url))) return source;
    }
    return std::nullopt;
}

TSourceDropTarget::TSourceDropTarget(QWidget* window, std::function<void(const TRecentSource&)> open)
    : QObject(window), m_window(window), m_open(std::move(open))
{
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
}

bool TSourceDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window) return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast fits both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (SourceForDrop(drag->mimeData())) drag->acceptProposedAction();
        else drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto source = SourceForDrop(drop->mimeData());
        if (!source) {
            drop->ignore();
            return true;
        }
        // The timer below has this object as its context: if the window is destroyed first, taking
        // this child with it, the callback is not called.
        drop->acceptProposedAction();
        // Opened once the drag has finished, so the source's scan and the first
        // recording's play run do not run inside the drag's own event loop.
        QTimer::singleShot(0, this, [this, s = *source] { m_open(s); });
        return true;
    }
    default: return false;
    }
}

}  // namespace vistrak
