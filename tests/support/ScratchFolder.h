#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm::test {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
//
//   ScratchFolder scratch;
//   scratch.write("3.tmx", "<map/>");
//   std::string full = scratch.path() + "3.tmx";
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // With a trailing "/".
    const std::string& path() const { return path_; }
    // Writes bytes to path() + relative, creating sub-folders as needed.
    void write(const std::string& relative, const std::string& bytes) const;
    // The file's bytes, or empty when it cannot be read.
    std::string read(const std::string& relative) const;
    // The names inside path() + relative, sorted.
    std::vector<std::string> list(const std::string& relative = "") const;

private:
    std::string path_;
};

// Runs each test inside a scratch folder: the current directory moves there
// (so FileUtils takes it as its resource root) and XDG_DATA_HOME points to
// its "data" sub-folder, so nothing touches the real home folder. FileUtils
// and UserDefault start fresh and are destroyed afterwards.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScratchFolder scratch;

private:
    std::string previousDirectory_;
    std::string previousDataHome_;
    bool hadDataHome_ = false;
};

}  // namespace vm::test
