/*
 * A screen for input tests: each of its eight button handlers appends one entry to a log the test
 * owns, so the test can check which screen got which calls and in what order.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/BaseLayer.h"

namespace vm::test {

// A screen that writes every button call to log as "name+" (press) or
// "name-" (release), after tag.
struct RecordingScreen : BaseLayer {
    explicit RecordingScreen(std::vector<std::string>* log, std::string tag = "")
        : log(log), tag(std::move(tag)) {}
    static RecordingScreen* create(std::vector<std::string>* log, std::string tag = "") {
        return createWith(new RecordingScreen(log, std::move(tag)), [](RecordingScreen& s) { return s.init(); });
    }
    // With tag "p2", pressing A logs "p2A+" and releasing it logs "p2A-". The log pointer must
    // stay valid for as long as calls arrive.
    void record(const char* button, bool pressed) { log->push_back(tag + button + (pressed ? "+" : "-")); }
    void onUp(bool p) override { record("up", p); }
    void onDown(bool p) override { record("down", p); }
    void onLeft(bool p) override { record("left", p); }
    void onRight(bool p) override { record("right", p); }
    void onButtonA(bool p) override { record("A", p); }
    void onButtonB(bool p) override { record("B", p); }
    void onStart(bool p) override { record("start", p); }
    void onSelect(bool p) override { record("select", p); }
    std::vector<std::string>* log;
    std::string tag;
};

}  // namespace vm::test
