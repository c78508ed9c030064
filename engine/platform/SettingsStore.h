#pragma once

#include <cstdint>
#include <string>

namespace vm {

// A small per-user settings file of named values in named sections, kept as
// text:
//
//   [section]
//   name=value
//
// Writes go to a temporary file that then replaces the old one, so an
// interrupted write never leaves a half-written file. Section and value
// names may not contain line breaks, '=' or ']', nor begin with '[', '#',
// ';' or a blank; values may not contain line breaks.
//
//   SettingsStore store(SettingsStore::defaultPath());
//   if (store.open()) store.ensureValue("Startup", "hide_gui", "YES");
class SettingsStore {
public:
    enum class ReadResult { Found, Missing, Failed };
    enum class EnsureResult { Unchanged, Written, Skipped };
    // Larger files read as Failed and are never rewritten: the store writes
    // a line per value, and 64 KiB is hundreds of times that.
    static constexpr uint64_t kMaxFileSize = 64 * 1024;

    explicit SettingsStore(std::string path) : path_(std::move(path)) {}

    // $XDG_CONFIG_HOME (when absolute; else ~/.config) + "/murkhollow/settings",
    // or an empty path when neither is known or the home folder does not exist.
    static std::string defaultPath();

    const std::string& path() const { return path_; }
    // Creates the folder of the file when missing. False when that fails.
    bool open();
    ReadResult read(const std::string& section, const std::string& name, std::string& value) const;
    bool write(const std::string& section, const std::string& name, const std::string& value);

    // Makes sure name holds value: a missing value is written, a different
    // one overwritten, an equal one (exact, case-sensitive) left alone. A
    // file that exists but cannot be read is left alone.
    EnsureResult ensureValue(const std::string& section, const std::string& name, const std::string& value);

private:
    std::string path_;
};

}  // namespace vm
