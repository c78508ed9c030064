/*
 * Tests the store for INI-style settings files: reading a value from a section, writing one, and
 * ensureValue, which writes only when the section does not already hold exactly that value. Each
 * test works on a file under a per-process folder that SetUp and TearDown remove; the helpers
 * write and read the file directly and take its inode, which shows whether the file was rewritten.
 * The cases cover the start-up rules, unreadable and oversized files, carriage returns over
 * repeated rewrites, folders that cannot be made, names and values that could forge lines, and the
 * default path from XDG_CONFIG_HOME or HOME.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/SettingsStore.h"
#include "tests/support/ScopedEnvironment.h"

using vm::SettingsStore;
using vm::test::ScopedEnvironment;
namespace fs = std::filesystem;

namespace {

// A section name containing backslashes; the store writes it between brackets as the header.
const char* const Section = "Software\\Imagination Technologies\\PVRVFRame\\STARTUP";

struct SettingsStoreTest : ::testing::Test {
    // One folder per process: ctest runs tests of this program side by side.
    fs::path folder = fs::current_path() / ("settings-test-" + std::to_string(getpid()));
    // Two levels below the test folder, so the store's open() has folders to make.
    fs::path file = folder / "murkhollow" / "settings";

    void SetUp() override { fs::remove_all(folder); }
    void TearDown() override {
        fs::remove_all(folder);
    }
    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        // The text goes in exactly as given; no newline is added.
        std::ofstream(file) << text;
    }
    std::string readFile() const {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static ino_t inode(const fs::path& p) {
        struct stat st {};
        // A failed stat leaves st zeroed, so a missing file gives inode 0.
        stat(p.c_str(), &st);
        return st.st_ino;
    }
};

}  // namespace

TEST_F(SettingsStoreTest, EnsureValueFollowsTheStartUpRules) {
    const struct {
        const char* name;
        const char* before;  // null: no file
        SettingsStore::EnsureResult result;
        const char* after;
    } cases[] = {
        {"no file", nullptr, SettingsStore::EnsureResult::Written,
         "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=YES\n"},
        {"value absent", "[Other]\nx=1\n", SettingsStore::EnsureResult::Written,
         "[Other]\nx=1\n\n[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=YES\n"},
        {"value absent from its section", "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\na=b\n\n[Other]\n",
         SettingsStore::EnsureResult::Written,
         "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\na=b\nhide_gui=YES\n\n[Other]\n"},
        {"already YES", "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=YES\n",
         SettingsStore::EnsureResult::Unchanged, "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=YES\n"},
        {"lower-case yes", "[Other]\nhide_gui=NO\n[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=yes\n",
         SettingsStore::EnsureResult::Written,
         "[Other]\nhide_gui=NO\n[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=YES\n"},
        {"empty value", "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=\n",
         SettingsStore::EnsureResult::Written, "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=YES\n"},
        {"same name in another section only", "[Other]\nhide_gui=YES\n", SettingsStore::EnsureResult::Written,
         "[Other]\nhide_gui=YES\n\n[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=YES\n"},
    };
    // Missing sections are appended after a blank line; a missing value goes at the end of its
    // section, before the blank line ahead of the next header; a value that differs, even only in
    // case, is replaced; the same name in another section is left alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no folder at all, so no case sees a file left by the one before.
        fs::remove_all(folder);
        if (c.before) writeFile(c.before);
        // 0 when the case starts with no file.
        ino_t before = c.before ? inode(file) : 0;
        SettingsStore store(file.string());
        ASSERT_TRUE(store.open());
        EXPECT_EQ(store.ensureValue(Section, "hide_gui", "YES"), c.result);
        EXPECT_EQ(readFile(), c.after);
        // An equal value is not even rewritten.
        if (c.result == SettingsStore::EnsureResult::Unchanged) {
            EXPECT_EQ(inode(file), before);
        }
    }
}

// open() still succeeds, but read reports Failed, ensureValue Skipped, and the folder is left
// standing.
TEST_F(SettingsStoreTest, UnreadableFileIsLeftAlone) {
    // A folder where the file should be: it exists but cannot be read.
    fs::create_directories(file);
    SettingsStore store(file.string());
    ASSERT_TRUE(store.open());
    std::string value;
    EXPECT_EQ(store.read(Section, "hide_gui", value), SettingsStore::ReadResult::Failed);
    EXPECT_EQ(store.ensureValue(Section, "hide_gui", "YES"), SettingsStore::EnsureResult::Skipped);
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(SettingsStoreTest, AfterAWriteEveryValueReadsBack) {
    // Lines ending in more than one carriage return lost one at each
    // rewrite until "[]\r" became a section header; the first case is the
    // fuzzer's.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"CR CR before the end", "[Startup]\n[]\r\r"},
        {"CR CR LF inside the section", "[Startup]\r\r\nkeep=1\r\r\n[]\r\r\nafter=2\r\n"},
        {"CR alone between lines", "[Startup]\rkeep=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        SettingsStore store(file.string());
        std::string before[2];
        // Whatever these first reads find, found or not, every read after each rewrite must agree
        // with it.
        const SettingsStore::ReadResult found[2] = {store.read("Startup", "keep", before[0]),
                                                    store.read("", "after", before[1])};
        // Three rounds, so a byte lost at each rewrite would show; only the first ensureValue
        // writes.
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(store.ensureValue("Startup", "hide_gui", "YES"), round == 0
                                                                           ? SettingsStore::EnsureResult::Written
                                                                           : SettingsStore::EnsureResult::Unchanged);
            ASSERT_TRUE(store.write("Other", "n", std::to_string(round)));
            std::string value;
            EXPECT_EQ(store.read("Startup", "hide_gui", value), SettingsStore::ReadResult::Found);
            EXPECT_EQ(value, "YES");
            EXPECT_EQ(store.read("Other", "n", value), SettingsStore::ReadResult::Found);
            EXPECT_EQ(value, std::to_string(round));
            std::string after[2];
            EXPECT_EQ(store.read("Startup", "keep", after[0]), found[0]);
            EXPECT_EQ(store.read("", "after", after[1]), found[1]);
            EXPECT_EQ(after[0], before[0]);
            EXPECT_EQ(after[1], before[1]);
        }
    }
}

// A file just over kMaxFileSize is refused for reading, ensuring and writing, and its text stays
// byte for byte as it was.
TEST_F(SettingsStoreTest, AFileTooLargeToBeOursIsLeftAlone) {
    const std::string big = "[Startup]\nhide_gui=NO\n" + std::string(SettingsStore::kMaxFileSize, '#') + "\n";
    writeFile(big);
    SettingsStore store(file.string());
    std::string value;
    EXPECT_EQ(store.read("Startup", "hide_gui", value), SettingsStore::ReadResult::Failed);
    EXPECT_EQ(store.ensureValue("Startup", "hide_gui", "YES"), SettingsStore::EnsureResult::Skipped);
    EXPECT_FALSE(store.write("Startup", "hide_gui", "YES"));
    EXPECT_EQ(readFile(), big);
}

// Both a plain file in place of the folder and an empty path make open() fail.
TEST_F(SettingsStoreTest, OpenFailsWhenTheFolderCannotBeMade) {
    // A plain file stands where the folder should be.
    fs::create_directories(folder);
    std::ofstream(folder / "murkhollow") << "x";
    SettingsStore store(file.string());
    EXPECT_FALSE(store.open());
    EXPECT_FALSE(SettingsStore("").open());
}

// Writes are refused when a name or value holds a newline, a key holds '=' or is empty, or a
// section or key name starts with '[', '#', ';', a space or a tab.
TEST_F(SettingsStoreTest, NamesAndValuesCannotInjectLines) {
    SettingsStore store(file.string());
    ASSERT_TRUE(store.open());
    EXPECT_FALSE(store.write(Section, "hide_gui", "YES\n[Other]\nx=1"));
    EXPECT_FALSE(store.write("A]\n[B", "k", "v"));
    EXPECT_FALSE(store.write("A", "k=v", "v"));
    EXPECT_FALSE(store.write("A", "", "v"));
    // Names that would not read back as themselves: "[k=v]" reads as a
    // section header; comments and leading blanks are other readers' rules.
    for (const char* bad : {"[k", "#k", ";k", " k", "\tk"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(store.write("A", bad, "v]"));
        EXPECT_FALSE(store.write(bad, "k", "v"));
    }
    // None of the refused writes created the file.
    EXPECT_FALSE(fs::exists(file));
    // '#', ';' and '[' are accepted inside a name, and '=' and brackets inside a value, and they
    // read back unchanged.
    EXPECT_TRUE(store.write("A", "k#1;[x", "v"));
    EXPECT_TRUE(store.write("A", "k", "a=b [c]"));
    std::string value;
    EXPECT_EQ(store.read("A", "k", value), SettingsStore::ReadResult::Found);
    EXPECT_EQ(value, "a=b [c]");
    EXPECT_EQ(store.read("A", "k#1;[x", value), SettingsStore::ReadResult::Found);
    EXPECT_EQ(value, "v");
}

// An absolute XDG_CONFIG_HOME is used as it stands; an unset, empty or relative one falls back to
// HOME/.config; an empty or missing HOME gives an empty path.
TEST(SettingsStoreDefaultPath, UsesTheXdgConfigFolderWhenAbsolute) {
    ScopedEnvironment config("XDG_CONFIG_HOME"), home("HOME");
    const struct {
        const char* config;  // null: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/cfg", "/tmp", "/cfg/murkhollow/settings"},
        {nullptr, "/tmp", "/tmp/.config/murkhollow/settings"},
        {"", "/tmp", "/tmp/.config/murkhollow/settings"},
        // Relative folders are ignored rather than resolved against the
        // current directory.
        {"relative/cfg", "/tmp", "/tmp/.config/murkhollow/settings"},
        {nullptr, "", ""},
        // A home that does not exist is not the game's to create.
        {nullptr, "/nonexistent-home", ""},
    };
    for (const auto& c : cases) {
        // A null value unsets the variable, as the field's comment says.
        config.set(c.config);
        home.set(c.home);
        EXPECT_EQ(SettingsStore::defaultPath(), c.expected) << (c.config ? c.config : "(unset)");
    }
}
