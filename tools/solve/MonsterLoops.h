#pragma once

#include <cstdint>
#include <vector>

#include "game/level/rules/LevelState.h"
#include "game/level/rules/LevelTable.h"

// Monsters whose walk is the same whatever the player does, and so a
// function of the time alone: a loop, after a first stretch. A monster
// walks one when it steers by arrows or turns at walls (no follower, no
// random walk) and nothing it reads can change: no block can reach its
// walk or beside it (over floor that is neither rock nor a narrow passage,
// from where a block lies or can be laid, whatever gates and doors do), no
// door, switch target or other object is on or beside its walk, and no
// plate under it. The player then matters to it only by touching it.
//
// The walks are found by running the level with the player standing
// still. Monsters whose walks come within two tiles of each other form a
// group, since a player can stand beside both at once; a group's moments
// are its members' states at every frame from the end of the title card
// round its whole loop.
//
//   MonsterLoops loops(table, afterCard);
//   uint32_t near = loops.nearPlayer(state, table);  // groups that can touch the player soon
class MonsterLoops {
public:
    struct Moment {
        std::vector<MonsterState> monsters;                // one per member
        std::vector<std::vector<timeline::Clip>> clips;   // their countdowns
        uint32_t residue = 0;                              // the frame count modulo 3
    };
    struct Group {
        std::vector<size_t> members;  // monster indices
        std::vector<uint8_t> near;    // per cell: on or beside a tile the group walks
        std::vector<Moment> moments;  // first stretch, then one whole loop
        size_t loopStart = 0;         // the first moment of the loop
        // Frames round the loop: a multiple of three, as moments keep
        // their place in the cycle of frame times.
        size_t loopFrames() const { return moments.size() - loopStart; }
    };

    // With the player as the level starts, standing still: when a monster
    // touches them there, no monster is taken as looping.
    MonsterLoops(const LevelTable& table, const LevelState& afterCard);

    const std::vector<Group>& groups() const { return groups_; }
    // The group monster walks in, or -1.
    int groupOf(size_t monster) const { return monster < groupOf_.size() ? groupOf_[monster] : -1; }
    // The groups that a player standing where s has them could touch
    // within one step, a bit each.
    uint32_t nearPlayer(const LevelState& s, const LevelTable& table) const;
    // The groups a player on tile could touch within one step.
    uint32_t nearTile(const vm::Point& tile, const LevelTable& table) const;
    // Whether a player standing on cell is near some group.
    bool nearAny(size_t cell) const { return cell < nearAny_.size() && nearAny_[cell]; }
    // Sets the group's members in s to a moment of their walk.
    static void setMoment(LevelState& s, const Group& group, const Moment& moment);
    // Where the group is at a frame, counted as LevelState::frame.
    const Moment& momentAt(const Group& group, uint32_t frame) const;

    // Frames watched for a loop to close: a group whose loop is longer
    // is not taken as looping.
    static constexpr uint32_t kLongestWatch = 20000;
    static constexpr size_t kMostGroups = 32;

private:
    std::vector<Group> groups_;
    std::vector<int> groupOf_;  // per monster, -1 outside every group
    std::vector<uint8_t> nearAny_;
    uint32_t firstFrame_ = 0;  // the frame of the first moments
};
