/*
 * Tests the input script parser and file loader. Each script line holds a frame number, an action
 * (down, up or press) and a key name, optionally prefixed with Alt+, and # starts a comment.
 * parse() fills an InputScript with events or reports the bad line in an error string;
 * eventsForFrame returns the events of one frame. load() reads a file and refuses zero bytes,
 * oversized, missing or unreadable input, with error text that is printable ASCII only.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/platform/InputScript.h"

using vm::InputScript;

// press at frame 30 expands to a down at 30 and an up at 31, so three lines give four events;
// lines need not be in frame order.
TEST(InputScript, PressExpandsToDownAndNextFrameUpInFrameOrder) {
    InputScript script;
    std::string error;
    // Key names are matched without regard to case, so "Space" and "space" are the same key.
    ASSERT_TRUE(InputScript::parse("# walk\n40 down Space\n30 press Right  # step\n41 up space\n", script, error))
        << error;
    ASSERT_EQ(script.events().size(), 4u);
    auto at30 = script.eventsForFrame(30);
    ASSERT_EQ(at30.size(), 1u);
    EXPECT_EQ(at30[0].keyCode, 39);
    EXPECT_TRUE(at30[0].pressed);
    auto at31 = script.eventsForFrame(31);
    ASSERT_EQ(at31.size(), 1u);
    EXPECT_FALSE(at31[0].pressed);
    EXPECT_EQ(script.eventsForFrame(40)[0].keyCode, 32);
    // A frame with no events gives an empty list.
    EXPECT_TRUE(script.eventsForFrame(35).empty());
}

// A single letter gives its upper-case ASCII code and a single digit its character code ("0" is
// 48); F1–F12 give 112–123; a longer all-digit name is read as the code itself (65); anything else
// gives -1.
TEST(InputScript, KeyNamesMapToVirtualKeyCodes) {
    const std::pair<const char*, int> cases[] = {
        {"Left", 37}, {"UP", 38}, {"right", 39}, {"Down", 40}, {"Return", 13}, {"Escape", 27},
        {"Backspace", 8}, {"x", 88}, {"Z", 90}, {"7", 55}, {"F1", 112}, {"F12", 123}, {"65", 65},
        {"F13", -1}, {"Blah", -1}, {"0", 48},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(InputScript::keyCodeForName(name), code) << name;
}

TEST(InputScript, AltBeforeAKeySendsItAsASystemKey) {
    InputScript script;
    std::string error;
    // Alt+ marks an event as a system key; press with Alt gives two alt events, so 2 + 1 + 2 = 5
    // events.
    ASSERT_TRUE(InputScript::parse("10 press Alt+Return\n20 down alt+F4\n30 press Return\n", script, error)) << error;
    ASSERT_EQ(script.events().size(), 5u);
    const InputScript::Event down = script.eventsForFrame(10)[0];
    EXPECT_EQ(down.keyCode, 13);
    EXPECT_TRUE(down.pressed);
    EXPECT_TRUE(down.alt);
    EXPECT_TRUE(script.eventsForFrame(11)[0].alt) << "let go as it was pressed";
    EXPECT_EQ(script.eventsForFrame(20)[0].keyCode, 115);
    EXPECT_TRUE(script.eventsForFrame(20)[0].alt);
    EXPECT_FALSE(script.eventsForFrame(30)[0].alt);
    // Alt+ with no key after it fails, and the error quotes the whole token.
    EXPECT_FALSE(InputScript::parse("10 press Alt+\n", script, error));
    EXPECT_NE(error.find("unknown key 'Alt+'"), std::string::npos) << error;
}

TEST(InputScript, BadLinesAreRejectedWithTheirLineNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"10 press\n", "line 1: expected"},
        {"\n\nx press Left\n", "line 3: bad frame number"},
        {"10 hold Left\n", "line 1: unknown action 'hold'"},
        {"10 press Nope\n", "line 1: unknown key 'Nope'"},
        {"10 press Left extra\n", "line 1: unexpected 'extra'"},
        {"-5 press Left\n", "line 1: bad frame number"},
    };
    for (const auto& [text, message] : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::parse(text, script, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(InputScript, BinaryJunkIsRefusedWithoutItsRawBytes) {
    // A per-process folder keeps parallel test runs from sharing the script file.
    const std::string folder = ::testing::TempDir() + "input-script-" + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0755);
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"zero bytes", std::string("10 press Left\n\x7f" "ELF\x02\x01\x00\x00junk", 26),
         "is not a text file (byte 20 is zero)"},
        {"control and high bytes", "10 pr\x1b[2Jess\xff Left\n", "line 1: unknown action 'pr\\x1b[2jess\\xff'"},
        {"a long word", "10 press " + std::string(100, 'k') + "\n", "line 1: unknown key '" + std::string(24, 'k') + "...'"},
        {"larger than a script can be", std::string(InputScript::kMaxFileSize + 1, '#'),
         "is larger than 16 MiB, too large for an input script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "script.txt";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::load(path, script, error));
        EXPECT_EQ(error, path + ": " + c.message);
        // However bad the input, every character of the error is printable ASCII.
        for (char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << int(static_cast<unsigned char>(ch));
        std::remove(path.c_str());
    }
    rmdir(folder.c_str());
}

TEST(InputScript, MissingFilesAndFoldersCannotBeRead) {
    // A missing file and a folder both get the same "cannot be read" message.
    for (const char* path : {"/nonexistent/script.txt", "/tmp"}) {
        SCOPED_TRACE(path);
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::load(path, script, error));
        EXPECT_EQ(error, std::string(path) + ": cannot be read");
    }
}
