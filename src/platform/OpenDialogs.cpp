/*
 * Shows dialogs with open(), so the result arrives through the finished signal; both openers also
 * arrange for focus to return to the parent's window.
 */
#include "OpenDialogs.h"

#include <utility>

namespace vistrak {

void FocusBackOnClose(QDialog* dialog, QWidget* parent)
{
    if (!parent) return;
    // The window is the connection's context, so the lambda is dropped with it and never uses a
    // dead pointer.
    QObject::connect(dialog, &QDialog::finished, parent->window(), [window = parent->window()] {
        if (window->isVisible()) window->activateWindow();
    });
}

void OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title)
{
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    FocusBackOnClose(box, parent);
    box->open();
}

void OpenFileDialog(QFileDialog* dialog, std::function<std::optional<QString>(QFileDialog*)> chosen,
                    std::function<void(const std::optional<QString>&)> answer)
{
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, chosen = std::move(chosen), answer = std::move(answer)](int result) {
                         // Deletion waits for the event loop, so chosen can still read the dialog
                         // on the next line.
                         dialog->deleteLater();
                         answer(result == QDialog::Accepted ? chosen(dialog) : std::nullopt);
                     });
    FocusBackOnClose(dialog, dialog->parentWidget());
    dialog->open();
}

}  // namespace vistrak
