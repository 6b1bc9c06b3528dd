/*
 * Puts the export's questions and messages on screen with Qt widgets. Each of the two path
 * questions builds a QFileDialog and hands it to OpenFileDialog, together with a small function
 * that reads the choice out of the dialog and the caller's answer callback. An empty choice is
 * turned into nullopt there, so a caller never gets an empty path as a chosen one. The two message
 * methods differ only in the icon.
 */
#include "ExportDialogs.h"

#include "OpenDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vistrak {

QFileDialog::Options TQtExportDialogs::Options() const
{
    return m_native ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}

void TQtExportDialogs::AskSaveFile(QWidget* parent, const TSaveFileRequest& request, TDialogAnswer answer)
{
    auto* dialog = new QFileDialog(parent, request.title, request.startFolder, request.filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOptions(Options());
    dialog->selectNameFilter(request.filter);
    // A full path also works here: selectFile then moves the dialog to that path's folder, away
    // from startFolder.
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
            // "/clips/a/../b/" comes out as "/clips/b". The root "/" is kept, as the loop below
            // stops at one character.
            QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
            while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) clean.chop(1);
            return clean;
        },
        std::move(answer));
}

void TQtExportDialogs::ShowMessage(QWidget* parent, const QString& text)
{
    OpenMessageBox(parent, QMessageBox::Information, text);
}

void TQtExportDialogs::ShowWarning(QWidget* parent, const QString& text)
{
    OpenMessageBox(parent, QMessageBox::Warning, text);
}

}  // namespace vistrak
