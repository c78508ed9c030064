#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace vm::test {

// A scheduler target that records every call it gets, in a log shared with
// other probes, and can run a scripted reaction inside each call.
struct SchedulerProbe : Object {
    SchedulerProbe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}

    void update(float dt) override { record("update", dt, onUpdate); }
    void tick(float elapsed) { record("tick", elapsed, onTick); }
    void tock(float elapsed) { record("tock", elapsed, onTock); }

    std::vector<std::string>* log;
    std::string name;
    std::vector<float> updates, ticks, tocks;
    std::function<void(float)> onUpdate, onTick, onTock;

private:
    void record(const char* what, float value, const std::function<void(float)>& reaction) {
        if (log) log->push_back(name + "." + what);
        std::string kind(what);
        (kind == "update" ? updates : kind == "tick" ? ticks : tocks).push_back(value);
        if (reaction) reaction(value);
    }
};

}  // namespace vm::test
