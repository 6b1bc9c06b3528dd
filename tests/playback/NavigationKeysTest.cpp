// The navigation keys on the real window with real players on a generated card:
// frame steps show exactly the next and the previous picture (read from the
// generator's frame numbers), jumps by seconds, the recording keys, speed, mute,
// the event keys, the mark keys and the key-help overlay.
#include "ImageButton.h"
#include "KeyHelpOverlay.h"
#include "NavigationKeys.h"
#include "PlaybackFixture.h"
#include "TimelineMarks.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vistrak;
using namespace vistrak::test;

namespace {

constexpr int64_t kFrameUs = 1000000 / kSampleFps;

// The list has the keyboard focus in the active window, as after a click on it.
void FocusList(TProgram& p)
{
    p.Main().activateWindow();
    QApplication::setActiveWindow(&p.Main());
    p.Main().Ui().grdFiles->setFocus();
}

// Both channels show picture n.
bool BothShow(TProgram& p, int n)
{
    return WaitFor([&] { return p.ShownFrame(0) == n && p.ShownFrame(1) == n; }, 8000);
}

// The first recording plays, is paused and shows picture `frame` on both channels.
void PausedAt(TProgram& p, int frame)
{
    const TSampleCard& card = TSampleCard::Get();
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[0]));
    FocusList(p);
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Space);
    ASSERT_EQ(p.Front().PlayState(), psPause);
    p.Parts().now->Seek(frame * kFrameUs + kFrameUs / 2);
    ASSERT_TRUE(BothShow(p, frame)) << p.ShownFrame(0) << " / " << p.ShownFrame(1);
}

}  // namespace

TEST(NavigationKeys, FrameStepsShowTheNextAndThePreviousPictureExactly)
{
    TProgram p;
    // Key frames are 12 pictures apart: 24 is one, so the step from 24 to 23
    // needs the pictures from 12 on decoded, and none of them may show.
    PausedAt(p, 24);
    struct Step {
        Qt::Key key;
        int expected;
    };
    const Step steps[] = {
        {Qt::Key_Period, 25}, {Qt::Key_Comma, 24},  {Qt::Key_Comma, 23},  {Qt::Key_Comma, 22},
        {Qt::Key_Period, 23}, {Qt::Key_Period, 24}, {Qt::Key_Period, 25},
    };
    for (const Step& s : steps) {
        QTest::keyClick(p.Main().Ui().grdFiles, s.key);
        EXPECT_TRUE(BothShow(p, s.expected)) << "after key " << s.key << ": front " << p.ShownFrame(0) << ", rear "
                                             << p.ShownFrame(1) << ", expected " << s.expected;
        EXPECT_EQ(p.Front().PlayState(), psPause);
        EXPECT_EQ(p.Rear().PlayState(), psPause);
        EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 3);
    }
    // Keys pressed faster than the pictures come still count one picture each.
    for (int i = 0; i < 3; ++i) QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Comma);
    EXPECT_TRUE(BothShow(p, 22)) << p.ShownFrame(0) << " / " << p.ShownFrame(1);
    // The keys do not reach the list: its row stays the playing one.
    EXPECT_EQ(p.Main().Ui().grdFiles->currentIndex().row(), 0);
}

TEST(NavigationKeys, AStepBackFromThePictureAfterAKeyFrameAndAtTheStart)
{
    TProgram p;
    PausedAt(p, 13);
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Comma);
    EXPECT_TRUE(BothShow(p, 12));
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Comma);
    EXPECT_TRUE(BothShow(p, 11));
    // At the first picture a step back stays there.
    p.Parts().now->Seek(kFrameUs / 2);
    ASSERT_TRUE(BothShow(p, 0));
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Comma);
    EXPECT_TRUE(BothShow(p, 0));
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Period);
    EXPECT_TRUE(BothShow(p, 1));
}

