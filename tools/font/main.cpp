// Builds a BMFont text description and its page from a glyph-strip source.
//
//   murk-font SOURCE OUTDIR CONTACTDIR
// writes OUTDIR/NAME.fnt and OUTDIR/NAME.png (white glyphs on clear; the
// game tints labels), and CONTACTDIR/NAME.png: sample lines laid out with
// the written metrics, tinted as the game tints them.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "kit/ContactSheet.h"
#include "kit/FontSource.h"
#include "kit/OutputFile.h"
#include "kit/PngFile.h"

using namespace mkit;

namespace {

int fail(const std::string& error) {
    fprintf(stderr, "murk-font: %s\n", error.c_str());
    return 1;
}

// A glyph with no opaque pixels, such as the space, keeps a zero rect and becomes a 0x0 char that
// only advances.
struct Placed {
    PixelRect rect;     // in the page
    int xOffset = 0, yOffset = 0, xAdvance = 0;
};

// Lays text out the way the label does: x advances by xadvance plus
// kerning, a glyph's top sits yoffset below the line's top.
Image specimen(const FontSource& font, const std::map<unsigned, Placed>& placed, const Image& page,
               const std::vector<std::string>& lines, Rgba ink, Rgba paper) {
    // Kerning pairs are keyed with the first code in the high 16 bits and the second in the low
    // 16, so 'T' then 'o' looks up 84 << 16 | 111.
    std::map<uint32_t, int> kern;
    for (const auto& k : font.kernings()) kern[(k.first << 16) | (k.second & 0xFFFF)] = k.amount;
    const int lineHeight = font.rows();
    // An estimate that ignores kerning, adding one pixel per glyph plus a 4-pixel margin;
    // characters without a glyph add nothing.
    int width = 1;
    for (const std::string& l : lines) {
        int x = 0;
        for (unsigned char c : l) {
            auto it = placed.find(c);
            if (it != placed.end()) x += it->second.xAdvance + 1;
        }
        width = std::max(width, x + 4);
    }
    // Each line takes the font's row count plus 2, with 2 more at the top: seven lines of an 8-row
    // font give 7 * 10 + 2 = 72.
    Image out(width, static_cast<int>(lines.size()) * (lineHeight + 2) + 2, paper);
    int top = 2;
    for (const std::string& l : lines) {
        int x = 2;
        // 0xFFFF as the previous code keeps the first glyph of a line from matching any pair of
        // ordinary character codes.
        unsigned prev = 0xFFFF;
        for (unsigned char c : l) {
            auto it = placed.find(c);
            // An unknown character is skipped without moving x or updating prev, so kerning then
            // pairs the glyphs on either side of it.
            if (it == placed.end()) continue;
            auto k = kern.find((prev << 16) | c);
            int amount = k == kern.end() ? 0 : k->second;
            const Placed& p = it->second;
            Image glyph = page.crop(p.rect);
            // Only pixels with nonzero alpha are painted, all in ink. The kerning amount moves
            // this glyph and, through x, every later one.
            for (int gy = 0; gy < glyph.height(); ++gy)
                for (int gx = 0; gx < glyph.width(); ++gx)
                    if (glyph.at(gx, gy).a) out.set(x + amount + p.xOffset + gx, top + p.yOffset + gy, ink);
            x += p.xAdvance + amount;
            prev = c;
        }
        top += lineHeight + 2;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: murk-font SOURCE OUTDIR CONTACTDIR\n");
        return 2;
    }
    const std::string source = argv[1], outDir = argv[2], contactDir = argv[3];
    FontSource font;
    std::string error;
    if (!font.loadFile(source, error)) return fail(error);

    // Shelf-pack the trimmed glyphs on a page 128 pixels wide.
    constexpr int kPageWidth = 128, kGap = 1;
    std::map<unsigned, Placed> placed;
    std::map<unsigned, Image> trimmed;
    int x = 0, y = 0, shelf = 0;
    for (const auto& [id, g] : font.glyphs()) {
        Placed p;
        // The advance comes from the full cell width, not the trimmed ink, so trimming never
        // changes the spacing between glyphs.
        p.xAdvance = g.cellWidth + font.spacing();
        PixelRect ink = g.cell.opaqueBounds();
        if (!ink.empty()) {
            // Wraps to a new shelf below the tallest glyph of the current one plus the gap.
            if (x + ink.w > kPageWidth) {
                x = 0;
                y += shelf + kGap;
                shelf = 0;
            }
            p.rect = PixelRect{x, y, ink.w, ink.h};
            // The offsets put the trimmed ink back where it sat in its cell: ink found at (1, 2)
            // in the cell gives xoffset 1 and yoffset 2.
            p.xOffset = ink.x;
            p.yOffset = ink.y;
            trimmed[id] = g.cell.crop(ink);
            x += ink.w + kGap;
            shelf = std::max(shelf, ink.h);
        }
        placed[id] = p;
    }
    // Without a space glyph in the source, adds one that draws nothing and advances by the font's
    // space width.
    if (!placed.count(' ')) {
        Placed space;
        space.xAdvance = font.spaceAdvance();
        placed[' '] = space;
    }
    // The page ends at the bottom of the last shelf: shelves 7 and 6 high give y = 8 and a page 14
    // high.
    Image page(kPageWidth, y + shelf);
    for (const auto& [id, img] : trimmed) page.copyFrom(img, placed[id].rect.x, placed[id].rect.y);

    const std::string pageName = font.name() + ".png";
    std::ostringstream fnt;
    fnt << "info face=\"" << font.face() << "\" size=" << font.rows()
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing="
        << kGap << "," << kGap << "\n"
        << "common lineHeight=" << font.rows() << " base=" << font.base() << " scaleW=" << page.width()
        << " scaleH=" << page.height() << " pages=1 packed=0\n"
        << "page id=0 file=\"" << pageName << "\"\n"
        << "chars count=" << placed.size() << "\n";
    for (const auto& [id, p] : placed)
        fnt << "char id=" << id << " x=" << p.rect.x << " y=" << p.rect.y << " width=" << p.rect.w
            << " height=" << p.rect.h << " xoffset=" << p.xOffset << " yoffset=" << p.yOffset
            << " xadvance=" << p.xAdvance << " page=0 chnl=15\n";
    fnt << "kernings count=" << font.kernings().size() << "\n";
    for (const auto& k : font.kernings())
        fnt << "kerning first=" << k.first << " second=" << k.second << " amount=" << k.amount << "\n";

    if (!writePng(outDir + "/" + pageName, page, error)) return fail(error);
    if (!writeTextFile(outDir + "/" + font.name() + ".fnt", fnt.str(), error)) return fail(error);

    std::string all;
    // Codes 33 to 126 are the 94 printable ASCII characters, split into two sample lines of 47.
    for (unsigned c = 33; c < 127; ++c) all += static_cast<char>(c);
    const std::vector<std::string> sample = {
        all.substr(0, 47), all.substr(47),
        "The quick brown fox jumps over the lazy dog.",
        "I should not have departed from the group.",
        "Level 007   Paused   Restart level   x 3",
        "THANK YOU FOR PLAYING!  Vesperine <3",
        "To Ta AV VA LT LY Yo Ty Av",
    };
    ContactSheet contact(1);
    contact.add(specimen(font, placed, page, sample, palette::shade(2), palette::shade(0)));
    contact.add(specimen(font, placed, page, sample, palette::shade(3), palette::shade(0)));
    contact.add(specimen(font, placed, page, sample, palette::shade(0), palette::shade(3)));
    if (!writePng(contactDir + "/" + font.name() + ".png", contact.render(), error)) return fail(error);
    return 0;
}
