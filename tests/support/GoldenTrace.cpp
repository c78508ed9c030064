/*
 * Compares game traces with golden files in the source tree: matchesGolden either records text
 * over the file or reads it back with readGolden and reports the first differing line, and
 * traceThroughFrameOf cuts a trace off after the frame of a given event.
 */
#include "tests/support/GoldenTrace.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace murk::test {

namespace {

std::string goldenPath(const std::string& name) {
    return std::string(MURK_SOURCE_DIR_DEFAULT) + "/tests/level/golden/" + name;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::string readGolden(const std::string& name) {
    std::ifstream in(goldenPath(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

::testing::AssertionResult matchesGolden(const std::string& name, const std::string& text) {
    // Recording never compares, so every call succeeds while the variable is set unless the file
    // cannot be written.
    if (std::getenv("MURK_RECORD_GOLDEN")) {
        std::ofstream out(goldenPath(name), std::ios::binary);
        out << text;
        if (!out) return ::testing::AssertionFailure() << goldenPath(name) << " cannot be written";
        return ::testing::AssertionSuccess();
    }
    const std::string golden = readGolden(name);
    if (golden.empty()) return ::testing::AssertionFailure() << goldenPath(name) << " is missing or empty";
    if (golden == text) return ::testing::AssertionSuccess();
    const std::vector<std::string> want = linesOf(golden), got = linesOf(text);
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    return ::testing::AssertionFailure()
           << name << " differs at line " << i + 1 << ": golden \""
           << (i < want.size() ? want[i] : "(end)") << "\", now \"" << (i < got.size() ? got[i] : "(end)")
           << "\" (" << want.size() << " lines golden, " << got.size() << " now)";
}

std::string traceThroughFrameOf(const std::string& trace, const std::string& event) {
    std::string out;
    long last = -1;
    for (const std::string& line : linesOf(trace)) {
        const long frame = std::atol(line.c_str());
        // Example with event "hit": "3 a", "5 hit" and "5 b" are kept, then "6 c" stops the loop
        // since last became 5.
        if (last >= 0 && frame > last) break;
        out += line + "\n";
        const size_t space = line.find(' ');
        // The whole text after the first space must equal event, not just end with it.
        if (last < 0 && space != std::string::npos && line.compare(space + 1, std::string::npos, event) == 0)
            last = frame;
    }
    return out;
}

}  // namespace murk::test