TEST(NavigationKeys, ArrowKeysJumpBySecondsWithinTheRecording)
{
    TProgram p;
    PausedAt(p, 50);  // 2.0 s of a 4 s recording
    struct Jump {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int64_t expectedUs;  // where the front player's clock lands
    };
    const Jump jumps[] = {
        {Qt::Key_Right, Qt::ShiftModifier, 3000000}, {Qt::Key_Left, Qt::ShiftModifier, 2000000},
        {Qt::Key_Left, Qt::NoModifier, 0},                                                    // 5 s back: the start
        {Qt::Key_Right, Qt::ShiftModifier, 1000000}, {Qt::Key_Left, Qt::ControlModifier, 0},  // 30 s back: the start
        {Qt::Key_Right, Qt::ShiftModifier, 1000000}, {Qt::Key_Home, Qt::NoModifier, 0},
    };
    for (const Jump& j : jumps) {
        const int64_t before = p.Front().CurrentTime();
        QTest::keyClick(p.Main().Ui().grdFiles, j.key, j.modifiers);
        EXPECT_TRUE(WaitFor([&] { return std::llabs(p.Front().CurrentTime() - j.expectedUs) <= kFrameUs; }))
            << "key " << j.key << " from " << before << ": at " << p.Front().CurrentTime() << ", expected "
            << j.expectedUs;
        const int frame = static_cast<int>(j.expectedUs / kFrameUs);
        EXPECT_TRUE(WaitFor([&] { return std::abs(p.ShownFrame(0) - frame) <= 1; })) << p.ShownFrame(0);
    }
    EXPECT_EQ(p.Main().Ui().grdFiles->currentIndex().row(), 0);
    EXPECT_EQ(p.Front().FileName(), TSampleCard::Get().rows[0]);
}

