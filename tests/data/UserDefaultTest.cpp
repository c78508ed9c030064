/*
 * Checks UserDefault, an integer store kept as UserDefault.xml in the writable folder that
 * FileUtils reports inside a scratch folder. The tests cover how element text becomes a number,
 * how keys stay unique, how damaged or unreadable saves are set aside or left alone with a single
 * message, and how failed saves keep the previous file. Since intFor picks up a file rewritten
 * between calls, tests change the file directly and query the same store. Crashes, file size
 * limits and fresh singletons are run in forked children so their effects stay out of the test
 * process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/platform/FileSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"

using namespace vm;
using namespace vm::test;

namespace {

// The helpers strip the scratch path from the writable folder to get the relative paths that
// scratch.read, write and list take, which requires the writable folder to lie inside the scratch
// folder.
struct UserDefaultTest : ScratchFolderTest {
    UserDefault* store() { return UserDefault::shared(); }
    std::string folder() { return FileUtils::shared()->writableFolder(); }
    std::string fileText() { return scratch.read(folder().substr(scratch.path().size()) + "UserDefault.xml"); }
    void writeFile(const std::string& text) { scratch.write(folder().substr(scratch.path().size()) + "UserDefault.xml", text); }
    std::vector<std::string> folderNames() { return scratch.list(folder().substr(scratch.path().size())); }

    // Runs body in a child process and returns its exit status; nothing the
    // child does in memory reaches this process.
    template <typename Body>
    int inChildProcess(Body&& body) {
        const pid_t pid = fork();
        // The child starts from copies of the parent's singletons, so both are destroyed and
        // rebuilt from the file; _exit skips the parent's exit handlers and buffered output.
        if (pid == 0) {
            UserDefault::destroyShared();
            FileUtils::destroyShared();
            _exit(body());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Only the low 8 bits of an exit status survive, so bodies return small codes such as 11;
        // 255 marks a child that did not exit normally, such as one killed by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    }
};

// The text of a save holding no entries, written even when the store was only read.
const char* kFreshFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<userDefaultRoot/>\n";

}  // namespace

TEST_F(UserDefaultTest, FirstRunGivesDefaultsAndLeavesAnEmptyRoot) {
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 1);
    EXPECT_EQ(store()->filePath(), folder() + "UserDefault.xml");
    EXPECT_EQ(fileText(), kFreshFile);
}

TEST_F(UserDefaultTest, StoredValuesReadBackAndKeysStayUnique) {
    ASSERT_TRUE(store()->storeInt("MaxLevel", 5));
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 5);
    ASSERT_TRUE(store()->storeInt("MaxLevel", 7));
    ASSERT_TRUE(store()->storeInt("Volume", -3));
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 7);
    EXPECT_EQ(store()->intFor("Volume", 0), -3);
    // The second store to MaxLevel replaced its element instead of adding one, and entries keep
    // the order they were first stored in, indented four spaces.
    EXPECT_EQ(fileText(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<userDefaultRoot>\n"
              "    <MaxLevel>7</MaxLevel>\n"
              "    <Volume>-3</Volume>\n"
              "</userDefaultRoot>\n");
}

// Text is read like atoi: abc gives 0, 12abc gives 12, a leading space is skipped; empty,
// self-closing or child-only elements and a differently cased name give the default -1, and of two
// MaxLevel elements the first, 8, wins.
TEST_F(UserDefaultTest, ElementTextIsReadWithAtoi) {
    const struct {
        const char* element;
        int expected;
    } cases[] = {
        {"<MaxLevel>abc</MaxLevel>", 0},
        {"<MaxLevel>12abc</MaxLevel>", 12},
        {"<MaxLevel> 4</MaxLevel>", 4},
        {"<MaxLevel></MaxLevel>", -1},
        {"<MaxLevel/>", -1},
        {"<MaxLevel><x>3</x></MaxLevel>", -1},
        {"<maxlevel>3</maxlevel>", -1},  // names are case-sensitive
        {"<Other>3</Other><MaxLevel>8</MaxLevel><MaxLevel>9</MaxLevel>", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        writeFile(std::string("<?xml version=\"1.0\"?><userDefaultRoot>") + c.element + "</userDefaultRoot>");
        EXPECT_EQ(store()->intFor("MaxLevel", -1), c.expected);
    }
}

// Storing into an element with mixed content must leave a file from which both the new value and
// the untouched Keep entry read back.
TEST_F(UserDefaultTest, StoringIntoOddElementsKeepsTheFileReadable) {
    writeFile("<?xml version=\"1.0\"?><userDefaultRoot><MaxLevel><x/>3</MaxLevel><Keep>1</Keep></userDefaultRoot>");
    ASSERT_TRUE(store()->storeInt("MaxLevel", 6));
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 6);
    EXPECT_EQ(store()->intFor("Keep", 0), 1);
}

TEST_F(UserDefaultTest, DamagedFilesAreSetAsideWithOneMessageBeforeANewSaveIsWritten) {
    ASSERT_TRUE(store()->storeInt("MaxLevel", 9));
    const std::string good = fileText();
    // The root plus 98 nested a elements makes the file well-formed but deeper than the reader
    // follows.
    std::string deep = "<?xml version=\"1.0\"?><userDefaultRoot><MaxLevel>7</MaxLevel>";
    for (int i = 0; i < 98; ++i) deep += "<a>";
    for (int i = 0; i < 98; ++i) deep += "</a>";
    deep += "</userDefaultRoot>";
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"cut short halfway", good.substr(0, good.size() / 2), "not readable XML"},
        {"not XML", std::string("\x00\xff garbage", 10), "not readable XML"},
        {"declaration only", "<?xml version=\"1.0\"?>", "no root element"},
        {"unclosed root", "<userDefaultRoot><MaxLevel>9</MaxLevel>", "not readable XML"},
        // Well-formed, but deeper than the XML reader follows; the game never
        // writes more than one level below the root.
        {"nested 98 deep", deep, "not readable XML"},
        {"larger than a save can be", "<userDefaultRoot>" + std::string(UserDefault::kMaxFileSize, ' ') +
                                           "<MaxLevel>7</MaxLevel></userDefaultRoot>",
         "larger than 1 MiB"},
    };
    const std::string path = folder() + "UserDefault.xml";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier damaged copies are removed so each case's copy takes the plain .damaged name
        // read below rather than .damaged-2.
        for (const std::string& name : folderNames())
            if (name != "UserDefault.xml") std::remove((folder() + name).c_str());
        // A fresh store and a fresh notifier per case make told count only this case's messages.
        UserDefault::destroyShared();
        std::vector<std::string> told;
        UserDefault::setNotifier([&](const std::string& message) { told.push_back(message); });
        writeFile(c.text);
        // Reading a damaged file returns the default and has already moved the bytes aside and
        // written a fresh empty save in their place.
        EXPECT_EQ(store()->intFor("MaxLevel", 1), 1);
        // Set aside byte for byte before anything was written.
        EXPECT_EQ(scratch.read(folder().substr(scratch.path().size()) + "UserDefault.xml.damaged"), c.text);
        EXPECT_EQ(fileText(), kFreshFile);
        ASSERT_TRUE(store()->storeInt("MaxLevel", 4));
        EXPECT_EQ(store()->intFor("MaxLevel", 1), 4);
        // The read, the store and the second read together produce exactly one message, naming the
        // reason and where the copy went.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind(path + ": the saved game was damaged (" + c.why, 0), 0u) << told[0];
        EXPECT_NE(told[0].find("is kept as " + path + ".damaged;"), std::string::npos) << told[0];
    }
    UserDefault::setNotifier(nullptr);
}

TEST_F(UserDefaultTest, ALaterDamageNeverReplacesACopySetAsideBefore) {
    std::vector<std::string> told;
    UserDefault::setNotifier([&](const std::string& message) { told.push_back(message); });
    const std::string relative = folder().substr(scratch.path().size());
    writeFile("<userDefaultRoot><MaxLevel>7</Max");
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 1);
    writeFile("<userDefaultRoot><MaxLevel>5</Max");
    // The second damaged file is found by the store itself, which sets it aside as .damaged-2 and
    // still saves the new value.
    EXPECT_TRUE(store()->storeInt("MaxLevel", 2));
    EXPECT_EQ(scratch.read(relative + "UserDefault.xml.damaged"), "<userDefaultRoot><MaxLevel>7</Max");
    EXPECT_EQ(scratch.read(relative + "UserDefault.xml.damaged-2"), "<userDefaultRoot><MaxLevel>5</Max");
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 2);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find(".damaged-2;"), std::string::npos) << told[1];

    // With every name taken the damaged save stays where it is and nothing
    // is saved over it.
    for (int n = 3; n <= UserDefault::kMaxDamagedCopies; ++n)
        scratch.write(relative + "UserDefault.xml.damaged-" + std::to_string(n), "earlier");
    writeFile("<userDefaultRoot><MaxLevel>6</Max");
    // With nowhere to set the damaged file aside, the store refuses to save rather than overwrite
    // it, and says so once.
    EXPECT_FALSE(store()->storeInt("MaxLevel", 3));
    EXPECT_EQ(fileText(), "<userDefaultRoot><MaxLevel>6</Max");
    ASSERT_EQ(told.size(), 3u);
    EXPECT_NE(told[2].find("99 damaged copies are already set aside"), std::string::npos) << told[2];
    UserDefault::setNotifier(nullptr);
}

TEST_F(UserDefaultTest, EmptyFileHoldsNothingToKeepAndIsSimplyReplaced) {
    // Whitespace alone counts as an empty save: no message, no .damaged copy, and the store simply
    // writes a new file.
    writeFile(" \r\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 1);
    ASSERT_TRUE(store()->storeInt("MaxLevel", 4));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"UserDefault.xml"});
}

TEST_F(UserDefaultTest, ValueWrittenByOneProcessIsReadByTheNext) {
    // The first child's save must reach the file for the second child, which has no shared memory
    // with it, to exit with 11.
    EXPECT_EQ(inChildProcess([] { return UserDefault::shared()->storeInt("MaxLevel", 11) ? 0 : 1; }), 0);
    EXPECT_EQ(inChildProcess([] { return UserDefault::shared()->intFor("MaxLevel", 1); }), 11);
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 11);
}

TEST_F(UserDefaultTest, SaveThatRunsOutOfSpaceKeepsThePreviousFileAndSaysWhyOnce) {
    ASSERT_TRUE(store()->storeInt("MaxLevel", 3));
    const std::string before = fileText();
    const std::string path = folder() + "UserDefault.xml";
    // The child may write no more than 10 bytes per file: the save fails
    // part way, as on a full disk. It answers 0 when both stores failed
    // with the reason and the player was told once.
    const int status = inChildProcess([path] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::string> told;
        UserDefault::setNotifier([&](const std::string& message) { told.push_back(message); });
        if (UserDefault::shared()->storeInt("MaxLevel", 12)) return 1;
        if (UserDefault::shared()->problem() != "File too large") return 2;
        // A second failing store in the same run must not add a message, so the player is told
        // once per run.
        if (UserDefault::shared()->storeInt("MaxLevel", 13)) return 3;
        if (told.size() != 1 || told[0] != path + ": cannot be saved (File too large); what is reached in this run "
                                                  "is not kept")
            return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileText(), before);
    // The failed save wrote to a temporary file, which must be removed so only the earlier save
    // remains.
    EXPECT_EQ(folderNames(), std::vector<std::string>{"UserDefault.xml"});  // no temporary left
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 3);
}

TEST_F(UserDefaultTest, AFolderThatCannotBeMadeFailsTheSaveInsteadOfSavingBesideTheGame) {
    scratch.write("blocked", "a file where the data folder should be");
    // Pointing XDG_DATA_HOME at a regular file makes the data folder impossible to create; both
    // singletons are rebuilt so FileUtils picks up the changed environment.
    ScopedEnvironment dataHome("XDG_DATA_HOME", (scratch.path() + "blocked").c_str());
    UserDefault::destroyShared();
    FileUtils::destroyShared();
    std::vector<std::string> told;
    UserDefault::setNotifier([&](const std::string& message) { told.push_back(message); });
    EXPECT_FALSE(store()->storeInt("MaxLevel", 2));
    EXPECT_EQ(store()->problem(), "its folder cannot be made: " + scratch.path() + "blocked is not a folder");
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(store()->filePath() + ": cannot be saved (its folder cannot be made", 0), 0u) << told[0];
    EXPECT_EQ(store()->filePath().rfind(scratch.path() + "blocked/", 0), 0u);
    // The save must not fall back to the executable's folder, found here by cutting the path after
    // its last slash.
    const std::string exe = vm::os::executablePath();
    EXPECT_NE(vm::os::status(exe.substr(0, exe.rfind('/') + 1) + "UserDefault.xml").kind, vm::os::Kind::File);
    UserDefault::setNotifier(nullptr);
}

TEST_F(UserDefaultTest, KeysThatAreNotXmlNamesAreRefused) {
    ASSERT_TRUE(store()->storeInt("MaxLevel", 2));
    const std::string before = fileText();
    // Refused keys cover empty, space, markup, leading digit or dash, slash and ampersand; each is
    // refused by storeInt and read as the default 77 without touching the file.
    for (const char* key : {"", "a b", "<x>", "1st", "-x", "a/b", "a&b"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store()->storeInt(key, 5));
        EXPECT_EQ(store()->intFor(key, 77), 77);
    }
    EXPECT_FALSE(store()->storeInt(nullptr, 5));
    EXPECT_EQ(store()->intFor(nullptr, 77), 77);
    EXPECT_EQ(fileText(), before);
    // Accepted keys show that an underscore start, dots, dashes, a colon, later digits and
    // non-ASCII UTF-8 letters all pass.
    for (const char* key : {"_a", "a.b-c", "ns:key", "Level2", "\xc3\xa9t\xc3\xa9"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(store()->storeInt(key, 5));
        EXPECT_EQ(store()->intFor(key, 0), 5);
    }
    EXPECT_EQ(store()->intFor("MaxLevel", 0), 2);
}

TEST_F(UserDefaultTest, SharedRecreatesADeletedFile) {
    // Merely getting the shared store creates the file, and does so again after it was deleted.
    store();
    ASSERT_EQ(fileText(), kFreshFile);
    std::remove((folder() + "UserDefault.xml").c_str());
    store();
    EXPECT_EQ(fileText(), kFreshFile);
}

TEST_F(UserDefaultTest, StoreIntoAFileThatParsesOddlyStillReadsBack) {
    // Found by fuzzing: stray text around a key-named element at the top
    // level parses, but once printed no longer does. The store must not
    // write a file that loses the value.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"text and elements at the top level",
         "<?1.0?>\r\n\xc4\x90serDefaulvel>12\r\n\t<MaxLevel>12</MaxLevel>\r\n\t<Other/>\rG</userDefaultRoot>\r\n"},
        {"root named after the key", "<MaxLevel>3</MaxLevel>"},
        {"text and a stray end after the root", "<userDefaultRoot><Keep>2</Keep></userDefaultRoot>\rG</x>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        // Each odd input parses, so the store rewrites it; the value must still read back from
        // what was written.
        ASSERT_TRUE(store()->storeInt("MaxLevel", 6));
        EXPECT_EQ(store()->intFor("MaxLevel", 1), 6);
    }
    // Keep comes from the last case, whose root entry outlived the rewrite.
    EXPECT_EQ(store()->intFor("Keep", 0), 2);  // plain entries survive the clean-up
}

TEST_F(UserDefaultTest, ASaveThatCannotBeReadIsLeftAloneAndReportedOnce) {
    // Tests run as root, which reads past any permission bits, so the save
    // is made unreadable in ways that stop root too.
    const std::string path = folder() + "UserDefault.xml";
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        bool (*untouched)(const std::string& path);
    } cases[] = {
        {"a link that loops (ELOOP)",
         [](const std::string& p) { ASSERT_EQ(symlink("UserDefault.xml", p.c_str()), 0); },
         [](const std::string& p) {
             char target[64] = {};
             return readlink(p.c_str(), target, sizeof target - 1) > 0 && std::string(target) == "UserDefault.xml";
         }},
        {"a folder in its place (EISDIR)",
         [](const std::string& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
             ASSERT_EQ(std::system(("echo progress > '" + p + "/kept'").c_str()), 0);
         },
         [](const std::string& p) { return access((p + "/kept").c_str(), F_OK) == 0; }},
        {"a pipe in its place (opening it would wait for a writer)",
         [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         [](const std::string& p) {
             struct stat info {};
             return stat(p.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefault::destroyShared();
        // rm -rf clears whatever the previous case left at the path, whether a link, a folder or a
        // pipe.
        std::system(("rm -rf '" + path + "'").c_str());
        c.make(path);

        testing::internal::CaptureStderr();
        EXPECT_EQ(store()->intFor("MaxLevel", 1), 1);
        EXPECT_FALSE(store()->storeInt("MaxLevel", 4));
        EXPECT_EQ(store()->intFor("MaxLevel", 1), 1);
        const std::string err = testing::internal::GetCapturedStderr();

        // Each case requires the same outcome: default reads, a refused store, the object at the
        // path unchanged, one stderr line, and no copy or temporary file beside it.
        EXPECT_TRUE(c.untouched(path));
        EXPECT_EQ(err.rfind(path + ": cannot be read (", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(folderNames(), std::vector<std::string>{"UserDefault.xml"});
    }
}

TEST_F(UserDefaultTest, TheNextSaveClearsWhatInterruptedSavesLeftAndNothingElse) {
    ASSERT_TRUE(store()->storeInt("MaxLevel", 3));
    // Names that only look like leftovers stay.
    const std::vector<std::string> others = {"Other.xml.tmp-ABCDEF", "UserDefault.xml", "UserDefault.xml.tmp-ABCDEFG",
                                             "UserDefault.xml.tmp-a_b-cd", "UserDefault.xml.tmp-notes"};  // sorted
    for (const std::string& name : others)
        if (name != "UserDefault.xml") scratch.write(folder().substr(scratch.path().size()) + name, "x");

    // Each child is killed part way through its save (SIGXFSZ once it writes
    // past 10 bytes), as by a crash, and leaves its temporary file.
    for (int i = 0; i < 3; ++i) {
        // SIGXFSZ is not ignored here, so the first write past 10 bytes kills the child mid-save
        // with its temporary file still in place.
        const int status = inChildProcess([] {
            const rlimit limit{10, 10};
            setrlimit(RLIMIT_FSIZE, &limit);
            UserDefault::shared()->storeInt("MaxLevel", 12);
            return 0;
        });
        EXPECT_EQ(status, 255);  // killed, not exited
        // After each killed child, exactly one leftover is present: every save removes the last
        // one before writing its own.
        EXPECT_EQ(folderNames().size(), others.size() + 1) << "one leftover at most: each save clears the last";
    }
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 3);

    ASSERT_TRUE(store()->storeInt("MaxLevel", 4));
    // The parent's successful save removes the final leftover, leaving exactly the kept names,
    // compared in sorted order.
    EXPECT_EQ(folderNames(), others);
    EXPECT_EQ(store()->intFor("MaxLevel", 1), 4);
}
