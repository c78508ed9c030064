// Every built level opens in the Tiled editor, Tiled's own JSON export holds
// the same tiles as the engine's reader gives, and Tiled re-saves the map as
// the builder wrote it. Needs the "tiled" program (a test dependency);
// skipped with a message when it is missing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <sstream>

#include "ContentFiles.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXTileData.h"
#include "tests/support/ScratchFolder.h"

using namespace content_test;

namespace {

// Just enough JSON for Tiled's export: values are objects, arrays, strings,
// numbers (kept as text) and literals.
struct Json {
    // text holds a string's unescaped characters, or a number or literal exactly as written.
    // members keeps an object's keys in file order, duplicates included, and items holds an
    // array's values.
    enum Kind { Null, Object, Array, String, Number, Literal } kind = Null;
    std::string text;
    std::vector<std::pair<std::string, Json>> members;
    std::vector<Json> items;

    // Linear search that returns the first member with the key. It returns null when the key is
    // absent or when the value is not an object, since only objects fill members.
    const Json* operator[](const std::string& key) const {
        for (const auto& [k, v] : members)
            if (k == key) return &v;
        return nullptr;
    }
};

// Recursive-descent reader over one JSON text, with at_ as the single cursor shared by all of its
// methods.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : s_(text) {}
    // Succeeds only when one whole value was read and nothing but whitespace follows it; trailing
    // text makes the read fail.
    bool read(Json& out) {
        bool ok = value(out);
        blank();
        return ok && at_ == s_.size();
    }

private:
    void blank() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    // Expects at_ on an opening quote and appends the characters up to the closing quote. After a
    // backslash, n and t become newline and tab, and any other character is kept as itself, so \"
    // yields a quote.
    bool string(std::string& out) {
        if (s_[at_] != '"') return false;
        for (++at_; at_ < s_.size() && s_[at_] != '"'; ++at_) {
            if (s_[at_] == '\\' && ++at_ < s_.size()) {
                const char c = s_[at_];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
                continue;
            }
            out += s_[at_];
        }
        // True only when the loop stopped on a closing quote rather than at the end of the text;
        // the increment also steps past that quote.
        return at_++ < s_.size();
    }
    bool value(Json& out) {
        blank();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{' || c == '[') {
            out.kind = c == '{' ? Json::Object : Json::Array;
            const char close = c == '{' ? '}' : ']';
            ++at_;
            blank();
            // An empty {} or [] is complete as soon as its closing bracket is seen.
            if (at_ < s_.size() && s_[at_] == close) return ++at_, true;
            for (;;) {
                blank();
                Json item;
                if (out.kind == Json::Object) {
                    std::string key;
                    if (!string(key)) return false;
                    blank();
                    // An object member is a quoted key, then a colon, then a value; a missing
                    // colon fails the whole read.
                    if (at_ >= s_.size() || s_[at_++] != ':') return false;
                    if (!value(item)) return false;
                    out.members.emplace_back(key, item);
                } else {
                    if (!value(item)) return false;
                    out.items.push_back(item);
                }
                blank();
                if (at_ >= s_.size()) return false;
                // After each item there must be either the closing bracket or a comma. Anything
                // else, or reaching the end of the text, fails.
                if (s_[at_] == close) return ++at_, true;
                if (s_[at_++] != ',') return false;
            }
        }
        if (c == '"') {
            out.kind = Json::String;
            return string(out.text);
        }
        // Any other value is a run of letters, digits, '-', '.' and '+'. This covers numbers such
        // as -1.5e+3 as well as true, false and null.
        const size_t start = at_;
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '-' ||
                                   s_[at_] == '.' || s_[at_] == '+'))
            ++at_;
        // A leading digit or '-' makes it a Number; anything else becomes a Literal, both kept as
        // raw text.
        out.kind = (c == '-' || std::isdigit(static_cast<unsigned char>(c))) ? Json::Number : Json::Literal;
        out.text = s_.substr(start, at_ - start);
        // Fails when nothing was consumed, for example at a stray ',' or '}'.
        return at_ > start;
    }

    // Held by reference, so the text passed in must outlive the reader.
    const std::string& s_;
    size_t at_ = 0;
};

// The GIDs of a tile layer of Tiled's JSON: an array of numbers, or a
// string in the map's layer format.
std::vector<uint32_t> jsonLayerGids(const Json& layer, uint32_t cells) {
    // Returns an empty list when the layer has no data member.
    std::vector<uint32_t> gids;
    const Json* data = layer["data"];
    if (!data) return gids;
    if (data->kind == Json::Array) {
        // An array of numbers holds the GIDs directly; each is parsed as an unsigned decimal.
        for (const Json& n : data->items) gids.push_back(uint32_t(std::strtoul(n.text.c_str(), nullptr, 10)));
        return gids;
    }
    const Json* encoding = layer["encoding"];
    const Json* compression = layer["compression"];
    // A string payload is decoded by the engine's own tile-data decoder. A missing encoding or
    // compression is passed as an empty string, and cells is the number of GIDs the layer must
    // hold.
    vm::TMXTileData decoder;
    std::string problem;
    EXPECT_TRUE(decoder.begin(encoding ? encoding->text : "", compression ? compression->text : "", problem) &&
                decoder.finish(data->text, cells, gids, problem))
        << problem;
    return gids;
}

