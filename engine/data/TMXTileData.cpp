/*
 * Decodes the cells of one TMX tile layer into a vector of GIDs with their flip bits intact.
 * begin() checks the <data> attributes, clears what an earlier layer left and picks one of three
 * paths. addCell() gathers the per-cell <tile> gids as they are met. finish() then checks the
 * gathered cells, or parses CSV text in place, or hands Base64 text to finishBase64(), which
 * decodes it, decompresses it if needed and reads four bytes per cell. Every path fails with a
 * message in problem unless exactly cells GIDs result, so begin() must come before addCell() and
 * finish().
 */
#include "engine/data/TMXTileData.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/data/Base64.h"
#include "engine/data/Compression.h"

namespace vm {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A GID written in decimal: flip flags make it up to 32 bits.
bool parseGid(const char* begin, const char* end, uint32_t& gid) {
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    // At most ten characters remain after trimming, so value stays at or below 9999999999 and
    // cannot overflow its 64 bits. An empty or all-blank field is refused here.
    if (begin == end || end - begin > 10) return false;
    uint64_t value = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + uint64_t(*p - '0');
    }
    // Ten digits can still exceed 32 bits: "4294967295" passes, while "4294967296" is refused.
    if (value > UINT32_MAX) return false;
    gid = uint32_t(value);
    return true;
}

// A field as shown in a message: trimmed, cut short, on one line.
std::string shown(const char* begin, const char* end) {
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    // Example: "  12ab\n" shows as "12ab" in quotes. A longer field keeps only its first 20
    // characters, and any tab or newline left inside becomes a space.
    std::string text(begin, std::min<size_t>(size_t(end - begin), 20));
    for (char& c : text)
        if (isBlank(c)) c = ' ';
    return quoted(text);
}

std::string sizeProblem(uint64_t got, uint32_t cells, const char* unit) {
    return "tile data holds " + std::to_string(got) + " " + unit + ", but the layer has " + std::to_string(cells) +
           " tiles";
}

}  // namespace

// Resets the gathered cells and the first bad cell, so one object can serve layer after layer.
// Compression is checked only after encoding, so even a known compression name is refused for CSV
// or per-cell data.
bool TMXTileData::begin(const std::string& encoding, const std::string& compression, std::string& problem) {
    cellGids_.clear();
    badCell_.clear();
    if (encoding.empty()) {
        encoding_ = Encoding::Xml;
    } else if (encoding == "csv") {
        encoding_ = Encoding::Csv;
    } else if (encoding == "base64") {
        encoding_ = Encoding::Base64;
    } else {
        problem = "tile data encoded as " + quoted(encoding) + " is not supported (csv or base64)";
        return false;
    }
    if (compression.empty()) {
        compression_ = Compression::None;
    } else if (encoding_ != Encoding::Base64) {
        problem = "tile data compression " + quoted(compression) + " goes only with base64";
        return false;
    } else if (compression == "zlib") {
        compression_ = Compression::Zlib;
    } else if (compression == "gzip") {
        compression_ = Compression::Gzip;
    } else if (compression == "zstd") {
        compression_ = Compression::Zstd;
    } else {
        problem = "tile data compression " + quoted(compression) + " is not supported (zlib, gzip or zstd)";
        return false;
    }
    return true;
}

// An empty gid counts as tile 0. A bad gid is still stored, as 0, so later indices stay right, but
// only the first bad one becomes the message that finish() reports.
void TMXTileData::addCell(const std::string& gid) {
    // One more than a layer may hold is enough to know the data is too long.
    if (cellGids_.size() > (1u << 20)) return;
    uint32_t value = 0;
    if (!gid.empty() && !parseGid(gid.data(), gid.data() + gid.size(), value) && badCell_.empty()) {
        badCell_ = "tile " + std::to_string(cellGids_.size()) + " has gid " + quoted(gid) + ", not a tile number";
    }
    cellGids_.push_back(value);
}

