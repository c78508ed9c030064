/*
 * Draws the statistics glyph strip in memory. Each 5 × 7 glyph of the table is scaled by
 * glyphScale into its own cell of a zeroed RGBA buffer, and the buffer is then wrapped in a
 * premultiplied Image.
 */
#include "engine/render/StatsDigits.h"

#include <cstdint>
#include <vector>

#include "engine/render/Image.h"

namespace vm {

namespace {

constexpr int stripWidth = 256;
constexpr int stripHeight = 32;
// The 13 glyphs take 13 × 12 = 156 of the strip's 256 columns. The columns to the right stay
// clear.
constexpr int cellWidth = 12;
constexpr int glyphScale = 2;  // 5 × 7 glyphs drawn as 10 × 14

// 5 × 7 glyphs from '.' onwards, one row per string, '#' lit.
constexpr const char* glyphs[][7] = {
    {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."},  // .
    {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."},  // /
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},  // 1
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},  // 2
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."},  // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},  // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},  // 5
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},  // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},  // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},  // 8
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},  // 9
    {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."},  // :
};

}  // namespace

Image* makeStatsDigitsImage() {
    std::vector<uint8_t> pixels(static_cast<size_t>(stripWidth) * stripHeight * 4, 0);
    // This centres each glyph in its cell. top = (32 − 14) / 2 = 9 and left = (12 − 10) / 2 = 1,
    // which leaves one clear column on each side of a glyph.
    const int top = (stripHeight - 7 * glyphScale) / 2;
    const int left = (cellWidth - 5 * glyphScale) / 2;
    int cell = 0;
    for (const auto& glyph : glyphs) {
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (glyph[row][column] != '#') continue;
                for (int dy = 0; dy < glyphScale; ++dy) {
                    for (int dx = 0; dx < glyphScale; ++dx) {
                        // For example, '0' sits in cell 2, so its leftmost lit column starts at x
                        // = 2 × 12 + 1 = 25.
                        const int x = cell * cellWidth + left + column * glyphScale + dx;
                        const int y = top + row * glyphScale + dy;
                        uint8_t* p = &pixels[(static_cast<size_t>(y) * stripWidth + x) * 4];
                        // Opaque white has the same bytes whether or not alpha is premultiplied,
                        // so passing true below is exact. Unlit pixels keep the buffer's zeros,
                        // which are transparent black.
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
                }
            }
        }
        ++cell;
    }
    auto* image = new Image();
    if (!image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), stripWidth, stripHeight, 8,
                                true)) {
        // On failure the half-made image is released, so the caller only ever gets a usable image
        // or null.
        image->release();
        return nullptr;
    }
    return image;
}

}  // namespace vm
