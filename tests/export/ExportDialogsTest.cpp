// The default dialogs, answered by a timer that finds the modal dialog.
#include "ExportDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace vistrak;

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

} // namespace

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
    const auto chosen = dialogs.AskSaveFile(
        nullptr, {"Save your clip", dir.path(), "Movie file (*.avi *.mov *.mp4)", "Front.AVI"});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.path() + "/Clip.AVI");
    EXPECT_EQ(title, "Save your clip");
    EXPECT_EQ(filter, "Movie file (*.avi *.mov *.mp4)");
    EXPECT_EQ(mode, QFileDialog::AcceptSave);

    AnswerNextDialog([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(dialogs.AskSaveFile(nullptr, {"Save your clip", dir.path(), "", "x"}).has_value());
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
    const auto folder = dialogs.AskFolder(nullptr, dir.path());
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, QDir(dir.path() + "/pics").absolutePath());

    AnswerNextDialog([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(dialogs.AskFolder(nullptr, dir.path()).has_value());
}
