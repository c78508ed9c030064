/*
 * Runs the game as a child process and queries what it traced. run builds one shell command with
 * the scratch folder as saved state, reads the trace file afterwards and splits each line into a
 * frame number and a text; GameRun's queries scan those events in file order. readPng loads a PNG
 * through libpng's simplified API as packed RGBA rows.
 */
#include "tests/support/GameBinary.h"

#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

namespace murk::test {

int GameRun::frameOf(const std::string& text, int from) const {
    // Events are scanned in file order, so the first match is returned even if a later event has a
    // smaller frame.
    for (const TraceEvent& e : events)
        if (e.frame >= from && e.text == text) return e.frame;
    return -1;
}

std::vector<std::string> GameRun::lines(const std::string& prefix, int from, int to) const {
    std::vector<std::string> found;
    // An empty prefix matches every event.
    for (const TraceEvent& e : events)
        if (e.frame >= from && e.frame < to && e.text.compare(0, prefix.size(), prefix) == 0)
            found.push_back(std::to_string(e.frame) + " " + e.text);
    return found;
}

std::vector<std::string> GameRun::texts(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const TraceEvent& e : events)
        if (e.text.compare(0, prefix.size(), prefix) == 0) found.push_back(e.text);
    return found;
}

std::string GameRun::trace(int from, int to) const {
    std::string all;
    for (const TraceEvent& e : events)
        if (e.frame >= from && e.frame < to) all += std::to_string(e.frame) + " " + e.text + "\n";
    return all;
}

GameRun runShell(const std::string& command) {
    GameRun run;
    // Appending 2>&1 merges standard error into output; a failed popen leaves exitCode -1 and
    // output empty.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    // A child ended by a signal also gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

GameBinary::GameBinary(std::string folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

GameRun GameBinary::run(const std::string& arguments, const std::string& script, bool traced) const {
    const std::string trace = scratch_.path() + "trace.txt";
    std::string options;
    if (traced) {
        // Emptying the file first keeps a previous run's trace on the same object from being read
        // back when the game writes none.
        scratch_.write("trace.txt", "");
        options += " --trace '" + trace + "'";
    }
    if (!script.empty()) {
        scratch_.write("input.txt", script);
        options += " --input '" + scratch_.path() + "input.txt'";
    }
    GameRun run = runShell("cd '" + folder_ + "' && XDG_DATA_HOME='" + scratch_.path() +
                           "data' SDL_AUDIODRIVER=dummy MURK_NO_MESSAGE_BOX=1 '" + program_ + "'" + options + " " +
                           arguments);
    if (!traced) return run;
    // Trace lines come from the trace file alone: a sanitizer's report on
    // the output may begin with a number too.
    run.traceFile = scratch_.read("trace.txt");
    std::istringstream lines(run.traceFile);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        TraceEvent e;
        // Lines not starting with an integer are skipped; "174 arrive 5 4" gives frame 174 and
        // text "arrive 5 4", with the whitespace after the number dropped.
        if (!(fields >> e.frame)) continue;
        std::getline(fields >> std::ws, e.text);
        run.events.push_back(e);
    }
    return run;
}

vm::FrameCapture readPng(const std::string& path) {
    vm::FrameCapture capture;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return capture;
    // Asking for RGBA makes libpng convert any colour type and depth to 4 bytes per pixel; the row
    // stride of 0 below means packed rows, top row first.
    image.format = PNG_FORMAT_RGBA;
    capture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, capture.pixels.data(), 0, nullptr)) {
        capture.pixels.clear();
        return capture;
    }
    capture.width = static_cast<int>(image.width);
    capture.height = static_cast<int>(image.height);
    return capture;
}

}  // namespace murk::test
