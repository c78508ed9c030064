// Building a level: the map and its named layers, the player at the spawn
// point, the monsters, the display, the title card; and the coordinate
// rules every other part of the level uses.
#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/String.h"
#include "engine/data/TMXObjectGroup.h"
#include "engine/data/UserDefault.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TMXLayer.h"
#include "engine/render/TMXTiledMap.h"
#include "engine/render/Texture2D.h"
#include "game/RandomSeed.h"
#include "game/ScreenFlow.h"
#include "game/Sound.h"
#include "game/Trace.h"
#include "game/level/Cave.h"
#include "game/level/TriggerChain.h"

using namespace vm;

namespace {

// Preloaded only after every check has passed, so an unusable level loads no sounds.
const char* const kEffects[] = {
    "sfx_cursor_back.wav", "sfx_cursor_move.wav", "sfx_cursor_select.wav", "sfx_deploy.wav",
    "sfx_die.wav",         "sfx_key.wav",         "sfx_push_object.wav",   "sfx_tac.wav",
    "sfx_tic.wav",         "sfx_use_trigger.wav", "sfx_levelend.wav",
};

// Level 3 gives "3.tmx". 32 bytes hold any int in this format.
std::string mapFileName(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "%i.tmx", level);
    return name;
}

}  // namespace

Cave* Cave::create(int level) {
    // A null initial state means a fresh start with a newly chosen seed.
    Cave* cave = createWith(new Cave(), [level](Cave& c) { return c.initWithLevel(level, nullptr); });
    // A level chosen in a menu that cannot be played leads back to the
    // title screen; at launch there is no game to go back to.
    if (!cave && Director::shared()->getRunningScene()) showScreen(makeTitleScreen());
    return cave;
}

void Cave::restartLevel() {
    // The song goes on through the restart; the level starts from a copy of
    // its initial state.
    leaving_ = true;
    // The new Cave starts from this copy, seed included, so a restarted attempt draws the same
    // random sequence as the first.
    const LevelState initial = initial_;
    showScreen(createWith(new Cave(), [&](Cave& c) { return c.initWithLevel(level_, &initial); }));
}

bool Cave::initWithLevel(int level, const LevelState* initial) {
    // Set first so that reportUnusable and warn name the right level even when building fails.
    level_ = level;
    if (!BaseLayer::init()) return false;

    // The map and the sheets are read and checked before anything else
    // changes (the saved highest level among them), so an unusable level
    // leaves no trace.
    std::string problem;
    // loadMap fills map_, the four tile layers, abstractGroup_ and triggers_, all of which the
    // later steps read.
    if (!loadMap(problem)) {
        reportUnusable(problem);
        return false;
    }

    SpriteFrameCache::shared()->addSpriteFramesWithFile("chars.plist");
    batch_ = SpriteBatchNode::create("chars.png", 29);
    player_ = Sprite::createWithSpriteFrameName("down1.png");
    // Both must exist before table_.load, which needs the player's height.
    if (!batch_ || !player_) {
        reportUnusable("the sprite sheet chars.plist (frame down1.png) cannot be read");
        return false;
    }
    // Loaded after the sprite sheet because the table takes the player sprite's height.
    if (!table_.load(FileUtils::shared()->resolvePath(mapFileName(level_)), level_, player_->getContentSize().height,
                     problem)) {
        reportUnusable(problem);
        return false;
    }
    // Comes after table_.load and loadMap because the checks read both table_ and triggers_.
    if (!checkObjects(problem)) {
        reportUnusable(problem);
        return false;
    }
    // The display's nodes are made early too: once monsters and the player
    // run actions, a failure could no longer drop the level cleanly.
    if (!buildDisplay()) return false;

    // Runs only after every check has passed, so a level that fails stores no progress.
    recordReached(level_);
    for (const char* effect : kEffects) sound::preload(effect);

    mapLayer_ = Layer::create();
    mapLayer_->setContentSize(Size(144, 144));
    mapLayer_->addChild(map_, -1);

    // With a bottom-left anchor, the sprite's position is the same point the table's spawn and
    // tileOf work with.
    player_->setAnchorPoint(Point(0, 0));
    player_->setPosition(table_.spawn);
    player_->getTexture()->setAliasTexParameters();

    // The level as the rules build it: monsters with a walk already on
    // their way, the title card running. A restart starts from a copy.
    LevelEvents built;
    // A restart reuses its initial state's seed, while a new level asks levelSeed. built collects
    // the start's events, which show(built) replays once the nodes exist.
    const LevelState fresh = rules::start(table_, initial ? initial->seed : levelSeed(), &built);
    // On a restart, fresh supplies only the events, and the state copy passed in becomes initial_.
    initial_ = initial ? *initial : fresh;
    state_ = initial_;
    // monsters_ gets one entry per table monster, null when the frame cannot be made, so its
    // indexes line up with table_.monsters.
    for (size_t i = 0; i < table_.monsters.size(); ++i) {
        const MonsterSetup& setup = table_.monsters[i];
        // The frame name is "enemy", the facing's name, then "1.png".
        Sprite* sprite = Sprite::createWithSpriteFrameName(std::string("enemy") + directionName(setup.facing) + "1.png");
        if (sprite) {
            sprite->setAnchorPoint(Point(0, 0));
            sprite->setPosition(setup.position);
            batch_->addChild(sprite);
        }
        monsters_.push_back(sprite);
    }
    batch_->addChild(player_);
    mapLayer_->addChild(batch_);

    // Moves the map to the spawn's room, and shownRoom_ records that room for later comparison.
    showRoomOf(table_.spawn);
    shownRoom_ = roomOf(table_.spawn);
    showKeyCount();
    refreshPauseMenu();
    show(built);

    addChild(background_);
    addChild(mapLayer_);
    addChild(displayBackground_);
    // The overlay goes in at z 10, above the layers added before it.
    addChild(overlay_, 10);

    // Updates start only once every node is in place.
    scheduleUpdate();
    return true;
}

