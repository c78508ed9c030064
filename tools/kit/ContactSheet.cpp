/*
 * Lays the added pictures out in rows, then paints them onto one sheet: the first pass places each
 * scaled picture and wraps after columns_ cells or at a requested break, which sizes the canvas.
 */
#include "ContactSheet.h"

#include <algorithm>

namespace mkit {

Image ContactSheet::render() const {
    constexpr int kSpace = 6;
    const Rgba background{60, 60, 72, 255};
    const Rgba checkA{118, 118, 132, 255};
    const Rgba checkB{142, 142, 158, 255};

    // Lay out rows first so the canvas can be sized.
    struct Cell { size_t index; int x, y; };
    std::vector<Cell> cells;
    int x = kSpace, y = kSpace, rowHeight = 0, width = 0, inRow = 0;
    for (size_t i = 0; i < pictures_.size(); ++i) {
        // A break only counts when the row already holds a picture, so a break before the first
        // picture or right after a wrap adds no empty row.
        bool forced = std::find(breaks_.begin(), breaks_.end(), i) != breaks_.end() && inRow > 0;
        if (inRow == columns_ || forced) {
            x = kSpace;
            y += rowHeight + kSpace;
            rowHeight = 0;
            inRow = 0;
        }
        cells.push_back(Cell{i, x, y});
        x += pictures_[i].width() * scale_ + kSpace;
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, pictures_[i].height() * scale_);
        ++inRow;
    }
    // With no pictures the sheet is 1 x 12: width 0 is raised to 1 and the height is both gaps.
    Image sheet(std::max(width, 1), y + rowHeight + kSpace, background);
    for (const Cell& c : cells) {
        const Image& pic = pictures_[c.index];
        for (int py = 0; py < pic.height(); ++py)
            for (int px = 0; px < pic.width(); ++px) {
                Rgba colour = pic.at(px, py);
                if (colour.a == 0) colour = ((px + py) % 2) ? checkA : checkB;
                sheet.fillRect(PixelRect{c.x + px * scale_, c.y + py * scale_, scale_, scale_}, colour);
            }
    }
    return sheet;
}

}  // namespace mkit
