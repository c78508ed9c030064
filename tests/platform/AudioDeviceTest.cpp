/*
 * Tests the shared audio device's channel table: opening, closing and reusing channel numbers,
 * loading WAV files, the play, pause, rewind and stop states, volume clamping, and end-of-play
 * notices. Each fixture test writes a five-second WAV, takes the shared device and opens one
 * channel whose listener counts ends; TearDown destroys the device again. endPlayNow posts an SDL
 * event of notifyEventType that carries the channel, and the listener runs only when
 * deliverNotification is called for it, either directly or through deliverAudioNotifications, the
 * way the main loop does it. Interrupting a play posts nothing, and an end that arrives after its
 * channel was replayed or reused reaches no listener.
 */
#include <gtest/gtest.h>

#include "tests/support/PosixCompat.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/platform/AudioDevice.h"
#include "tests/support/SoundFiles.h"

using namespace vm;
using vm::test::deliverAudioNotifications;

namespace {

// Long enough that the dummy driver, which mixes in real time, never ends a
// play during a test: every end here is made by endPlayNow.
constexpr int kLongSoundMs = 5000;

struct AudioDeviceTest : ::testing::Test {
    void SetUp() override {
        // Written by a relative name once the scratch member exists, before the device is touched;
        // every fixture test loads this same file.
        ASSERT_TRUE(test::writeWav("long.wav", kLongSoundMs, 2000));
        device = AudioDevice::shared();
        ASSERT_NE(device, nullptr);
        // The listener only bumps the fixture's counter, so each test can compare how many ends
        // were delivered with how many reached the listener.
        channel = device->openChannel([this] { ++ends; });
        ASSERT_GE(channel, 0);
    }
    // Destroying the shared device after every test means no device or open channel carries over,
    // so each shared() call in a later test starts from an empty table.
    void TearDown() override { AudioDevice::destroyShared(); }

    test::ScratchDirectory scratch;
    AudioDevice* device = nullptr;
    int channel = -1;
    int ends = 0;
};

}  // namespace

// An unknown driver name must not make shared() fail: the device still opens, on SDL's dummy
// driver. The old value of the variable is saved and then restored, or unset if it was absent, so
// later tests open the driver the environment asked for.
TEST(AudioDeviceOpen, FallsBackToTheDummyDriverWhenTheDeviceCannotOpen) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioDevice* device = AudioDevice::shared();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->driverName(), "dummy");
    // existing() returns the current device without creating one, and after destroyShared it
    // returns null again.
    EXPECT_EQ(AudioDevice::existing(), device);
    AudioDevice::destroyShared();
    EXPECT_EQ(AudioDevice::existing(), nullptr);
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioDeviceOpen, NotifyWithoutADeviceDoesNothing) {
    ASSERT_EQ(AudioDevice::existing(), nullptr);
    // With no device open, notify must neither crash nor create a device as a side effect.
    AudioDevice::notify(0);
    EXPECT_EQ(AudioDevice::existing(), nullptr);
}

// The fixture's channel is already open, so these are the second and third numbers; once one is
// closed, the next open hands that same number back.
TEST_F(AudioDeviceTest, ChannelsAreDistinctAndReusedAfterClosing) {
    int second = device->openChannel(nullptr);
    int third = device->openChannel(nullptr);
    EXPECT_NE(second, channel);
    EXPECT_NE(third, second);
    device->closeChannel(second);
    EXPECT_EQ(device->openChannel(nullptr), second);
}

// The fixture opened one channel and the loop opens kMaxChannels - 1 more, which fills the table.
// The next open returns -1, and the last channel it filled still loads and plays.
TEST_F(AudioDeviceTest, ChannelsRunOutWithoutFailingTheOthers) {
    int last = channel;
    for (int i = 1; i < AudioDevice::kMaxChannels; ++i) last = device->openChannel(nullptr);
    EXPECT_GE(last, 0);
    EXPECT_EQ(device->openChannel(nullptr), -1);
    ASSERT_TRUE(device->load(last, "long.wav"));
    EXPECT_TRUE(device->play(last));
}

