/*
 * Tests SimpleAudioEngine's music and effect players over the platform AudioDevice and
 * MessagePump. Each test writes four long WAV files into a scratch folder. Ends of play are forced
 * with endPlayNow and take effect only when their notification is delivered, either by
 * deliverAudioNotifications or by polling and dispatching the message pump. Music has one player
 * that either loops or stops at its end. Effects get one player per name, regardless of case, each
 * on its own channel. TearDown ends the engine and the FileUtils singleton, so no player, device
 * or resolved path carries into the next test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/MciPlayer.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/data/FileUtils.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/MessagePump.h"
#include "tests/support/SoundFiles.h"

using namespace vm;
using vm::test::deliverAudioNotifications;

namespace {

// Far longer than any test runs, so the dummy driver (which mixes in real
// time) never ends a play by itself: ends are made with endPlayNow.
constexpr int kSoundMs = 5000;

struct AudioEngineTest : ::testing::Test {
    void SetUp() override {
        for (const char* name : {"song_title.wav", "song_level1.wav", "sfx_hit.wav", "sfx_key.wav"})
            ASSERT_TRUE(test::writeWav(name, kSoundMs, 2000)) << name;
        audio = SimpleAudioEngine::shared();
    }
    void TearDown() override {
        SimpleAudioEngine::end();
        // It remembers resolved paths inside this test's scratch folder.
        FileUtils::destroyShared();
    }

    // Simulates a player's sound reaching its end, then runs the main loop's
    // part: the notification is delivered and the looping rule applied.
    void finishPlay(MciPlayer* player) {
        ASSERT_NE(player, nullptr);
        AudioDevice::existing()->endPlayNow(player->getChannel());
        // Each forced end must yield exactly one notification.
        EXPECT_EQ(deliverAudioNotifications(), 1);
    }
    // Asks the device, not the player's own flag, whether the channel sounds; a null player counts
    // as silent.
    bool sounding(MciPlayer* player) {
        return player && AudioDevice::existing()->isPlaying(player->getChannel());
    }

    test::ScratchDirectory scratch;
    SimpleAudioEngine* audio = nullptr;
};

}  // namespace

TEST_F(AudioEngineTest, LoopingMusicKeepsPlayingAcrossItsEnd) {
    audio->playMusic("song_title.wav", true);
    ASSERT_TRUE(audio->isMusicPlaying());
    for (int i = 0; i < 3; ++i) {
        finishPlay(audio->getMusicPlayer());
        EXPECT_TRUE(audio->isMusicPlaying()) << "after end " << i;
        EXPECT_TRUE(sounding(audio->getMusicPlayer())) << "after end " << i;
    }
    // stopMusic(false) silences the track but keeps it open.
    audio->stopMusic(false);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_FALSE(sounding(audio->getMusicPlayer()));
    EXPECT_TRUE(audio->getMusicPlayer()->isOpen());
    EXPECT_EQ(deliverAudioNotifications(), 0) << "stopping is not an end of play";
}

TEST_F(AudioEngineTest, MusicPlayedOnceStopsAtItsEnd) {
    audio->playMusic("song_title.wav", false);
    ASSERT_TRUE(audio->isMusicPlaying());
    finishPlay(audio->getMusicPlayer());
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_FALSE(sounding(audio->getMusicPlayer()));
}

TEST_F(AudioEngineTest, EndsReachTheMusicThroughTheMessagePump) {
    struct Case {
        bool loop;
        bool playingAfterEnd;
    };
    MessagePump& pump = MessagePump::shared();
    // A looping track is playing again after its end; a single play is not.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        audio->playMusic("song_title.wav", c.loop);
        AudioDevice::existing()->endPlayNow(audio->getMusicPlayer()->getChannel());
        EXPECT_TRUE(audio->isMusicPlaying()) << "nothing changes before the main loop runs";
        int notifications = 0;
        Message message;
        // Drains the pump, counting audio notifications and dispatching every message, so the
        // engine applies the end as the main loop would.
        while (pump.poll(message)) {
            if (message.kind == Message::AudioNotify) ++notifications;
            pump.dispatch(message);
        }
        EXPECT_EQ(notifications, 1) << "loop " << c.loop;
        EXPECT_EQ(audio->isMusicPlaying(), c.playingAfterEnd) << "loop " << c.loop;
    }
    // The pump is a singleton that the fixture does not tear down.
    MessagePump::destroyShared();
}

TEST_F(AudioEngineTest, AnEndArrivingAfterTheMusicWasRestartedIsIgnored) {
    audio->playMusic("song_title.wav", false);
    MciPlayer* music = audio->getMusicPlayer();
    AudioDevice::existing()->endPlayNow(music->getChannel());
    audio->playMusic("song_title.wav", false);  // before the main loop saw the end
    // The queued end belongs to the first play, and delivering it must not stop the second.
    deliverAudioNotifications();
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_TRUE(sounding(music));
}

TEST_F(AudioEngineTest, PauseKeepsMusicPlayingAndALoopSurvivesPauseAndResume) {
    audio->playMusic("song_title.wav", true);
    MciPlayer* music = audio->getMusicPlayer();
    // A paused track still counts as playing; only the device channel is paused.
    audio->pauseMusic();
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_TRUE(AudioDevice::existing()->isPaused(music->getChannel()));
    audio->resumeMusic();
    EXPECT_FALSE(AudioDevice::existing()->isPaused(music->getChannel()));
    // After a pause and resume, the loop's end still restarts it.
    finishPlay(music);
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_TRUE(sounding(music));
}

TEST_F(AudioEngineTest, ResumeWithNoMusicOpenDoesNothing) {
    // The application delegate resumes music on every restore, also at start-up.
    audio->resumeMusic();
    audio->pauseMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->playMusic("song_title.wav", true);
    // Once the track is released with stopMusic(true), there is nothing left to resume.
    audio->stopMusic(true);
    audio->resumeMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_FALSE(sounding(audio->getMusicPlayer()));
}

TEST_F(AudioEngineTest, StopMusicWithReleaseClosesTheTrackAndPlayMusicOpensAgain) {
    audio->playMusic("song_title.wav", true);
    audio->stopMusic(true);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_FALSE(audio->getMusicPlayer()->isOpen());
    audio->playMusic("song_level1.wav", true);
    EXPECT_TRUE(audio->isMusicPlaying());
    // The music's sound id is the hash of the name passed to playMusic.
    EXPECT_EQ(audio->getMusicPlayer()->getSoundId(), TypeInfo::hashName("song_level1.wav"));
}

TEST_F(AudioEngineTest, MissingMusicClosesTheOldTrackAndStaysSilent) {
    audio->playMusic("song_title.wav", true);
    // The old track is closed even though the new one cannot be opened.
    audio->playMusic("song_missing.wav", true);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_FALSE(audio->getMusicPlayer()->isOpen());
    EXPECT_FALSE(sounding(audio->getMusicPlayer()));
}

TEST_F(AudioEngineTest, EffectNamesDifferingInCaseShareOnePlayer) {
    uint32_t lower = audio->playEffect("sfx_hit.wav");
    MciPlayer* player = audio->getEffectPlayer(lower);
    ASSERT_NE(player, nullptr);
    // Not on disk under this name: the player opened from the first name is
    // reused without touching the file system.
    uint32_t upper = audio->playEffect("SFX_HIT.WAV");
    // Both spellings give one id, so effect names are matched regardless of case.
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(audio->getEffectPlayer(upper), player);
    EXPECT_EQ(audio->getEffectCount(), 1u);
    EXPECT_TRUE(sounding(player));
}

TEST_F(AudioEngineTest, MissingEffectReturnsItsIdAndIsRetriedLater) {
    const char* name = "sfx_later.wav";
    // With no file yet, the id is still returned, but no player is stored.
    uint32_t id = audio->playEffect(name);
    EXPECT_EQ(id, TypeInfo::hashName(name));
    EXPECT_EQ(audio->getEffectPlayer(id), nullptr);
    EXPECT_EQ(audio->getEffectCount(), 0u);

    ASSERT_TRUE(test::writeWav(name, kSoundMs, 2000));
    // The same call now finds the file, opens a player and plays it.
    EXPECT_EQ(audio->playEffect(name), id);
    EXPECT_TRUE(sounding(audio->getEffectPlayer(id)));
}

TEST_F(AudioEngineTest, SoundsAreFoundThroughTheSearchRoots) {
    std::filesystem::create_directory("sounds");
    ASSERT_TRUE(test::writeWav("sounds/sfx_deploy.wav", kSoundMs, 2000));
    ASSERT_TRUE(test::writeWav("sounds/song_gameend.wav", kSoundMs, 2000));
    // Only the bare name is passed, and FileUtils finds it under the sounds root.
    FileUtils::shared()->setSearchRoots({"sounds"});
    EXPECT_NE(audio->getEffectPlayer(audio->playEffect("sfx_deploy.wav")), nullptr);
    audio->playMusic("song_gameend.wav", false);
    EXPECT_TRUE(audio->isMusicPlaying());
}

TEST_F(AudioEngineTest, NullAndEmptyEffectNamesPlayNothing) {
    audio->preloadEffect(nullptr);
    audio->preloadEffect("");
    // Null and empty names return 0 and create no player.
    EXPECT_EQ(audio->playEffect(nullptr), 0u);
    EXPECT_EQ(audio->playEffect(""), 0u);
    EXPECT_EQ(audio->getEffectCount(), 0u);
}

TEST_F(AudioEngineTest, PreloadOpensEachEffectOnceWithoutPlaying) {
    audio->preloadEffect("sfx_key.wav");
    // The upper-case name maps to the player that is already open.
    audio->preloadEffect("SFX_KEY.WAV");
    ASSERT_EQ(audio->getEffectCount(), 1u);
    MciPlayer* player = audio->getEffectPlayer(TypeInfo::hashName("sfx_key.wav"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isOpen());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(sounding(player));
}

TEST_F(AudioEngineTest, EffectsPlayTogetherOnTheirOwnChannels) {
    MciPlayer* hit = audio->getEffectPlayer(audio->playEffect("sfx_hit.wav"));
    MciPlayer* key = audio->getEffectPlayer(audio->playEffect("sfx_key.wav"));
    ASSERT_TRUE(hit && key);
    // Each effect gets its own channel and the music another, so starting music leaves the hit
    // sounding.
    EXPECT_NE(hit->getChannel(), key->getChannel());
    EXPECT_TRUE(sounding(hit));
    EXPECT_TRUE(sounding(key));
    audio->playMusic("song_title.wav", true);
    EXPECT_NE(audio->getMusicPlayer()->getChannel(), hit->getChannel());
    EXPECT_TRUE(sounding(hit));
}

TEST_F(AudioEngineTest, ReplayingASoundingEffectRestartsItWithoutCountingAnEnd) {
    uint32_t id = audio->playEffect("sfx_hit.wav");
    // Replaying restarts the sounding effect and queues no end. One play is still owed, so the
    // next end stops it.
    audio->playEffect("sfx_hit.wav");
    EXPECT_EQ(deliverAudioNotifications(), 0);
    MciPlayer* player = audio->getEffectPlayer(id);
    EXPECT_TRUE(player->isPlaying());
    finishPlay(player);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioEngineTest, LoopedEffectRepeatsAndASinglePlayEnds) {
    MciPlayer* looped = audio->getEffectPlayer(audio->playEffect("sfx_key.wav", true));
    MciPlayer* once = audio->getEffectPlayer(audio->playEffect("sfx_hit.wav", false));
    ASSERT_TRUE(looped && once);
    finishPlay(looped);
    finishPlay(once);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_TRUE(sounding(looped));
    EXPECT_FALSE(once->isPlaying());
    // A later play of the same effect starts from the top with its own count.
    audio->playEffect("sfx_key.wav", false);
    // That single play's end now stops the player that had been looping.
    finishPlay(looped);
    EXPECT_FALSE(looped->isPlaying());
}

TEST_F(AudioEngineTest, EndStopsEverythingAndStartsAfresh) {
    audio->playMusic("song_title.wav", true);
    audio->playEffect("sfx_hit.wav", true);
    // end destroys the device too. shared() then builds a new engine with no music player and no
    // effects.
    SimpleAudioEngine::end();
    EXPECT_EQ(AudioDevice::existing(), nullptr);
    audio = SimpleAudioEngine::shared();
    EXPECT_EQ(audio->getMusicPlayer(), nullptr);
    EXPECT_EQ(audio->getEffectCount(), 0u);
    EXPECT_FALSE(audio->isMusicPlaying());
}
