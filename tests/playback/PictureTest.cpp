// Picture adjustments and views on the real window: filter texts, zoom crop,
// flips, full view with Esc, and swapping the views.
#include "FilterTexts.h"
#include "GradientPanel.h"
#include "ImageButton.h"
#include "PlaybackFixture.h"
#include "VideoView.h"

#include <QFrame>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// The key goes to whichever widget holds the focus, as a real key press would. focusWidget() is
// null when no widget of the application has the focus, and then the main window takes the key
// itself.
void PressKey(TfrmMain& w, Qt::Key key)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(target, key);
}

// The pointer moved to `at` over a view (sent to the view directly, whatever the
// window system does with the real pointer).
void MoveOver(QWidget* view, QPoint at)
{
    // No button is held, so this is a plain hover. The local and the global position name the same
    // point, so a handler may read either one.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership. The event can therefore
    // live on the stack, and callers may check the result on their next line.
    QApplication::sendEvent(view, &move);
}

}  // namespace

// Drives the three picture sliders in turn and reads back the players' filter text and the
// controller's values, then checks the reset and the panel that btnBright opens and closes.
TEST(Picture, SlidersWriteTheFilterTextOfBothPlayers)
{
    TProgram p;
    TfrmMain& w = p.Main();
    EXPECT_EQ(w.Ui().trkSat->value(), 10);  // neutral from the start
    // The rows run in order on one window and build on each other. The hue row expects -10 because
    // the row before it left the brightness at -100. The text holds a tenth of the slider: 25
    // gives 2.5, and 1 gives 0.1 with the rounding of a float printed to 15 digits.
    const struct {
        QSlider* slider;
        int position;
        const char* filter;
    } cases[] = {
        {w.Ui().trkBright, 25, "hue=b=2.5"},
        {w.Ui().trkBright, -100, "hue=b=-10"},
        {w.Ui().trkHue, 50, "hue=b=-10"},  // the text carries the brightness only
        {w.Ui().trkBright, 1, "hue=b=0.100000001490116"},
    };
    for (const auto& c : cases) {
        c.slider->setValue(c.position);
        EXPECT_EQ(p.Front().VideoFilters().toStdString(), c.filter);
        EXPECT_EQ(p.Rear().VideoFilters().toStdString(), c.filter);
    }
    // The hue is missing from the filter text but must still reach the controller, so it is read
    // there. Saturation 1.0 belongs to slider position 10, a tenth again.
    EXPECT_FLOAT_EQ(p.Parts().picture->Hue(), HueOf(50));
    EXPECT_FLOAT_EQ(p.Parts().picture->Saturation(), 1.0f);
    w.Ui().trkSat->setValue(0);
    EXPECT_FLOAT_EQ(p.Parts().picture->Saturation(), 0.0f);
    // By now brightness is at 1, hue at 50 and saturation at 0. All three are off neutral, so the
    // checks below fail if the reset forgets one of them.
    w.Ui().btnReset->click();
    EXPECT_EQ(w.Ui().trkBright->value(), 0);
    EXPECT_EQ(w.Ui().trkSat->value(), 10);
    EXPECT_EQ(w.Ui().trkHue->value(), 0);
    EXPECT_FLOAT_EQ(p.Parts().picture->Saturation(), 1.0f);
    EXPECT_FLOAT_EQ(p.Parts().picture->Hue(), 0.0f);
    // Neutral brightness still leaves a filter text with b=0; a reset does not empty it.
    EXPECT_EQ(p.Front().VideoFilters(), "hue=b=0");
    EXPECT_FALSE(w.Ui().pnlBright->isVisible());
    w.Ui().btnBright->click();
    EXPECT_TRUE(w.Ui().pnlBright->isVisible());
    w.Ui().btnBright->click();
    EXPECT_FALSE(w.Ui().pnlBright->isVisible());
}

