/*
 * Drives MciPlayer on the shared AudioDevice. Each test writes a long tone, opens it and forces
 * ends of play with endPlayNow. The player reacts only when deliverAudioNotifications hands it the
 * queued end. TearDown destroys the device, so each test starts without one.
 */
#include <gtest/gtest.h>

#include "engine/audio/MciPlayer.h"
#include "engine/platform/AudioDevice.h"
#include "tests/support/SoundFiles.h"

using namespace vm;
using vm::test::deliverAudioNotifications;

namespace {

// Outlasts every test: the dummy driver mixes in real time, and ends must
// come only from endPlayNow.
constexpr int kSoundMs = 5000;

struct MciPlayerTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(test::writeWav("tone.wav", kSoundMs, 2000)); }
    void TearDown() override { AudioDevice::destroyShared(); }

    void finishPlay(MciPlayer& player) {
        AudioDevice::existing()->endPlayNow(player.getChannel());
        deliverAudioNotifications();
    }

    test::ScratchDirectory scratch;
};

}  // namespace

TEST_F(MciPlayerTest, PlaysTheGivenNumberOfTimes) {
    MciPlayer player;
    player.open("tone.wav", 7);
    ASSERT_TRUE(player.isOpen());
    EXPECT_EQ(player.getSoundId(), 7u);
    // Three plays: the first two ends leave it playing with 2 and then 1 left, and the third end
    // stops it at 0.
    player.play(3);
    for (int left : {2, 1}) {
        finishPlay(player);
        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(player.getTimesLeft(), left);
    }
    finishPlay(player);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getTimesLeft(), 0);
}

TEST_F(MciPlayerTest, ALoopNeverCountsDown) {
    MciPlayer player;
    player.open("tone.wav", 1);
    // A count of -1 plays forever: every end restarts the sound and the count stays -1.
    player.play(-1);
    for (int i = 0; i < 5; ++i) finishPlay(player);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.getTimesLeft(), -1);
}

TEST_F(MciPlayerTest, ClosedPlayerIgnoresEveryCommand) {
    MciPlayer player;
    // An empty path and an absent file both leave the player closed, with sound id 0 rather than
    // the 9 given.
    for (const char* path : {"", "missing.wav"}) {
        player.open(path, 9);
        EXPECT_FALSE(player.isOpen()) << path;
        EXPECT_EQ(player.getSoundId(), 0u) << path;
    }
    player.play(1);
    player.pause();
    player.resume();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(AudioDevice::existing()->isPlaying(player.getChannel()));
}

TEST_F(MciPlayerTest, OpeningAnotherFileStopsTheCurrentOne) {
    MciPlayer player;
    player.open("tone.wav", 1);
    player.play(-1);
    // Reopening stops the loop without queueing an end, so no notification is delivered.
    player.open("tone.wav", 2);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getSoundId(), 2u);
    EXPECT_FALSE(AudioDevice::existing()->isPlaying(player.getChannel()));
    EXPECT_EQ(deliverAudioNotifications(), 0);
}

TEST_F(MciPlayerTest, PlayersOutlivedByTheirEventsAreSafe) {
    int channel;
    {
        MciPlayer player;
        player.open("tone.wav", 1);
        player.play(1);
        channel = player.getChannel();
        // The end is queued while the player exists but delivered only after it is destroyed and
        // its channel reused, and the new player must stay idle.
        AudioDevice::existing()->endPlayNow(channel);
    }
    MciPlayer next;  // takes the same channel
    EXPECT_EQ(next.getChannel(), channel);
    deliverAudioNotifications();
    EXPECT_FALSE(next.isPlaying());
}
