// A game started without its content, or with one file missing or damaged,
// ends at once with one message naming the file and the folders searched.
// The game binary runs from an installed-style tree (PREFIX/bin/murkhollow
// beside PREFIX/share/murkhollow/) made from the built content, with the
// file of each case taken away or spoilt.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/ContentFolders.h"
#include "tests/support/GameBinary.h"
#include "tests/support/ScratchFolder.h"

namespace {

// Folder where the build puts the game binary and its content; the trailing slash lets file names
// be appended directly.
const std::string builtContent = std::string(MURK_CONTENT_DIR_DEFAULT) + "/";

// The eleven content files copied into every tree; the test that removes them all expects
// chars.plist, the first here, to be the one named.
const char* const kContentFiles[] = {"chars.plist", "chars.png",         "logos.plist",        "logos.png",
                                     "bg_menu.png", "whitefont.fnt",     "whitefont.png",      "miniwhitefont.fnt",
                                     "miniwhitefont.png", "cave.tsx",    "cave.png"};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Counts occurrences of part in text; each search restarts one character past the last hit, so
// overlapping matches count too. Used to prove a message appears exactly once.
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

using GameOutput = murk::test::GameRun;

// A scratch copy of an installed game: root/bin/murkhollow plus every content file in
// root/share/murkhollow/. The ScratchFolder member is declared first, so it is built before bin
// and share are derived from its path.
struct InstalledTree {
    vm::test::ScratchFolder root;
    std::string bin, share;

    InstalledTree() : bin(root.path() + "bin/"), share(root.path() + "share/murkhollow/") {
        mkdir(bin.c_str(), 0755);
        // mkdir makes one level at a time, so share is made before share/murkhollow.
        mkdir((root.path() + "share").c_str(), 0755);
        mkdir(share.c_str(), 0755);
        const std::string game = builtContent + "murkhollow";
        // A hard link when the folders share a file system, else a copy.
        if (link(game.c_str(), (bin + "murkhollow").c_str()) != 0) {
            // A copied binary does not keep the execute bit, so it is set again afterwards.
            writeAll(bin + "murkhollow", readAll(game));
            chmod((bin + "murkhollow").c_str(), 0755);
        }
        // Each file is copied from the build output, so a tree starts complete and each test
        // spoils only what it needs.
        for (const char* file : kContentFiles) writeAll(share + file, readAll(builtContent + file));
    }

    // Runs the game from the tree's root, a folder without content.
    GameOutput run(const std::string& arguments = "") const {
        // The root holds no content files, so the only content the game can find is in
        // share/murkhollow/ under the binary's parent folder.
        return murk::test::GameBinary(root.path(), bin + "murkhollow").run(arguments, "", false);
    }
};

}  // namespace

