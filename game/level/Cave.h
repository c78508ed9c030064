#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/BaseLayer.h"
#include "game/level/CaveRules.h"
#include "game/level/Direction.h"
#include "game/level/TriggerChain.h"
#include "game/level/TriggerIndex.h"

namespace vm {
class Dictionary;
class LabelBMFont;
class LayerColor;
class Sprite;
class SpriteBatchNode;
class String;
class TMXLayer;
class TMXObjectGroup;
class TMXTiledMap;
}  // namespace vm

class Enemy;

// One level, played on one layer: the map cut into 144-point rooms, the
// player stepping one tile at a time, blocks pushed and pulled, switches,
// keys, hazards, monsters, the exit, a title card and a pause menu. The
// rules are bound to names in the level's TMX map (layers "Floor",
// "Objects", "LowerObjects", "Meta", object group "Abstract" and tile
// properties such as "Collidable" or "Draggable").
//
// Nodes belong to the node tree (the Cave keeps plain pointers to them); the
// Cave owns its Enemy objects and releases them when it goes.
//
//   showScreen(Cave::create(3));   // null, after a message, if 3.tmx is unusable
//
// The sources are split by concern: CaveBuild (loading, title card),
// CaveSteps (buttons, steps, dragging), CaveArrivals (arrival effects,
// contact, hurt, level end), CaveTriggers (switches, plates, doors, timers),
// CaveDisplay (key display, pause menu).
class Cave : public BaseLayer, public TileGrid {
public:
    static constexpr int kLastLevel = 12;
    static constexpr float kWalkDuration = 0.22f;
    static constexpr float kDragDuration = 0.5f;
    static constexpr float kTitleCardSeconds = 2.5f;
    static constexpr int32_t kTickActionTag = 555;
    // Button states: playing, and the pause menu.
    static constexpr int kPlayingButtons = 0;
    static constexpr int kPausedButtons = 1;
    // Chains begun inside a trigger's effect (a push-back onto a plate
    // that pushes back again) before the chain is cut.
    static constexpr size_t kMaxTriggerNesting = 32;

    // Null when the level cannot be built; the reason has been shown in a
    // message box and on stderr, and, when a game is running, the title
    // screen has been asked for.
    static Cave* create(int level);
    ~Cave() override;

    std::string traceName() const override { return "Cave " + std::to_string(level_); }

    // Buttons (CaveSteps, CaveDisplay).
    void handleKey(int32_t keyCode, bool pressed) override;
    void onUp(bool pressed) override;
    void onDown(bool pressed) override;
    void onLeft(bool pressed) override;
    void onRight(bool pressed) override;
    void onButtonA(bool pressed) override;
    void onButtonB(bool pressed) override;
    void onStart(bool pressed) override;
    // Contact with monsters and their forced steps (CaveArrivals).
    void update(float dt) override;

    // Coordinates (CaveBuild).
    vm::Point tileOf(const vm::Point& position) const;
    vm::Point playerTile() const;
    vm::Point tileAhead(int n, Direction d) const;
    vm::Point objectTile(const vm::Dictionary* object) const;
    vm::Point tilePosition(const vm::Point& tile) const;
    void showRoomOf(const vm::Point& position);
    // The end of the title card: buttons on, overlay off, the level's song.
    void startLevel();

    // TileGrid over the level's layers.
    LevelGeometry geometry() const override { return {tileSize_, mapSize_}; }
    uint32_t gidAt(TileLayer layer, const vm::Point& tile) const override;
    vm::Dictionary* propertiesOf(uint32_t gid) const override;

    // Steps and dragging (CaveSteps).
    bool canPlayerEnter(const vm::Point& position) const;
    // strict: a tile for a block, which narrow passages and monsters (where
    // they stand and where they step next) refuse.
    bool canEnterTile(const vm::Point& tile, bool strict);
    void walkTo(const vm::Point& target, float duration);
    void finishStep();
    void showStanding();
    void playIdle();
    bool tryStep();

    // Arrivals and hazards (CaveArrivals).
    // True when the step sequence ends here (hurt or exit).
    bool arriveOnTile(const vm::Point& tile);
    void hurtPlayer();
    void restartLevel();
    void goToNextLevel();

    // Switches, plates, doors and timers (CaveTriggers).
    bool useTile(const vm::Point& tile);
    void togglePlate(const vm::Point& tile, bool playSound);
    void applyTriggers(bool playSound, bool on, const vm::Point& switchTile);
    void timerExpired(const vm::Point& tile);
    uint32_t findGidByProperty(const char* key, const char* value) const;
    // The "Time" of the first object on tile that has one; null if none.
    const std::string* timeValueAt(const vm::Point& tile) const;

    // Display and pause menu (CaveDisplay).
    void showKeyCount();
    void refreshPauseMenu();

