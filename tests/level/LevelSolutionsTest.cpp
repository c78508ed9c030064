// Every level of the game is finished by replaying its recorded solution
// through the game binary: the trace must reach the level's end, and the
// explorer must never be hurt on the way.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string gameFolder = MURK_CONTENT_DIR_DEFAULT;

// The frame of the last key event of an input script, or -1.
int lastScriptFrame(const std::string& path) {
    std::ifstream in(path);
    int last = -1;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int frame = 0;
        if (words >> frame) last = frame;
    }
    return last;
}

struct Replay {
    int exitCode = -1;
    std::string trace;
};

Replay replay(int level, int frames) {
    const std::string data =
        ::testing::TempDir() + "murk-solutions-" + std::to_string(getpid()) + "-" + std::to_string(level);
    const std::string command = "cd '" + gameFolder + "' && XDG_DATA_HOME='" + data +
                                "' SDL_AUDIODRIVER=dummy MURK_NO_MESSAGE_BOX=1 ./murkhollow --level " +
                                std::to_string(level) + " --fixed-step --seed 1 --input solutions/" +
                                std::to_string(level) + ".input --frames " + std::to_string(frames) +
                                " --trace - 2>&1";
    Replay run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.trace += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool hasEvent(const std::string& trace, const std::string& event) {
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos && line.compare(blank + 1, std::string::npos, event) == 0) return true;
    }
    return false;
}

class LevelSolution : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(LevelSolution, ReachesTheExitUnhurt) {
    const int level = GetParam();
    const int lastKey = lastScriptFrame(gameFolder + "/solutions/" + std::to_string(level) + ".input");
    ASSERT_GT(lastKey, 0) << "no solution for level " << level;
    // The exit is reached within a drag step of the last key; the run stops
    // a second later, before the jingle leads on to the next level.
    const Replay run = replay(level, lastKey + 60);
    ASSERT_EQ(run.exitCode, 0) << run.trace;
    EXPECT_TRUE(hasEvent(run.trace, "levelend " + std::to_string(level))) << run.trace;
    EXPECT_FALSE(hasEvent(run.trace, "hurt")) << run.trace;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelSolution, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });
