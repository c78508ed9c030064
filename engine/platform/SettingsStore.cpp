#include "engine/platform/SettingsStore.h"

#include <sstream>
#include <vector>

#include "engine/data/AtomicFile.h"
#include "engine/platform/FileSystem.h"

namespace vm {

namespace {

// A name must read back as the same name: "[" would start a section
// header, "#" and ";" a comment, and a leading blank is trimmed by readers.
bool isValidName(const std::string& s) {
    return !s.empty() && s.find_first_of("\r\n=]") == std::string::npos && s.find_first_of("[#; \t") != 0;
}

bool isValidValue(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Reads the file's lines. Missing when it does not exist, Failed when it
// exists but cannot be read.
SettingsStore::ReadResult readLines(const std::string& path, std::vector<std::string>& lines) {
    const os::Status st = os::status(path);
    if (st.kind == os::Kind::Missing) {
        return st.error == 0 ? SettingsStore::ReadResult::Missing : SettingsStore::ReadResult::Failed;
    }
    // The file holds a line or two; one this large is not ours, and is left
    // alone rather than read into memory.
    if (st.size > SettingsStore::kMaxFileSize) return SettingsStore::ReadResult::Failed;
    std::string text;
    if (!os::readAll(path, text)) return SettingsStore::ReadResult::Failed;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Every carriage return at the end goes, not just the one of a CR LF
        // ending: lines are written back with LF alone, so a kept "\r" would
        // become the end of the line at the next read and "[]\r" a section
        // header, moving the entries after it.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return SettingsStore::ReadResult::Found;
}

bool isSectionHeader(const std::string& line, std::string* name) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    if (name) *name = line.substr(1, line.size() - 2);
    return true;
}

// Index of the line holding name inside section, or -1; sectionEnd receives
// the index after the section's last entry (-1 when the section is absent).
long findEntry(const std::vector<std::string>& lines, const std::string& section, const std::string& name,
               long& sectionEnd) {
    sectionEnd = -1;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string header;
        if (isSectionHeader(lines[i], &header)) {
            inside = header == section;
            if (inside) sectionEnd = static_cast<long>(i) + 1;
            continue;
        }
        if (!inside) continue;
        if (!lines[i].empty()) sectionEnd = static_cast<long>(i) + 1;
        size_t eq = lines[i].find('=');
        if (eq != std::string::npos && lines[i].compare(0, eq, name) == 0 && eq == name.size()) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

}  // namespace

std::string SettingsStore::defaultPath() {
    const std::string base = os::userConfigFolder();
    return base.empty() ? std::string() : base + "/murkhollow/settings";
}

bool SettingsStore::open() { return !path_.empty() && os::makeFolders(folderOf(path_)); }

SettingsStore::ReadResult SettingsStore::read(const std::string& section, const std::string& name,
                                              std::string& value) const {
    std::vector<std::string> lines;
    ReadResult result = readLines(path_, lines);
    if (result != ReadResult::Found) return result;
    long sectionEnd = -1;
    long index = findEntry(lines, section, name, sectionEnd);
    if (index < 0) return ReadResult::Missing;
    value = lines[index].substr(name.size() + 1);
    return ReadResult::Found;
}

bool SettingsStore::write(const std::string& section, const std::string& name, const std::string& value) {
    if (!isValidName(section) || !isValidName(name) || !isValidValue(value)) return false;
    std::vector<std::string> lines;
    if (readLines(path_, lines) == ReadResult::Failed) return false;

    long sectionEnd = -1;
    long index = findEntry(lines, section, name, sectionEnd);
    std::string entry = name + "=" + value;
    if (index >= 0) {
        lines[index] = entry;
    } else if (sectionEnd >= 0) {
        lines.insert(lines.begin() + sectionEnd, entry);
    } else {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    std::ostringstream text;
    for (const std::string& line : lines) text << line << '\n';
    const std::string data = text.str();

    return replaceFileContents(path_, data.data(), data.size());
}

SettingsStore::EnsureResult SettingsStore::ensureValue(const std::string& section, const std::string& name,
                                                       const std::string& value) {
    std::string current;
    switch (read(section, name, current)) {
    case ReadResult::Failed: return EnsureResult::Skipped;
    case ReadResult::Found:
        if (current == value) return EnsureResult::Unchanged;
        break;
    case ReadResult::Missing: break;
    }
    return write(section, name, value) ? EnsureResult::Written : EnsureResult::Skipped;
}

}  // namespace vm