bool Cave::loadMap(std::string& problem) {
    const std::string name = mapFileName(level_);
    const std::string path = FileUtils::shared()->resolvePath(name);
    // Existence is checked on the resolved path first, so "cannot be found" is told apart from
    // "cannot be read as a map".
    if (!FileUtils::shared()->fileExists(path)) {
        problem = name + " cannot be found";
        return false;
    }
    map_ = TMXTiledMap::makeFromFile(name);
    if (!map_) {
        problem = path + " cannot be read as a map";
        return false;
    }
    abstractGroup_ = map_->findObjectGroup("Abstract");
    if (!abstractGroup_) {
        problem = path + " has no object group \"Abstract\"";
        return false;
    }
    const std::pair<const char*, TMXLayer**> layers[] = {
        {"Meta", &metaLayer_}, {"Objects", &objectsLayer_}, {"LowerObjects", &lowerObjectsLayer_}, {"Floor", &floorLayer_}};
    // Each name maps to the member pointer it fills. The first missing layer ends the load.
    for (const auto& [layerName, slot] : layers) {
        *slot = map_->findLayer(layerName);
        if (!*slot) {
            problem = path + " has no tile layer \"" + layerName + "\" (or it is hidden)";
            return false;
        }
    }
    if (!abstractGroup_->findObject("Spawn")) {
        problem = path + " has no \"Spawn\" object in \"Abstract\"";
        return false;
    }
    tileSize_ = map_->getTileSize();
    mapSize_ = map_->getMapSize();
    // Every tile computation divides by the tile size.
    if (tileSize_.width <= 0 || tileSize_.height <= 0 || mapSize_.width <= 0 || mapSize_.height <= 0) {
        problem = path + " has no tiles";
        return false;
    }
    // The rules look every layer up with the map's columns and rows: a
    // smaller layer would read as open floor beyond its edge.
    for (const auto& [layerName, slot] : layers) {
        const Size size = (*slot)->getLayerSize();
        if (size.width != mapSize_.width || size.height != mapSize_.height) {
            // Gives a message such as: has layer "Floor" of 10 x 9 tiles in a map of 10 x 10.
            problem = path + " has layer \"" + layerName + "\" of " + std::to_string(int(size.width)) + " x " +
                      std::to_string(int(size.height)) + " tiles in a map of " + std::to_string(int(mapSize_.width)) +
                      " x " + std::to_string(int(mapSize_.height));
            return false;
        }
    }
    std::string wiring;
    // The wiring text from build is appended after "has", forming the problem sentence.
    if (!triggers_.build(abstractGroup_->getObjects(), LevelGeometry{tileSize_, mapSize_}, map_->getTileProperties(),
                         wiring)) {
        problem = path + " has " + wiring;
        return false;
    }
    // Meta is kept in the map for its data but is not drawn.
    metaLayer_->setVisible(false);
    return true;
}

