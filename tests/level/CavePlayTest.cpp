// A level played in this process on the virtual clock, one 1/60 s frame at
// a time, with keys sent through the keyboard dispatcher: for what the
// trace does not show (positions, facing, frames shown, the view, the
// menu's nodes). Needs a display.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/platform/Clock.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TMXLayer.h"
#include "game/level/Cave.h"
#include "game/screens/TitleScreen.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ViewFixture.h"

using namespace vm;

namespace {

constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kSpace = 32, kReturn = 13;

struct CavePlay : test::ViewFixture {
    void SetUp() override {
        test::ViewFixture::SetUp();
        setenv("XDG_DATA_HOME", (scratch.path() + "data").c_str(), 1);
        UserDefault::destroyShared();
        MessageBox::setRecorder([this](const std::string&, const std::string& text) { messages.push_back(text); });
        Clock::shared().useManual(1000000000);
    }
    void TearDown() override {
        if (held) held->release();
        // Ending the director drops the level's scene and every cache, and
        // closes the view; the next test makes a new one.
        if (Director::exists()) {
            Director::shared()->requestEnd();
            Director::shared()->runFrame();
        }
        view = nullptr;
        Clock::shared().useReal();
        MessageBox::setRecorder(nullptr);
        UserDefault::destroyShared();
        FileUtils::shared()->setSearchRoots({});
        unsetenv("XDG_DATA_HOME");
        test::ViewFixture::TearDown();
    }

    // Runs level of the fixture folder as the first scene, for one frame;
    // the test keeps a reference so the level can be looked at after it is
    // replaced.
    Cave* start(const std::string& fixture, int level) {
        FileUtils::shared()->setSearchRoots({std::string(MURK_FIXTURES_DIR) + "/" + fixture, MURK_CONTENT_DIR_DEFAULT});
        Cave* cave = Cave::create(level);
        if (!cave) return nullptr;
        held = cave;
        held->retain();
        Scene* scene = Scene::create();
        scene->addChild(cave);
        Director::shared()->runFirstScene(scene);
        frames(1);
        return cave;
    }
    // The game's content without its levels, so a level number can be
    // missing everywhere: links to every built file but the maps.
    std::string contentWithoutLevels() {
        const std::string folder = scratch.path() + "content-without-levels";
        mkdir(folder.c_str(), 0700);
        if (DIR* dir = opendir(MURK_CONTENT_DIR_DEFAULT)) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == ".." || name.find(".tmx") != std::string::npos) continue;
                symlink((std::string(MURK_CONTENT_DIR_DEFAULT) + "/" + name).c_str(), (folder + "/" + name).c_str());
            }
            closedir(dir);
        }
        return folder;
    }
    // The title card's 2.5 s and a few frames more.
    void skipTitleCard() { frames(155); }
    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            Clock::shared().advance(1000000000 / 60 + 1);
            Director::shared()->runFrame();
        }
    }
    static void key(int code, bool pressed) { Director::shared()->getKeyboardDispatcher()->dispatchKey(code, pressed); }
    // A press and release, then frames for what follows.
    static void tap(int code, int after = 20) {
        key(code, true);
        key(code, false);
        frames(after);
    }
    static bool shows(Sprite* sprite, const std::string& frame) {
        return sprite->isFrameDisplayed(SpriteFrameCache::shared()->spriteFrameByName(frame));
    }
    static Node* runningScreen() {
        Array* children = Director::shared()->getRunningScene()->getChildren();
        return children && children->count() ? static_cast<Node*>(children->at(0)) : nullptr;
    }

    test::ScratchFolder scratch;
    Cave* held = nullptr;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(CavePlay, TitleCardCoversTheLevelThenTheKeyDisplayReadsXOverZero) {
    Cave* cave = start("cave_walk", 1);
    ASSERT_NE(cave, nullptr);
    frames(10);
    EXPECT_TRUE(cave->isBlocked());
    EXPECT_TRUE(cave->overlay()->isVisible());
    EXPECT_FALSE(cave->pausedLabel()->isVisible());
    EXPECT_EQ(cave->keyLabel()->getString(), "x\n0");
    skipTitleCard();
    EXPECT_FALSE(cave->isBlocked());
    EXPECT_FALSE(cave->overlay()->isVisible());
    EXPECT_TRUE(cave->pausedLabel()->isVisible()) << "shown with the overlay from now on";
}

