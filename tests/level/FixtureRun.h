#pragma once

// Runs the game binary on a fixture level with the fixed-step clock and a
// scripted input, and keeps what it printed: the trace events, and stderr.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fixture {

struct Event {
    int frame;
    std::string text;
};

struct GameLog {
    int exitCode = -1;
    std::string output;  // stdout, then stderr (warnings, sanitizer reports)
    std::vector<Event> events;

    // The frame of the first event equal to text at or after from, or -1.
    int frameOf(const std::string& text, int from = 0) const {
        for (const Event& e : events)
            if (e.frame >= from && e.text == text) return e.frame;
        return -1;
    }
    // "FRAME TEXT" of the events starting with prefix, in frames [from, to).
    std::vector<std::string> lines(const std::string& prefix, int from = 0, int to = 1 << 30) const {
        std::vector<std::string> found;
        for (const Event& e : events)
            if (e.frame >= from && e.frame < to && e.text.compare(0, prefix.size(), prefix) == 0)
                found.push_back(std::to_string(e.frame) + " " + e.text);
        return found;
    }
    // The texts alone (no frames) of the events starting with prefix.
    std::vector<std::string> texts(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const Event& e : events)
            if (e.text.compare(0, prefix.size(), prefix) == 0) found.push_back(e.text);
        return found;
    }
    // "FRAME TEXT" lines of every event in frames [from, to).
    std::string trace(int from = 0, int to = 1 << 30) const {
        std::string all;
        for (const Event& e : events)
            if (e.frame >= from && e.frame < to) all += std::to_string(e.frame) + " " + e.text + "\n";
        return all;
    }
};

inline std::string scratch(const std::string& name) {
    return ::testing::TempDir() + "murk-fixture-" + std::to_string(getpid()) + "-" + name;
}

// Level `level` of the fixture folder, with the keys of script (lines of
// the --input format), for frames frames; extra options are appended. Each
// run saves its highest level in a folder of its own, so runs repeat.
inline GameLog play(const std::string& folder, int level, const std::string& script, int frames,
                    const std::string& extra = "") {
    static int runs = 0;
    const std::string input = scratch("input.txt");
    const std::string saved = scratch("data-" + std::to_string(++runs));
    const std::string errors = scratch("stderr.txt");
    std::ofstream(input) << script;
    const std::string command = std::string("cd '") + MURK_CONTENT_DIR_DEFAULT + "' && XDG_DATA_HOME='" + saved +
                                "' SDL_AUDIODRIVER=dummy MURK_NO_MESSAGE_BOX=1 ./murkhollow --fixed-step --trace -" +
                                " --level " + std::to_string(level) + " --frames " + std::to_string(frames) +
                                " --input '" + input + "' --data-dir '" + MURK_FIXTURES_DIR + "/" + folder + "' " +
                                extra + " 2>'" + errors + "'";
    GameLog run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) {
        run.output += buffer;
        std::istringstream line(buffer);
        Event e;
        if (!(line >> e.frame)) continue;
        std::getline(line >> std::ws, e.text);
        run.events.push_back(e);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Only stdout holds trace lines: a sanitizer's summary on stderr may
    // begin with a number too.
    std::ifstream stderrText(errors);
    run.output += std::string(std::istreambuf_iterator<char>(stderrText), std::istreambuf_iterator<char>());
    std::remove(errors.c_str());
    std::remove(input.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(saved, ignored);
    return run;
}

}  // namespace fixture
