/*
 * Makes a private temporary folder for each object, and runs fixture tests inside one by pointing
 * the current directory and XDG_DATA_HOME at it. ScratchFolderTest saves both values before it
 * changes them. It destroys the FileUtils and UserDefault singletons on each side of the test, so
 * they are rebuilt from the scratch settings and none of them carries those settings into the next
 * test.
 */
#include "tests/support/ScratchFolder.h"

#include "tests/support/PosixCompat.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"

namespace fs = std::filesystem;

namespace vm::test {

ScratchFolder::ScratchFolder() {
    // "/" between folders on every system, as the engine hands paths out.
    std::string pattern = (fs::temp_directory_path() / "murk-test-XXXXXX").generic_string();
    // mkdtemp fills in the six X characters inside the string's own buffer, so afterwards pattern
    // holds the real folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Errors are collected instead of thrown, because an exception must not escape a destructor.
    fs::remove_all(path_, ignored);
}

void ScratchFolder::write(const std::string& relative, const std::string& bytes) const {
    const fs::path file = path_ + relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ScratchFolder::read(const std::string& relative) const {
    std::ifstream in(path_ + relative, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, and the iterator pair then yields an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ScratchFolder::list(const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(path_ + relative, ignored))
        names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified, so the names are sorted to make results
    // comparable. A missing folder gives an empty list, since the error is ignored.
    std::sort(names.begin(), names.end());
    return names;
}

void ScratchFolderTest::SetUp() {
    previousDirectory_ = fs::current_path().string();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    hadDataHome_ = dataHome != nullptr;
    if (dataHome) previousDataHome_ = dataHome;
    fs::current_path(scratch.path());
    setenv("XDG_DATA_HOME", (scratch.path() + "data").c_str(), 1);
    FileUtils::destroyShared();
    UserDefault::destroyShared();
}

void ScratchFolderTest::TearDown() {
    UserDefault::destroyShared();
    FileUtils::destroyShared();
    if (hadDataHome_)
        setenv("XDG_DATA_HOME", previousDataHome_.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // The scratch member is destroyed after TearDown, so the current directory has already left
    // the folder before it is removed.
    fs::current_path(previousDirectory_);
}

}  // namespace vm::test
