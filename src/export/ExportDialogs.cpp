#include "ExportDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace vistrak {

QFileDialog::Options TQtExportDialogs::Options() const
{
    return m_native ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}

namespace {

// Opens the dialog and answers with what the function makes of its result
// once it is closed; the dialog goes then.
void OpenFileDialog(QFileDialog* dialog, std::function<std::optional<QString>(QFileDialog*)> chosen,
                    TDialogAnswer answer)
{
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen, answer](int result) {
        dialog->deleteLater();
        answer(result == QDialog::Accepted ? chosen(dialog) : std::nullopt);
    });
    dialog->open();
}

// A modal box that is shown and left to the user: the caller goes on at once
// (no event loop of its own), and the box deletes itself when closed.
void OpenBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    auto* box = new QMessageBox(icon, QString(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void TQtExportDialogs::AskSaveFile(QWidget* parent, const TSaveFileRequest& request, TDialogAnswer answer)
{
    auto* dialog = new QFileDialog(parent, request.title, request.startFolder, request.filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOptions(Options());
    dialog->selectNameFilter(request.filter);
    if (!request.proposedName.isEmpty()) dialog->selectFile(request.proposedName);
    OpenFileDialog(
        dialog,
        [](QFileDialog* d) -> std::optional<QString> {
            const QStringList files = d->selectedFiles();
            if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
            return QFileInfo(files.first()).absoluteFilePath();
        },
        std::move(answer));
}

void TQtExportDialogs::AskFolder(QWidget* parent, const QString& startFolder, TDialogAnswer answer)
{
    // The dialog's own "new folder" button creates a folder that is not there yet.
    auto* dialog = new QFileDialog(parent, QString(), startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | Options());
    OpenFileDialog(
        dialog,
        [](QFileDialog* d) -> std::optional<QString> {
            const QString folder = d->selectedFiles().value(0);
            if (folder.isEmpty()) return std::nullopt;
            QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
            while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) clean.chop(1);
            return clean;
        },
        std::move(answer));
}

void TQtExportDialogs::ShowMessage(QWidget* parent, const QString& text)
{
    OpenBox(parent, QMessageBox::Information, text);
}

void TQtExportDialogs::ShowWarning(QWidget* parent, const QString& text)
{
    OpenBox(parent, QMessageBox::Warning, text);
}

} // namespace vistrak
