// Decoding for the size shown: while a view shows the picture at half its size or
// less and the player plays, the decoder leaves out its loop filters; a pause shows
// the picture decoded again in full, bit for bit the picture a full decode gives, and
// a zoom, the full view, a larger view and the setting switched off decode in full.
// The samples are H.264 with the encoder's deblocking on, as a camera writes them.
#include "PlayerTestUtil.h"

#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// The front of the AVI is 640x360: a 320x180 view shows it at half its size.
constexpr int kSmallW = 320;
constexpr int kSmallH = 180;

// Each picture the view is handed, and whether it was a reduced decode.
struct TPictureLog {
    explicit TPictureLog(TFFPlayer& player) : m_player(player)
    {
        QObject::connect(player.View(), &TFFVideoView::ImageShown, player.View(),
                         [this] { reduced.push_back(m_player.ShowsReducedPicture()); });
    }
    std::vector<bool> reduced;
    // Waits for `count` more pictures; true when none of them was reduced.
    bool NextAllFull(int count, int timeoutMs)
    {
        const size_t from = reduced.size();
        if (!WaitUntil([&] { return reduced.size() >= from + static_cast<size_t>(count); }, timeoutMs)) return false;
        return std::none_of(reduced.begin() + static_cast<std::ptrdiff_t>(from), reduced.end(),
                            [](bool r) { return r; });
    }

private:
    TFFPlayer& m_player;
};

// Playing into a small view: reduced pictures. Paused: the picture on the view is
// decoded again, and equals a full decode of the same moment by a player that never
// reduces, pixel for pixel; playing again reduces again.
TEST(PlayerDecodeSize, APausedPictureIsTheFullDecodeBitForBit)
{
    auto panel = MakePanel(kSmallW, kSmallH);
    TFFPlayer player;
    player.SetDisableAudio(true);
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get()));
    ASSERT_TRUE(WaitUntil([&] { return player.ShowsReducedPicture() && player.CurrentTime() > 1500000; }, 5000))
        << "a 640x360 picture in a 320x180 view is decoded without its loop filters while playing";
    player.Pause();
    ASSERT_TRUE(WaitUntil([&] { return !player.ShowsReducedPicture(); }, 3000));
    const qint64 at = player.CurrentTime();
    const QImage paused = player.View()->CurrentImage();

    auto refPanel = MakePanel(kSmallW, kSmallH);
    TFFPlayer full;
    full.SetDisableAudio(true);
    full.SetReducedDecoding(false);
    ASSERT_TRUE(OpenAndWait(full, Samples().strTwoAvi, refPanel.get(), true));
    ASSERT_TRUE(full.Seek(at, sfAccurate, true));
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(full) == ShownFrame(player); }, 3000));
    ASSERT_TRUE(WaitUntil([&] { return full.View()->CurrentImage() == paused; }, 3000))
        << "the paused picture differs from the full decode at " << at << " µs";
    EXPECT_FALSE(full.ShowsReducedPicture());

    player.Resume();
    EXPECT_TRUE(WaitUntil([&] { return player.ShowsReducedPicture(); }, 3000));
    // A frame step shows a full decode too.
    player.StepFrame(1);
    EXPECT_TRUE(WaitUntil([&] { return player.PlayState() == psPause && !player.ShowsReducedPicture(); }, 3000));
}

// From a reduced decode while playing, each of these returns to the full decode:
// every picture from the next key frame on (one a second here) is a full one.
TEST(PlayerDecodeSize, ZoomFullViewALargerViewAndTheSettingDecodeInFull)
{
    struct Case {
        const char* what;
        std::function<void(TFFPlayer&, QWidget&)> change;
    };
    const Case cases[] = {
        {"a zoom (the crop of a third is larger than the view)",
         [](TFFPlayer& p, QWidget&) { p.SetVideoFilters("crop=iw/3:ih/3:0:0"); }},
        {"the full view", [](TFFPlayer& p, QWidget&) { p.View()->SetFullDetail(true); }},
        {"a view larger than half the picture", [](TFFPlayer&, QWidget& panel) { panel.resize(400, 225); }},
        {"the setting off", [](TFFPlayer& p, QWidget&) { p.SetReducedDecoding(false); }},
    };
    for (const Case& c : cases) {
        auto panel = MakePanel(kSmallW, kSmallH);
        TFFPlayer player;
        player.SetDisableAudio(true);
        ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get())) << c.what;
        TPictureLog log(player);
        ASSERT_TRUE(WaitUntil([&] { return player.ShowsReducedPicture(); }, 3000)) << c.what;
        c.change(player, *panel);
        // Up to a second of pictures still follow a reduced reference.
        ASSERT_TRUE(WaitUntil([&] { return !player.ShowsReducedPicture(); }, 4000)) << c.what;
        EXPECT_TRUE(log.NextAllFull(20, 4000)) << c.what;
    }
}

}  // namespace
