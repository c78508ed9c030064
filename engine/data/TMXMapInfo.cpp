/*
 * Loads a TMX tile map from XML into records: map and tile sizes, tilesets (inline or from
 * separate tileset files), tile layers with decoded GIDs, object groups with objects and polygons,
 * and property dictionaries. The class is the SaxReader delegate: startElement sends each element
 * to a start method that checks its attributes and appends a record. Open counters and dataOpen_
 * track nesting, and parent_ tells addProperty where a <property> belongs. The first problem is
 * kept in error_, and after that every event is ignored. A tileset file is parsed by a nested
 * reader into the same state, and checkTiles finally matches each cell to a tileset.
 */
#include "engine/data/TMXMapInfo.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/data/Array.h"
#include "engine/data/ContainedPath.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/LoadError.h"
#include "engine/data/SaxReader.h"
#include "engine/data/String.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXObjectGroup.h"
#include "engine/data/TMXTileData.h"
#include "engine/data/TMXTilesetInfo.h"
#include "engine/platform/FileSystem.h"

namespace vm {

namespace {

// Walks the name/value pairs until a null name or value. A missing key, or null attributes, gives
// "", so absent and empty attributes read the same.
std::string attribute(const char** attributes, const char* key) {
    if (!attributes) return {};
    for (const char** a = attributes; a[0] && a[1]; a += 2) {
        if (std::strcmp(a[0], key) == 0) return a[1];
    }
    return {};
}

// The C library's atoi, without its undefined behaviour on overflow.
int64_t leadingInt(const std::string& text) {
    errno = 0;
    // strtoll stops at the first character that is not a digit, so "12.9" gives 12 and "abc" gives
    // 0. Values outside int32 are clamped, so "99999999999" gives INT32_MAX.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return value;
}

// A float converted to int the C way, clamped instead of undefined out of range.
int64_t truncated(double value) {
    // NaN is the only value unequal to itself, and it maps to 0 before the cast.
    if (!(value == value)) return 0;
    // Values at or past the int32 limits are clamped. Others are truncated toward zero, so -2.7
    // gives -2.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int64_t(value);
}

bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod skips leading whitespace; trailing spaces and tabs are stepped over here.
    double value = std::strtod(text.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // The whole text must be consumed and the value must be finite: "12 " passes, while "12px",
    // "inf" and "1e999" fail.
    if (!end || *end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// A whole number in min..max: every size, count and tile number of a map.
bool wholeNumberIn(const std::string& text, double min, double max, double& out) {
    double value = 0;
    // Both bounds are inclusive. "3.0" reads as 3, and "3.5" fails as not whole.
    if (!parseNumber(text, value) || value != std::floor(value) || value < min || value > max) return false;
    out = value;
    return true;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// "<what><key> "<text>" is not a whole number in <min>..<max>"
std::string notWholeNumberIn(const std::string& what, const std::string& text, double min, double max) {
    // For example, ("map width", "0", 1, N) gives: map width "0" is not a whole number in 1..N.
    return what + " " + quoted(text) + " is not a whole number in " + std::to_string(int64_t(min)) + ".." +
           std::to_string(int64_t(max));
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // Keeps the trailing slash: "maps/3.tmx" gives "maps/", and "3.tmx" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

template <typename T>
T* lastOf(Array* array) {
    // The cast is unchecked, so callers pass only the array that holds T. The last record is the
    // one the element being read refers to.
    return array ? static_cast<T*>(array->last()) : nullptr;
}

}  // namespace

// Every container starts with its own reference, which the destructor releases.
TMXMapInfo::TMXMapInfo()
    : layers_(new Array(4)),
      tilesets_(new Array(4)),
      objectGroups_(new Array(4)),
      properties_(new Dictionary),
      tileProperties_(new Dictionary) {}

TMXMapInfo::~TMXMapInfo() {
    releaseAndNull(layers_);
    releaseAndNull(tilesets_);
    releaseAndNull(objectGroups_);
    releaseAndNull(properties_);
    releaseAndNull(tileProperties_);
}

// A failure is reported once, naming the resolved path if resolving got that far and the given
// name otherwise.
TMXMapInfo* TMXMapInfo::makeFromFile(const std::string& name) {
    return createWith(new TMXMapInfo, [&](TMXMapInfo& info) {
        if (info.initWithTMXFile(name)) return true;
        reportLoadError(info.mapPath_.empty() ? name : info.mapPath_, "%s", info.error_.c_str());
        return false;
    });
}

TMXMapInfo* TMXMapInfo::makeFromXML(const char* xml, size_t length, const std::string& mapPath) {
    return createWith(new TMXMapInfo, [&](TMXMapInfo& info) {
        if (info.initWithXML(xml, length, mapPath)) return true;
        reportLoadError(mapPath, "%s", info.error_.c_str());
        return false;
    });
}

void TMXMapInfo::setLayers(Array* layers) { assignRetained(layers_, layers); }
void TMXMapInfo::setTilesets(Array* tilesets) { assignRetained(tilesets_, tilesets); }
void TMXMapInfo::setObjectGroups(Array* groups) { assignRetained(objectGroups_, groups); }
void TMXMapInfo::setProperties(Dictionary* properties) { assignRetained(properties_, properties); }

// Files larger than a map may be are refused before they are read.
bool fileTooLarge(const std::string& path) { return os::status(path).size > TMXMapInfo::kMaxFileSize; }

// Shifting by 20 turns the byte limit into whole MiB, rounded down.
std::string tooLargeText() { return "is larger than " + std::to_string(TMXMapInfo::kMaxFileSize >> 20) + " MiB"; }

bool TMXMapInfo::initWithTMXFile(const std::string& name) {
    // The resolved path is also the name used in error messages. The size is checked before
    // reading, so an oversized file is never loaded.
    mapPath_ = FileUtils::shared()->resolvePath(name);
    if (fileTooLarge(mapPath_)) {
        error_ = "the map file " + tooLargeText();
        return false;
    }
    size_t size = 0;
    unsigned char* bytes = FileUtils::shared()->readFile(mapPath_, "rt", &size);
    // An empty file is refused like an unreadable one. delete[] on null does nothing, so the
    // buffer is freed either way.
    if (!bytes || size == 0) {
        delete[] bytes;
        error_ = "cannot read the map file";
        return false;
    }
    bool ok = initWithXML(reinterpret_cast<const char*>(bytes), size, mapPath_);
    delete[] bytes;
    return ok;
}

bool TMXMapInfo::initWithXML(const char* xml, size_t length, const std::string& mapPath) {
    // Set first, because findContentTop and every message built during the parse use it.
    mapPath_ = mapPath;
    if (!xml || length == 0) {
        error_ = "the map file is empty";
        return false;
    }
    // Must run before the parse: pathFor relies on contentTop_ and currentFolder_ from the first
    // tileset or image onward.
    findContentTop();
    SaxReader reader;
    reader.init("UTF-8");
    reader.setDelegator(this);
    // fail keeps only the first problem, so later checks never overwrite an earlier message.
    if (!reader.parseBytes(xml, length)) fail(reader.problem());
    if (!mapSeen_) fail("no <map> element");
    // checkTiles runs only on an otherwise sound map, because it expects every tileset and layer
    // record to be complete.
    if (error_.empty()) checkTiles();
    return error_.empty();
}

void TMXMapInfo::fail(const std::string& problem) {
    if (!error_.empty()) return;
    // Inside a tileset file the message is prefixed with that file's name, as the map names it.
    error_ = tilesetFileDepth_ > 0 ? "tileset file " + quoted(currentFile_) + ": " + problem : problem;
}

// Takes the shortest search root that begins the map's folder as contentTop_, and the rest of the
// folder as currentFolder_. With roots "/g/" and "/g/data/" and map folder "/g/data/maps/", both
// match, so contentTop_ becomes "/g/" and currentFolder_ "data/maps/" whatever the roots' order.
void TMXMapInfo::findContentTop() {
    const std::string mapFolder = folderOf(mapPath_);
    contentTop_ = mapFolder;
    currentFolder_.clear();
    // A map with no folder, or one with "." or ".." steps, gets no root: contentTop_ stays the map
    // folder (or empty) and currentFolder_ stays empty.
    if (mapFolder.empty() || mapFolder.find("/./") != std::string::npos || mapFolder.find("/../") != std::string::npos)
        return;
    for (const std::string& root : FileUtils::shared()->searchRoots()) {
        // A root must end in '/', so "/g" can never match "/games/".
        if (root.empty() || root.back() != '/' || mapFolder.compare(0, root.size(), root) != 0) continue;
        if (root.size() < contentTop_.size()) {
            contentTop_ = root;
            currentFolder_ = mapFolder.substr(root.size());
        }
    }
    // The map's own folder relative to contentTop_. It is used to name tileset files as the map
    // names them.
    mapFolderInTop_ = currentFolder_;
}

bool TMXMapInfo::pathFor(const std::string& source, std::string& fullPath, std::string& relative) {
    // source is joined to the folder of the file being read. If joinContainedPath refuses the
    // result, the element is rejected with this message.
    if (!joinContainedPath(currentFolder_, source, relative)) {
        fail(quoted(source) + " is not a file inside the game's content folders");
        return false;
    }
    if (!contentTop_.empty()) {
        fullPath = contentTop_ + relative;
    } else {
        // Without a content top, the relative path is used as it is, or under resourceFolder_ when
        // one is set.
        fullPath = resourceFolder_.empty() ? relative : resourceFolder_ + "/" + relative;
    }
    return true;
}

// Parses a tileset file into this same object, so its <tileset> lands in tilesets_ through the
// usual handlers. The result is whether no problem has been recorded so far.
bool TMXMapInfo::parseFileInto(const std::string& path) {
    if (fileTooLarge(path)) {
        fail(tooLargeText());
        return false;
    }
    size_t size = 0;
    unsigned char* bytes = FileUtils::shared()->readFile(path, "rt", &size);
    if (!bytes || size == 0) {
        delete[] bytes;
        fail("cannot be read");
        return false;
    }
    SaxReader reader;
    reader.init("UTF-8");
    reader.setDelegator(this);
    if (!reader.parseBytes(reinterpret_cast<const char*>(bytes), size)) fail(reader.problem());
    delete[] bytes;
    return error_.empty();
}

void TMXMapInfo::startElement(void*, const char* name, const char** attributes) {
    // After the first failure no more records are built.
    if (!error_.empty()) return;
    if (std::strcmp(name, "map") == 0) {
        startMap(attributes);
    } else if (std::strcmp(name, "tileset") == 0) {
        ++openTilesets_;
        // Properties of the tileset itself belong to no record here.
        parent_ = ParentNone;
        startTileset(attributes);
    } else if (std::strcmp(name, "image") == 0) {
        // Only a tileset's own image; images of single tiles or image layers
        // must not replace it.
        TMXTilesetInfo* tileset = lastOf<TMXTilesetInfo>(tilesets_);
        if (openTilesets_ == 0 || openTiles_ > 0 || !tileset) return;
        std::string relative;
        // pathFor writes the resolved file straight into imagePath. The relative form is not kept.
        if (!pathFor(attribute(attributes, "source"), tileset->imagePath, relative)) return;
        readTransparentColor(*tileset, attribute(attributes, "trans"));
    } else if (std::strcmp(name, "tileoffset") == 0) {
        TMXTilesetInfo* tileset = lastOf<TMXTilesetInfo>(tilesets_);
        if (openTilesets_ == 0 || openTiles_ > 0 || !tileset) return;
        readTileOffset(*tileset, attributes);
    } else if (std::strcmp(name, "tile") == 0) {
        // Inside <data>, a <tile> is one cell of XML-encoded layer data, not a tileset tile, and
        // is handed to tileData_ in document order.
        if (dataOpen_) {
            tileData_.addCell(attribute(attributes, "gid"));
            return;
        }
        ++openTiles_;
        startTile(attributes);
    } else if (std::strcmp(name, "layer") == 0) {
        ++openLayers_;
        startLayer(attributes);
    } else if (std::strcmp(name, "objectgroup") == 0) {
        ++openObjectGroups_;
        // Past the shared limit no group is made. fail has already recorded why.
        if (!roomForLayer()) return;
        auto* group = new TMXObjectGroup;
        group->name = attribute(attributes, "name");
        double x = 0, y = 0;
        std::string xText = attribute(attributes, "x"), yText = attribute(attributes, "y");
        // x and y are in tiles. An absent one counts as 0, and a bad one fails but the group is
        // still added.
        if ((!xText.empty() && !parseNumber(xText, x)) || (!yText.empty() && !parseNumber(yText, y)) ||
            std::fabs(x) > kMaxMapSide || std::fabs(y) > kMaxMapSide) {
            fail("object group " + quoted(group->name) + " has a position that is not a number of tiles in -" +
                 std::to_string(kMaxMapSide) + ".." + std::to_string(kMaxMapSide));
        }
        // Converted to pixels with the map's tile size: an x of 2 with 32-pixel-wide tiles gives
        // 64.
        group->setOffset(Point(float(x) * tileSize_.width, float(y) * tileSize_.height));
        objectGroups_->append(group);
        group->release();
        // Properties that follow now go to this group.
        parent_ = ParentObjectGroup;
    } else if (std::strcmp(name, "data") == 0) {
        startData(attributes);
    } else if (std::strcmp(name, "object") == 0) {
        ++openObjects_;
        startObject(attributes);
    } else if (std::strcmp(name, "property") == 0) {
        addProperty(attributes);
    } else if (std::strcmp(name, "polygon") == 0) {
        startPolygon(attributes);
    }
}

void TMXMapInfo::startMap(const char** attributes) {
    // A second <map>, or a <map> inside a tileset file, is refused.
    if (mapSeen_ || tilesetFileDepth_ > 0) {
        fail("a second <map> element");
        return;
    }
    mapSeen_ = true;
    std::string orientation = attribute(attributes, "orientation");
    if (orientation == "isometric") {
        orientation_ = Isometric;
    } else if (orientation == "hexagonal") {
        orientation_ = Hexagonal;
    } else if (orientation == "staggered") {
        fail("staggered maps are not supported; save the map as orthogonal");
        return;
    } else {
        // Any other value, including none, reads as orthogonal.
        orientation_ = Orthogonal;
    }
    if (attribute(attributes, "infinite") == "1") {
        fail("infinite maps are not supported; save the map with a fixed size");
        return;
    }
    struct Field {
        const char* key;
        uint32_t max;
        float* out;
    } fields[] = {{"width", kMaxMapSide, &mapSize_.width},
                  {"height", kMaxMapSide, &mapSize_.height},
                  {"tilewidth", kMaxTileSide, &tileSize_.width},
                  {"tileheight", kMaxTileSide, &tileSize_.height}};
    // Each size must be a whole number from 1 to its limit. The first bad one stops the map.
    for (const Field& field : fields) {
        std::string text = attribute(attributes, field.key);
        double value = 0;
        if (!wholeNumberIn(text, 1, field.max, value)) {
            fail(notWholeNumberIn("map " + std::string(field.key), text, 1, field.max));
            return;
        }
        *field.out = float(value);
    }
    // <property> elements after this go to the map's own properties.
    parent_ = ParentMap;
}

void TMXMapInfo::startTileset(const char** attributes) {
    std::string source = attribute(attributes, "source");
    // A source names a tileset file. Its firstgid comes from this element and reaches the
    // <tileset> inside that file through pendingFirstGid_.
    if (!source.empty()) {
        if (tilesetFileDepth_ > 0) {
            fail("a tileset file may not name another tileset file");
            return;
        }
        std::string firstGidText = attribute(attributes, "firstgid");
        double firstGid = 0;
        if (!wholeNumberIn(firstGidText, 1, TMXTilesetInfo::kGidMask, firstGid)) {
            fail("tileset " + quoted(source) + " has firstgid " + quoted(firstGidText) + ", not a tile number");
            return;
        }
        std::string fullPath, relative;
        if (!pathFor(source, fullPath, relative)) return;
        // Counted before the nested parse so that a file defining no tileset can be detected
        // afterwards.
        uint32_t tilesetsBefore = tilesets_->count();
        pendingFirstGid_ = uint32_t(firstGid);
        std::string savedFolder = currentFolder_;
        // Paths in the tileset file are relative to its own folder. currentFolder_ switches to it
        // for the nested parse and is restored after.
        currentFolder_ = folderOf(relative);
        // Named as the map names it, from the map's own folder.
        currentFile_ = relative.compare(0, mapFolderInTop_.size(), mapFolderInTop_) == 0
                           ? relative.substr(mapFolderInTop_.size())
                           : relative;
        ++tilesetFileDepth_;
        bool read = parseFileInto(FileUtils::shared()->resolvePath(fullPath));
        --tilesetFileDepth_;
        currentFolder_ = savedFolder;
        // Cleared so that a later inline tileset reads its own firstgid.
        pendingFirstGid_ = 0;
        if (read && tilesets_->count() == tilesetsBefore) fail("tileset file " + quoted(relative) + " has no <tileset>");
        return;
    }

    // Appended before its attributes are checked, so later <image>, <tileoffset> and <tile>
    // elements find it through lastOf.
    auto* tileset = new TMXTilesetInfo;
    tilesets_->append(tileset);
    tileset->release();
    tileset->name = attribute(attributes, "name");
    if (tilesetFileDepth_ > 0) tileset->sourceFile = currentFile_;
    std::string what = "tileset " + quoted(tileset->name) + " ";
    // Non-zero only while a tileset file is read, and used up by its first <tileset>.
    if (pendingFirstGid_ != 0) {
        tileset->firstGid = pendingFirstGid_;
        pendingFirstGid_ = 0;
    } else {
        std::string text = attribute(attributes, "firstgid");
        double firstGid = 0;
        if (!wholeNumberIn(text, 1, TMXTilesetInfo::kGidMask, firstGid)) {
            fail(what + "has firstgid " + quoted(text) + ", not a tile number");
            return;
        }
        tileset->firstGid = uint32_t(firstGid);
    }
    // Tile width and height are required and must be at least 1. Spacing, margin and tilecount may
    // be absent and then stay 0; a tilecount of 0 leaves the tile range open in checkTiles.
    struct Field {
        const char* key;
        double min;
        double max;
        bool required;
    } fields[] = {{"tilewidth", 1, kMaxTileSide, true},
                  {"tileheight", 1, kMaxTileSide, true},
                  {"spacing", 0, kMaxTileSide, false},
                  {"margin", 0, kMaxTileSide, false},
                  {"tilecount", 0, TMXTilesetInfo::kGidMask, false}};
    double values[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        std::string text = attribute(attributes, fields[i].key);
        if (text.empty() && !fields[i].required) continue;
        if (!wholeNumberIn(text, fields[i].min, fields[i].max, values[i])) {
            fail(notWholeNumberIn(what + fields[i].key, text, fields[i].min, fields[i].max));
            return;
        }
    }
    // The indices of values follow the order of fields.
    tileset->tileSize = Size(float(values[0]), float(values[1]));
    tileset->spacing = uint32_t(values[2]);
    tileset->margin = uint32_t(values[3]);
    tileset->tileCount = uint32_t(values[4]);
}

void TMXMapInfo::readTransparentColor(TMXTilesetInfo& tileset, std::string text) {
    if (text.empty()) return;
    const std::string written = text;
    if (text[0] == '#') text.erase(0, 1);
    // An optional '#' and then exactly six hex digits, so "#ff00ff" is stored as 0xFF00FF.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        fail("tileset " + quoted(tileset.name) + " has a transparent colour " + quoted(written) +
             " that is not six hex digits");
        return;
    }
    tileset.hasTransparentColor = true;
    tileset.transparentColor = uint32_t(std::strtoul(text.c_str(), nullptr, 16));
}

void TMXMapInfo::readTileOffset(TMXTilesetInfo& tileset, const char** attributes) {
    double xy[2] = {0, 0};
    const char* keys[2] = {"x", "y"};
    for (int i = 0; i < 2; ++i) {
        std::string text = attribute(attributes, keys[i]);
        // An absent coordinate stays 0. A present one must be finite and within kMaxTileSide
        // either way.
        if (text.empty()) continue;
        if (!parseNumber(text, xy[i]) || std::fabs(xy[i]) > kMaxTileSide) {
            fail("tileset " + quoted(tileset.name) + " has a tile offset " + keys[i] + " " + quoted(text) +
                 " that is not a number in -" + std::to_string(kMaxTileSide) + ".." + std::to_string(kMaxTileSide));
            return;
        }
    }
    tileset.tileOffset = Point(float(xy[0]), float(xy[1]));
}

void TMXMapInfo::startTile(const char** attributes) {
    TMXTilesetInfo* tileset = lastOf<TMXTilesetInfo>(tilesets_);
    if (!tileset || openTilesets_ == 0 || dataOpen_) {
        fail("a <tile> element outside a tileset");
        return;
    }
    std::string text = attribute(attributes, "id");
    double id = 0;
    // The upper bound keeps id + firstGid within kGidMask. With firstGid 5, id 10 gives GID 15.
    if (!wholeNumberIn(text, 0, double(TMXTilesetInfo::kGidMask - tileset->firstGid), id)) {
        fail("tileset " + quoted(tileset->name) + " has a tile with id " + quoted(text) + ", not a tile number");
        return;
    }
    parentGid_ = uint32_t(id) + tileset->firstGid;
    // Each tile gets a property dictionary keyed by its GID, which addProperty later finds through
    // parentGid_.
    auto* properties = new Dictionary;
    tileProperties_->store(properties, int32_t(parentGid_));
    properties->release();
    parent_ = ParentTile;
}

bool TMXMapInfo::roomForLayer() {
    // Layers and object groups share one limit.
    if (layers_->count() + objectGroups_->count() < kMaxLayers) return true;
    fail("more than " + std::to_string(kMaxLayers) + " layers and object groups");
    return false;
}

void TMXMapInfo::startLayer(const char** attributes) {
    if (!roomForLayer()) return;
    // Appended first, as with tilesets, so a following <data> finds it.
    auto* layer = new TMXLayerInfo;
    layers_->append(layer);
    layer->release();
    layer->name = attribute(attributes, "name");
    std::string what = "layer " + quoted(layer->name) + " ";
    double side[2] = {0, 0};
    const char* keys[2] = {"width", "height"};
    for (int i = 0; i < 2; ++i) {
        std::string text = attribute(attributes, keys[i]);
        if (!wholeNumberIn(text, 1, kMaxMapSide, side[i])) {
            fail(notWholeNumberIn(what + keys[i], text, 1, kMaxMapSide));
            return;
        }
    }
    const double width = side[0], height = side[1];
    // Computed in 64 bits, so width times height cannot overflow.
    uint64_t cells = uint64_t(width) * uint64_t(height);
    uint64_t total = cells;
    // Adds the cells of the layers already read, so the whole map is bounded as well as each
    // layer.
    for (Object* o : *layers_) total += static_cast<TMXLayerInfo*>(o)->cellCount();
    if (cells > kMaxLayerCells || total > kMaxMapCells) {
        fail(what + "is too large (" + std::to_string(uint64_t(width)) + " x " + std::to_string(uint64_t(height)) +
             " tiles)");
        return;
    }
    layer->size = Size(float(width), float(height));
    // Only "0" hides the layer. If the attribute is absent or has any other value, the layer stays
    // visible.
    layer->visible = attribute(attributes, "visible") != "0";
    std::string opacityText = attribute(attributes, "opacity");
    if (!opacityText.empty()) {
        double opacity = 0;
        if (!parseNumber(opacityText, opacity) || opacity < 0 || opacity > 1) {
            fail(what + "opacity " + quoted(opacityText) + " is not a number in 0..1");
            return;
        }
        // Scaled to 0..255 and truncated: 0.5 gives 127, and 1 gives 255.
        layer->opacity = uint8_t(int(255 * float(opacity)) & 0xFF);
    }
    double x = 0, y = 0;
    std::string xText = attribute(attributes, "x"), yText = attribute(attributes, "y");
    if ((!xText.empty() && !parseNumber(xText, x)) || (!yText.empty() && !parseNumber(yText, y))) {
        fail(what + "has a position that is not a number");
        return;
    }
    // Kept in tiles, unlike object group offsets, which are converted to pixels.
    layer->offset = Point(float(x), float(y));
    parent_ = ParentLayer;
}

void TMXMapInfo::startData(const char** attributes) {
    TMXLayerInfo* layer = lastOf<TMXLayerInfo>(layers_);
    // A layer whose tiles are already set has had its <data>, so a second one is refused.
    if (!layer || openLayers_ == 0 || dataOpen_ || layer->tiles) {
        fail("a <data> element outside a layer");
        return;
    }
    std::string what = "layer " + quoted(layer->name) + ": ";
    std::string problem;
    // begin checks the encoding and compression and explains any refusal in problem.
    if (!tileData_.begin(attribute(attributes, "encoding"), attribute(attributes, "compression"), problem)) {
        fail(what + problem);
        return;
    }
    // Compression is taken per layer, so layers saved differently still read.
    dataFlags_ = DataNone;
    if (tileData_.encoding() == TMXTileData::Encoding::Base64) dataFlags_ |= DataBase64;
    if (tileData_.compression() == TMXTileData::Compression::Gzip) dataFlags_ |= DataGzip;
    if (tileData_.compression() == TMXTileData::Compression::Zlib) dataFlags_ |= DataZlib;
    // From here on, textHandler gathers the element's text until endData.
    collectingText_ = true;
    collectedText_.clear();
    dataOpen_ = true;
}

void TMXMapInfo::startObject(const char** attributes) {
    TMXObjectGroup* group = lastOf<TMXObjectGroup>(objectGroups_);
    // More than one open object means an <object> nested inside another.
    if (!group || openObjectGroups_ == 0 || openObjects_ > 1) {
        fail("an <object> outside an object group");
        return;
    }
    // objectCount_ counts across all groups of the map.
    if (++objectCount_ > kMaxObjects) {
        fail("more than " + std::to_string(kMaxObjects) + " objects");
        return;
    }
    auto* object = new Dictionary;
    group->getObjects()->append(object);
    object->release();
    // Absent attributes are stored as empty strings. x and y are replaced below.
    for (const char* key : {"name", "type", "width", "height", "gid"}) {
        object->store(String::make(attribute(attributes, key)), key);
    }
    // A coordinate must be a number of pixels within reach of the largest
    // map; "nan" or "1e308" would otherwise read as 0 or 1.
    int64_t position[3] = {0, 0, 0};
    const char* keys[3] = {"x", "y", "height"};
    for (int i = 0; i < 3; ++i) {
        const std::string text = attribute(attributes, keys[i]);
        double value = 0;
        if (!text.empty() && (!parseNumber(text, value) || std::fabs(value) > kMaxObjectCoordinate)) {
            fail("object " + quoted(attribute(attributes, "name")) + " has " + keys[i] + " " + quoted(text) +
                 ", not a number in -" + std::to_string(kMaxObjectCoordinate) + ".." +
                 std::to_string(kMaxObjectCoordinate));
            return;
        }
        // A coordinate in range is truncated to whole pixels.
        position[i] = truncated(value);
    }
    Point offset = group->getOffset();
    int64_t x = truncated(offset.x) + position[0];
    int64_t mapHeight = truncated(double(tileSize_.height) * double(mapSize_.height));
    // y is measured up from the bottom of the map. A map 10 tiles high with 32-pixel tiles is 320
    // pixels; an object at y 40 with height 16 and group offset 0 gets 320 - 40 - 16 = 264.
    int64_t y = mapHeight - (truncated(offset.y) + position[1]) - position[2];
    object->store(String::make(std::to_string(x)), "x");
    object->store(String::make(std::to_string(y)), "y");
    parent_ = ParentObject;
}

void TMXMapInfo::startPolygon(const char** attributes) {
    TMXObjectGroup* group = lastOf<TMXObjectGroup>(objectGroups_);
    auto* object = group ? lastOf<Dictionary>(group->getObjects()) : nullptr;
    if (!object || openObjects_ == 0) {
        fail("a <polygon> outside an object");
        return;
    }
    Point offset = group->getOffset();
    auto* points = new Array;
    std::string text = attribute(attributes, "points");
    size_t start = 0;
    // points is "x,y x,y ..." split on spaces. Empty pieces from repeated spaces are skipped.
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        // pointCount_ counts across every polygon of the map.
        if (++pointCount_ > kMaxPolygonPoints) {
            fail("more than " + std::to_string(kMaxPolygonPoints) + " polygon points");
            // Points read before the limit stay, and the array is still stored.
            break;
        }
        auto* point = new Dictionary;
        size_t comma = pair.find(',');
        std::string first = pair.substr(0, comma);
        if (!first.empty()) {
            // leadingInt keeps the leading integer, so with a group offset of (64, 0), "10.7,-5"
            // gives x 74 and y -5. A pair with no comma gets only an x.
            point->store(String::make(std::to_string(truncated(offset.x) + leadingInt(first))), "x");
        }
        if (comma != std::string::npos && comma + 1 < pair.size()) {
            std::string second = pair.substr(comma + 1);
            point->store(String::make(std::to_string(truncated(offset.y) + leadingInt(second))), "y");
        }
        points->append(point);
        point->release();
    }
    object->store(points, "points");
    points->release();
}

void TMXMapInfo::addProperty(const char** attributes) {
    Dictionary* target = nullptr;
    // The property goes to the last record of the kind that parent_ names. ParentNone, as inside a
    // tileset or after a closing tag, drops it.
    switch (parent_) {
    case ParentMap:
        target = properties_;
        break;
    case ParentLayer:
        if (TMXLayerInfo* layer = lastOf<TMXLayerInfo>(layers_)) target = layer->getProperties();
        break;
    case ParentObjectGroup:
        if (TMXObjectGroup* group = lastOf<TMXObjectGroup>(objectGroups_)) target = group->getProperties();
        break;
    case ParentObject:
        if (TMXObjectGroup* group = lastOf<TMXObjectGroup>(objectGroups_)) {
            target = lastOf<Dictionary>(group->getObjects());
        }
        break;
    case ParentTile:
        // The dictionary that startTile stored under this GID.
        target = dynamic_cast<Dictionary*>(tileProperties_->find(int32_t(parentGid_)));
        break;
    default:
        break;
    }
    if (!target) return;
    // Name and value are stored as strings, and an absent name is stored as "".
    target->store(String::make(attribute(attributes, "value")), attribute(attributes, "name"));
}

void TMXMapInfo::endElement(void*, const char* name) {
    if (!error_.empty()) return;
    if (std::strcmp(name, "data") == 0) {
        // Cleared before endData, so a later </tile> closes a tileset tile again.
        dataOpen_ = false;
        endData();
    } else if (std::strcmp(name, "tileset") == 0) {
        if (openTilesets_ > 0) --openTilesets_;
    } else if (std::strcmp(name, "tile") == 0) {
        // The close tag of a data cell changes nothing.
        if (dataOpen_) return;
        if (openTiles_ > 0) --openTiles_;
        // Reset so that properties after a closed element are not attached to it.
        parent_ = ParentNone;
    } else if (std::strcmp(name, "layer") == 0) {
        if (openLayers_ > 0) --openLayers_;
        parent_ = ParentNone;
    } else if (std::strcmp(name, "objectgroup") == 0) {
        if (openObjectGroups_ > 0) --openObjectGroups_;
        parent_ = ParentNone;
    } else if (std::strcmp(name, "object") == 0) {
        if (openObjects_ > 0) --openObjects_;
        parent_ = ParentNone;
    } else if (std::strcmp(name, "map") == 0) {
        parent_ = ParentNone;
    }
}

void TMXMapInfo::endData() {
    if (!collectingText_) return;
    collectingText_ = false;
    TMXLayerInfo* layer = lastOf<TMXLayerInfo>(layers_);
    if (!layer) return;
    std::vector<uint32_t> gids;
    std::string problem;
    // finish decodes the gathered text and must give exactly the layer's cell count of GIDs;
    // otherwise problem says why.
    if (!tileData_.finish(collectedText_, layer->cellCount(), gids, problem)) {
        fail("layer " + quoted(layer->name) + ": " + problem);
        return;
    }
    // Copied into a new[] array, because the layer record frees its tiles with delete[].
    auto* tiles = new uint32_t[gids.size()];
    std::copy(gids.begin(), gids.end(), tiles);
    layer->setTiles(tiles, uint32_t(gids.size()));
    // The text is dropped once decoded, so it does not stay in memory.
    collectedText_.clear();
}

void TMXMapInfo::textHandler(void*, const char* text, int length) {
    if (!error_.empty() || !collectingText_ || length <= 0) return;
    // The text is not terminated, so exactly length bytes are appended.
    collectedText_.append(text, size_t(length));
}

// Every tileset needs an image and every layer needs tile data. Each non-empty cell, with its flip
// bits masked off, must then fall in a tileset: the one with the largest firstGid not above it.
// With tilesets at firstGid 1 (64 tiles) and 65, GID 70 belongs to the second and GID 64 to the
// first. A tileCount of 0 accepts any GID from its firstGid up.
void TMXMapInfo::checkTiles() {
    for (Object* o : *tilesets_) {
        auto* tileset = static_cast<TMXTilesetInfo*>(o);
        if (tileset->imagePath.empty()) {
            fail("tileset " + quoted(tileset->name) + " has no image");
            return;
        }
    }
    for (Object* o : *layers_) {
        auto* layer = static_cast<TMXLayerInfo*>(o);
        if (!layer->tiles) {
            fail("layer " + quoted(layer->name) + " has no tile data");
            return;
        }
        const uint32_t width = uint32_t(layer->size.width);
        for (uint32_t i = 0; i < layer->cellCount(); ++i) {
            uint32_t gid = layer->tiles[i] & TMXTilesetInfo::kGidMask;
            if (gid == 0 && layer->tiles[i] != 0) {
                // Tiled never flips an empty cell: the number was lost.
                char raw[16];
                // The raw cell value is shown in hex so that its flip bits are visible.
                std::snprintf(raw, sizeof raw, "0x%08X", layer->tiles[i]);
                // Cell coordinates come from the index: with width 10, index 23 is (3, 2).
                fail("layer " + quoted(layer->name) + ": cell (" + std::to_string(i % width) + ", " +
                     std::to_string(i / width) + ") holds " + raw + ", flip flags without a tile number");
                return;
            }
            if (gid == 0) continue;
            TMXTilesetInfo* owner = nullptr;
            for (Object* t : *tilesets_) {
                auto* tileset = static_cast<TMXTilesetInfo*>(t);
                if (tileset->firstGid <= gid && (!owner || tileset->firstGid > owner->firstGid)) owner = tileset;
            }
            // Accepts the GID when the owner's range holds it, or when the owner declares no tile
            // count.
            if (owner && (owner->tileCount == 0 || gid - owner->firstGid < owner->tileCount)) continue;
            std::string cell = "layer " + quoted(layer->name) + ": cell (" + std::to_string(i % width) + ", " +
                               std::to_string(i / width) + ") holds tile " + std::to_string(gid);
            if (!owner) {
                fail(cell + ", which no tileset covers");
            } else {
                fail(cell + ", beyond the " + std::to_string(owner->tileCount) + " tiles of tileset " +
                     quoted(owner->name));
            }
            return;
        }
    }
}

}  // namespace vm
