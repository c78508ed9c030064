// Builds a Tiled tileset from a pixel-art source of "tile" blocks.
//
//   murk-tiles SOURCE OUTDIR CONTACTDIR
// writes OUTDIR/NAME.png (tiles row by row, in source order: the tile id is
// the position in the source) and OUTDIR/NAME.tsx (the external tileset with
// each tile's properties), and CONTACTDIR/NAME.png for review. NAME, the
// tile size and the number of columns come from the source's options
// "name", "tilesize" and "columns".
#include <cstdio>
#include <sstream>
#include <string>

#include "kit/ArtSource.h"
#include "kit/ContactSheet.h"
#include "kit/OutputFile.h"
#include "kit/PngFile.h"
#include "kit/SheetPacker.h"
#include "kit/XmlText.h"

using namespace mkit;

namespace {

int fail(const std::string& error) {
    fprintf(stderr, "murk-tiles: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: murk-tiles SOURCE OUTDIR CONTACTDIR\n");
        return 2;
    }
    const std::string source = argv[1], outDir = argv[2], contactDir = argv[3];
    ArtDocument doc;
    std::string error;
    if (!doc.loadFile(source, error)) return fail(error);
    const std::string name = doc.option("name");
    const int size = doc.optionInt("tilesize", 16);
    const int columns = doc.optionInt("columns", 8);
    if (name.empty()) return fail(source + ": the option 'name' is missing");
    if (size <= 0 || columns <= 0) return fail(source + ": tilesize and columns must be positive");

    auto tiles = doc.items(ArtDocument::Kind::Tile);
    if (tiles.empty()) return fail(source + ": no tile defined");
    const int count = static_cast<int>(tiles.size());
    const int rows = (count + columns - 1) / columns;
    Image image(columns * size, rows * size);
    ContactSheet contact(columns);
    for (int id = 0; id < count; ++id) {
        const ArtDocument::Item* t = tiles[id];
        if (t->image.width() != size || t->image.height() != size)
            return fail(t->where + ": tile '" + t->name + "' is " + std::to_string(t->image.width()) +
                        "x" + std::to_string(t->image.height()) + ", not " + std::to_string(size) +
                        "x" + std::to_string(size));
        image.copyFrom(t->image, (id % columns) * size, (id / columns) * size);
        contact.add(t->image);
    }

    const std::string imageName = name + ".png";
    std::ostringstream tsx;
    tsx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<tileset version=\"1.10\" tiledversion=\"1.10.2\" name=\"" << xmlEscape(name)
        << "\" tilewidth=\"" << size << "\" tileheight=\"" << size << "\" tilecount=\"" << count
        << "\" columns=\"" << columns << "\">\n"
        << " <image source=\"" << xmlEscape(imageName) << "\" width=\"" << image.width()
        << "\" height=\"" << image.height() << "\"/>\n";
    for (int id = 0; id < count; ++id) {
        const ArtDocument::Item* t = tiles[id];
        if (t->props.empty()) continue;
        tsx << " <tile id=\"" << id << "\">\n  <properties>\n";
        for (const auto& [key, value] : t->props) {
            // Flags are written as Tiled booleans so the editor shows a check box.
            const bool flag = value == "true" || value == "false";
            tsx << "   <property name=\"" << xmlEscape(key) << "\""
                << (flag ? " type=\"bool\"" : "") << " value=\"" << xmlEscape(value) << "\"/>\n";
        }
        tsx << "  </properties>\n </tile>\n";
    }
    tsx << "</tileset>\n";

    if (!writePng(outDir + "/" + imageName, image, error)) return fail(error);
    if (!writeTextFile(outDir + "/" + name + ".tsx", tsx.str(), error)) return fail(error);
    if (!writePng(contactDir + "/" + name + ".png", contact.render(), error)) return fail(error);
    return 0;
}