TEST(NavigationKeys, RecordingSpeedMuteEventAndHelpKeys)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    FocusList(p);
    QTableView* list = p.Main().Ui().grdFiles;

    // Page keys: the next and the previous recording, not a page of the list.
    QTest::keyClick(list, Qt::Key_PageDown);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    EXPECT_EQ(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_PageUp);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    EXPECT_EQ(list->currentIndex().row(), 0);

    // Speed steps move the speed slider, within its range.
    QSlider* speed = p.Main().Ui().trkSpeed;
    const int start = speed->value();
    QTest::keyClick(list, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(speed->value(), start + 1);
    EXPECT_DOUBLE_EQ(p.Front().PlaybackSpeed(), p.Rear().PlaybackSpeed());
    QTest::keyClick(list, Qt::Key_Minus);
    QTest::keyClick(list, Qt::Key_Minus);
    EXPECT_EQ(speed->value(), start - 1);
    for (int i = 0; i < 10; ++i) QTest::keyClick(list, Qt::Key_Minus);
    EXPECT_EQ(speed->value(), speed->minimum());
    EXPECT_DOUBLE_EQ(p.Front().PlaybackSpeed(), 0.1);

    // M mutes and unmutes as the sound button does.
    QTest::keyClick(list, Qt::Key_M);
    EXPECT_EQ(p.Main().Ui().btnSound->imageIndex(), 9);
    QTest::keyClick(list, Qt::Key_M);
    EXPECT_EQ(p.Main().Ui().btnSound->imageIndex(), 8);

    // E and Shift+E ask for events; `[` and `]` set the marks as the buttons
    // printed with them do, and ask for no event. (The trip does not act on them
    // here: the counts are what this checks.)
    int previous = 0, next = 0;
    TNavigationController* navigation = p.Parts().navigation.get();
    QObject::disconnect(navigation, &TNavigationController::PreviousEventAsked, p.Parts().trip.get(), nullptr);
    QObject::disconnect(navigation, &TNavigationController::NextEventAsked, p.Parts().trip.get(), nullptr);
    QObject::connect(navigation, &TNavigationController::PreviousEventAsked, [&] { ++previous; });
    QObject::connect(navigation, &TNavigationController::NextEventAsked, [&] { ++next; });
    QTest::keyClick(list, Qt::Key_E, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_E);
    QTest::keyClick(list, Qt::Key_E);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(next, 2);
    p.Front().Pause();
    ASSERT_TRUE(WaitFor([&] { return p.Front().PlayState() == psPause; }));
    p.Parts().now->Seek(1000000);
    ASSERT_TRUE(WaitFor([&] { return std::llabs(p.Front().CurrentTime() - 1000000) <= kFrameUs; }));
    QTest::keyClick(list, Qt::Key_BracketLeft);
    EXPECT_NEAR(static_cast<double>(p.Parts().now->Marks().in), 1000000.0, kFrameUs);
    p.Parts().now->Seek(3000000);
    ASSERT_TRUE(WaitFor([&] { return std::llabs(p.Front().CurrentTime() - 3000000) <= kFrameUs; }));
    QTest::keyClick(list, Qt::Key_BracketRight);
    EXPECT_NEAR(static_cast<double>(p.Parts().now->Marks().out), 3000000.0, kFrameUs);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(next, 2);

    // "?" shows the help, again hides it; Esc hides it too.
    TKeyHelpOverlay* help = p.Parts().keyHelp;
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isVisible());
    QTest::keyClick(list, Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(p.Main().rect().contains(help->geometry()));
    QTest::keyClick(list, Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_FALSE(help->isVisible());
    QTest::keyClick(list, Qt::Key_Question, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
}

TEST(NavigationKeys, TheHelpListsEveryKeyInEachLanguage)
{
    TProgram p;
    TKeyHelpOverlay* help = p.Parts().keyHelp;
    for (const char* lang : {kLangKOR, kLangENG, kLangJAP}) {
        p.Main().SetLanguage(QString::fromLatin1(lang));
        help->ShowHelp();
        QStringList texts;
        for (QLabel* l : help->findChildren<QLabel*>()) {
            if (l->property("helpTag").toInt() == 0) continue;
            EXPECT_FALSE(l->text().isEmpty()) << lang << " tag " << l->property("helpTag").toInt();
            EXPECT_EQ(l->text(), p.Main().TextTables().Text(QString::fromLatin1(lang), l->property("helpTag").toInt()));
            // Shown whole, also after a language of shorter texts.
            EXPECT_GE(l->width(), l->sizeHint().width()) << lang << " " << l->text().toStdString();
            EXPECT_TRUE(help->rect().contains(l->geometry())) << lang << " " << l->text().toStdString();
            texts << l->text();
        }
        EXPECT_EQ(texts.size(), static_cast<int>(KeyHelpRows().size())) << lang;
        EXPECT_EQ(texts.removeDuplicates(), 0) << lang;
        help->hide();
    }
    // Every key of the table is in the help, no key is in the table twice, and
    // none is one of the window's own keys (which would then do two things).
    const int windowKeys[] = {Qt::Key_Space, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter,       Qt::Key_F,
                              Qt::Key_I,     Qt::Key_O,      Qt::Key_S,      Qt::Key_BracketLeft, Qt::Key_BracketRight};
    for (const TNavKey& row : NavigationKeyTable()) {
        int same = 0;
        for (const TNavKey& other : NavigationKeyTable())
            same += other.key == row.key && other.modifiers == row.modifiers;
        EXPECT_EQ(same, 1) << row.key;
        EXPECT_EQ(std::count(std::begin(windowKeys), std::end(windowKeys), row.key), 0) << row.key;
    }
    // The event keys are named in the help and on the event buttons, in every language.
    const auto helpRows = KeyHelpRows();
    const auto eventRow = std::find_if(helpRows.begin(), helpRows.end(),
                                       [](const TKeyHelpRow& r) { return r.tag == 280; });
    ASSERT_NE(eventRow, helpRows.end());
    EXPECT_STREQ(eventRow->keys, "Shift + E / E");
    for (void (TfrmMain::*choose)() : {&TfrmMain::mnuKorClick, &TfrmMain::mnuEngClick, &TfrmMain::mnuJapClick}) {
        (p.Main().*choose)();
        SCOPED_TRACE(p.Main().TextTables().gstrDefaultLang.toStdString());
        EXPECT_TRUE(p.Main().Ui().btnPrevEvent->toolTip().endsWith("(Shift+E)"))
            << p.Main().Ui().btnPrevEvent->toolTip().toStdString();
        EXPECT_TRUE(p.Main().Ui().btnNextEvent->toolTip().endsWith("(E)"))
            << p.Main().Ui().btnNextEvent->toolTip().toStdString();
    }
}
