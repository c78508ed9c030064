/*
 * Parses the text form of a bitmap-font description line by line into per-character rectangles and
 * metrics, kerning pairs, line height, padding and the page image name. It rejects the whole file
 * at the first malformed line, with a load error that names the line. Each line is classified by
 * its leading words, and its key=value pieces are read through LineReader, which range-checks
 * numbers and writes a readable problem message. After all lines, the file must have given a line
 * height, a page and at least one character. configurationForFile keeps one retained configuration
 * per file name until purgeCachedData releases them all.
 */
#include "engine/render/BMFontConfiguration.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/data/ContainedPath.h"
#include "engine/data/FileUtils.h"
#include "engine/data/LoadError.h"

namespace vm {

namespace {

// A function-local static, so the map exists at first use; each value holds the one reference
// taken in configurationForFile.
std::unordered_map<std::string, BMFontConfiguration*>& fontCache() {
    static std::unordered_map<std::string, BMFontConfiguration*> cache;
    return cache;
}

// rfind from position 0 only tests the start of the line, making it a prefix check.
bool beginsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text after the first "key=" that starts a word, up to the next blank.
bool findPiece(const std::string& line, const char* key, std::string& piece) {
    // A match counts only at the line start or after a space or tab, so a key is not found as the
    // tail of a longer word; the value runs to the next blank, so a value containing a space is
    // cut short. Example: in "char id=65 x=3" the key "x=" yields "3".
    size_t keyLength = std::char_traits<char>::length(key);
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        if (at != 0 && !isBlank(line[at - 1])) continue;
        size_t start = at + keyLength;
        size_t end = start;
        while (end < line.size() && !isBlank(line[end])) ++end;
        piece = line.substr(start, end - start);
        return true;
    }
    return false;
}

// Accepts only a whole base-10 string inside [min, max]: "12px" fails the end check, and an
// overlong number fails through ERANGE, which is why errno is cleared first.
bool parseLong(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || value < min || value > max) return false;
    out = value;
    return true;
}

// strtof gives an infinite value on overflow, which isfinite rejects, as it does spelled-out nan
// and inf.
bool parseFloat(const std::string& text, float min, float max, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < min || value > max) return false;
    out = value;
    return true;
}

// Holds references to the line and the caller's problem string, so it must not outlive parseLine's
// call; a failed read leaves a message such as "lineHeight=0" is not a number in 1..max.
struct LineReader {
    const std::string& line;
    std::string& problem;

    bool integer(const char* key, long min, long max, long& out) {
        std::string piece;
        if (!findPiece(line, key, piece)) {
            problem = std::string("no \"") + key + "\"";
            return false;
        }
        if (!parseLong(piece, min, max, out)) {
            problem = std::string("\"") + key + piece + "\" is not a number in " + std::to_string(min) + ".." +
                      std::to_string(max);
            return false;
        }
        return true;
    }

    bool real(const char* key, float min, float max, float& out) {
        std::string piece;
        if (!findPiece(line, key, piece)) {
            problem = std::string("no \"") + key + "\"";
            return false;
        }
        if (!parseFloat(piece, min, max, out)) {
            // Float bounds are printed truncated to int in the message.
            problem = std::string("\"") + key + piece + "\" is not a number in " + std::to_string(int(min)) + ".." +
                      std::to_string(int(max));
            return false;
        }
        return true;
    }
};

}  // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    return createWith(new BMFontConfiguration, [&](BMFontConfiguration& c) { return c.initWithFNTfile(fntFile); });
}

BMFontConfiguration* BMFontConfiguration::createWithText(const char* text, size_t length,
                                                         const std::string& fntPath) {
    return createWith(new BMFontConfiguration,
                      [&](BMFontConfiguration& c) { return c.initWithText(text, length, fntPath); });
}

bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    FileUtils* files = FileUtils::shared();
    // The resolved path is used both in error messages and to find the page image beside the file.
    std::string path = files->resolvePath(fntFile);
    size_t size = 0;
    // readFile hands back a new[] buffer that is deleted on every path here; an empty file is
    // reported the same as an unreadable one.
    unsigned char* bytes = files->readFile(path, "rb", &size);
    if (!bytes || size == 0) {
        delete[] bytes;
        reportLoadError(path, "cannot read the font description");
        return false;
    }
    // The buffer need not end in a terminator, since initWithText works from the byte count.
    bool ok = initWithText(reinterpret_cast<const char*>(bytes), size, path);
    delete[] bytes;
    return ok;
}

bool BMFontConfiguration::initWithText(const char* text, size_t length, const std::string& fntPath) {
    if (!text || length == 0) {
        reportLoadError(fntPath, "font description is empty");
        return false;
    }
    std::string pageFile;
    bool havePage = false;
    size_t lineNumber = 0;
    size_t start = 0;
    // Splits on '\n' with memchr; a last line without a newline ends at length, and a trailing
    // newline ends the loop without an extra empty line. CRLF endings lose their '\r' below.
    while (start < length) {
        const char* newline = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
        size_t end = newline ? size_t(newline - text) : length;
        std::string line(text + start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A 1-based number for the error message.
        ++lineNumber;
        std::string problem;
        std::string page;
        if (!parseLine(line, problem, page)) {
            reportLoadError(fntPath, "line %zu: %s", lineNumber, problem.c_str());
            return false;
        }
        // When several page lines exist, the last one decides the image.
        if (!page.empty()) {
            pageFile = page;
            havePage = true;
        }
        start = end + 1;
    }
    // These checks run only after every line parsed, so the lines may come in any order.
    if (commonHeight_ == 0) {
        reportLoadError(fntPath, "no line height (\"common lineHeight=\" line missing)");
        return false;
    }
    if (!havePage) {
        reportLoadError(fntPath, "no page image (\"page id=\" line missing)");
        return false;
    }
    if (fontDefs_.empty()) {
        reportLoadError(fntPath, "defines no characters");
        return false;
    }
    // The page name is resolved relative to the font file's own path.
    atlasName_ = FileUtils::shared()->resolveBeside(pageFile, fntPath);
    return true;
}

// Lines matching none of the prefixes are ignored and succeed; a known line returns false with
// problem set when a value is missing or out of range.
bool BMFontConfiguration::parseLine(const std::string& line, std::string& problem, std::string& pageFile) {
    LineReader read{line, problem};
    // The prefixes are tested in this order; "chars c" must come before the bare "char", which it
    // also begins with.
    if (beginsWith(line, "info face")) {
        std::string piece;
        // A missing padding= leaves padding_ as it was.
        if (!findPiece(line, "padding=", piece)) return true;
        long values[4];
        size_t at = 0;
        // Example: "1,2,3,4" splits at each comma and the fourth value runs to the end; "1,2,3"
        // fails when the third comma is not found, and "1,2,3,4,5" fails because "4,5" is not a
        // number.
        for (int i = 0; i < 4; ++i) {
            size_t comma = i < 3 ? piece.find(',', at) : piece.size();
            if (comma == std::string::npos || !parseLong(piece.substr(at, comma - at), -32768, 32767, values[i])) {
                problem = "\"padding=" + piece + "\" is not four numbers";
                return false;
            }
            at = comma + 1;
        }
        // The file lists top, right, bottom, left.
        padding_.top = int32_t(values[0]);
        padding_.right = int32_t(values[1]);
        padding_.bottom = int32_t(values[2]);
        padding_.left = int32_t(values[3]);
    } else if (beginsWith(line, "common lineHeight")) {
        long height;
        if (!read.integer("lineHeight=", 1, kMaxLineHeight, height)) return false;
        commonHeight_ = int32_t(height);
    } else if (beginsWith(line, "page id")) {
        // The name sits between the first two double quotes on the line; a missing opening or
        // closing quote both leave close at npos.
        size_t open = line.find('"');
        size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) {
            problem = "page file name is not in double quotes";
            return false;
        }
        pageFile = line.substr(open + 1, close - open - 1);
        // The name must pass isContainedPath, so the image is looked up beside the font.
        if (!isContainedPath(pageFile)) {
            problem = "page file \"" + pageFile + "\" is not a file beside the font";
            return false;
        }
    } else if (beginsWith(line, "chars c")) {
        // The glyph count is implied by the char lines.
    } else if (beginsWith(line, "char")) {
        // Every key is required; the || chain stops at the first failure, whose message gets a
        // "char: " prefix.
        long id, xOffset, yOffset, xAdvance;
        CharDef def;
        if (!read.integer("id=", 0, kMaxCharId, id) || !read.real("x=", 0, kMaxPageSide, def.rect.origin.x) ||
            !read.real("y=", 0, kMaxPageSide, def.rect.origin.y) ||
            !read.real("width=", 0, kMaxPageSide, def.rect.size.width) ||
            !read.real("height=", 0, kMaxPageSide, def.rect.size.height) ||
            !read.integer("xoffset=", -32768, 32767, xOffset) || !read.integer("yoffset=", -32768, 32767, yOffset) ||
            !read.integer("xadvance=", -32768, 32767, xAdvance)) {
            problem = "char: " + problem;
            return false;
        }
        // Each coordinate and size is bounded alone, so x and width may each be in range while
        // their sum is not; that sum is checked here.
        if (def.rect.maxX() > kMaxPageSide || def.rect.maxY() > kMaxPageSide) {
            problem = "char " + std::to_string(id) + ": rectangle reaches beyond " +
                      std::to_string(int(kMaxPageSide)) + " pixels";
            return false;
        }
        def.id = uint32_t(id);
        // The ranges checked above keep these int16_t narrowings exact.
        def.xOffset = int16_t(xOffset);
        def.yOffset = int16_t(yOffset);
        def.xAdvance = int16_t(xAdvance);
        // A repeated id replaces the earlier definition.
        fontDefs_[def.id] = def;
        characterSet_.insert(def.id);
    } else if (beginsWith(line, "kerning first")) {
        long first, second, amount;
        if (!read.integer("first=", 0, kMaxCharId, first) || !read.integer("second=", 0, kMaxCharId, second) ||
            !read.integer("amount=", -32768, 32767, amount)) {
            problem = "kerning: " + problem;
            return false;
        }
        // A repeated pair replaces the earlier amount.
        kerning_[kerningKey(uint32_t(first), uint32_t(second))] = int32_t(amount);
    }
    return true;
}

