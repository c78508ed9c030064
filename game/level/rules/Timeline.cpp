/*
 * Runs the level's countdowns as flat trees of parts. The builders append each child's parts with
 * graft, shifting child indices, so a clip's root is always its last part. A Runner steps one clip
 * by dt, turning elapsed time into progress from 0 to 1 and passing it through sequences, spawns
 * and repeats to moves, jumps and calls, which reach the rules through Host. Timeline groups clips
 * by actor and index. Its advance tracks the group and clip under way by serial, so calls may add
 * or stop clips or groups mid-pass.
 */
#include "game/level/rules/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace timeline {
namespace {

// A boundary that lies exactly on a frame may be reached by a float sum a
// few roundings short of it; progress that close counts as reached, as in
// the game's own timing of moves and waits.
constexpr double kTolerance = 4 * 1.1920929e-7;
// A zero-second interval gets this duration instead, so a sequence of calls alone still has a
// nonzero length. For example, then(call(A), call(B)) lasts kShortest and its split is 0, not 0/0.
constexpr float kShortest = 1.1920929e-7f;

// For example, against a boundary of 1.0, a progress of 0.9999996 counts as reached, since it is
// within about 4.8e-7.
bool reached(double progress, double boundary) { return progress >= boundary - kTolerance; }

// Calls and empty parts take no time: they are done as soon as they are reached, and startOn
// leaves them untouched.
bool isInstant(const Part& p) { return p.kind == Part::Call || p.kind == Part::Nothing; }

// Appends other's parts to into and returns the index of other's root.
uint8_t graft(Clip& into, const Clip& other) {
    const auto offset = uint8_t(into.parts.size());
    for (Part p : other.parts) {
        // Only Sequence and Spawn use both a and b, and Repeat uses only a. The child fields of
        // other kinds are copied unshifted.
        if (p.kind == Part::Sequence || p.kind == Part::Spawn) {
            p.a = uint8_t(p.a + offset);
            p.b = uint8_t(p.b + offset);
        } else if (p.kind == Part::Repeat) {
            p.a = uint8_t(p.a + offset);
        }
        into.parts.push_back(p);
    }
    return uint8_t(into.parts.size() - 1);
}

Clip single(Part p) {
    Clip c;
    c.parts.push_back(p);
    return c;
}

Part interval(Part::Kind kind, float seconds) {
    Part p;
    p.kind = kind;
    p.duration = seconds == 0 ? kShortest : seconds;
    return p;
}

// Steps one clip's tree for one owner. It holds references, so it must not outlive the clip or
// host it was built with.
struct Runner {
    Clip& clip;
    Host& host;
    Actor actor;
    int32_t index;

    Part& at(uint8_t i) { return clip.parts[i]; }

    // Resets part i for a fresh run. A sequence's split is its first child's share of the whole:
    // then(delay(0.3), delay(0.1)) has split 0.75. A last of -1 means neither child has started. A
    // motion reads the owner's position at this moment, so a MoveTo inside a sequence aims from
    // wherever the owner stands when that part begins.
    void startOn(uint8_t i) {
        Part& p = at(i);
        if (isInstant(p)) return;
        p.elapsed = 0;
        p.firstTick = true;
        switch (p.kind) {
            case Part::Sequence:
                p.split = at(p.a).duration / p.duration;
                p.last = -1;
                break;
            case Part::Spawn:
                startOn(p.a);
                startOn(at(i).b);
                break;
            case Part::Repeat: startOn(p.a); break;
            case Part::MoveTo:
            case Part::MoveBy:
            case Part::JumpBy:
                if (vm::Point* position = host.positionOf(actor, index)) {
                    p.start = p.previous = *position;
                    if (p.kind == Part::MoveTo) p.delta = p.end - *position;
                }
                break;
            default: break;
        }
    }

    // A Repeat is never done, so a looping clip stays until it is stopped.
    bool isDone(uint8_t i) {
        const Part& p = at(i);
        if (isInstant(p)) return true;
        if (p.kind == Part::Repeat) return false;
        return reached(p.elapsed / std::max(p.duration, kShortest), 1.0);
    }

    void step(uint8_t i, float dt) {
        Part& p = at(i);
        if (p.kind == Part::Nothing) return;
        // A call stepped directly runs at once. As a root it is then done, and advance removes it.
        if (p.kind == Part::Call) {
            update(i, 1);
            return;
        }
        if (p.kind == Part::Repeat) {
            const uint8_t inner = p.a;
            step(inner, dt);
            if (isDone(inner)) {
                // Time past the end of one pass of the loop carries into the next. An inner loop
                // of 0.8 s that reached 0.85 restarts, takes its zero-progress first tick, and is
                // then stepped by 0.05.
                const double overshoot = std::max(0.0, at(inner).elapsed - double(at(inner).duration));
                startOn(inner);
                step(inner, 0);
                step(inner, static_cast<float>(overshoot));
            }
            return;
        }
        // The first tick after a start applies progress 0 and ignores dt, so the frame in which a
        // part begins spends none of its time. Later ticks add dt, and progress within tolerance
        // of 1 is snapped to 1.
        if (p.firstTick) {
            p.firstTick = false;
            p.elapsed = 0;
        } else {
            p.elapsed += dt;
        }
        double t = p.elapsed / std::max(p.duration, kShortest);
        if (reached(t, 1.0)) t = 1.0;
        update(i, static_cast<float>(std::clamp(t, 0.0, 1.0)));
    }

    // Before placing the owner at start + offset, start is shifted by however far the owner was
    // moved since this part last placed it. Outside moves therefore add to the path instead of
    // being undone. Example: with start (0,0), last placed at (1,0), and the owner pushed to
    // (1,3), start becomes (0,3).
    void move(Part& p, vm::Point offset) {
        vm::Point* position = host.positionOf(actor, index);
        if (!position) return;
        p.start = p.start + (*position - p.previous);
        const vm::Point next = p.start + offset;
        *position = next;
        p.previous = next;
    }

    void update(uint8_t i, float t) {
        Part& p = at(i);
        switch (p.kind) {
            case Part::Call: host.run(p.call, actor, index, clip); return;
            case Part::Spawn: {
                const uint8_t b = p.b;
                update(p.a, t);
                update(b, t);
                return;
            }
            case Part::Sequence: updateSequence(i, t); return;
            case Part::MoveTo:
            case Part::MoveBy: move(p, p.delta * t); return;
            case Part::JumpBy: {
                // Each hop adds a parabola to the straight path. With height 10 and one jump, t =
                // 0.5 gives frac 0.5 and an extra 4 × 10 × 0.5 × 0.5 = 10 on y, and 0 at each
                // hop's ends.
                const float hops = static_cast<float>(p.jumps) * t;
                const float frac = static_cast<float>(std::fmod(static_cast<double>(hops), 1.0));
                const float y = p.height * 4 * frac * (1 - frac) + p.delta.y * t;
                const float x = p.delta.x * t;
                move(p, vm::Point(x, y));
                return;
            }
            default: return;
        }
    }

    // Gives the first child t / split before the split, and the second child the remainder scaled
    // to 0..1 after it. Example: with split 0.75, t = 0.875 gives the second child 0.5.
    void updateSequence(uint8_t i, float t) {
        const float split = at(i).split;
        const uint8_t first = at(i).a, second = at(i).b;
        const int8_t last = at(i).last;
        int8_t part;
        float local;
        if (!reached(t, split)) {
            part = 0;
            local = split == 0 ? 1 : t / split;
            // If the second child was playing and progress is back before the split, that child is
            // put back to its start.
            if (last == 1) update(second, 0);
        } else {
            part = 1;
            local = split == 1 ? 1 : std::max(0.0f, (t - split) / (1 - split));
            // On crossing the split, the first child is finished at progress 1, so its end
            // position and any call in it take effect. If one tick jumped straight past it, it is
            // started first.
            if (last == -1) {
                startOn(first);
                update(first, 1);
            } else if (last == 0) {
                update(first, 1);
            }
        }
        const uint8_t current = part == 0 ? first : second;
        // A child already done in an earlier tick is not updated again, so a call ending a
        // sequence runs only once.
        if (part == last && isDone(current)) return;
        if (part != last) startOn(current);
        update(current, local);
        at(i).last = part;
    }
};

}  // namespace

// Compares the tag, the tile, the part count, and each part's running state and path. Serials are
// not compared, so a copy with fresh serials still matches.
bool Clip::operator==(const Clip& other) const {
    if (tag != other.tag || tile != other.tile || parts.size() != other.parts.size()) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &p = parts[i], &q = other.parts[i];
        if (p.kind != q.kind || p.last != q.last || p.firstTick != q.firstTick || p.elapsed != q.elapsed ||
            p.start != q.start || p.previous != q.previous || p.delta != q.delta)
            return false;
    }
    return true;
}

