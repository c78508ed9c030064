/*
 * Renders a level into one image for review: every layer's tiles are drawn at native size in layer
 * order, the Meta layer only through its non-transparent, non-background pixels, and the result is
 * doubled by scaled(). Room borders and object frames are then painted onto the doubled image, so
 * their widths in pixels do not grow with the scale.
 */
#include "Overview.h"

namespace mlevel {

namespace {

constexpr int kScale = 2;

// Outlines a side-by-side square with strips kScale thick along its inner edges, leaving the
// cell's tile visible in the middle.
void frame(mkit::Image& image, int x, int y, int side, mkit::Rgba colour) {
    image.fillRect({x, y, side, kScale}, colour);
    image.fillRect({x, y + side - kScale, side, kScale}, colour);
    image.fillRect({x, y, kScale, side}, colour);
    image.fillRect({x + side - kScale, y, kScale, side}, colour);
}

}  // namespace

mkit::Image overview(const Level& level, const TileNames& tiles) {
    const int t = tiles.tileSize();
    mkit::Image picture(level.width * t, level.height * t, mkit::palette::shade(0));
    for (const LevelLayer& layer : level.layers) {
        const bool meta = layer.name == "Meta";
        for (int row = 0; row < level.height; ++row) {
            for (int column = 0; column < level.width; ++column) {
                // Row-major: in a level 10 wide, row 2, column 5 is entry 25.
                const uint32_t gid = layer.gids[size_t(row) * level.width + column];
                // The subtraction is unsigned, so gids past the tileset are skipped too: with 3
                // tiles, gid 4 gives 3, which is not below count.
                if (gid == 0 || gid - TileNames::kFirstGid >= tiles.count()) continue;
                if (!meta) {
                    picture.blit(tiles.image(gid), column * t, row * t);
                    continue;
                }
                const mkit::Image& arrow = tiles.image(gid);
                for (int y = 0; y < arrow.height(); ++y)
                    for (int x = 0; x < arrow.width(); ++x)
                        if (arrow.at(x, y).a != 0 && arrow.at(x, y) != mkit::palette::shade(0))
                            picture.set(column * t + x, row * t + y, arrow.at(x, y));
            }
        }
    }
    mkit::Image big = picture.scaled(kScale);
    const int side = t * kScale;
    const int room = Level::kRoomSide * side;
    const mkit::Rgba border{255, 0, 255, 255};
    for (int x = room; x < big.width(); x += room) big.fillRect({x - 1, 0, 2, big.height()}, border);
    for (int y = room; y < big.height(); y += room) big.fillRect({0, y - 1, big.width(), 2}, border);
    for (const LevelObject& o : level.objects) {
        const mkit::Rgba colour = o.name == "Spawn"     ? mkit::Rgba{0, 220, 0, 255}
                                  : o.name == "Monster" ? mkit::Rgba{230, 0, 0, 255}
                                                        : mkit::Rgba{40, 120, 255, 255};
        frame(big, o.column * side, o.row * side, side, colour);
    }
    return big;
}

}  // namespace mlevel
