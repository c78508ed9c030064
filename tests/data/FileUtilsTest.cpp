/*
 * Tests FileUtils, the shared file helper from FileUtils::shared(): how resolvePath searches roots
 * and sub-folders and caches the hits, how the alias table swaps requested names, reading plain
 * files and zip entries, finding a writable folder for saves, and existence and absolute-path
 * checks. Each test works in a fresh scratch folder, which the shared instance takes as its
 * resource root. TearDown also destroys the shared autorelease pool stack.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/FileUtilsDesktop.h"
#include "engine/platform/FileSystem.h"
#include "engine/data/String.h"
#include "engine/core/AutoreleasePool.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"

using namespace vm;
using namespace vm::test;
namespace fs = std::filesystem;

namespace {

struct FileUtilsTest : ScratchFolderTest {
    FileUtils* files() { return FileUtils::shared(); }
    std::string root() { return scratch.path(); }

    // readFile as a string; ok is false when it returned nothing.
    struct Read {
        bool ok;
        std::string bytes;
    };
    Read read(const std::string& name, const char* mode = "rb") {
        // size starts nonzero, so the check below proves that a failed read sets it to zero.
        size_t size = 99;
        // On success readFile returns a new[] buffer and stores its length in size.
        unsigned char* bytes = files()->readFile(name, mode, &size);
        Read result{bytes != nullptr, bytes ? std::string(reinterpret_cast<char*>(bytes), size) : std::string()};
        if (!bytes) {
            EXPECT_EQ(size, 0u);
        }
        delete[] bytes;
        return result;
    }

    void TearDown() override {
        AutoreleasePoolStack::destroyShared();
        ScratchFolderTest::TearDown();
    }
};

using ResolvePath = FileUtilsTest;
using SearchOrder = FileUtilsTest;
using Aliases = FileUtilsTest;
using ReadFile = FileUtilsTest;
using ReadZipEntry = FileUtilsTest;
using WritableFolder = FileUtilsTest;
using FileExists = FileUtilsTest;

}  // namespace

TEST_F(ResolvePath, FindsNamesInTheCurrentDirectoryAndRemembersThem) {
    scratch.write("3.tmx", "map");
    scratch.write("tiles/cave.png", "png");
    EXPECT_EQ(files()->resourceRoot(), root());
    EXPECT_EQ(files()->resolvePath("3.tmx"), root() + "3.tmx");
    EXPECT_EQ(files()->resolvePath("tiles/cave.png"), root() + "tiles/cave.png");
    // Each name that was found is cached under the requested name, two so far.
    EXPECT_EQ(files()->resolvedPaths().size(), 2u);

    // Remembered: the file system is not asked again until forgotten.
    fs::remove(root() + "3.tmx");
    // The cached path comes back even though the file is gone.
    EXPECT_EQ(files()->resolvePath("3.tmx"), root() + "3.tmx");
    files()->forgetResolvedPaths();
    EXPECT_TRUE(files()->resolvedPaths().empty());
    // After forgetting, the missing name comes back unchanged, as any name that is not found does.
    EXPECT_EQ(files()->resolvePath("3.tmx"), "3.tmx");
}

TEST_F(ResolvePath, LeavesAbsoluteAndMissingNamesUnchangedAndUnremembered) {
    scratch.write("x.png", "png");
    const std::string absolute = root() + "x.png";
    EXPECT_EQ(files()->resolvePath(absolute), absolute);
    EXPECT_EQ(files()->resolvePath("/no/such/file.png"), "/no/such/file.png");
    EXPECT_EQ(files()->resolvePath("missing.png"), "missing.png");
    EXPECT_EQ(files()->resolvePath(""), "");
    // Only relative names that are found are cached; absolute names come back as given whether or
    // not they exist.
    EXPECT_TRUE(files()->resolvedPaths().empty());

    // Not remembered, so a file made later is found.
    scratch.write("missing.png", "png");
    EXPECT_EQ(files()->resolvePath("missing.png"), root() + "missing.png");
}

TEST_F(SearchOrder, RootsAreTriedBeforeSubfoldersAndTheResourceRootComesLast) {
    // A relative root is joined to the resource root and gets a trailing slash, and the resource
    // root is added as the last root.
    files()->setSearchRoots({"mods", root() + "base/"});
    // The empty sub-folder stands for the name's own folder, tried here after hd.
    files()->setSubfolderOrder({"hd", ""});
    EXPECT_EQ(files()->searchRoots(),
              (std::vector<std::string>{root() + "mods/", root() + "base/", root()}));
    EXPECT_EQ(files()->subfolderOrder(), (std::vector<std::string>{"hd/", ""}));

    const struct {
        std::vector<std::string> present;
        const char* name;
        std::string expected;
    } cases[] = {
        {{"mods/a.png", "mods/hd/a.png", "base/hd/a.png"}, "a.png", "mods/hd/a.png"},
        {{"mods/a.png", "base/hd/a.png"}, "a.png", "mods/a.png"},
        {{"base/a.png", "base/hd/a.png", "a.png"}, "a.png", "base/hd/a.png"},
        {{"a.png", "hd/a.png"}, "a.png", "hd/a.png"},
        {{"base/ui/hd/b.png", "base/ui/b.png"}, "ui/b.png", "base/ui/hd/b.png"},
        {{"base/hd/ui/b.png"}, "ui/b.png", "ui/b.png"},  // the sub-folder goes after the name's folder
    };
    // For each root in turn, every sub-folder is tried before the next root, so mods/hd/a.png
    // beats mods/a.png and mods/a.png beats base/hd/a.png. The sub-folder goes between the name's
    // folder and the file, as in base/ui/hd/b.png, so base/hd/ui/b.png is not looked at and the
    // name comes back bare.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        for (const std::string& file : c.present) scratch.write(file, "x");
        // Clearing the cache makes each case search again instead of reusing the last hit.
        files()->forgetResolvedPaths();
        const std::string resolved = files()->resolvePath(c.name);
        EXPECT_EQ(resolved, c.expected == c.name ? c.expected : root() + c.expected);
        for (const std::string& file : c.present) fs::remove(root() + file);
    }
}

TEST_F(SearchOrder, ListsAreNormalised) {
    files()->setSearchRoots({root(), "/opt/data"});
    // The resource root is not added twice when it is already listed; /opt/data gets its trailing
    // slash.
    EXPECT_EQ(files()->searchRoots(), (std::vector<std::string>{root(), "/opt/data/"}));
    files()->setSubfolderOrder({"a/", "b"});
    // setSubfolderOrder adds the empty entry when it is missing; addSubfolder appends its argument
    // after it, with no slash added.
    EXPECT_EQ(files()->subfolderOrder(), (std::vector<std::string>{"a/", "b/", ""}));
    files()->addSubfolder("c");
    EXPECT_EQ(files()->subfolderOrder(), (std::vector<std::string>{"a/", "b/", "", "c"}));
    files()->setSearchRoots({});
    // An empty list still leaves the resource root.
    EXPECT_EQ(files()->searchRoots(), (std::vector<std::string>{root()}));
}

TEST_F(Aliases, ReplaceRequestedNamesAndAreLoadedFromVersion1Tables) {
    scratch.write("real.png", "png");
    Dictionary* table = Dictionary::make();
    table->store(String::make("real.png"), "wanted.png");
    table->store(String::make(""), "blank.png");
    // The key is the requested name and the value is the file actually used.
    files()->setAliasTable(table);
    EXPECT_EQ(files()->aliasFor("wanted.png"), "real.png");
    EXPECT_EQ(files()->aliasFor("blank.png"), "blank.png");  // empty text is no alias
    EXPECT_EQ(files()->resolvePath("wanted.png"), root() + "real.png");
    // resolveBeside puts the alias in the folder of the second path. With no alias and no folder,
    // the name comes back bare.
    EXPECT_EQ(files()->resolveBeside("wanted.png", "sheets/chars.plist"), "sheets/real.png");
    EXPECT_EQ(files()->resolveBeside("page.png", "font.fnt"), "page.png");

    const char* tableFile = R"(<plist><dict>
        <key>filenames</key><dict><key>a.png</key><string>b.png</string></dict>
        <key>metadata</key><dict><key>version</key><integer>%d</integer></dict>
        </dict></plist>)";
    char text[512];
    std::snprintf(text, sizeof text, tableFile, 2);
    scratch.write("v2.plist", text);
    files()->loadAliasTable("v2.plist");
    // A version 2 table is ignored and the current table stays, and the same holds for a missing
    // file.
    EXPECT_EQ(files()->aliasFor("wanted.png"), "real.png");  // unchanged
    files()->loadAliasTable("missing.plist");
    EXPECT_EQ(files()->aliasFor("wanted.png"), "real.png");

    std::snprintf(text, sizeof text, tableFile, 1);
    scratch.write("v1.plist", text);
    // A version 1 table replaces the whole table, so the earlier alias is gone.
    files()->loadAliasTable("v1.plist");
    EXPECT_EQ(files()->aliasFor("a.png"), "b.png");
    EXPECT_EQ(files()->aliasFor("wanted.png"), "wanted.png");
}

TEST_F(ReadFile, ReadsBytesAndTextMode) {
    const std::string binary("a\r\nb\0c\r\n\r", 9);
    scratch.write("data.bin", binary);
    scratch.write("empty.txt", "");
    EXPECT_EQ(read("data.bin").bytes, binary);
    // Text mode turns only CR LF into LF; the NUL and the lone CR at the end stay, so 9 bytes
    // become 7.
    EXPECT_EQ(read("data.bin", "rt").bytes, std::string("a\nb\0c\n\r", 7));  // CR LF pairs only
    const Read empty = read("empty.txt");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.bytes, "");
}

TEST_F(ReadFile, FailsForMissingFilesFoldersPipesAndWritingModes) {
    scratch.write("keep.txt", "precious");
    fs::create_directory(root() + "folder");
    // Opening a named pipe for reading would wait for a writer, so readFile must refuse it, as it
    // refuses folders.
    ASSERT_EQ(mkfifo((root() + "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(read("missing.txt").ok);
    EXPECT_FALSE(read("folder").ok);
    EXPECT_FALSE(read("pipe").ok);  // would block waiting for a writer
    EXPECT_FALSE(read("").ok);
    // Only reading modes are accepted, and the file's contents are checked afterwards to show that
    // none of these modes changed it.
    for (const char* mode : {"w", "wb", "a", "", "x"}) EXPECT_FALSE(read("keep.txt", mode).ok) << mode;
    EXPECT_EQ(scratch.read("keep.txt"), "precious");
}

TEST_F(ReadZipEntry, ReadsOneEntryByItsExactName) {
    const std::string archive = root() + "pack.zip";
    // minizip builds a two-entry archive, one entry empty, deflated at level 9.
    zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    const std::string level(3000, 'L');
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"levels/1.tmx", level}, {"Empty.txt", ""}}) {
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
                  ZIP_OK);
        zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);

    size_t size = 0;
    unsigned char* bytes = files()->readZipEntry(archive, "levels/1.tmx", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), level);
    delete[] bytes;
    bytes = files()->readZipEntry(archive, "Empty.txt", &size);
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] bytes;

    // Damage the compressed bytes: the checksum no longer matches.
    std::string damaged = scratch.read("pack.zip");
    // The name's 12 characters plus 5 more put this offset inside the first entry's compressed
    // data, just after its local header, so flipping a bit there breaks the entry's CRC.
    const size_t at = damaged.find("levels/1.tmx") + 12 + 5;
    damaged[at] ^= 0x20;
    scratch.write("damaged.zip", damaged);

    const struct {
        std::string archive;
        const char* entry;
    } failures[] = {
        {archive, "LEVELS/1.tmx"}, {archive, "levels/2.tmx"}, {archive, ""},
        {"", "levels/1.tmx"},      {root() + "none.zip", "levels/1.tmx"},
        {root() + "damaged.zip", "levels/1.tmx"},
    };
    // Entries match by exact, case-sensitive name, and an empty archive path or entry name fails.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.archive + " " + f.entry);
        // size starts nonzero, so each failure must set it to zero.
        size = 99;
        EXPECT_EQ(files()->readZipEntry(f.archive, f.entry, &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(WritableFolder, IsTheDataHomeAndTheExecutableNameWithoutExtension) {
    const std::string home = root() + "share";
    fs::create_directory(home);
    scratch.write("blocked", "a file where a folder should be");
    const struct {
        std::string exe;
        std::string dataHome;
        std::string expected;
    } cases[] = {
        {"/opt/game/murkhollow", home, home + "/murkhollow/"},
        {"/opt/game/cave.exe", home + "/", home + "/cave/"},
        {"/opt/game/cave.v2.bin", home, home + "/cave.v2/"},
        // A dot in a folder name does not cut the path.
        {"/opt/my.games/murkhollow", root() + ".local/share", root() + ".local/share/murkhollow/"},
        // Never the game's own folder: a save there could be shared or lost.
        {"/opt/game/murkhollow", "", ""},
        {"/opt/game/murkhollow", root() + "blocked/sub", root() + "blocked/sub/murkhollow/"},
        {"murkhollow", home, ""},
    };
    // The folder is the data home plus the executable's base name with only its last extension
    // removed, and a trailing slash. A data home that already ends in a slash does not get a
    // second one, and a bare executable name with no slash gives no folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe + " in " + c.dataHome);
        const std::string folder = FileUtilsDesktop::writableFolderFor(c.exe, c.dataHome);
        EXPECT_EQ(folder, c.expected);
        // Only folders under the scratch area are checked for creation. The path under the blocked
        // file is still returned even though it cannot be made, so it is skipped here.
        if (folder.rfind(root(), 0) == 0 && folder.find("blocked") == std::string::npos) {
            EXPECT_TRUE(fs::is_directory(folder));
        }
    }
}

TEST_F(WritableFolder, FollowsXdgDataHome) {
    // The shared instance names the folder after the running test binary.
    const std::string exe = vm::os::executablePath();
    const std::string name = exe.substr(exe.rfind('/') + 1);
    const std::string folder = files()->writableFolder();
    // The expected path shows that the data home for this test is the scratch folder's data
    // folder.
    EXPECT_EQ(folder, root() + "data/" + name + "/");
    EXPECT_TRUE(fs::is_directory(folder));

    // With the relative XDG_DATA_HOME ignored, the fallback is HOME/.local/share, which the last
    // line shows once HOME exists.
    ScopedEnvironment dataHome("XDG_DATA_HOME", "relative/path");  // ignored: not absolute
    ScopedEnvironment home("HOME", (root() + "home").c_str());
    // A home that does not exist is not created, nor anything in it.
    EXPECT_EQ(vm::os::userDataFolder(), "");
    // The shared instance is destroyed, so the next shared() builds one that reads the changed
    // environment.
    FileUtils::destroyShared();
    EXPECT_EQ(files()->writableFolder(), "");
    EXPECT_FALSE(fs::exists(root() + "home"));
    fs::create_directory(root() + "home");
    EXPECT_EQ(vm::os::userDataFolder(), root() + "home/.local/share");
}

TEST_F(FileExists, ForFilesAndFoldersInsideTheRoot) {
    scratch.write("sub/file.txt", "x");
    EXPECT_TRUE(files()->fileExists("sub/file.txt"));
    EXPECT_TRUE(files()->fileExists("sub"));
    // Absolute paths inside the root work too, and file.txt is not looked for inside sub-folders.
    EXPECT_TRUE(files()->fileExists(root() + "sub/file.txt"));
    EXPECT_FALSE(files()->fileExists("file.txt"));
    EXPECT_FALSE(files()->fileExists(""));
    EXPECT_TRUE(files()->isAbsolute("/x"));
    EXPECT_FALSE(files()->isAbsolute("x/y"));
    // Only a leading slash counts as absolute; a drive-letter path does not.
    EXPECT_FALSE(files()->isAbsolute("C:\\x.png"));
}
