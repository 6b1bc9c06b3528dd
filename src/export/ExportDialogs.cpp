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

std::optional<QString> TQtExportDialogs::AskSaveFile(QWidget* parent,
                                                     const TSaveFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.startFolder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(Options());
    dialog.selectNameFilter(request.filter);
    if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return QFileInfo(files.first()).absoluteFilePath();
}

std::optional<QString> TQtExportDialogs::AskFolder(QWidget* parent, const QString& startFolder)
{
    // The dialog's own "new folder" button creates a folder that is not there yet.
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QString(), startFolder, QFileDialog::ShowDirsOnly | Options());
    if (folder.isEmpty()) return std::nullopt;
    QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) clean.chop(1);
    return clean;
}

namespace {

// A modal box that is shown and left to the user: the caller goes on at once
// (no event loop of its own), and the box deletes itself when closed.
void OpenBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    auto* box = new QMessageBox(icon, QString(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void TQtExportDialogs::ShowMessage(QWidget* parent, const QString& text)
{
    OpenBox(parent, QMessageBox::Information, text);
}

void TQtExportDialogs::ShowWarning(QWidget* parent, const QString& text)
{
    OpenBox(parent, QMessageBox::Warning, text);
}

} // namespace vistrak