// Each row runs a whole zoom on a view: a move without zoom, the button, a move that crops, a left
// click, and a right click that ends it. Turning zoom off by the button follows at the end.
TEST(Picture, ZoomCropFollowsThePointerAndEndsOnARightClick)
{
    TProgram p;
    TfrmMain& w = p.Main();
    QList<QPoint> jumps;
    // The pointer itself stays where it is; the jumps asked for are counted.
    QObject::disconnect(p.Parts().picture.get(), &TPictureController::PointerJump, nullptr, nullptr);
    // The lambda runs inside the emitting call, so the list is already filled when click() returns
    // and no waiting is needed.
    QObject::connect(p.Parts().picture.get(), &TPictureController::PointerJump, [&](QPoint by) { jumps << by; });
    const struct {
        int channel;
        TImageButton* button;
        QWidget* view;
        QPoint at;
        QPoint jump;
        // FFmpeg's crop takes width:height:x:y. The window is a third of the picture each way and
        // only the offsets follow the pointer: (131, 73) gives the corner 0:0, while (350, 250)
        // gives 534:431.
        const char* filter;
    } cases[] = {
        {0, w.Ui().btnZoomFront, w.Ui().pnlFront, {131, 73}, {-250, 230}, "crop=1/3*in_w:1/3*in_h:0:0"},
        {0, w.Ui().btnZoomFront, w.Ui().pnlFront, {350, 250}, {-250, 230}, "crop=1/3*in_w:1/3*in_h:534:431"},
        {1, w.Ui().btnZoomRear, w.Ui().pnlRear, {300, 200}, {-125, 160}, "crop=1/3*in_w:1/3*in_h:489:348"},
    };
    for (const auto& c : cases) {
        TFFPlayer& player = p.Parts().players->ThePlayer(c.channel);
        // In the second row this also shows that the right click of the first row really ended the
        // front zoom, since a move there no longer sets a crop.
        MoveOver(c.view, c.at + QPoint(3, 3));  // zoom off: nothing
        EXPECT_TRUE(player.VideoFilters().isEmpty());
        // Drops the jump of the previous row, so the comparison below sees exactly the one this
        // click asks for.
        jumps.clear();
        c.button->click();
        // Image 17 stands for zoom on and 16 for zoom off, so the image tells the zoom state
        // throughout this test.
        EXPECT_EQ(c.button->imageIndex(), 17);
        EXPECT_EQ(jumps, QList<QPoint>{c.jump});
        MoveOver(c.view, c.at);
        EXPECT_EQ(player.VideoFilters().toStdString(), c.filter);
        QTest::mousePress(c.view, Qt::LeftButton, {}, c.at);  // the left button keeps the zoom
        QTest::mouseRelease(c.view, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(c.button->imageIndex(), 17);
        QTest::mousePress(c.view, Qt::RightButton, {}, c.at);
        QTest::mouseRelease(c.view, Qt::RightButton, {}, c.at);
        EXPECT_EQ(c.button->imageIndex(), 16);
        EXPECT_TRUE(player.VideoFilters().isEmpty());
    }
    w.Ui().btnZoomFront->click();
    // The move comes between the two clicks so that a crop is there for the second click to
    // remove.
    MoveOver(w.Ui().pnlFront, QPoint(200, 100));
    w.Ui().btnZoomFront->click();  // zoom off by the button
    EXPECT_EQ(w.Ui().btnZoomFront->imageIndex(), 16);
    EXPECT_TRUE(p.Front().VideoFilters().isEmpty());
}

// Flip and zoom write the same filter text, and the last one to act replaces the whole of it. The
// test follows the text and the flip flag through flip, zoom and flip again.
TEST(Picture, FlipThenZoomThenFlipLeavesThePictureUnflipped)
{
    TProgram p;
    TfrmMain& w = p.Main();
    // With the jump's receivers gone, the zoom click below cannot move the real pointer; the test
    // sends its own move instead.
    QObject::disconnect(p.Parts().picture.get(), &TPictureController::PointerJump, nullptr, nullptr);
    w.Ui().btnFlipFrontHorrizon->click();
    EXPECT_EQ(p.Front().VideoFilters(), "hflip");
    EXPECT_TRUE(p.Parts().picture->FlippedFront());
    EXPECT_TRUE(p.Rear().VideoFilters().isEmpty());
    w.Ui().btnZoomFront->click();
    MoveOver(w.Ui().pnlFront, QPoint(350, 250));
    // The crop stands alone: the earlier "hflip" is replaced and not joined to it.
    EXPECT_EQ(p.Front().VideoFilters(), "crop=1/3*in_w:1/3*in_h:534:431");
    // The second click turns the flag off and writes an empty text, which takes the crop away too,
    // although the zoom button was not clicked again.
    w.Ui().btnFlipFrontHorrizon->click();
    EXPECT_TRUE(p.Front().VideoFilters().isEmpty());
    EXPECT_FALSE(p.Parts().picture->FlippedFront());
    // The vertical flip is an option of its own, per channel.
    w.Ui().btnFlipVerticalRear->click();
    EXPECT_TRUE(p.Rear().VerticalFlip());
    EXPECT_FALSE(p.Front().VerticalFlip());
    w.Ui().btnFlipVerticalRear->click();
    EXPECT_FALSE(p.Rear().VerticalFlip());
}

// Runs all four pairs of layout and channel. Each gets a fresh program, so a swap, flip or full
// view from one pair cannot leak into the next.
TEST(Views, FullViewAndEscRestoreTheRectangles)
{
    for (bool swapped : {false, true}) {
        for (int channel : {0, 1}) {
            TProgram p;
            TfrmMain& w = p.Main();
            if (swapped) w.Ui().btnSwitch->click();
            // Taken after the optional swap, so these are the places to return to: in a swapped
            // run the front panel starts at the rear rectangle.
            const QRect frontBefore = w.Ui().pnlFront->geometry();
            const QRect rearBefore = w.Ui().pnlRear->geometry();
            // Gives the front player a filter text before the full view, so that the check after
            // Esc has something to find cleared.
            w.Ui().btnFlipFrontHorrizon->click();
            TImageButton* maxButton = channel == 0 ? w.Ui().btnMaxFront : w.Ui().btnMaxRear;
            QWidget* big = channel == 0 ? w.Ui().pnlFront : w.Ui().pnlRear;
            QWidget* other = channel == 0 ? w.Ui().pnlRear : w.Ui().pnlFront;
            maxButton->click();
            EXPECT_TRUE(p.Parts().layout->MaxView());
            EXPECT_FALSE(maxButton->isEnabled());
            EXPECT_EQ(big->geometry(), p.Parts().layout->FullViewRect());
            EXPECT_TRUE(big->isVisible());
            // A braced list in a range-for needs one element type, hence the casts of the panels
            // to QWidget*.
            for (QWidget* hidden :
                 {other, static_cast<QWidget*>(w.Ui().pnlTaskBar), static_cast<QWidget*>(w.Ui().pnlTop), w.Ui().pnlBox,
                  w.Ui().pnlControl, w.Ui().Panel9})
                EXPECT_FALSE(hidden->isVisible());
            PressKey(w, Qt::Key_Escape);
            EXPECT_FALSE(p.Parts().layout->MaxView());
            // The panel is compared with the layout's own rectangle and then with the recorded
            // one, so a layout that changed its rectangles on the way would also be caught.
            EXPECT_EQ(w.Ui().pnlFront->geometry(),
                      swapped ? p.Parts().layout->RearRect() : p.Parts().layout->FrontRect())
                << swapped << channel;
            EXPECT_EQ(w.Ui().pnlFront->geometry(), frontBefore);
            EXPECT_EQ(w.Ui().pnlRear->geometry(), rearBefore);
            EXPECT_TRUE(w.Ui().btnMaxFront->isEnabled());
            EXPECT_TRUE(w.Ui().btnMaxRear->isEnabled());
            for (QWidget* shown : {w.Ui().pnlFront, w.Ui().pnlRear, w.Ui().pnlControl, w.Ui().Panel9})
                EXPECT_TRUE(shown->isVisible());
            EXPECT_TRUE(p.Front().VideoFilters().isEmpty());  // Esc cleared the flip text
            EXPECT_TRUE(p.Parts().picture->FlippedFront());   // the flag keeps its state
            EXPECT_EQ(w.size(), QSize(1200, 620));
        }
    }
}

// The same gesture both enters and leaves, first by double-click on the rear view and then by F,
// with and without a swap.
TEST(Views, DoubleClickOrFEntersAndLeavesTheFullView)
{
    TProgram p;
    TfrmMain& w = p.Main();
    QTest::mouseDClick(w.Ui().pnlRear, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(p.Parts().layout->MaxView());
    EXPECT_EQ(w.Ui().pnlRear->geometry(), p.Parts().layout->FullViewRect());
    EXPECT_FALSE(w.Ui().btnMaxRear->isEnabled());
    EXPECT_FALSE(w.Ui().pnlFront->isVisible());
    QTest::mouseDClick(w.Ui().pnlRear, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(p.Parts().layout->MaxView());
    EXPECT_EQ(w.Ui().pnlRear->geometry(), p.Parts().layout->RearRect());
    EXPECT_TRUE(w.Ui().btnMaxRear->isEnabled());

    // F: the view at the front place (the rear one after a swap), F again returns.
    for (bool swapped : {false, true}) {
        // The program is shared by both passes, so this single click leaves the views swapped for
        // the whole second pass.
        if (swapped) w.Ui().btnSwitch->click();
        PressKey(w, Qt::Key_F);
        EXPECT_TRUE(p.Parts().layout->MaxView());
        // F picks by place and not by channel: after the swap the rear panel sits at the front
        // place. That is why the check after leaving expects FrontRect in both passes.
        QWidget* big = swapped ? w.Ui().pnlRear : w.Ui().pnlFront;
        EXPECT_EQ(big->geometry(), p.Parts().layout->FullViewRect()) << swapped;
        PressKey(w, Qt::Key_F);
        EXPECT_FALSE(p.Parts().layout->MaxView());
        EXPECT_EQ(big->geometry(), p.Parts().layout->FrontRect()) << swapped;
    }
}

TEST(Views, FullViewCoversTheScreenAndReturnsToThePlace)
{
    // Under the test display there is no window manager: the window itself must
    // cover the screen and come back to where it was.
    TProgram p;
    TfrmMain& w = p.Main();
    // A place away from the origin, so that coming back to it cannot be confused with staying at
    // the screen's corner.
    const QPoint place(137, 91);
    w.move(place);
    // A window move may take effect only after events are processed. Without this wait, the
    // rectangle saved next could hold the old position.
    ASSERT_TRUE(WaitFor([&] { return w.pos() == place; }));
    const QRect before = w.geometry();
    const QRect screen = w.screen()->geometry();
    // The hint is compared with its English text below, so the language must be set before the
    // full view opens.
    w.SetLanguage("ENG");
    // The view the front player draws into: in full view it asks for the full decode.
    const TFFVideoView* view = TFFVideoView::ForPanel(w.Ui().pnlFront);
    EXPECT_FALSE(view->FullDetail());
    w.Ui().btnMaxFront->click();
    EXPECT_TRUE(view->FullDetail());
    EXPECT_TRUE(WaitFor([&] { return w.geometry() == screen; }))
        << w.geometry().x() << "," << w.geometry().y() << " " << w.geometry().width() << "x" << w.geometry().height();
    // FullViewRect is in the window's coordinates: it starts at 0,0 even where the screen does
    // not.
    EXPECT_EQ(p.Parts().layout->FullViewRect(), QRect(QPoint(0, 0), screen.size()));
    EXPECT_EQ(w.Ui().pnlFront->mapTo(&w, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(w.Ui().pnlFront->size(), screen.size());
    // A short hint tells how to return, over the picture, and goes after a while.
    EXPECT_TRUE(w.Ui().lblFullViewHint->isVisible());
    EXPECT_EQ(w.Ui().lblFullViewHint->text(), "Press Esc or double-click to return");
    // The panel fills the window from 0,0, so its own rectangle can be held against the hint's
    // geometry.
    EXPECT_TRUE(w.Ui().pnlFront->rect().contains(w.Ui().lblFullViewHint->geometry()));
    // Nothing is sent to the window here; the hint has to go by itself within the default wait of
    // 8 seconds.
    EXPECT_TRUE(WaitFor([&] { return !w.Ui().lblFullViewHint->isVisible(); }));
    PressKey(w, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return w.geometry() == before; })) << w.geometry().x() << "," << w.geometry().y();
    EXPECT_EQ(w.size(), QSize(1200, 620));
    EXPECT_FALSE(w.Ui().lblFullViewHint->isVisible());
    EXPECT_FALSE(view->FullDetail());
}

TEST(Views, TheFullViewsControlsShowAtAMoveOfThePointerAndGoAgain)
{
    TProgram p;
    TfrmMain& w = p.Main();
    const TMainUi& ui = w.Ui();
    ui.btnMaxRear->click();
    ASSERT_TRUE(WaitFor([&] { return w.geometry() == w.screen()->geometry(); }));
    EXPECT_FALSE(ui.pnlControl->isVisible()) << "the picture alone at first";
    EXPECT_FALSE(ui.btnExitFullView->isVisible());
    // The second round proves that controls which hid themselves come back at the next move, and
    // that their hiding works more than once.
    for (int round = 0; round < 2; ++round) {
        MoveOver(ui.pnlRear, QPoint(300, 200));
        EXPECT_TRUE(p.Parts().layout->FullViewControlsShown());
        // Play and pause, the timeline with its time, the speed and the way out, over the picture.
        for (QWidget* c : {static_cast<QWidget*>(ui.btnPlay), static_cast<QWidget*>(ui.trkBar),
                           static_cast<QWidget*>(ui.stxTimeStamp), static_cast<QWidget*>(ui.trkSpeed),
                           static_cast<QWidget*>(ui.lblSpeedRate), static_cast<QWidget*>(ui.btnExitFullView)}) {
            EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
            // Controls can be nested in other panels, so their place is mapped to the window
            // before it is compared with the picture.
            const QRect onScreen(c->mapTo(&w, QPoint(0, 0)), c->size());
            EXPECT_TRUE(ui.pnlRear->geometry().contains(onScreen)) << c->objectName().toStdString();
        }
        EXPECT_TRUE(WaitFor([&] { return !ui.pnlControl->isVisible(); })) << "gone after a while without a move";
        EXPECT_FALSE(ui.btnExitFullView->isVisible());
        EXPECT_TRUE(p.Parts().layout->MaxView()) << "the full view stays";
    }
    // The last round ended with the controls hidden, so one more move brings the exit button back
    // before it is clicked.
    MoveOver(ui.pnlRear, QPoint(10, 10));
    ui.btnExitFullView->click();
    EXPECT_FALSE(p.Parts().layout->MaxView());
    EXPECT_TRUE(WaitFor([&] { return w.size() == QSize(1200, 620); }));
    EXPECT_TRUE(ui.pnlControl->isVisible());
    // The panel lay over the picture in full view, so its normal place is checked in exact pixels
    // and not just its visibility.
    EXPECT_EQ(ui.pnlControl->geometry(), QRect(0, 463, 700, 144));
    EXPECT_FALSE(ui.btnExitFullView->isVisible());
}

// Swaps once, opens a recording in the swapped layout, then swaps back while it is loaded and
// expects the starting places again.
TEST(Views, SwapTwiceRestoresTheLayout)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    TfrmMain& w = p.Main();
    // Recorded before the first swap; the second swap must bring back exactly these values.
    const QRect front = w.Ui().pnlFront->geometry(), rear = w.Ui().pnlRear->geometry();
    const int frontButtons = w.Ui().pnlButtonFront->x(), rearButtons = w.Ui().pnlButtonRear->x();
    w.Ui().btnSwitch->click();
    EXPECT_TRUE(p.Parts().layout->Swapped());
    EXPECT_EQ(w.Ui().pnlFront->geometry(), p.Parts().layout->RearRect());
    EXPECT_EQ(w.Ui().pnlRear->geometry(), p.Parts().layout->FrontRect());
    // The button panels change sides along with their views, here checked against fixed x
    // positions.
    EXPECT_EQ(w.Ui().pnlButtonFront->x(), 978);
    EXPECT_EQ(w.Ui().pnlButtonRear->x(), 488);
    // A new recording keeps the chosen layout, and the flag tells it.
    ASSERT_TRUE(p.OpenCard());
    // Waits until the front player shows a frame of the first row, so the checks below see the
    // layout after opening has done its work.
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    EXPECT_TRUE(p.Parts().layout->Swapped());
    EXPECT_EQ(w.Ui().pnlFront->geometry(), p.Parts().layout->RearRect());
    EXPECT_EQ(p.Front().View()->parentWidget(), w.Ui().pnlFront);  // the front picture moved with its view
    w.Ui().btnSwitch->click();
    EXPECT_FALSE(p.Parts().layout->Swapped());
    EXPECT_EQ(w.Ui().pnlFront->geometry(), front);
    EXPECT_EQ(w.Ui().pnlRear->geometry(), rear);
    EXPECT_EQ(w.Ui().pnlButtonFront->x(), frontButtons);
    EXPECT_EQ(w.Ui().pnlButtonRear->x(), rearButtons);
}