bool TMXTileData::finish(const std::string& text, uint32_t cells, std::vector<uint32_t>& gids, std::string& problem) {
    gids.clear();
    if (encoding_ == Encoding::Base64) return finishBase64(text, cells, gids, problem);
    if (encoding_ == Encoding::Xml) {
        // A bad gid is reported before a wrong count, so the count is compared only when every gid
        // parsed.
        if (!badCell_.empty()) {
            problem = badCell_;
            return false;
        }
        if (cellGids_.size() != cells) {
            problem = sizeProblem(cellGids_.size(), cells, "<tile> elements");
            return false;
        }
        gids = cellGids_;
        return true;
    }
    // CSV: numbers separated by commas, rows ending in a comma but the last.
    const char* p = text.data();
    const char* end = p + text.size();
    while (end > p && isBlank(end[-1])) --end;
    // Only one trailing comma is dropped, after trailing blanks, so "1,2,\n" reads as two fields.
    // A second comma would leave an empty field that fails to parse.
    if (end > p && end[-1] == ',') --end;
    gids.reserve(cells);
    while (p < end) {
        // Each field runs to the next comma or to the trimmed end. Newlines between rows fall
        // inside fields, and parseGid trims them.
        const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
        const char* fieldEnd = comma ? comma : end;
        uint32_t gid = 0;
        if (!parseGid(p, fieldEnd, gid)) {
            problem = "CSV tile data has " + shown(p, fieldEnd) +
                      " at tile " + std::to_string(gids.size()) + ", not a tile number";
            return false;
        }
        // This check comes before each push, so long text is refused at the first extra field and
        // gids never grows past cells.
        if (gids.size() == cells) {
            problem = "CSV tile data holds more than the layer's " + std::to_string(cells) + " tiles";
            return false;
        }
        gids.push_back(gid);
        p = comma ? comma + 1 : end;
    }
    if (gids.size() != cells) {
        problem = sizeProblem(gids.size(), cells, "tiles");
        return false;
    }
    return true;
}

bool TMXTileData::finishBase64(const std::string& text, uint32_t cells, std::vector<uint32_t>& gids,
                               std::string& problem) {
    unsigned char* raw = nullptr;
    unsigned int length =
        decodeBase64(reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()), &raw);
    std::unique_ptr<unsigned char[]> decoded(raw);
    if (!decoded) {
        problem = "tile data is not valid Base64";
        return false;
    }
    // Computed in 64 bits so that a cells value near 2^32 cannot wrap the byte count.
    const uint64_t needed = uint64_t(cells) * 4;
    if (compression_ == Compression::Zlib || compression_ == Compression::Gzip) {
        // Inflated only as far as the layer needs: a small stream may
        // inflate to gigabytes.
        unsigned char* inflated = nullptr;
        bool tooLarge = false;
        length = inflateBytes(decoded.get(), length, &inflated, unsigned(needed), needed, &tooLarge);
        // The Base64 buffer is freed here and replaced by the inflated one, which may be null.
        decoded.reset(inflated);
        if (tooLarge) {
            problem = "tile data holds more than the " + std::to_string(needed) + " bytes " + std::to_string(cells) +
                      " tiles need";
            return false;
        }
        if (!decoded) {
            problem = "compressed tile data cannot be inflated";
            return false;
        }
    } else if (compression_ == Compression::Zstd) {
        // One byte of room beyond the layer tells over-long data apart.
        std::unique_ptr<unsigned char[]> out(new unsigned char[needed + 1]);
        // ZSTD_decompress fails when the output exceeds its buffer. So data longer than needed+1
        // bytes shows up as an error, and data of exactly needed+1 bytes as a length mismatch
        // below.
        size_t got = ZSTD_decompress(out.get(), needed + 1, decoded.get(), length);
        if (ZSTD_isError(got)) {
            problem = std::string("zstd tile data cannot be decompressed (") + ZSTD_getErrorName(got) + ")";
            return false;
        }
        decoded = std::move(out);
        length = unsigned(got);
    }
    // Uncompressed Base64 reaches this point with its decoded length unchanged.
    if (length != needed) {
        problem = "tile data holds " + std::to_string(length) + " bytes, but " + std::to_string(cells) +
                  " tiles need " + std::to_string(needed);
        return false;
    }
    gids.resize(cells);
    for (uint32_t i = 0; i < cells; ++i) {
        const unsigned char* b = decoded.get() + size_t(i) * 4;
        // Four little-endian bytes per cell: 05 00 00 80 gives 0x80000005, tile 5 with the
        // horizontal flip bit set.
        gids[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return true;
}

}  // namespace vm