// True only when the root is a Repeat and every Call part's code is in calls. With an empty list,
// any call at all rules the clip out.
bool Clip::isLoopCallingOnly(std::initializer_list<uint8_t> calls) const {
    if (parts.empty() || parts.back().kind != Part::Repeat) return false;
    return std::all_of(parts.begin(), parts.end(), [&](const Part& p) {
        return p.kind != Part::Call || std::find(calls.begin(), calls.end(), p.call) != calls.end();
    });
}

// Everything equality compares: searches take the hash for the state.
uint64_t Clip::hash(uint64_t h) const {
    // Each value is xored in, multiplied by the 64-bit FNV prime, and folded with its own high
    // half.
    auto mix = [&h](uint64_t v) {
        h = (h ^ v) * 0x100000001b3ull;
        h ^= h >> 32;
    };
    auto point = [&mix](vm::Point p) {
        uint32_t x, y;
        std::memcpy(&x, &p.x, 4);
        std::memcpy(&y, &p.y, 4);
        mix(uint64_t(x) << 32 | y);
    };
    // The serial is left out, as in equality, so equal states hash alike.
    mix(uint64_t(uint32_t(tag)));
    point(tile);
    for (const Part& p : parts) {
        uint64_t bits;
        std::memcpy(&bits, &p.elapsed, sizeof bits);
        mix(bits);
        mix(uint64_t(p.kind) | uint64_t(uint8_t(p.last)) << 8 | (p.firstTick ? 1ull << 16 : 0));
        if (p.kind == Part::MoveTo || p.kind == Part::MoveBy || p.kind == Part::JumpBy) {
            point(p.start);
            point(p.previous);
            point(p.delta);
        }
    }
    return h;
}

// The serial is left out here too.
bool Timeline::Group::operator==(const Group& other) const {
    return actor == other.actor && index == other.index && paused == other.paused && clips == other.clips;
}

namespace clip {

Clip delay(float seconds) { return single(interval(Part::Delay, seconds)); }

Clip call(uint8_t what) {
    Part p;
    p.kind = Part::Call;
    p.call = what;
    return single(p);
}

Clip moveTo(float seconds, vm::Point end) {
    Part p = interval(Part::MoveTo, seconds);
    p.end = end;
    return single(p);
}

Clip moveBy(float seconds, vm::Point delta) {
    Part p = interval(Part::MoveBy, seconds);
    p.delta = delta;
    return single(p);
}

Clip jumpBy(float seconds, vm::Point delta, float height, uint32_t jumps) {
    Part p = interval(Part::JumpBy, seconds);
    p.delta = delta;
    p.height = height;
    p.jumps = jumps;
    return single(p);
}

// A clip's duration is its root's, so a clip whose root is a Repeat or a bare Call reports 0.
float duration(const Clip& c) { return c.parts.back().duration; }

// The sequence lasts the sum of both parts. For example, delay(0.4) then call(Tic) lasts 0.4 with
// split 1, so the call runs only once the wait is reached.
Clip then(Clip first, Clip second) {
    Part p = interval(Part::Sequence, duration(first) + duration(second));
    Clip c;
    c.parts.reserve(first.parts.size() + second.parts.size() + 1);
    p.a = graft(c, first);
    p.b = graft(c, second);
    c.parts.push_back(p);
    return c;
}

Clip sequence(std::vector<Clip> clips) {
    // A single clip is still wrapped in a Sequence, followed by an empty part. More clips fold
    // from the left, so sequence({A, B, C}) is then(then(A, B), C).
    if (clips.size() == 1) return then(std::move(clips[0]), single(Part()));
    Clip combined = std::move(clips[0]);
    for (size_t i = 1; i < clips.size(); ++i) combined = then(std::move(combined), std::move(clips[i]));
    return combined;
}

Clip together(Clip one, Clip two) {
    const float d1 = duration(one), d2 = duration(two);
    Part p = interval(Part::Spawn, std::max(d1, d2));
    if (d1 > d2)
        two = then(std::move(two), delay(d1 - d2));
    else if (d1 < d2)
        one = then(std::move(one), delay(d2 - d1));
    Clip c;
    c.parts.reserve(one.parts.size() + two.parts.size() + 1);
    p.a = graft(c, one);
    p.b = graft(c, two);
    c.parts.push_back(p);
    return c;
}

Clip spawn(std::vector<Clip> clips) {
    // As with sequence, a single clip is wrapped, here side by side with an empty part, and more
    // clips fold from the left.
    if (clips.size() == 1) return together(std::move(clips[0]), single(Part()));
    Clip combined = std::move(clips[0]);
    for (size_t i = 1; i < clips.size(); ++i) combined = together(std::move(combined), std::move(clips[i]));
    return combined;
}

// The Repeat root keeps duration 0. Its loop length comes from the inner clip, through isDone.
Clip repeat(Clip inner) {
    Part p;
    p.kind = Part::Repeat;
    Clip c;
    c.parts.reserve(inner.parts.size() + 1);
    p.a = graft(c, inner);
    c.parts.push_back(p);
    return c;
}

}  // namespace clip