TEST_F(CavePlay, WalkingIntoAWallTurnsThePlayerToFaceItAndIdles) {
    // From the spawn (2, 3): left to (1, 3), up twice to (1, 1); left is
    // the wall at (0, 1).
    Cave* cave = start("cave_drag", 1);
    ASSERT_NE(cave, nullptr);
    skipTitleCard();
    tap(kLeft);
    tap(kUp);
    tap(kUp);
    ASSERT_EQ(cave->playerTile(), Point(1, 1));
    ASSERT_EQ(cave->facing(), Direction::Up);
    const Point before = cave->player()->getPosition();
    key(kLeft, true);
    frames(1);
    EXPECT_EQ(cave->facing(), Direction::Left);
    EXPECT_FALSE(cave->isMoving());
    EXPECT_TRUE(shows(cave->player(), "left1.png"));
    // The idle animation in the new facing: four standing frames, then
    // the idle frames.
    frames(30);
    EXPECT_TRUE(shows(cave->player(), "leftidle2.png"));
    EXPECT_EQ(cave->player()->getPosition(), before);
    key(kLeft, false);
}

TEST_F(CavePlay, HurtKnocksThePlayerBackFourteenPointsAgainstTheFacingThenRestarts) {
    // Spikes above the spawn: facing up, the player jumps to the left.
    Cave* cave = start("cave_hazard", 1);
    ASSERT_NE(cave, nullptr);
    skipTitleCard();
    const Point spawn = cave->player()->getPosition();
    tap(kUp, 15);
    ASSERT_TRUE(cave->isBlocked());
    EXPECT_TRUE(shows(cave->player(), "damageleft1.png"));
    const Point hurtAt = cave->player()->getPosition();
    EXPECT_EQ(hurtAt, Point(spawn.x, spawn.y + 16));
    // 0.6 s of knockback: 8 + 4 + 2 points, back on the same height.
    frames(30);
    EXPECT_LT(cave->player()->getPosition().x, hurtAt.x - 8);
    EXPECT_EQ(runningScreen(), cave);
    frames(8);
    EXPECT_EQ(cave->player()->getPosition(), Point(hurtAt.x - 14, hurtAt.y));
    Node* screen = runningScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen, cave) << "a new level replaced the hurt one";
    EXPECT_EQ(static_cast<Cave*>(screen)->keyCount(), 0);
}

TEST_F(CavePlay, StepIntoAnotherRoomMovesTheViewAWholeRoom) {
    Cave* cave = start("cave_walk", 1);
    ASSERT_NE(cave, nullptr);
    skipTitleCard();
    EXPECT_EQ(cave->mapLayer()->getPosition(), Point(0, 0));
    key(kRight, true);
    // A step's arrival runs in the 15th frame after it starts.
    frames(15 * 4);
    ASSERT_EQ(cave->playerTile(), Point(8, 4));
    EXPECT_EQ(cave->mapLayer()->getPosition(), Point(0, 0)) << "no scrolling while the step crosses";
    frames(15);
    key(kRight, false);
    ASSERT_EQ(cave->playerTile(), Point(9, 4));
    EXPECT_EQ(cave->mapLayer()->getPosition(), Point(-144, 0));
}