// The channel first holds a good sound, so the first failed load also shows that a failure drops
// what was loaded before. lastError must contain the offending path, and an empty path is refused
// as well.
TEST_F(AudioDeviceTest, LoadFailuresNameTheFileAndLeaveTheChannelEmpty) {
    std::ofstream("notsound.wav") << "this is not a RIFF file";
    ASSERT_TRUE(device->load(channel, "long.wav"));
    for (const char* path : {"missing.wav", "notsound.wav"}) {
        EXPECT_FALSE(device->load(channel, path)) << path;
        EXPECT_FALSE(device->isLoaded(channel)) << path;
        EXPECT_NE(device->lastError().find(path), std::string::npos) << device->lastError();
        EXPECT_FALSE(device->play(channel)) << path;
    }
    EXPECT_FALSE(device->load(channel, ""));
}

// Each call with a channel number that was never opened must either return false or do nothing,
// and none of them may post a notice.
TEST_F(AudioDeviceTest, OperationsOnUnknownChannelsAreIgnored) {
    for (int bad : {-1, 5, AudioDevice::kMaxChannels, 100000}) {
        EXPECT_FALSE(device->load(bad, "long.wav")) << bad;
        EXPECT_FALSE(device->play(bad)) << bad;
        EXPECT_FALSE(device->isPlaying(bad)) << bad;
        device->pause(bad);
        device->rewind(bad);
        device->endPlayNow(bad);
        device->deliverNotification(bad);
        device->closeChannel(bad);
    }
    EXPECT_EQ(deliverAudioNotifications(), 0);
}

TEST_F(AudioDeviceTest, PlayPauseResumeStop) {
    ASSERT_TRUE(device->load(channel, "long.wav"));
    EXPECT_FALSE(device->isPlaying(channel));
    ASSERT_TRUE(device->play(channel));
    EXPECT_TRUE(device->isPlaying(channel));
    EXPECT_FALSE(device->isPaused(channel));
    device->pause(channel);
    // A paused play still counts as playing; only stop clears it.
    EXPECT_TRUE(device->isPlaying(channel));
    EXPECT_TRUE(device->isPaused(channel));
    device->resume(channel);
    EXPECT_FALSE(device->isPaused(channel));
    device->stop(channel);
    EXPECT_FALSE(device->isPlaying(channel));
}

// Rewinding a sound that is loaded but not playing leaves it stopped. Rewinding a paused play
// keeps it paused, and rewinding a running play keeps it running. No rewind posts an end.
TEST_F(AudioDeviceTest, RewindRestartsAPlayAndKeepsItPaused) {
    ASSERT_TRUE(device->load(channel, "long.wav"));
    device->rewind(channel);
    EXPECT_FALSE(device->isPlaying(channel)) << "rewinding nothing must not start a play";
    device->play(channel);
    device->pause(channel);
    device->rewind(channel);
    EXPECT_TRUE(device->isPaused(channel));
    device->resume(channel);
    device->rewind(channel);
    EXPECT_TRUE(device->isPlaying(channel));
    EXPECT_FALSE(device->isPaused(channel));
    EXPECT_EQ(deliverAudioNotifications(), 0) << "a rewind is not an end of play";
}

TEST_F(AudioDeviceTest, EndOfPlayPostsOneEventForTheChannelAndCallsTheListenerOnce) {
    ASSERT_TRUE(device->load(channel, "long.wav"));
    ASSERT_TRUE(device->play(channel));
    device->endPlayNow(channel);
    EXPECT_EQ(ends, 0) << "the listener must wait for the main loop";

    SDL_Event event;
    // SDL_PeepEvents with SDL_GETEVENT takes the one pending notice off the queue, looking only at
    // the device's own event type, so the test reads the channel from user.code and delivers it by
    // hand.
    ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, AudioDevice::notifyEventType(),
                             AudioDevice::notifyEventType()),
              1);
    EXPECT_EQ(event.user.code, channel);
    device->deliverNotification(event.user.code);
    EXPECT_EQ(ends, 1);
    // The same channel is delivered again with no new end behind it, and the listener must not run
    // a second time.
    device->deliverNotification(channel);
    EXPECT_EQ(ends, 1) << "a repeated notification must not count twice";
}

TEST_F(AudioDeviceTest, EndsOfPausedPlaysAreNotifiedToo) {
    ASSERT_TRUE(device->load(channel, "long.wav"));
    device->play(channel);
    device->pause(channel);
    device->endPlayNow(channel);
    EXPECT_EQ(deliverAudioNotifications(), 1);
    EXPECT_EQ(ends, 1);
}