TEST(ContentCheck, EachMissingOrDamagedFileStopsTheGameWithOneMessage) {
    struct Case {
        const char* file;       // the file to take away or spoil
        const char* damage;     // null: removed; else its new bytes ("" = empty)
        const char* named;      // the file the message names
    };
    const Case cases[] = {
        {"chars.plist", nullptr, "chars.plist"},
        {"chars.png", nullptr, "chars.png"},
        {"logos.plist", nullptr, "logos.plist"},
        {"logos.png", nullptr, "logos.png"},
        {"bg_menu.png", nullptr, "bg_menu.png"},
        {"whitefont.fnt", nullptr, "whitefont.fnt"},
        {"whitefont.png", nullptr, "whitefont.png"},
        {"miniwhitefont.fnt", nullptr, "miniwhitefont.fnt"},
        {"miniwhitefont.png", nullptr, "miniwhitefont.png"},
        {"cave.tsx", nullptr, "cave.tsx"},
        {"cave.png", nullptr, "cave.png"},
        {"chars.plist", "<plist><dict><key>frames</key>", "chars.plist"},
        {"chars.png", "\x89PNG\r\n\x1a\n not really", "chars.png"},
        {"logos.png", "", "logos.png"},
        {"bg_menu.png", "GIF89a", "bg_menu.png"},
        {"whitefont.fnt", "info face=x\n", "whitefont.fnt"},
        {"miniwhitefont.png", "\x89PNG", "miniwhitefont.png"},
        {"cave.tsx", "<tileset name=\"cave\"", "cave.tsx"},
        {"cave.png", "\x89PNG\r\n\x1a\n", "cave.png"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the file and whether it was removed or spoilt.
        SCOPED_TRACE(std::string(c.file) + (c.damage ? " damaged" : " missing"));
        // A fresh tree per case, so exactly one file is wrong in each run.
        InstalledTree tree;
        if (c.damage) {
            // The truncating write replaces the whole file with the damage bytes, from nothing at
            // all to a header or fragment cut short.
            writeAll(tree.share + c.file, c.damage);
        } else {
            std::remove((tree.share + c.file).c_str());
        }
        // The frame limit would end the run even if the game got past the check; the expectations
        // below require it to stop before any window.
        GameOutput run = tree.run("--frames 5");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        // Exactly one headline, so a failure is not reported twice.
        EXPECT_EQ(count(run.output, "Murkhollow cannot start"), 1) << run.output;
        EXPECT_NE(run.output.find(std::string("\"") + c.named + "\" is " + (c.damage ? "damaged" : "missing")),
                  std::string::npos)
            << run.output;
        // The list of folders searched must include the tree's share folder, where the file was
        // looked for.
        EXPECT_NE(run.output.find(tree.share), std::string::npos) << "names the folders searched\n" << run.output;
        // The GL start-up line appears only once a window exists, so its absence shows the game
        // stopped before opening one.
        EXPECT_EQ(run.output.find("Ready for OpenGL"), std::string::npos) << "no window was opened";
    }
}

TEST(ContentCheck, AFrameMissingFromASheetIsNamed) {
    InstalledTree tree;
    std::string plist = readAll(tree.share + "logos.plist");
    const size_t at = plist.find("<key>game_logo.png</key>");
    ASSERT_NE(at, std::string::npos);
    // 24 is the length of "<key>game_logo.png</key>", so the key is renamed in place and the sheet
    // no longer has the frame the game looks for.
    plist.replace(at, 24, "<key>other_logo.png</key>");
    writeAll(tree.share + "logos.plist", plist);
    GameOutput run = tree.run();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("\"logos.plist\" is damaged: it has no frame \"game_logo.png\""), std::string::npos)
        << run.output;
}