Timeline::Group* Timeline::find(Actor actor, int32_t index) {
    for (Group& g : groups_)
        if (g.actor == actor && g.index == index) return &g;
    return nullptr;
}

const Timeline::Group* Timeline::find(Actor actor, int32_t index) const {
    for (const Group& g : groups_)
        if (g.actor == actor && g.index == index) return &g;
    return nullptr;
}

// Returns groups_.size() when no group has that serial. Groups are tracked by serial because their
// positions shift when groups are erased.
size_t Timeline::indexOf(uint32_t serial) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].serial == serial) return i;
    return groups_.size();
}

// The paused flag applies only when the owner gets a new group; an existing group keeps its own. A
// new group and each clip draw from the same serial counter. The clip is started at once, so its
// motion starts from where the owner stands when the clip is added.
void Timeline::add(Actor actor, int32_t index, Clip clip, bool paused, Host& host) {
    Group* group = find(actor, index);
    if (!group) {
        groups_.push_back(Group{actor, index, paused, nextSerial_++, {}});
        group = &groups_.back();
    }
    clip.serial = nextSerial_++;
    group->clips.push_back(std::move(clip));
    Runner runner{group->clips.back(), host, actor, index};
    runner.startOn(uint8_t(group->clips.back().parts.size() - 1));
}

void Timeline::deleteGroup(uint32_t serial) {
    const size_t at = indexOf(serial);
    if (at < groups_.size()) groups_.erase(groups_.begin() + long(at));
}

// If advance is visiting this group, it is emptied but left for advance to erase. A clip being
// stepped is flagged, so its stepped copy is not written back.
void Timeline::stopAll(Actor actor, int32_t index) {
    Group* group = find(actor, index);
    if (!group) return;
    for (const Clip& c : group->clips)
        if (c.serial == currentClip_) currentClipRemoved_ = true;
    group->clips.clear();
    if (group->serial == current_)
        currentEmptied_ = true;
    else
        deleteGroup(group->serial);
}

void Timeline::removeClipAt(Group& group, size_t at) {
    if (group.clips[at].serial == currentClip_) currentClipRemoved_ = true;
    group.clips.erase(group.clips.begin() + long(at));
    // While advance visits this group, its clip index steps back when the removed clip sat at or
    // before it. The loop's increment then lands on the clip that slid into place: index 2, after
    // removing clip 1, becomes 1 and then 2 again.
    if (group.serial == current_ && clipIndex_ >= int64_t(at)) clipIndex_ -= 1;
    if (group.clips.empty()) {
        if (group.serial == current_)
            currentEmptied_ = true;
        else
            deleteGroup(group.serial);
    }
}

// Only the first clip carrying the tag is removed.
void Timeline::stopTagged(Actor actor, int32_t index, int32_t tag) {
    Group* group = find(actor, index);
    if (!group) return;
    for (size_t i = 0; i < group->clips.size(); ++i)
        if (group->clips[i].tag == tag) {
            removeClipAt(*group, i);
            return;
        }
}

bool Timeline::hasTagged(Actor actor, int32_t index, int32_t tag) const {
    const Group* group = find(actor, index);
    if (!group) return false;
    for (const Clip& c : group->clips)
        if (c.tag == tag) return true;
    return false;
}

bool Timeline::has(Actor actor, int32_t index) const { return find(actor, index) != nullptr; }

void Timeline::setPaused(Actor actor, int32_t index, bool paused) {
    if (Group* group = find(actor, index)) group->paused = paused;
}

void Timeline::setAllPaused(bool paused) {
    for (Group& g : groups_) g.paused = paused;
}

