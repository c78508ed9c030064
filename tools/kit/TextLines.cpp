/*
 * Splits source text into lines without trailing blanks and gives 1-based locations for messages.
 * It also has helpers that read whole files, split and trim words, and parse numbers that must
 * fill the whole string.
 */
#include "TextLines.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mkit {

TextLines::TextLines(const std::string& text, std::string sourceName)
    : sourceName_(std::move(sourceName)) {
    std::string line;
    std::istringstream in(text);
    // A last line without a newline is kept. A final newline adds no empty line, and a line of
    // only blanks becomes empty.
    while (std::getline(in, line)) {
        size_t end = line.find_last_not_of(" \t\r");
        lines_.push_back(end == std::string::npos ? std::string() : line.substr(0, end + 1));
    }
}

std::string TextLines::where(size_t index) const {
    return sourceName_ + ":" + std::to_string(index + 1);
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    // A blank line yields one empty word, so callers may read words[0] without a check.
    if (words.empty()) words.emplace_back();
    return words;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool readTextFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // strtol skips leading blanks, so " 12" passes. Anything left after the digits fails, as in
    // "12x".
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Spellings such as "inf" or "nan" parse, but the finiteness test refuses them.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace mkit
