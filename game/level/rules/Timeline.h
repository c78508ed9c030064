#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/Geometry.h"

// The level's countdowns: every wait of the rules (a step's slide and its
// half-way point, a monster's step, a timed switch, the tick, the title card,
// the knockback, the level end) is a small tree of timed parts kept as plain
// data, advanced once per frame by the frame's time. The parts combine the
// way the game's animations of the same things do (one after the other, side
// by side, repeated), and the countdowns are grouped by who they move (the
// player, a monster, a dragged block, the map, the level, the title card) and
// visited in the order the game's frame visits those, so every rule happens
// in exactly the frame, and in the order within it, that the game shows.
//
//   Clip step = clip::spawn({clip::then(clip::moveTo(0.22f, target), clip::call(FinishStep)), ...});
//   timeline.add(Actor::Player, step, paused);
//   timeline.advance(dt, host);   // host runs the calls and knows the positions

namespace timeline {

// Who a countdown belongs to.
enum class Actor : uint8_t { TitleCard, Player, Monster, DraggedBlock, Map, Level };

struct Part {
    enum Kind : uint8_t { Delay, Call, Sequence, Spawn, Repeat, MoveTo, MoveBy, JumpBy, Nothing };
    Kind kind = Nothing;
    int8_t last = -1;        // Sequence: the part playing
    uint8_t a = 0, b = 0;    // children (indices in the clip)
    uint8_t call = 0;        // Call: what to do
    bool firstTick = true;
    float duration = 0;
    float split = 0;         // Sequence
    double elapsed = 0;
    // Motions: the path, as the game's moves keep it.
    vm::Point start, previous, delta, end;
    float height = 0;
    uint32_t jumps = 0;
};

// One countdown: a tree of parts, its root last.
struct Clip {
    std::vector<Part> parts;
    int32_t tag = -1;
    vm::Point tile;      // the switch a timer belongs to
    uint32_t serial = 0;
    bool operator==(const Clip& other) const;
    // A loop that calls nothing (an idle animation): no rule reads where it is.
    bool isQuietLoop() const { return isLoopCallingOnly({}); }
    // A loop whose calls are all among calls (one that only plays sounds, say).
    bool isLoopCallingOnly(std::initializer_list<uint8_t> calls) const;
    // Where the clip stands, folded into h.
    uint64_t hash(uint64_t h) const;
};

// Building clips. Durations are seconds as floats, as the game's own.
namespace clip {
Clip delay(float seconds);
Clip call(uint8_t what);
Clip moveTo(float seconds, vm::Point end);
Clip moveBy(float seconds, vm::Point delta);
Clip jumpBy(float seconds, vm::Point delta, float height, uint32_t jumps);
// first then second; with more, nested from the left.
Clip then(Clip first, Clip second);
Clip sequence(std::vector<Clip> clips);
// Side by side; the shorter padded with a wait.
Clip together(Clip one, Clip two);
Clip spawn(std::vector<Clip> clips);
Clip repeat(Clip inner);
float duration(const Clip& clip);
}  // namespace clip

// What the countdowns need from the rules while they run.
class Host {
public:
    virtual ~Host() = default;
    // The position a motion of actor moves; null when nothing reads it.
    virtual vm::Point* positionOf(Actor actor, int32_t index) = 0;
    // A call part of a clip of actor was reached.
    virtual void run(uint8_t what, Actor actor, int32_t index, const Clip& clip) = 0;
    // Whether a call may copy the level (an undo snapshot): the clip being
    // stepped then stays in the copy as the frame found it.
    virtual bool copiesDuringCalls() const { return false; }
};

// The countdowns of a level, grouped by owner in the order owners got
// their first countdown (an owner left without any drops out, and joins at
// the end when it gets one again).
class Timeline {
public:
    struct Group {
        Actor actor;
        int32_t index;  // which monster
        bool paused;
        uint32_t serial;
        std::vector<Clip> clips;
        bool operator==(const Group& other) const;
    };

    // Starts clip for its owner: the clip's first tick comes in this
    // frame's pass if the owner is visited later in it, else next frame.
    void add(Actor actor, int32_t index, Clip clip, bool paused, Host& host);
    void stopAll(Actor actor, int32_t index);
    void stopTagged(Actor actor, int32_t index, int32_t tag);
    bool hasTagged(Actor actor, int32_t index, int32_t tag) const;
    bool has(Actor actor, int32_t index) const;
    void setPaused(Actor actor, int32_t index, bool paused);
    void setAllPaused(bool paused);
    // Puts the actor's looping clips that call nothing (the idle animation)
    // back to one fixed point of their loop: a search counts such a loop at
    // any point as the same state, since no rule reads it.
    void rewindQuietLoops(Actor actor, int32_t index);
    // The same for looping clips whose calls are all among calls (a loop
    // that only plays sounds, say).
    void rewindLoopsCalling(Actor actor, int32_t index, std::initializer_list<uint8_t> calls);
    // The actor's clips, empty when it has none.
    const std::vector<Clip>& clipsOf(Actor actor, int32_t index) const;
    // Puts clips in place of the actor's own, between frames: a search
    // setting a monster to another point of its walk.
    void replaceClips(Actor actor, int32_t index, std::vector<Clip> clips);
    // One frame: every owner's clips, in order, by dt seconds.
    void advance(float dt, Host& host);
    void clear() { groups_.clear(); }
    // Forgets a pass under way (a copy taken inside one is used between
    // frames).
    void settle() {
        current_ = currentClip_ = 0;
        currentEmptied_ = currentClipRemoved_ = false;
    }

    const std::vector<Group>& groups() const { return groups_; }
    bool operator==(const Timeline& other) const { return groups_ == other.groups_; }
    uint64_t hash(uint64_t seed) const;
    // Heap bytes held.
    size_t bytes() const;

private:
    Group* find(Actor actor, int32_t index);
    const Group* find(Actor actor, int32_t index) const;
    size_t indexOf(uint32_t serial) const;
    void removeClipAt(Group& group, size_t at);
    void deleteGroup(uint32_t serial);

    std::vector<Group> groups_;
    uint32_t nextSerial_ = 1;
    // The pass under way.
    uint32_t current_ = 0;          // serial of the group being visited
    bool currentEmptied_ = false;   // it lost all its clips meanwhile
    uint32_t currentClip_ = 0;      // serial of the clip being stepped
    bool currentClipRemoved_ = false;
    int64_t clipIndex_ = 0;
};

}  // namespace timeline
