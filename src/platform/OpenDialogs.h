#pragma once
// Dialogs that are opened and not waited for: the caller goes on at once (no
// event loop of its own runs while they are shown), and the answer comes later
// from the event loop.
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vistrak {

// When the dialog closes, the window of `parent` becomes the active window
// again. Without a window manager nobody else gives the focus back, and the
// window's keys would do nothing until a click.
void FocusBackOnClose(QDialog* dialog, QWidget* parent);

// A window-modal box with one text and an OK button; it deletes itself when closed.
void OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title = {});

// Opens the file dialog and, once it is closed, answers with what `chosen` makes
// of it (nothing when it was cancelled); the dialog goes then. The answer never
// comes when the dialog's parent went away first.
void OpenFileDialog(QFileDialog* dialog, std::function<std::optional<QString>(QFileDialog*)> chosen,
                    std::function<void(const std::optional<QString>&)> answer);

}  // namespace vistrak