    // Every change of a tile on Objects or LowerObjects goes through these,
    // so the trace shows it ("tile LAYER C R GID").
    void setTile(vm::TMXLayer* layer, uint32_t gid, const vm::Point& tile);
    void removeTile(vm::TMXLayer* layer, const vm::Point& tile);

    // State, for monsters, triggers and tests.
    int level() const { return level_; }
    Direction facing() const { return facing_; }
    bool isBlocked() const { return blocked_; }
    bool isMoving() const { return moving_; }
    bool isDragging() const { return dragging_; }
    bool isPaused() const { return paused_; }
    int menuIndex() const { return menuIndex_; }
    int keyCount() const { return keyCount_; }
    int activeTimers() const { return activeTimers_; }
    const vm::Point& targetTile() const { return targetTile_; }
    const vm::Point& objectToTile() const { return objectToTile_; }
    vm::Sprite* player() const { return player_; }
    vm::SpriteBatchNode* batch() const { return batch_; }
    vm::Layer* mapLayer() const { return mapLayer_; }
    vm::LayerColor* overlay() const { return overlay_; }
    vm::LabelBMFont* keyLabel() const { return keyLabel_; }
    vm::LabelBMFont* pausedLabel() const { return pausedLabel_; }
    vm::TMXTiledMap* map() const { return map_; }
    vm::TMXObjectGroup* abstractGroup() const { return abstractGroup_; }
    vm::TMXLayer* metaLayer() const { return metaLayer_; }
    vm::TMXLayer* objectsLayer() const { return objectsLayer_; }
    vm::TMXLayer* lowerObjectsLayer() const { return lowerObjectsLayer_; }
    vm::TMXLayer* floorLayer() const { return floorLayer_; }
    const vm::Size& tileSize() const { return tileSize_; }
    const vm::Size& mapSize() const { return mapSize_; }
    const std::vector<Enemy*>& enemies() const { return enemies_; }
    // The menu item labels in index order, and the two arrows.
    vm::LabelBMFont* menuLabel(int index) const;
    vm::Sprite* arrowUp() const { return arrowUp_; }
    vm::Sprite* arrowDown() const { return arrowDown_; }

private:
    Cave() = default;
    bool initWithLevel(int level);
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

    // Triggers run as a loop (CaveTriggers): a plate's call is queued by
    // pressPlate and run by runTriggers down to base.
    void pressPlate(const vm::Point& tile, bool playSound);
    void queueTriggers(bool playSound, bool on, const vm::Point& switchTile);
    void runTriggers(size_t base);
    void applyTarget(const TriggerChain::Step& step);

    // The step routine for the held direction; reports whether a step began.
    bool stepRoutine();
    bool dragStep(Direction direction, const vm::Point& target);
    Direction heldDirection(bool& any) const;
    void pressDirection(Direction direction, bool pressed);
    void releaseDirection(Direction direction);
    void showFrame(const std::string& name);
    void playUseAnimation();
    // Half-way callbacks: the plate the player, or the dragged tile, leaves.
    void releaseLeavingPlate();
    void releaseDraggedFromPlate();

    void reachExit();
    // Stores level as "MaxLevel" when it is higher than the stored one.
    static void recordReached(int level);

    // Directions released while paused are held no longer.
    void releaseDirectionsLetGo();
    void openPauseMenu();
    void confirmMenuItem();
    void moveMenu(int by);
    void leaveToTitle();

    // The level state, in the order the game defines it.
    int level_ = 0;
    bool upHeld_ = false, downHeld_ = false, leftHeld_ = false, rightHeld_ = false;
    Direction facing_ = Direction::Down;
    int walkFrame_ = 2;
    bool paused_ = false;
    int menuIndex_ = 0;
    int keyCount_ = 0;
    bool blocked_ = true;
    bool moving_ = false;
    bool dragging_ = false;
    bool pushing_ = false;
    bool objectMoving_ = false;
    uint32_t draggedGid_ = 0;
    vm::Point targetTile_;
    vm::Point objectFromTile_, objectToTile_;
    vm::Point leavingTile_;
    int activeTimers_ = 0;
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
    std::vector<Enemy*> enemies_;

    // Not part of the level's rules: the display nodes the build makes
    // before they are added, the key count last traced and the room shown.
    vm::LayerColor* background_ = nullptr;
    vm::Sprite* displayBackground_ = nullptr;
    int tracedKeyCount_ = -1;
    vm::Point shownRoom_;

    // The wiring, read at load, and the chain of triggers under way.
    TriggerIndex triggers_;
    TriggerChain chain_{TriggerChain::budgetFor(0), kMaxTriggerNesting};
    std::unordered_set<const void*> reportedMissing_;
    std::unordered_set<std::string> warnings_;
};