bool Cave::checkObjects(std::string& problem) {
    const std::string path = FileUtils::shared()->resolvePath(mapFileName(level_));
    auto tileText = [](const Point& tile) { return std::to_string(int(tile.x)) + " " + std::to_string(int(tile.y)); };
    int spawns = 0;
    for (size_t i = 0; i < triggers_.objectCount(); ++i) {
        const TriggerIndex::Object& object = triggers_.object(uint32_t(i));
        // The count stops the check at the second "Spawn" object, which is reported with its tile.
        if (object.name == "Spawn" && ++spawns == 2) {
            problem = path + " has a second \"Spawn\" object, at " + tileText(object.tile);
            return false;
        }
        // Only a targeted object that deploys must lie within the map.
        if (object.targeted && object.wiring.deploys && !table_.geometry.contains(object.tile)) {
            problem = path + " has target object \"" + object.name + "\" deploying at " + tileText(object.tile) +
                      ", outside the map";
            return false;
        }
    }
    Dictionary* spawn = abstractGroup_->findObject("Spawn");
    // The spawn point comes from the object's x and y texts. atoi reads text that is not a number
    // as 0.
    const Point start(std::atoi(spawn->findString("x")->text()), std::atoi(spawn->findString("y")->text()));
    const float height = player_->getContentSize().height;
    const LevelGeometry& geometry = table_.geometry;
    // holds tests the point together with the player's height, and contains tests the tile it
    // falls on. Both must pass.
    if (!geometry.holds(start, height) || !geometry.contains(tileOf(start))) {
        problem = path + " has its \"Spawn\" object outside the map";
        return false;
    }
    const Point spawnTile = tileOf(start);
    const size_t spawnCell = table_.cell(int(spawnTile.x), int(spawnTile.y));
    // The spawn tile needs floor that is not collidable and no object on the objects layer (a zero
    // gid).
    if (table_.meaning(table_.floor[spawnCell]).collidable || table_.objects[spawnCell] != 0) {
        problem = path + " has its \"Spawn\" object on a wall or a solid tile, at " + tileText(tileOf(start));
        return false;
    }

    for (size_t i = 0; i < triggers_.objectCount(); ++i) {
        const TriggerIndex::Object& object = triggers_.object(uint32_t(i));
        // Only objects with a Time value are examined. A bad value only warns, and the level plays
        // with whatever readTime made of it.
        if (!object.hasTime) continue;
        const TimeValue time = readTime(object.time);
        const std::string timer = "timer object \"" + object.name + "\" has ";
        const std::string readAs = "; it is read as " + std::to_string(time.milliseconds) + " ms";
        if (time.status == TimeValue::Empty)
            warn(timer + "an empty \"Time\"" + readAs);
        else if (time.status == TimeValue::NotNumber)
            warn(timer + "\"Time\" \"" + object.time + "\", not a number of milliseconds" + readAs);
        else if (time.status == TimeValue::TooLarge)
            warn(timer + "\"Time\" \"" + object.time + "\", beyond the range of milliseconds" + readAs);
    }
    const std::vector<Point> cycle = triggers_.findCycle();
    if (!cycle.empty()) {
        std::string route;
        // Lists at most 8 tiles, for example "1 2 -> 3 4 -> 1 2", and adds " -> ..." when the
        // cycle is longer.
        for (size_t i = 0; i < cycle.size() && i < 8; ++i) route += (i ? " -> " : "") + tileText(cycle[i]);
        if (cycle.size() > 8) route += " -> ...";
        warn("the trigger wiring can run in a circle (" + route + "); such a chain is cut after " +
             std::to_string(TriggerChain::budgetFor(triggers_.links())) + " targets have acted");
    }
    return true;
}

void Cave::warn(const std::string& what) {
    // A hostile level could name thousands of mistakes.
    constexpr size_t kMostWarnings = 20;
    // Repeated texts return silently. Twenty distinct warnings print. The 21st is inserted, which
    // makes the size 21, so the notice below prints once, and every later call returns at the size
    // test.
    if (warnings_.size() > kMostWarnings || !warnings_.insert(what).second) return;
    if (warnings_.size() > kMostWarnings) {
        std::fprintf(stderr, "murkhollow: level %d: further warnings are not shown\n", level_);
        return;
    }
    std::fprintf(stderr, "murkhollow: level %d: %s\n", level_, what.c_str());
}

void Cave::reportUnusable(const std::string& problem) const {
    // The message reads, for example: "Level 3 cannot be played: 3.tmx cannot be found."
    MessageBox::show("Murkhollow", "Level " + std::to_string(level_) + " cannot be played: " + problem + ".");
}

// Uses the player height stored in the table, so every caller maps positions to tiles the same
// way.
Point Cave::tileOf(const Point& position) const { return table_.geometry.tileOf(position, table_.playerHeight); }

// Uses the rules' position from state_, not the sprite's, which may still be animating.
Point Cave::playerTile() const { return tileOf(state_.position); }

void Cave::showRoomOf(const Point& position) { mapLayer_->setPosition(roomViewOffset(position)); }

uint32_t Cave::findGidByProperty(const char* key, const char* value) const { return triggers_.gidWith(key, value); }

const std::string* Cave::timeValueAt(const Point& tile) const {
    const TriggerIndex::Object* timer = triggers_.timerAt(tile);
    // The pointer points into triggers_, which only loadMap rebuilds.
    return timer ? &timer->time : nullptr;
}

void Cave::recordReached(int level) {
    UserDefault* defaults = UserDefault::shared();
    // An unset value counts as 1. A level equal to or below the stored one is never written.
    if (level <= defaults->intFor("MaxLevel", 1)) return;
    // A failed store is still traced, with the store's own reason appended.
    if (defaults->storeInt("MaxLevel", level))
        trace::event("maxlevel %d", level);
    else
        trace::event("maxlevel %d unsaved: %s", level, defaults->problem().c_str());
}
