// One look for the whole program: every text of the dialogs and menus the main
// window owns stands out from its background (rendered and measured).
#include "ProgramLook.h"
#include "ProgramWindows.h"
#include "uMain.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace vistrak;

namespace {

// Contrast of the text in a rendered area: the background is the area's most
// frequent colour, the text the pixel that differs from it the most (the core of
// a glyph, where antialiasing leaves the text colour itself).
double TextContrast(const QImage& image)
{
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, ContrastRatio(QColor(background), QColor(it.key())));
    return best;
}

// The part of a window under one of its labels, as the screen shows it.
double LabelContrast(QWidget* window, QLabel* label)
{
    const QRect area(label->mapTo(window, QPoint(0, 0)), label->size());
    return TextContrast(window->grab(area).toImage());
}

struct Program {
    QTemporaryDir dir;
    std::unique_ptr<TProgramWindows> windows;
    // The web engine writes the map profile's last files a moment after the windows
    // go: a removal that meets a new file fails, and is repeated until the folder is gone.
    ~Program()
    {
        windows.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(dir.path()).removeRecursively(); }, 30000)) << "left behind";
    }
    TfrmMain* Start()
    {
        QDir().mkpath(dir.path() + "/env");
        windows = std::make_unique<TProgramWindows>(dir.path() + "/");
        windows->frmMain->ShowMessageBoxes(false);
        windows->frmMain->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(windows->frmMain.get()));
        return windows->frmMain.get();
    }
};

constexpr double kReadable = 7.0;  // the guidelines' enhanced level for body text

}  // namespace

TEST(Look, MessageBoxesAreReadableInEveryLanguage)
{
    Program p;
    TfrmMain* w = p.Start();
    for (auto choose : {&TfrmMain::mnuKorClick, &TfrmMain::mnuEngClick, &TfrmMain::mnuJapClick}) {
        (w->*choose)();
        for (int tag : {140, 143, 162}) {  // no movie playing, saved, saving failed
            QMessageBox box(QMessageBox::Warning, "Vistrak", w->TextOf(tag), QMessageBox::Ok, w);
            box.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            auto* label = box.findChild<QLabel*>("qt_msgbox_label");
            ASSERT_TRUE(label);
            const double ratio = LabelContrast(&box, label);
            std::cout << w->TextTables().gstrDefaultLang.toStdString() << " tag " << tag << ": contrast " << ratio
                      << "\n";
            EXPECT_GE(ratio, kReadable) << w->TextOf(tag).toStdString();
            box.hide();
        }
    }
}

TEST(Look, FileDialogLabelsAreReadable)
{
    Program p;
    TfrmMain* w = p.Start();
    QFileDialog dialog(w, "Save your clip", p.dir.path(), "Movie file (*.avi *.mov *.mp4)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    int measured = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        const QString text = label->text();
        if (!label->isVisible() || text.isEmpty()) continue;
        const double ratio = LabelContrast(&dialog, label);
        std::cout << text.toStdString() << " contrast " << ratio << "\n";
        EXPECT_GE(ratio, kReadable) << text.toStdString();
        ++measured;
    }
    EXPECT_GE(measured, 3) << "Look in, File name, Files of type";
}

TEST(Look, LanguageMenuIsDarkLikeTheWindow)
{
    Program p;
    TfrmMain* w = p.Start();
    w->Ui().AdvPopupMenu1->popup(w->mapToGlobal(QPoint(300, 500)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->Ui().AdvPopupMenu1));
    const QImage menu = w->Ui().AdvPopupMenu1->grab().toImage();
    const double ratio = TextContrast(menu);
    std::cout << "menu contrast " << ratio << "\n";
    EXPECT_GE(ratio, kReadable);
    // Dark like the window: the background colour is darker than mid grey.
    EXPECT_LT(QColor(menu.pixel(2, menu.height() / 2)).lightness(), 100);
    w->Ui().AdvPopupMenu1->hide();
}
