#include "OpenDialogs.h"

namespace vistrak {

void OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title)
{
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void OpenFileDialog(QFileDialog* dialog, std::function<std::optional<QString>(QFileDialog*)> chosen,
                    std::function<void(const std::optional<QString>&)> answer)
{
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen, answer](int result) {
        dialog->deleteLater();
        answer(result == QDialog::Accepted ? chosen(dialog) : std::nullopt);
    });
    dialog->open();
}

} // namespace vistrak
