/*
 * Keeps one record per target in a list and finds it through a hash map from target to list
 * position, then steps each unpaused record's actions in order. Actions may add or remove actions,
 * or whole records, during their own step, so removal holds off destruction. The action being
 * stepped gets an extra retain (salvage), and the record being walked is only flagged. Once the
 * step returns, update releases or deletes them.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/render/Node.h"

namespace vm {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::TargetRecord* ActionManager::findRecord(const Node* target) const {
    auto found = recordsByTarget_.find(target);
    // The map holds list iterators, so the record's address stays valid until that record itself
    // is erased.
    return found == recordsByTarget_.end() ? nullptr : &*found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    TargetRecord* record = findRecord(target);
    if (!record) {
        // The target is retained once per record, not once per action, and deleteRecord releases
        // it.
        target->retain();
        records_.push_back(TargetRecord{target, {}});
        record = &records_.back();
        record->actions.reserve(4);
        record->paused = paused;
        // prev(end) is the node just pushed; its iterator stays valid while other records are
        // added and erased.
        recordsByTarget_[target] = std::prev(records_.end());
    }
    action->retain();
    record->actions.push_back(action);
    // startOn runs now, and the first step comes in the next update pass, or later in the current
    // one if this record is being stepped.
    action->startOn(target);
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    targets.reserve(records_.size());
    // Targets are copied first because each removal erases a record from the list being walked.
    for (const TargetRecord& record : records_) targets.push_back(record.target);
    for (Node* target : targets) removeActionsOfTarget(target);
}

void ActionManager::removeActionsOfTarget(Node* target) {
    TargetRecord* record = findRecord(target);
    if (!record) return;
    std::vector<Action*>& actions = record->actions;
    // The action being stepped gets an extra retain so that the release below cannot destroy it
    // mid-step; update drops that reference after step returns.
    if (record->currentAction && !record->currentActionSalvaged &&
        std::find(actions.begin(), actions.end(), record->currentAction) != actions.end()) {
        record->currentAction->retain();
        record->currentActionSalvaged = true;
    }
    // Empty the record before releasing: a release may run code that looks
    // at this target's actions again.
    std::vector<Action*> removed;
    removed.swap(actions);
    // The record update is walking is only flagged; update deletes it after its loop if it is
    // still empty.
    if (record == currentRecord_)
        currentRecordSalvaged_ = true;
    else
        deleteRecord(*record);
    for (Action* action : removed) action->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // The lookup uses the start target because stop clears the current target.
    TargetRecord* record = findRecord(action->getStartTarget());
    if (!record) return;
    auto found = std::find(record->actions.begin(), record->actions.end(), action);
    if (found != record->actions.end())
        removeActionAt(static_cast<uint32_t>(found - record->actions.begin()), *record);
}

void ActionManager::removeActionAt(uint32_t index, TargetRecord& record) {
    Action* action = record.actions[index];
    if (action == record.currentAction && !record.currentActionSalvaged) {
        action->retain();
        record.currentActionSalvaged = true;
    }
    record.actions.erase(record.actions.begin() + index);
    // Unsigned on purpose: removing index 0 while at 0 wraps, and the update
    // loop's increment brings it back to 0, so no action is skipped.
    if (record.actionIndex >= index) record.actionIndex -= 1;
    if (record.actions.empty()) {
        if (&record == currentRecord_)
            currentRecordSalvaged_ = true;
        else
            deleteRecord(record);
    }
    // The action is released only after the bookkeeping, so any code that its release runs sees a
    // consistent record.
    action->release();
}

void ActionManager::removeActionByTag(int32_t tag, Node* target) {
    TargetRecord* record = findRecord(target);
    if (!record) return;
    for (uint32_t i = 0; i < record->actions.size(); ++i) {
        Action* action = record->actions[i];
        // Only the first action with a matching tag and start target is removed.
        if (action->getTag() == tag && action->getStartTarget() == target) {
            removeActionAt(i, *record);
            return;
        }
    }
}

Action* ActionManager::findActionByTag(int32_t tag, const Node* target) const {
    const TargetRecord* record = findRecord(target);
    if (!record) return nullptr;
    // Unlike removeActionByTag, this does not compare the start target.
    for (Action* action : record->actions)
        if (action->getTag() == tag) return action;
    return nullptr;
}

uint32_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    const TargetRecord* record = findRecord(target);
    return record ? static_cast<uint32_t>(record->actions.size()) : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetRecord* record = findRecord(target)) record->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetRecord* record = findRecord(target)) record->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const TargetRecord* record = findRecord(target);
    return record && record->paused;
}

void ActionManager::deleteRecord(TargetRecord& record) {
    Node* target = record.target;
    std::vector<Action*> leftovers;
    leftovers.swap(record.actions);
    auto position = recordsByTarget_.find(target);
    // The list node and map entry go before the releases, so a release that re-enters the manager
    // finds no record for this target.
    records_.erase(position->second);
    recordsByTarget_.erase(position);
    for (Action* action : leftovers) action->release();
    target->release();
}

void ActionManager::finishCurrentAction(TargetRecord& record, Action* action) {
    action->stop();
    if (record.currentActionSalvaged) {
        // Its stop removed it; the salvage reference is the last one held here.
        record.currentAction = nullptr;
        action->release();
        return;
    }
    // currentAction is cleared first so that removeActionAt does not salvage the finished action
    // and releases it outright.
    record.currentAction = nullptr;
    auto found = std::find(record.actions.begin(), record.actions.end(), action);
    if (found != record.actions.end())
        removeActionAt(static_cast<uint32_t>(found - record.actions.begin()), record);
}

void ActionManager::update(float dt) {
    for (auto it = records_.begin(); it != records_.end();) {
        TargetRecord& record = *it;
        currentRecord_ = &record;
        currentRecordSalvaged_ = false;
        if (!record.paused) {
            // The count is re-read each time: actions added during a step run
            // in this pass, removed ones shift the index back.
            for (record.actionIndex = 0; record.actionIndex < record.actions.size(); ++record.actionIndex) {
                Action* action = record.actions[record.actionIndex];
                record.currentAction = action;
                record.currentActionSalvaged = false;
                action->step(dt);
                // A salvaged action was removed during its step, so this drops the extra retain
                // instead of stopping it.
                if (record.currentActionSalvaged) {
                    record.currentAction = nullptr;
                    action->release();
                } else if (action->isDone()) {
                    finishCurrentAction(record, action);
                }
                record.currentAction = nullptr;
            }
        }
        // Taken only now: this record's actions may have added or removed
        // other records.
        auto next = std::next(it);
        // The record is deleted only if it is still empty; actions added after the removal keep it
        // alive.
        if (currentRecordSalvaged_ && record.actions.empty()) {
            currentRecord_ = nullptr;
            deleteRecord(record);
        }
        it = next;
    }
    // Clearing this makes removals made outside update delete records at once.
    currentRecord_ = nullptr;
    currentRecordSalvaged_ = false;
}

}  // namespace vm