TEST_F(CavePlay, PauseMenuShowsOneItemBetweenItsArrows) {
    Cave* cave = start("cave_walk", 1);
    ASSERT_NE(cave, nullptr);
    skipTitleCard();
    key(kReturn, true);
    frames(1);
    EXPECT_FALSE(cave->isPaused()) << "the menu opens on the release";
    key(kReturn, false);
    frames(1);
    ASSERT_TRUE(cave->isPaused());
    EXPECT_TRUE(cave->overlay()->isVisible());
    struct Expected {
        int index;
        bool up, down;
    };
    const std::vector<Expected> states = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const Expected& state : states) {
        if (state.index > 0) tap(kDown, 1);
        ASSERT_EQ(cave->menuIndex(), state.index);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cave->menuLabel(i)->isVisible(), i == state.index) << state.index;
        EXPECT_EQ(cave->arrowUp()->isVisible(), state.up) << state.index;
        EXPECT_EQ(cave->arrowDown()->isVisible(), state.down) << state.index;
    }
    // Left and right do nothing in the menu; A confirms like Start.
    tap(kLeft, 1);
    EXPECT_EQ(cave->menuIndex(), 2);
    tap(kUp, 1);
    tap(kUp, 1);
    tap(kSpace, 1);
    EXPECT_FALSE(cave->isPaused());
    EXPECT_FALSE(cave->overlay()->isVisible());
}

TEST_F(CavePlay, GrabbedTileTakenAwayMidGripRefusesTheDragStep) {
    Cave* cave = start("cave_drag", 1);
    ASSERT_NE(cave, nullptr);
    skipTitleCard();
    tap(kRight);  // turns to face the block at (3, 3)
    key(kSpace, true);
    frames(1);
    ASSERT_TRUE(cave->isDragging());
    // A trigger removes the block while A is held.
    cave->removeTile(cave->objectsLayer(), Point(3, 3));
    tap(kRight, 40);
    EXPECT_FALSE(cave->isDragging());
    EXPECT_EQ(cave->playerTile(), Point(2, 3));
    EXPECT_EQ(cave->objectsLayer()->tileGidAt(Point(4, 3)), 0u) << "nothing duplicated";
    EXPECT_TRUE(shows(cave->player(), "right1.png") || shows(cave->player(), "rightidle1.png") ||
                shows(cave->player(), "rightidle2.png"));
    key(kSpace, false);
    // The way is free now: a plain walk.
    tap(kRight);
    EXPECT_EQ(cave->playerTile(), Point(3, 3));
}

TEST_F(CavePlay, HighestLevelReachedIsStoredOnlyWhenHigher) {
    UserDefault::shared()->storeInt("MaxLevel", 3);
    ASSERT_NE(start("cave_exit", 11), nullptr);
    EXPECT_EQ(UserDefault::shared()->intFor("MaxLevel", 1), 11);
    UserDefault::shared()->storeInt("MaxLevel", 12);
    Cave* again = Cave::create(11);
    ASSERT_NE(again, nullptr);
    // Never shown, so nothing else would stop its title card's action,
    // which holds the level.
    again->cleanup();
    EXPECT_EQ(UserDefault::shared()->intFor("MaxLevel", 1), 12);
}

TEST_F(CavePlay, UnplayableLevelChosenDuringAGameLeadsBackToTheTitleScreen) {
    ASSERT_NE(start("cave_walk", 1), nullptr);
    frames(2);
    FileUtils::shared()->setSearchRoots({std::string(MURK_FIXTURES_DIR) + "/cave_walk", contentWithoutLevels()});
    // No level 2 anywhere: a message, nothing saved, and the title screen.
    EXPECT_EQ(Cave::create(2), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("2.tmx cannot be found"), std::string::npos) << messages[0];
    EXPECT_EQ(UserDefault::shared()->intFor("MaxLevel", 1), 1);
    frames(1);
    EXPECT_NE(dynamic_cast<TitleScreen*>(runningScreen()), nullptr);
}

TEST_F(CavePlay, TilesAreFoundByPropertyInTilesetOrder) {
    Cave* cave = start("cave_walk", 1);
    ASSERT_NE(cave, nullptr);
    struct Case {
        const char* key;
        const char* value;
        uint32_t gid;  // tile id + 1
    };
    const std::vector<Case> cases = {
        {"Lever", "on", 14}, {"Lever", "off", 13}, {"DeployName", "Block", 11},
        {"Switch", "Plate", 19},  // the first of the two plate tiles
        {"Plate", "maybe", 0},    {"Nothing", "on", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cave->findGidByProperty(c.key, c.value), c.gid) << c.key << "=" << c.value;
    EXPECT_EQ(cave->timeValueAt(Point(4, 4)), nullptr) << "the spawn has no \"Time\"";
}
