/*
 * Tests the platform logging, message-box and clock helpers. log formats printf-style, adds a
 * newline, cuts the text at 16384 bytes, and writes to stdout unless logToStandardError(true)
 * sends it to stderr. MessageBox::show hands the box to a recorder when one is set, and also
 * writes "title: text" to stderr. The shared Clock switches between a manual counter that moves
 * only through advance and advanceTo, and the real clock, which runs at nanosecond frequency.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"

using namespace vm;

TEST(Log, WritesTheTextAndANewline) {
    testing::internal::CaptureStdout();
    vm::log("Ready for %s %d", "OpenGL", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ready for OpenGL 2\n");
}

// A 20000-byte argument comes out as exactly 16384 bytes followed by the newline, so the newline
// is added after the cut.
TEST(Log, CutsLongTextAt16384Bytes) {
    std::string longText(20000, 'x');
    testing::internal::CaptureStdout();
    vm::log("%s", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(16384, 'x') + "\n");
}

TEST(Log, GoesToStandardErrorWhenAskedAndBackAgain) {
    vm::logToStandardError(true);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    vm::log("Ready for %s", "GLSL");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    // This switch back is what sends the later "back" line to stdout again.
    vm::logToStandardError(false);
    EXPECT_EQ(err, "Ready for GLSL\n");
    EXPECT_EQ(out, "");
    testing::internal::CaptureStdout();
    vm::log("back");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "back\n");
}

TEST(MessageBox, RecorderReceivesTheBoxInsteadOfTheScreen) {
    std::vector<std::string> shown;
    MessageBox::setRecorder([&](const std::string& title, const std::string& text) {
        shown.push_back(title + "|" + text);
    });
    testing::internal::CaptureStderr();
    MessageBox::show("OpenGL error", "Missing GL version");
    std::string err = testing::internal::GetCapturedStderr();
    // An empty function clears the recorder, so later boxes no longer go to this test's vector.
    MessageBox::setRecorder({});
    EXPECT_EQ(shown, std::vector<std::string>{"OpenGL error|Missing GL version"});
    EXPECT_EQ(err, "OpenGL error: Missing GL version\n");
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    Clock& clock = Clock::shared();
    // The arguments are the frequency (1000 ticks a second) and the starting count of 50.
    clock.useManual(1000, 50);
    EXPECT_EQ(clock.counter(), 50);
    EXPECT_EQ(clock.frequency(), 1000);
    clock.advance(17);
    EXPECT_EQ(clock.counter(), 67);
    // Never backwards.
    clock.advanceTo(10);
    EXPECT_EQ(clock.counter(), 67);
    clock.advanceTo(100);
    EXPECT_EQ(clock.counter(), 100);
    // At 1000 ticks a second one tick is one millisecond, so 2500 ticks give 2500 ms.
    EXPECT_EQ(clock.ticksToMilliseconds(2500), 2500);

    clock.useReal();
    EXPECT_FALSE(clock.isManual());
    EXPECT_EQ(clock.frequency(), 1000000000);
    // 16666666 ns is 16.67 ms, and the result truncates it to 16.
    EXPECT_EQ(clock.ticksToMilliseconds(16666666), 16);
    int64_t a = clock.counter();
    clock.advance(1000000000);  // ignored on the real clock
    // The difference can only come from real time passing between the two reads, not from the
    // advance call.
    EXPECT_LT(clock.counter() - a, 1000000000);
}
