#pragma once
// The questions the export asks the user, behind a small interface so that
// they can be answered without a human (tests, scripted runs).
#include <QFileDialog>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vistrak {

struct TSaveFileRequest {
    QString title;         // "Save your clip"
    QString startFolder;   // folder the dialog opens in
    QString filter;        // Qt filter text, e.g. "Movie file (*.avi *.mov *.mp4)"
    QString proposedName;  // file name (or full path) shown at first
};

// The answer to a question for a file or a folder: the chosen path, or
// nothing when the user cancelled.
using TDialogAnswer = std::function<void(const std::optional<QString>& chosen)>;

// The questions are asked without waiting: the answer comes once, through
// `answer`, at once or later from the event loop (never when the dialog's
// parent goes away before it is answered).
class IExportDialogs {
public:
    virtual ~IExportDialogs() = default;
    // The chosen file's full path.
    virtual void AskSaveFile(QWidget* parent, const TSaveFileRequest& request, TDialogAnswer answer) = 0;
    // The chosen folder without a trailing "/".
    virtual void AskFolder(QWidget* parent, const QString& startFolder, TDialogAnswer answer) = 0;
    // A plain message box with one text. It may stay open after the call.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // A message box with a warning icon: something the user asked for failed.
    virtual void ShowWarning(QWidget* parent, const QString& text) = 0;
};

// QFileDialog and QMessageBox, opened window-modal and not waited for.
// nativeDialogs false keeps Qt's own file dialogs even where the desktop
// offers native ones.
class TQtExportDialogs : public IExportDialogs {
public:
    explicit TQtExportDialogs(bool nativeDialogs = true) : m_native(nativeDialogs) {}
    void AskSaveFile(QWidget* parent, const TSaveFileRequest& request, TDialogAnswer answer) override;
    void AskFolder(QWidget* parent, const QString& startFolder, TDialogAnswer answer) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowWarning(QWidget* parent, const QString& text) override;

private:
    QFileDialog::Options Options() const;
    bool m_native;
};

}  // namespace vistrak