// The shell's command -v exits with 0 only when it finds the program.
bool tiledInstalled() { return std::system("command -v tiled >/dev/null 2>&1") == 0; }

// QT_QPA_PLATFORM=offscreen lets Tiled run with no display. Both paths are single-quoted for the
// shell, output is discarded, and success means an exit status of 0.
bool runTiled(const std::string& format, const std::string& map, const std::string& out) {
    const std::string command = "QT_QPA_PLATFORM=offscreen tiled --export-map " + format + " '" + map + "' '" +
                                out + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A map's text without the compressed payloads, whose bytes depend on the
// compressor's version; the tiles in them are compared through the JSON.
std::string withoutPayloads(const std::string& text) {
    // A line containing "</data>" clears inData before the keep check, and a line containing
    // "<data" sets it only afterwards. The opening and closing tag lines are therefore kept, and
    // only the lines between them are dropped.
    std::string kept, line;
    std::istringstream in(text);
    bool inData = false;
    while (std::getline(in, line)) {
        if (line.find("</data>") != std::string::npos) inData = false;
        if (!inData) kept += line + "\n";
        if (line.find("<data") != std::string::npos) inData = true;
    }
    return kept;
}

// The built levels and a fixture with objects and properties.
std::vector<std::string> maps() {
    std::vector<std::string> paths;
    // Every .tmx file in the content folder, in the order readdir returns them, then one fixture.
    // An unreadable folder leaves only the fixture.
    if (DIR* d = opendir(contentDir().c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // The length check keeps a name that is only ".tmx" out of the list.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".tmx") paths.push_back(contentDir() + "/" + name);
        }
        closedir(d);
    }
    paths.push_back(std::string(MURK_FIXTURES_DIR) + "/objects/1.tmx");
    return paths;
}

}  // namespace

TEST(TiledRoundTrip, TiledReadsTheTilesTheEngineReadsAndResavesMapsUnchanged) {
    if (!tiledInstalled()) GTEST_SKIP() << "the Tiled editor (\"tiled\") is not installed; round trip not checked";
    vm::test::ScratchFolder scratch;
    for (const std::string& map : maps()) {
        SCOPED_TRACE(map);
        std::string original, json, resaved;
        ASSERT_TRUE(readFile(map, original));
        ASSERT_TRUE(runTiled("json", map, scratch.path() + "map.json"));
        ASSERT_TRUE(readFile(scratch.path() + "map.json", json));
        // A copy with its tileset re-saved beside it: the tileset's relative
        // path stays as it is.
        const std::string folder = map.substr(0, map.rfind('/') + 1);
        // The tileset and its image are copied next to the scratch copy, so the map's relative
        // reference to them still resolves there.
        for (const char* file : {"cave.tsx", "cave.png"}) {
            std::string bytes;
            ASSERT_TRUE(readFile(folder + file, bytes)) << file;
            scratch.write(file, bytes);
        }
        scratch.write("map.tmx", original);
        ASSERT_TRUE(runTiled("tmx", scratch.path() + "map.tmx", scratch.path() + "resaved.tmx"));
        ASSERT_TRUE(readFile(scratch.path() + "resaved.tmx", resaved));
        // Only the payloads are left out; every other line of the re-saved map must match the
        // builder's text exactly.
        EXPECT_EQ(withoutPayloads(resaved), withoutPayloads(original));

        Json exported;
        ASSERT_TRUE(JsonReader(json).read(exported)) << "Tiled's export is not JSON as expected";
        // The engine reads the original map, not the copy, so both sides of the comparison come
        // from the same file.
        vm::TMXMapInfo* info = vm::TMXMapInfo::makeFromFile(map);
        ASSERT_NE(info, nullptr);
        std::vector<const Json*> tileLayers;
        const Json* layers = exported["layers"];
        ASSERT_NE(layers, nullptr);
        for (const Json& layer : layers->items)
            if (layer["type"] && layer["type"]->text == "tilelayer") tileLayers.push_back(&layer);
        // Only "tilelayer" entries are compared, so object layers in Tiled's export are skipped.
        // The remaining layers must match the engine's layers in number and, below, in order.
        ASSERT_EQ(tileLayers.size(), info->getLayers()->count());
        for (size_t i = 0; i < tileLayers.size(); ++i) {
            auto* ours = static_cast<vm::TMXLayerInfo*>(info->getLayers()->at(uint32_t(i)));
            EXPECT_EQ((*tileLayers[i])["name"]->text, ours->name);
            // The engine's tiles array holds cellCount GIDs, which must equal Tiled's GIDs one for
            // one.
            EXPECT_EQ(jsonLayerGids(*tileLayers[i], ours->cellCount()),
                      std::vector<uint32_t>(ours->tiles, ours->tiles + ours->cellCount()))
                << ours->name;
        }
        // The shared autorelease pool stack is torn down at the end of each map's pass.
        vm::AutoreleasePoolStack::destroyShared();
    }
}
