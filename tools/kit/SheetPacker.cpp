/*
 * Turns named pictures into one packed texture and a property list describing each frame. add
 * trims each picture to its opaque bounds, may rotate it, and links it to an earlier identical
 * stored picture. frames_ and entries_ grow together, so one index names both a frame and its
 * stored image. pack places only the pictures added before it: it puts owning entries on shelves,
 * copies positions to sharers and rebuilds texture_. plistText reads the positions and texture
 * size that pack left behind.
 */
#include "SheetPacker.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <sstream>

#include "XmlText.h"

namespace mkit {

namespace {

// Formats with %g, so whole values print without a point: 3.0 gives "3" and -2.5 gives "-2.5".
std::string number(double v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// Trimmed centre minus untrimmed centre: a 32-wide source trimmed to x=4, w=20 has its trimmed
// centre at 14, giving -2.
double SheetPacker::Frame::offsetX() const {
    return (trim.x + trim.w / 2.0) - sourceWidth / 2.0;
}

// Subtracted the other way because picture y grows downward: a 32-high source trimmed to y=2, h=10
// has its trimmed centre at 7, giving 16 - 7 = 9, above the centre.
double SheetPacker::Frame::offsetY() const {
    return sourceHeight / 2.0 - (trim.y + trim.h / 2.0);
}

void SheetPacker::add(const std::string& name, const Image& picture, bool rotate) {
    Frame f;
    f.name = name;
    f.sourceWidth = picture.width();
    f.sourceHeight = picture.height();
    f.trim = picture.opaqueBounds();
    // A fully transparent picture still needs a texel to point at.
    if (f.trim.empty()) f.trim = PixelRect{0, 0, 1, 1};
    f.rotated = rotate;
    Image stored = picture.crop(f.trim);
    if (rotate) stored = stored.rotatedClockwise();

    // Shares only with an entry that owns its place and has the same rotation, stored size and
    // pixels. A sharer keeps an empty image, so only the owner is drawn.
    int share = -1;
    for (size_t i = 0; i < entries_.size() && share < 0; ++i)
        if (entries_[i].shareWith < 0 && frames_[i].rotated == rotate &&
            entries_[i].stored.width() == stored.width() &&
            entries_[i].stored.height() == stored.height() &&
            entries_[i].stored.pixels() == stored.pixels())
            share = static_cast<int>(i);
    frames_.push_back(f);
    entries_.push_back(Entry{share < 0 ? std::move(stored) : Image(), share});
}

bool SheetPacker::pack(std::string& error) {
    constexpr int kGap = 1;
    std::vector<size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest stored picture first; the sort is stable, so equal heights keep their add order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return entries_[a].stored.height() > entries_[b].stored.height();
    });
    int x = 0, y = 0, shelfHeight = 0, usedHeight = 0;
    for (size_t i : order) {
        if (entries_[i].shareWith >= 0) continue;
        const Image& img = entries_[i].stored;
        if (img.width() > textureWidth_) {
            error = frames_[i].name + ": " + std::to_string(img.width()) +
                    " pixels wide, wider than the texture";
            return false;
        }
        // A new shelf starts below the tallest picture of the last shelf plus the gap. The fit
        // test leaves out the gap, so a picture may touch the right edge. With width 64, pictures
        // 30 wide land at x 0 and 31, and a third moves down.
        if (x + img.width() > textureWidth_) {
            x = 0;
            y += shelfHeight + kGap;
            shelfHeight = 0;
        }
        frames_[i].texX = x;
        frames_[i].texY = y;
        x += img.width() + kGap;
        shelfHeight = std::max(shelfHeight, img.height());
        usedHeight = std::max(usedHeight, y + img.height());
    }
    // Every owner was placed above, so each sharer copies its owner's position.
    for (size_t i = 0; i < frames_.size(); ++i)
        if (entries_[i].shareWith >= 0) {
            frames_[i].texX = frames_[entries_[i].shareWith].texX;
            frames_[i].texY = frames_[entries_[i].shareWith].texY;
        }
    // At least one row high even when nothing was placed.
    texture_ = Image(textureWidth_, std::max(usedHeight, 1));
    for (size_t i = 0; i < frames_.size(); ++i)
        if (entries_[i].shareWith < 0) texture_.copyFrom(entries_[i].stored, frames_[i].texX, frames_[i].texY);
    return true;
}

// Names are escaped, and positions are those set by pack, so pack has to run first.
std::string SheetPacker::plistText(const std::string& textureFileName) const {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           "<dict>\n"
           "    <key>frames</key>\n"
           "    <dict>\n";
    for (const Frame& f : frames_) {
        // For a rotated frame the rectangle keeps the unrotated width and
        // height; the texture region is height wide and width high.
        out << "        <key>" << xmlEscape(f.name) << "</key>\n"
            << "        <dict>\n"
            << "            <key>frame</key>\n"
            << "            <string>" << plistRect(f.texX, f.texY, f.trim.w, f.trim.h) << "</string>\n"
            << "            <key>offset</key>\n"
            << "            <string>" << plistPair(f.offsetX(), f.offsetY()) << "</string>\n"
            << "            <key>rotated</key>\n"
            << "            " << (f.rotated ? "<true/>" : "<false/>") << "\n"
            << "            <key>sourceSize</key>\n"
            << "            <string>" << plistPair(f.sourceWidth, f.sourceHeight) << "</string>\n"
            << "        </dict>\n";
    }
    out << "    </dict>\n"
           "    <key>metadata</key>\n"
           "    <dict>\n"
           "        <key>format</key>\n"
           "        <integer>2</integer>\n"
           "        <key>size</key>\n"
           "        <string>" << plistPair(texture_.width(), texture_.height()) << "</string>\n"
           "        <key>textureFileName</key>\n"
           "        <string>" << xmlEscape(textureFileName) << "</string>\n"
           "    </dict>\n"
           "</dict>\n"
           "</plist>\n";
    return out.str();
}

// For example, 3, 4, 10, 20 gives "{{3,4},{10,20}}".
std::string plistRect(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string plistPair(double a, double b) { return "{" + number(a) + "," + number(b) + "}"; }

}  // namespace mkit
