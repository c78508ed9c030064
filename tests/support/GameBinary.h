#pragma once

#include <string>
#include <vector>

#include "engine/render/FrameCapture.h"
#include "tests/support/ScratchFolder.h"

namespace murk::test {

struct TraceEvent {
    int frame;
    std::string text;
};

// How a run of the game ended, what it printed and what it traced.
struct GameRun {
    int exitCode = -1;
    std::string output;  // standard output and error together
    std::vector<TraceEvent> events;
    std::string traceFile;  // the trace as the game wrote it, byte for byte

    // The frame of the first event equal to text at or after from, or -1.
    int frameOf(const std::string& text, int from = 0) const;
    // "FRAME TEXT" of the events starting with prefix, in frames [from, to).
    std::vector<std::string> lines(const std::string& prefix, int from = 0, int to = 1 << 30) const;
    // The texts alone (no frames) of the events starting with prefix.
    std::vector<std::string> texts(const std::string& prefix) const;
    // "FRAME TEXT" lines of every event in frames [from, to), newline-ended.
    std::string trace(int from = 0, int to = 1 << 30) const;
};

// Runs a shell command and waits for it; output holds its standard output
// and error together, events stay empty.
GameRun runShell(const std::string& command);

// The built game binary run in a folder of the caller's choice, with a saved
// state folder of its own (XDG_DATA_HOME) kept across the runs of one object
// and removed with it. No message box may wait for a click in an unattended
// run, and the sound goes to the dummy driver.
//
//   GameBinary game(contentFolder);
//   GameRun run = game.run("--fixed-step --frames 200", "160 press Right\n");
//   EXPECT_EQ(run.frameOf("arrive 5 4"), 174) << run.trace();
class GameBinary {
public:
    // program is run from folder: "./murkhollow" there, or a full path.
    explicit GameBinary(std::string folder, std::string program = "./murkhollow");

    // Runs the game with arguments; a non-empty script (lines of the --input
    // format) is replayed with --input. The trace is read from a file of its
    // own unless traced is false.
    GameRun run(const std::string& arguments, const std::string& script = "", bool traced = true) const;

    // Scratch space removed with the object; "data/" is the saved state.
    const vm::test::ScratchFolder& scratch() const { return scratch_; }

private:
    std::string folder_, program_;
    vm::test::ScratchFolder scratch_;
};

// A PNG file (a --screenshot, a content picture) as RGBA rows top-down;
// width 0 when it cannot be read.
vm::FrameCapture readPng(const std::string& path);

}  // namespace murk::test
