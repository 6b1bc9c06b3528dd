// The default dialogs, answered by a timer that finds the modal dialog. None
// of them waits: the call returns and the answer comes from the event loop.
#include "ExportDialogs.h"
#include "WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace vistrak;
using vistrak::test::WaitFor;

namespace {

// Runs answer on the file dialog as soon as it is shown.
void AnswerNextDialog(std::function<void(QFileDialog*)> answer)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(d);
        }
    });
    timer->start(10);
}

// Asks through ask and lets the event loop run until the answer has come.
std::optional<QString> Answer(const std::function<void(TDialogAnswer)>& ask)
{
    bool answered = false;
    std::optional<QString> chosen;
    ask([&](const std::optional<QString>& c) {
        answered = true;
        chosen = c;
    });
    EXPECT_FALSE(answered) << "the question returns before it is answered";
    EXPECT_TRUE(WaitFor([&] { return answered; }));
    return chosen;
}

}  // namespace

TEST(ExportDialogs, SaveDialogShowsTheRequestAndReturnsTheChoice)
{
    QTemporaryDir dir;
    TQtExportDialogs dialogs(false);
    QString title, filter;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    AnswerNextDialog([&](QFileDialog* d) {
        title = d->windowTitle();
        filter = d->selectedNameFilter();
        mode = d->acceptMode();
        d->selectFile(dir.path() + "/Clip.AVI");
        static_cast<QDialog*>(d)->accept();
    });
    const auto chosen = Answer([&](TDialogAnswer a) {
        dialogs.AskSaveFile(nullptr, {"Save your clip", dir.path(), "Movie file (*.avi *.mov *.mp4)", "Front.AVI"}, a);
    });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.path() + "/Clip.AVI");
    EXPECT_EQ(title, "Save your clip");
    EXPECT_EQ(filter, "Movie file (*.avi *.mov *.mp4)");
    EXPECT_EQ(mode, QFileDialog::AcceptSave);

    AnswerNextDialog([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(Answer([&](TDialogAnswer a) {
                     dialogs.AskSaveFile(nullptr, {"Save your clip", dir.path(), "", "x"}, a);
                 }).has_value());
}

TEST(ExportDialogs, FolderDialogReturnsTheFolderWithoutTrailingSeparator)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("pics");
    TQtExportDialogs dialogs(false);
    AnswerNextDialog([&](QFileDialog* d) {
        // Entering the folder is synchronous; picking it in the list waits for the
        // dialog's file model, which loads in the background.
        d->setDirectory(dir.path() + "/pics");
        static_cast<QDialog*>(d)->accept();
    });
    const auto folder = Answer([&](TDialogAnswer a) { dialogs.AskFolder(nullptr, dir.path(), a); });
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, QDir(dir.path() + "/pics").absolutePath());

    AnswerNextDialog([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(Answer([&](TDialogAnswer a) { dialogs.AskFolder(nullptr, dir.path(), a); }).has_value());
}

TEST(ExportDialogs, MessageBoxesAreShownAndNotWaitedFor)
{
    TQtExportDialogs dialogs(false);
    const struct {
        const char* name;
        void (TQtExportDialogs::*show)(QWidget*, const QString&);
        QMessageBox::Icon icon;
    } cases[] = {{"message", &TQtExportDialogs::ShowMessage, QMessageBox::Information},
                 {"warning", &TQtExportDialogs::ShowWarning, QMessageBox::Warning}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (dialogs.*c.show)(nullptr, "Saving failed !\n\nreason");
        // The call has returned; the box is up, modal, until the user closes it.
        QPointer<QMessageBox> box;
        ASSERT_TRUE(WaitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }));
        EXPECT_EQ(box->text(), "Saving failed !\n\nreason");
        EXPECT_EQ(box->icon(), c.icon);
        box->button(QMessageBox::Ok)->click();
        EXPECT_TRUE(WaitFor([&] { return box.isNull(); })) << "a closed box goes";
    }
}