// Every case reloads and replays before it interrupts, so each one starts from a fresh running
// play. Stopping, replaying, reloading or unloading before any end leaves no event in the queue at
// all.
TEST_F(AudioDeviceTest, InterruptedPlaysAreNotNotified) {
    struct Case {
        const char* name;
        void (*interrupt)(AudioDevice&, int);
    };
    const Case cases[] = {
        {"stop", [](AudioDevice& d, int c) { d.stop(c); }},
        {"replay", [](AudioDevice& d, int c) { d.play(c); }},
        {"reload", [](AudioDevice& d, int c) { d.load(c, "long.wav"); }},
        {"unload", [](AudioDevice& d, int c) { d.unload(c); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(device->load(channel, "long.wav"));
        ASSERT_TRUE(device->play(channel));
        c.interrupt(*device, channel);
        EXPECT_EQ(deliverAudioNotifications(), 0) << c.name;
        EXPECT_EQ(ends, 0) << c.name;
    }
}

// The end is queued, and the replay happens before delivery. The delivery still counts as one
// notice, but it reaches no listener and the new play keeps running. A second endPlayNow then
// belongs to the new play and is counted.
TEST_F(AudioDeviceTest, AnEndDeliveredAfterTheChannelWasReplayedIsStale) {
    ASSERT_TRUE(device->load(channel, "long.wav"));
    device->play(channel);
    device->endPlayNow(channel);
    device->play(channel);  // before the main loop saw the end
    EXPECT_EQ(deliverAudioNotifications(), 1);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(device->isPlaying(channel));

    device->endPlayNow(channel);
    deliverAudioNotifications();
    EXPECT_EQ(ends, 1) << "the new play's own end still counts";
}

// The channel is closed while its end is still queued, and the reopen returns the same number with
// a new listener that would add 100. The stale end must reach neither the old listener nor the new
// one, so ends stays 0.
TEST_F(AudioDeviceTest, AnEndOnAClosedAndReusedChannelIsStale) {
    ASSERT_TRUE(device->load(channel, "long.wav"));
    device->play(channel);
    device->endPlayNow(channel);
    device->closeChannel(channel);
    int reused = device->openChannel([this] { ends += 100; });
    ASSERT_EQ(reused, channel);
    deliverAudioNotifications();
    EXPECT_EQ(ends, 0);
}

// Listeners run during delivery and may call play or closeChannel on their own channel. The
// looping listener's replay of a five-second sound posts no second end, so replays stays 1. The
// closing listener leaves its channel unloaded.
TEST_F(AudioDeviceTest, AListenerMayReplayOrCloseItsOwnChannel) {
    int replays = 0;
    int looping = device->openChannel([&] {
        ++replays;
        device->play(looping);
    });
    int closing = device->openChannel([&] { device->closeChannel(closing); });
    for (int c : {looping, closing}) {
        ASSERT_TRUE(device->load(c, "long.wav"));
        device->play(c);
        device->endPlayNow(c);
    }
    EXPECT_EQ(deliverAudioNotifications(), 2);
    EXPECT_EQ(replays, 1);
    EXPECT_TRUE(device->isPlaying(looping));
    EXPECT_FALSE(device->isLoaded(closing));
}

TEST_F(AudioDeviceTest, VolumeIsClampedToZeroToOne) {
    struct Case {
        float set;
        float expected;
    };
    // Values above 1 clamp to 1, values below 0 clamp to 0, and NaN becomes 0. The checks allow a
    // tolerance of one 128th.
    const Case cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-2.0f, 0.0f}, {7.0f, 1.0f}, {NAN, 0.0f}};
    EXPECT_FLOAT_EQ(device->volume(channel), 1.0f);
    for (const Case& c : cases) {
        device->setVolume(channel, c.set);
        EXPECT_NEAR(device->volume(channel), c.expected, 1.0f / 128) << c.set;
    }
    // A channel's volume is set and the channel closed; the next open must start at 1 again rather
    // than keep 0.25.
    int reopened = device->openChannel(nullptr);
    device->setVolume(reopened, 0.25f);
    device->closeChannel(reopened);
    EXPECT_FLOAT_EQ(device->volume(device->openChannel(nullptr)), 1.0f) << "a reused channel starts at full volume";
}