void Timeline::advance(float dt, Host& host) {
    size_t gi = 0;
    // Groups are followed by serial, not by index, because calls may add or erase groups and
    // reallocate the vector.
    while (gi < groups_.size()) {
        const uint32_t serial = groups_[gi].serial;
        current_ = serial;
        currentEmptied_ = false;
        if (!groups_[gi].paused) {
            // The count is read again each time: clips added meanwhile run in
            // this pass, removed ones move the index back.
            for (clipIndex_ = 0;; ++clipIndex_) {
                // The group is looked up again on every clip, since a call may have grown groups_
                // and moved it.
                Group* group = &groups_[indexOf(serial)];
                if (clipIndex_ >= int64_t(group->clips.size())) break;
                // The clip is stepped outside its group: a call it makes may
                // stop or add clips of its owner. Its parts are taken, not
                // copied, unless a call may copy the level meanwhile.
                Clip& held = group->clips[size_t(clipIndex_)];
                // Moving a Clip copies its scalar fields, so the emptied slot keeps its serial,
                // which the write-back below matches on.
                Clip local;
                if (host.copiesDuringCalls())
                    local = held;
                else
                    local = std::move(held);
                currentClip_ = local.serial;
                currentClipRemoved_ = false;
                const Actor actor = group->actor;
                const int32_t index = group->index;
                Runner runner{local, host, actor, index};
                const auto root = uint8_t(local.parts.size() - 1);
                runner.step(root, dt);
                group = &groups_[indexOf(serial)];
                // If a call removed this clip, the stepped copy is dropped. Otherwise it goes back
                // into the slot with its serial, wherever added or removed clips have moved it,
                // and is removed once its root is done.
                if (!currentClipRemoved_) {
                    for (size_t at = 0; at < group->clips.size(); ++at) {
                        if (group->clips[at].serial != local.serial) continue;
                        const bool done = runner.isDone(root);
                        group->clips[at] = std::move(local);
                        if (done) removeClipAt(*group, at);
                        break;
                    }
                }
                currentClip_ = 0;
            }
        }
        const size_t here = indexOf(serial);
        // The next group is chosen before the current one may be erased, then found again by
        // serial. A group appended during this pass is visited in the same frame.
        const uint32_t next = here + 1 < groups_.size() ? groups_[here + 1].serial : 0;
        // An emptied group is erased only if no clip was added back to it later in the pass.
        if (currentEmptied_ && groups_[here].clips.empty()) groups_.erase(groups_.begin() + long(here));
        current_ = 0;
        currentEmptied_ = false;
        gi = next ? indexOf(next) : groups_.size();
    }
}

void Timeline::rewindQuietLoops(Actor actor, int32_t index) { rewindLoopsCalling(actor, index, {}); }

// Every part of each matching loop gets elapsed 0 and firstTick false. All such loops then stand
// at one point, and their next step counts its dt.
void Timeline::rewindLoopsCalling(Actor actor, int32_t index, std::initializer_list<uint8_t> calls) {
    Group* group = find(actor, index);
    if (!group) return;
    for (Clip& c : group->clips) {
        if (!c.isLoopCallingOnly(calls)) continue;
        for (Part& p : c.parts) {
            p.elapsed = 0;
            p.firstTick = false;
        }
    }
}

const std::vector<Clip>& Timeline::clipsOf(Actor actor, int32_t index) const {
    // The static empty vector keeps the returned reference valid for owners without clips.
    static const std::vector<Clip> none;
    const Group* group = find(actor, index);
    return group ? group->clips : none;
}

// An empty list removes the owner's group, or does nothing if it has none; a group created here
// starts unpaused. The clips get fresh serials but are not restarted, so they keep the running
// state they carry.
void Timeline::replaceClips(Actor actor, int32_t index, std::vector<Clip> clips) {
    Group* group = find(actor, index);
    if (!group) {
        if (clips.empty()) return;
        groups_.push_back(Group{actor, index, false, nextSerial_++, {}});
        group = &groups_.back();
    }
    if (clips.empty()) {
        deleteGroup(group->serial);
        return;
    }
    for (Clip& c : clips) c.serial = nextSerial_++;
    group->clips = std::move(clips);
}

// Sums the reserved capacity of the group, clip and part vectors, so space allocated but not yet
// used is counted as well.
size_t Timeline::bytes() const {
    size_t total = groups_.capacity() * sizeof(Group);
    for (const Group& g : groups_) {
        total += g.clips.capacity() * sizeof(Clip);
        for (const Clip& c : g.clips) total += c.parts.capacity() * sizeof(Part);
    }
    return total;
}

// Each group mixes in its actor, index and paused flag, without the fold Clip::hash adds, then its
// clips in order. Serials are left out.
uint64_t Timeline::hash(uint64_t h) const {
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    for (const Group& g : groups_) {
        mix(uint64_t(g.actor) << 40 | uint64_t(uint32_t(g.index)) << 1 | (g.paused ? 1 : 0));
        for (const Clip& c : g.clips) h = c.hash(h);
    }
    return h;
}

}  // namespace timeline
