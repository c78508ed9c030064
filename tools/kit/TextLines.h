#pragma once
#include <string>
#include <vector>

namespace mkit {

// The lines of a text source with trailing blanks and '\r' removed, and
// "file:line" locations for error messages.
class TextLines {
public:
    TextLines(const std::string& text, std::string sourceName);
    size_t count() const { return lines_.size(); }
    const std::string& text(size_t index) const { return lines_[index]; }
    std::string where(size_t index) const;

private:
    std::vector<std::string> lines_;
    std::string sourceName_;
};

// The whole file at path; false with "<path>: cannot open" when it cannot
// be read.
bool readTextFile(const std::string& path, std::string& text, std::string& error);

// s is wholly a decimal integer within int's range.
bool parseInt(const std::string& s, int& out);
// s is wholly a finite number.
bool parseNumber(const std::string& s, double& out);

// Words separated by blanks; never empty for a non-blank line.
std::vector<std::string> splitWords(const std::string& line);
std::string trim(const std::string& s);

}  // namespace mkit
