// Sound on the real window: volume, mute and unmute with the saved setting, and
// the level meters fed from a sound block on another thread.
#include "ImageButton.h"
#include "IniFile.h"
#include "LevelBar.h"
#include "PlaybackFixture.h"

#include <QSlider>
#include <gtest/gtest.h>
#include <thread>

using namespace vistrak;
using namespace vistrak::test;

TEST(Sound, MuteAt80AndUnmuteRestoresAndSaves80)
{
    TProgram p;
    TfrmMain& w = p.Main();
    w.Ui().trkVolume->setValue(80);
    EXPECT_EQ(p.Front().AudioVolume(), 80);
    w.Ui().btnSound->click();
    EXPECT_EQ(w.Ui().btnSound->imageIndex(), 9);
    EXPECT_EQ(w.Ui().trkVolume->value(), 0);
    EXPECT_TRUE(p.Front().Mute());
    EXPECT_EQ(p.Front().AudioVolume(), 0);
    // Muting is not a volume: the next start keeps 80.
    EXPECT_EQ(TIniFile(p.Conf()).ReadInteger("USER", "VOLUME", -1), 80);
    w.Ui().btnSound->click();
    EXPECT_EQ(w.Ui().btnSound->imageIndex(), 8);
    EXPECT_EQ(w.Ui().trkVolume->value(), 80);
    EXPECT_FALSE(p.Front().Mute());
    EXPECT_EQ(p.Front().AudioVolume(), 80);
    EXPECT_EQ(TIniFile(p.Conf()).ReadInteger("USER", "VOLUME", -1), 80);
}

TEST(Sound, RaisingTheSliderAfterMuteUnmutes)
{
    TProgram p;
    TfrmMain& w = p.Main();
    w.Ui().trkVolume->setValue(70);
    w.Ui().btnSound->click();
    ASSERT_TRUE(p.Front().Mute());
    w.Ui().trkVolume->setValue(40);
    EXPECT_FALSE(p.Front().Mute());
    EXPECT_EQ(w.Ui().btnSound->imageIndex(), 8);
    EXPECT_EQ(p.Front().AudioVolume(), 40);
    EXPECT_EQ(TIniFile(p.Conf()).ReadInteger("USER", "VOLUME", -1), 40);
}

TEST(Sound, UnmuteWithoutAnEarlierMuteLeavesTheSoundOff)
{
    TProgram p;
    TfrmMain& w = p.Main();
    w.Ui().trkVolume->setValue(0);
    EXPECT_EQ(w.Ui().btnSound->imageIndex(), 9);
    EXPECT_EQ(TIniFile(p.Conf()).ReadInteger("USER", "VOLUME", -1), 0);
    w.Ui().btnSound->click();  // image 9: "unmute" to gintLastVolume, still 0
    EXPECT_EQ(w.Ui().trkVolume->value(), 0);
    EXPECT_EQ(w.Ui().btnSound->imageIndex(), 9);
    EXPECT_FALSE(p.Front().Mute());
}

TEST(Sound, ABlockSetsTheMetersOnTheWindowThread)
{
    TProgram p;
    TfrmMain& w = p.Main();
    const struct {
        std::vector<int16_t> block;
        int channels;
        int left, right;
    } cases[] = {
        {{-16384, 8192, 1000, -2000}, 2, 50, 25},
        {{-32768, 0}, 2, 100, 0},
        {{1200, -3000, 3000}, 1, 9, 0},
        {{5}, 2, 0, 0},  // shorter than a frame: both drop to 0
    };
    for (const auto& c : cases) {
        std::thread audio([&] {
            emit p.Front().OnAudioHook(0, c.block.data(), static_cast<int>(c.block.size() * 2), 48000, c.channels);
        });
        audio.join();
        EXPECT_TRUE(WaitFor(
            [&] { return w.Ui().prbLeft->Position() == c.left && w.Ui().prbRight->Position() == c.right; }, 2000))
            << w.Ui().prbLeft->Position() << " " << w.Ui().prbRight->Position();
    }
}

TEST(Sound, MetersFollowThePlayingRecording)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    p.Main().Ui().trkVolume->setValue(128);  // the blocks reach the hook at the output volume
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    // The sample tones peak at half and a quarter of full scale.
    EXPECT_TRUE(WaitFor(
        [&] {
            return std::abs(p.Main().Ui().prbLeft->Position() - 50) <= 2 &&
                   std::abs(p.Main().Ui().prbRight->Position() - 25) <= 2;
        },
        5000))
        << p.Main().Ui().prbLeft->Position() << " " << p.Main().Ui().prbRight->Position();
}
