/*
 * Checks LaunchOptions::parse on argument lists: the harness and player options it fills in, the
 * defaults it leaves when given nothing, and the error text for each argument it refuses. Every
 * list goes through the helper below, which puts a program name in front the way a real command
 * line has one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/LaunchOptions.h"

namespace {

// The list is taken by value, so inserting the program name leaves the caller's list alone; argc
// comes from the new size, so {"--zoom", "8"} becomes argc 3 with argv[0] "murkhollow".
bool parse(std::vector<const char*> args, LaunchOptions& options, std::string& error) {
    args.insert(args.begin(), "murkhollow");
    return LaunchOptions::parse(static_cast<int>(args.size()), args.data(), options, error);
}

}  // namespace

TEST(LaunchOptions, ReadsEveryHarnessOption) {
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--fixed-step", "--input", "walk.txt", "--frames", "30", "--screenshot", "out.png"},
                      options, error))
        << error;
    EXPECT_TRUE(options.fixedStep);
    EXPECT_EQ(options.inputPath, "walk.txt");
    EXPECT_EQ(options.frames, 30u);
    EXPECT_EQ(options.screenshotPath, "out.png");
}

TEST(LaunchOptions, NoOptionsMeansAnOrdinaryGame) {
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_FALSE(options.fixedStep);
    EXPECT_EQ(options.frames, 0u);
    EXPECT_EQ(options.zoom, 2) << "a 320x288 window";
    EXPECT_FALSE(options.fullscreen);
    EXPECT_FALSE(options.stats);
}

TEST(LaunchOptions, ReadsThePlayerOptions) {
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--zoom", "8", "--fullscreen", "--stats", "--version"}, options, error)) << error;
    EXPECT_EQ(options.zoom, 8);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.stats);
    EXPECT_TRUE(options.versionRequested);
}

TEST(LaunchOptions, RejectsWhatItCannotUse) {
    // Each case pairs arguments with a piece of the expected error, matched as a substring. A
    // zero, a negative or trailing letters after --frames all count as "whole number" errors, and
    // an empty --screenshot value counts as a missing one.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"--fast"}, "unknown option '--fast'"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "0"}, "whole number"},
        {{"--frames", "-3"}, "whole number"},
        {{"--frames", "12x"}, "whole number"},
        {{"--input"}, "needs a value"},
        {{"--screenshot", ""}, "needs a value"},
        {{"--zoom", "0"}, "a zoom factor from 1 to 8"},
        {{"--zoom", "9"}, "a zoom factor from 1 to 8"},
        {{"--zoom"}, "needs a value"},
    };
    for (const auto& [args, message] : cases) {
        // Fresh options and error for each case, so a message from an earlier case cannot satisfy
        // a later check.
        LaunchOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args[0];
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}