// Null for an id with no char line; otherwise the pointer refers into fontDefs_.
const BMFontConfiguration::CharDef* BMFontConfiguration::charDef(uint32_t id) const {
    auto it = fontDefs_.find(id);
    return it == fontDefs_.end() ? nullptr : &it->second;
}

// Pairs never listed kern by 0.
int32_t BMFontConfiguration::kerningAmount(uint32_t first, uint32_t second) const {
    auto it = kerning_.find(kerningKey(first, second));
    return it == kerning_.end() ? 0 : it->second;
}

// The cache is keyed by the name as given, not the resolved path, so two spellings of one file
// load twice. A cached entry is returned without a further retain, and failed loads are not
// cached, so they are retried on the next call.
BMFontConfiguration* BMFontConfiguration::configurationForFile(const std::string& fntFile) {
    auto& cache = fontCache();
    auto it = cache.find(fntFile);
    if (it != cache.end()) return it->second;
    BMFontConfiguration* font = create(fntFile);
    if (!font) return nullptr;
    font->retain();
    cache[fntFile] = font;
    return font;
}

// Drops the cache's reference on each entry; configurations retained elsewhere stay alive, but the
// next lookup loads the file again.
void BMFontConfiguration::purgeCachedData() {
    auto& cache = fontCache();
    for (auto& entry : cache) entry.second->release();
    cache.clear();
}

}  // namespace vm
