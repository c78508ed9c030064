#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace vm {

class Action;
class Node;

// Owns every running action, grouped by target node, and steps them once per
// frame. The director creates one and schedules it before every other
// per-frame update; nodes reach it through runAction and their other action
// shortcuts.
//
// Retains each action until it finishes or is removed, and each target
// while it has actions. A finished action is stopped, then released; a
// removed one is released without being stopped. Actions may be added and
// removed from inside a step: an action removed during its own step lives
// until the step returns.
//
//   manager->addAction(MoveTo::create(0.22f, Point(32, 48)), sprite, false);
//   manager->update(1.0f / 60);   // once per frame, from the scheduler
class ActionManager : public Object {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // Starts action on target. A target new to the manager begins paused or
    // not as asked; a known target keeps its state.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeActionsOfTarget(Node* target);
    void removeAction(Action* action);
    // The first action of target with this tag.
    void removeActionByTag(int32_t tag, Node* target);
    Action* findActionByTag(int32_t tag, const Node* target) const;
    uint32_t numberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // The frame step.
    void update(float dt) override;

private:
    struct TargetRecord {
        Node* target;                  // retained
        std::vector<Action*> actions;  // each retained
        uint32_t actionIndex = 0;
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
    };
    using Records = std::list<TargetRecord>;

    TargetRecord* findRecord(const Node* target) const;
    void removeActionAt(uint32_t index, TargetRecord& record);
    // Drops the record and lets go of its actions and target.
    void deleteRecord(TargetRecord& record);
    void finishCurrentAction(TargetRecord& record, Action* action);

    Records records_;  // in the order the targets were first added
    std::unordered_map<const Node*, Records::iterator> recordsByTarget_;
    TargetRecord* currentRecord_ = nullptr;
    bool currentRecordSalvaged_ = false;
};

}  // namespace vm
