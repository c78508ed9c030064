#pragma once
#include <string>
#include <vector>

#include "Image.h"

namespace mkit {

// A review picture: every picture at 4x on a checkerboard (so transparency
// and trimming show), in rows of a fixed number of cells. The checkerboard's
// greys are deliberately not game colours; contact sheets are never content.
class ContactSheet {
public:
    explicit ContactSheet(int columns, int scale = 4) : columns_(columns), scale_(scale) {}
    void add(const Image& picture) { pictures_.push_back(picture); }
    // Starts a new row at the next add.
    void breakRow() { breaks_.push_back(pictures_.size()); }
    Image render() const;

private:
    int columns_;
    int scale_;
    std::vector<Image> pictures_;
    std::vector<size_t> breaks_;
};

}  // namespace mkit
