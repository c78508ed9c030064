#pragma once

// Golden traces: what the game printed for a replay, committed under
// tests/level/golden/ and compared byte for byte. A replay that differs has
// found a change in behaviour; once that change is understood and wanted,
// run the test again with MURK_RECORD_GOLDEN=1 to write the new file.
#include <gtest/gtest.h>

#include <string>

namespace murk::test {

// The committed golden file name (in tests/level/golden/), or "" when it
// cannot be read.
std::string readGolden(const std::string& name);
// Compares text with the golden file; with MURK_RECORD_GOLDEN set, writes
// text to it instead. The failure names the first line that differs.
::testing::AssertionResult matchesGolden(const std::string& name, const std::string& text);
// The lines of a trace up to and including every line of the frame where
// the first line ending in `event` was written (all of it if none is).
std::string traceThroughFrameOf(const std::string& trace, const std::string& event);

}  // namespace murk::test
