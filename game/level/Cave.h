#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/BaseLayer.h"
#include "game/level/Direction.h"
#include "game/level/TriggerIndex.h"
#include "game/level/rules/Rules.h"

namespace vm {
class LabelBMFont;
class LayerColor;
class Sprite;
class SpriteBatchNode;
class TMXLayer;
class TMXObjectGroup;
class TMXTiledMap;
}  // namespace vm

// One level on screen: the view of the level's rules (game/level/rules).
// Each frame it hands the rules the keys and the frame's time, then shows
// what they report: the player's and the monsters' sprites where the state
// has them, tiles changed on the map's layers, the room, the key count, the
// title card and the pause menu, sounds and music, and the trace. Sprites
// animate with actions, but no rule waits on one; the state owns the level's
// random generator, and a restart starts from a copy of the level's
// initial state.
//
// Nodes belong to the node tree (the Cave keeps plain pointers to them).
//
//   showScreen(Cave::create(3));   // null, after a message, if 3.tmx is unusable
//
// The sources are split by concern: CaveBuild (loading, checks, the nodes),
// CaveView (keys, frames, events to sprites and sounds), CaveDisplay (key
// display, pause menu).
class Cave : public BaseLayer {
public:
    static constexpr int kLastLevel = 12;

    // Null when the level cannot be built; the reason has been shown in a
    // message box and on stderr, and, when a game is running, the title
    // screen has been asked for.
    static Cave* create(int level);

    std::string traceName() const override { return "Cave " + std::to_string(level_); }

    // Keys go to the rules as they come; the rules fold them into buttons.
    void keyPressed(int32_t keyCode) override;
    void keyReleased(int32_t keyCode) override;
    // One frame of the rules.
    void update(float dt) override;

    // The level's state and table, and the player's undo history.
    const LevelState& state() const { return state_; }
    const LevelTable& table() const { return table_; }

    vm::Point tileOf(const vm::Point& position) const;
    vm::Point playerTile() const;
    uint32_t findGidByProperty(const char* key, const char* value) const;
    // The "Time" of the first object on tile that has one; null if none.
    const std::string* timeValueAt(const vm::Point& tile) const;
    // Takes a tile off a layer, in the rules and on screen (as a trigger
    // would).
    void removeTile(vm::TMXLayer* layer, const vm::Point& tile);

    // State, for tests.
    int level() const { return level_; }
    Direction facing() const { return state_.facing; }
    bool isBlocked() const { return state_.blocked; }
    bool isMoving() const { return state_.moving; }
    bool isDragging() const { return state_.dragging; }
    bool isPaused() const { return state_.paused; }
    int menuIndex() const { return state_.menuIndex; }
    int keyCount() const { return state_.keyCount; }
    vm::Sprite* player() const { return player_; }
    vm::Layer* mapLayer() const { return mapLayer_; }
    vm::LayerColor* overlay() const { return overlay_; }
    vm::LabelBMFont* keyLabel() const { return keyLabel_; }
    vm::LabelBMFont* pausedLabel() const { return pausedLabel_; }
    vm::TMXLayer* objectsLayer() const { return objectsLayer_; }
    vm::TMXLayer* lowerObjectsLayer() const { return lowerObjectsLayer_; }
    // The menu item labels in index order, and the two arrows.
    vm::LabelBMFont* menuLabel(int index) const;
    vm::Sprite* arrowUp() const { return arrowUp_; }
    vm::Sprite* arrowDown() const { return arrowDown_; }

private:
    Cave() = default;
    bool initWithLevel(int level, const LevelState* initial);
    // A new screen of this level, from its initial state.
    void restartLevel();
    void goToNextLevel();
    void leaveToTitle();

    // Loads and checks the map; false with problem set when it is unusable.
    bool loadMap(std::string& problem);
    void reportUnusable(const std::string& problem) const;
    bool buildDisplay();
    // Checks the level's objects once the player's sprite gives its size:
    // false with problem set when the level cannot be played; warns
    // about what plays but is likely a mistake.
    bool checkObjects(std::string& problem);
    // A level author's mistake that the game plays through: one line on
    // stderr, each text once per level.
    void warn(const std::string& what);
    // Stores level as "MaxLevel" when it is higher than the stored one.
    static void recordReached(int level);

    // What the rules reported, shown (CaveView).
    void show(const LevelEvents& events);
    void showEvent(const LevelEvent& event);
    void showSprites();
    void showPlayerFrame(const std::string& name);
    void playIdle(Direction facing);
    void showRoomOf(const vm::Point& position);
    void showKeyCount();
    void refreshPauseMenu();

    int level_ = 0;
    LevelTable table_;
    LevelState initial_;
    LevelState state_;
    rules::UndoHistory history_;
    bool leaving_ = false;  // the screen is being replaced

    vm::SpriteBatchNode* batch_ = nullptr;
    vm::LayerColor* overlay_ = nullptr;
    vm::LabelBMFont* pausedLabel_ = nullptr;
    vm::LabelBMFont* keyLabel_ = nullptr;
    vm::Sprite* player_ = nullptr;
    vm::Layer* mapLayer_ = nullptr;
    vm::TMXTiledMap* map_ = nullptr;
    vm::TMXObjectGroup* abstractGroup_ = nullptr;
    vm::TMXLayer* metaLayer_ = nullptr;
    vm::TMXLayer* objectsLayer_ = nullptr;
    vm::TMXLayer* lowerObjectsLayer_ = nullptr;
    vm::TMXLayer* floorLayer_ = nullptr;
    vm::Size tileSize_;
    vm::Size mapSize_;
    vm::LabelBMFont* resumeLabel_ = nullptr;
    vm::LabelBMFont* restartLabel_ = nullptr;
    vm::LabelBMFont* exitLabel_ = nullptr;
    vm::Sprite* arrowUp_ = nullptr;
    vm::Sprite* arrowDown_ = nullptr;
    std::vector<vm::Sprite*> monsters_;
    vm::LayerColor* background_ = nullptr;
    vm::Sprite* displayBackground_ = nullptr;
    vm::Point shownRoom_;

    // The wiring, read at load for the checks and the warnings.
    TriggerIndex triggers_;
    std::unordered_set<std::string> warnings_;
};