TEST(ContentCheck, HostileTilesetsAreRefusedWithoutBlockingOrLeavingTheContentFolders) {
    // A pipe would block the check before any window opened; an image path
    // leaving the content folders is refused as the level loader refuses it.
    struct Case {
        const char* name;
        const char* pipe;          // made a pipe, or null
        const char* imageSource;   // cave.tsx's image source, or null
        std::string expected;      // part of the message, after SHARE is put in
    };
    const Case cases[] = {
        {"pipe in place of the tileset", "cave.tsx", nullptr, "\"cave.tsx\" is damaged: it is not a regular file"},
        {"pipe in place of its image", "cave.png", nullptr, "\"cave.png\" is damaged: it is not a regular file"},
        {"image outside the content folders", nullptr, "../../../../etc/passwd",
         "\"cave.tsx\" is damaged: \"../../../../etc/passwd\" is not a file inside the game's content folders"},
        {"a device as its image", nullptr, "/dev/zero",
         "\"cave.tsx\" is damaged: \"/dev/zero\" is not a file inside the game's content folders"},
        {"image missing beside the tileset", nullptr, "lost.png",
         "\"lost.png\" is missing: SHARE/cave.tsx names it, and there is no SHARE/lost.png."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledTree tree;
        if (c.pipe) {
            // The regular file is removed first, since mkfifo fails on a path that already exists.
            std::remove((tree.share + c.pipe).c_str());
            ASSERT_EQ(mkfifo((tree.share + c.pipe).c_str(), 0644), 0);
        }
        if (c.imageSource) {
            std::string tileset = readAll(tree.share + "cave.tsx");
            const size_t at = tileset.find("source=\"cave.png\"");
            ASSERT_NE(at, std::string::npos);
            // 17 is the length of source="cave.png", which is swapped for the case's path.
            tileset.replace(at, 17, std::string("source=\"") + c.imageSource + "\"");
            writeAll(tree.share + "cave.tsx", tileset);
        }
        std::string expected = c.expected;
        // Each SHARE/ in the expected text becomes the tree's share path, which already ends with
        // a slash.
        for (size_t at = expected.find("SHARE/"); at != std::string::npos; at = expected.find("SHARE/"))
            expected.replace(at, 6, tree.share);
        GameOutput run = tree.run("--frames 5");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(count(run.output, "Murkhollow cannot start"), 1) << run.output;
        EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Ready for OpenGL"), std::string::npos) << "no window was opened";
    }
}

TEST(ContentCheck, AFolderWithoutContentNamesTheFirstFileAndCountsTheRest) {
    InstalledTree tree;
    // With every file gone, the message names only the first and counts the others.
    for (const char* file : kContentFiles) std::remove((tree.share + file).c_str());
    GameOutput run = tree.run();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("\"chars.plist\" is missing"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("more content files are missing or damaged"), std::string::npos) << run.output;
    // The working folder, the tree root, is listed on a line of its own, indented by two spaces.
    EXPECT_NE(run.output.find("\n  " + tree.root.path() + "\n"), std::string::npos) << "the working folder\n"
                                                                                     << run.output;
}

TEST(ContentCheck, DataDirIsSearchedFirstAndCanMendADamagedFile) {
    InstalledTree tree;
    // The share copy is spoilt, while the scratch folder made below holds a good one.
    writeAll(tree.share + "bg_menu.png", "broken");
    vm::test::ScratchFolder mend;
    mend.write("bg_menu.png", readAll(builtContent + "bg_menu.png"));
    GameOutput broken = tree.run("--frames 1");
    EXPECT_NE(broken.output.find("\"bg_menu.png\" is damaged"), std::string::npos) << broken.output;
    // The data folder is searched first, so its good copy is found before the broken one and the
    // game starts.
    GameOutput mended = tree.run("--data-dir '" + mend.path() + "' --frames 1");
    EXPECT_EQ(mended.output.find("cannot start"), std::string::npos) << mended.output;
}

TEST(ContentFolders, DataDirThenWorkingFolderThenBesideTheGameThenItsShareFolder) {
    vm::test::ScratchFolder root;
    // Each folder gets a file so that it exists on disk; contentFolders leaves out folders that do
    // not exist.
    root.write("data/x", "");
    root.write("work/x", "");
    root.write("prefix/bin/x", "");
    root.write("prefix/share/murkhollow/x", "");
    const std::string r = root.path();
    // Order: data folder, working folder, the executable's own folder, then share/murkhollow under
    // its parent; every entry gains a trailing slash.
    EXPECT_EQ(contentFolders(r + "data", r + "work", r + "prefix/bin/murkhollow"),
              (std::vector<std::string>{r + "data/", r + "work/", r + "prefix/bin/", r + "prefix/share/murkhollow/"}));
    // No data folder, and the working folder is the game's folder: no repeats.
    EXPECT_EQ(contentFolders("", r + "prefix/bin/", r + "prefix/bin/murkhollow"),
              (std::vector<std::string>{r + "prefix/bin/", r + "prefix/share/murkhollow/"}));
    // Folders that do not exist are left out; an unknown executable adds nothing.
    EXPECT_EQ(contentFolders(r + "nowhere", r + "work", ""), (std::vector<std::string>{r + "work/"}));
}
