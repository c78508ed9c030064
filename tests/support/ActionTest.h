#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/render/Node.h"
#include "tests/support/PoolTest.h"

namespace vm::test {

// An interval action that records what is done to it: every progress value,
// starts and stops (in a log shared with other probes), and its own death.
// onUpdate runs inside each update, for scripted reactions.
struct ActionProbe : ActionInterval {
    static ActionProbe* create(float seconds, std::vector<std::string>* log = nullptr,
                               std::string name = "probe") {
        return static_cast<ActionProbe*>(make(seconds, log, std::move(name))->autorelease());
    }
    static ActionProbe* make(float seconds, std::vector<std::string>* log, std::string name) {
        auto* probe = new ActionProbe();
        probe->initWithDuration(seconds);
        probe->log = log;
        probe->name = std::move(name);
        return probe;
    }
    ~ActionProbe() override {
        if (deaths) ++*deaths;
    }

    void startOn(Node* target) override {
        ActionInterval::startOn(target);
        ++starts;
        note("start");
    }
    void stop() override {
        ++stops;
        note("stop");
        ActionInterval::stop();
    }
    void update(float t) override {
        progress.push_back(t);
        note("update " + std::to_string(t));
        if (onUpdate) onUpdate(t);
    }
    Object* copyObject() const override { return make(duration_, log, name); }
    ActionProbe* clone() const override { return autoreleasedCopy<ActionProbe>(); }
    ActionProbe* reverse() const override { return create(duration_, log, name + "'"); }

    std::vector<float> progress;
    int starts = 0;
    int stops = 0;
    int* deaths = nullptr;
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::function<void(float)> onUpdate;

private:
    void note(const std::string& what) {
        if (log) log->push_back(name + " " + what);
    }
};

// Fixture for action tests: a manager of its own, stepped by hand with exact
// frame times, and running nodes attached to it. The fixture holds the nodes
// it makes, so a test may drain the pool to leave its actions alone with the
// manager.
struct ActionTest : PoolTest {
    ActionManager* manager = nullptr;
    std::vector<Node*> nodes;

    void SetUp() override {
        PoolTest::SetUp();
        manager = new ActionManager();
    }
    void TearDown() override {
        // Targets let go of the manager before it dies.
        manager->removeAllActions();
        for (Node* node : nodes) node->release();
        drain();
        manager->release();
        PoolTest::TearDown();
    }

    // A node in a running tree, as far as actions are concerned.
    Node* runningNode(Point at = Point()) {
        Node* node = Node::create();
        node->setActionManager(manager);
        node->setPosition(at);
        node->onEnter();
        node->retain();
        nodes.push_back(node);
        return node;
    }
    void frame(float dt) { manager->update(dt); }
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) manager->update(dt);
    }
};

}  // namespace vm::test
