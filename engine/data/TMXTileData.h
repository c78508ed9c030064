#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vm {

// The GIDs of one TMX tile layer from its <data> element, in every layer
// format Tiled saves: CSV, Base64 (plain, zlib, gzip or zstd) and one
// <tile gid="..."/> element per cell (no encoding attribute).
//
//   TMXTileData data;
//   if (!data.begin(encoding, compression, problem)) fail(problem);
//   ... data.addCell(gid) for each <tile> inside <data>; collect its text ...
//   std::vector<uint32_t> gids;
//   if (!data.finish(text, width * height, gids, problem)) fail(problem);
class TMXTileData {
public:
    enum class Encoding { Xml, Csv, Base64 };
    enum class Compression { None, Zlib, Gzip, Zstd };

    // Takes the <data> element's attributes; false with the problem when
    // they name a format Tiled does not write.
    bool begin(const std::string& encoding, const std::string& compression, std::string& problem);
    Encoding encoding() const { return encoding_; }
    Compression compression() const { return compression_; }
    // A <tile> element of per-cell data: its "gid" attribute (empty for 0).
    void addCell(const std::string& gid);
    // Decodes the element's text (ignored for per-cell data) into exactly
    // cells GIDs, flip flags kept; false with the problem.
    bool finish(const std::string& text, uint32_t cells, std::vector<uint32_t>& gids, std::string& problem);

private:
    bool finishBase64(const std::string& text, uint32_t cells, std::vector<uint32_t>& gids, std::string& problem);

    Encoding encoding_ = Encoding::Xml;
    Compression compression_ = Compression::None;
    std::vector<uint32_t> cellGids_;  // of per-cell data
    std::string badCell_;             // the first <tile> that is not a tile number
};

}  // namespace vm
