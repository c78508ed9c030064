#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/render/Color.h"
#include "engine/render/FrameCapture.h"
#include "tests/screens/PixelBox.h"

namespace murk::test {

// The window picture a screen should draw, composed from the game's own
// content files: a full-screen image or shade, then sprite-sheet frames
// placed like sprites (texels drawn as sharp zoom×zoom blocks, transparent texels
// leaving what is below). Labels are not composed; tests look at them as
// the pixels that differ from this picture.
//
//   ExpectedPicture picture;
//   picture.image("bg_menu.png");
//   picture.frame("logos.plist", "game_logo.png", {80, 103});
//   EXPECT_EQ(picture.differences(shot, {}), 0);
class ExpectedPicture {
public:
    // The window picture at a zoom of 2 (320×288) unless told otherwise.
    explicit ExpectedPicture(int zoom = 2);
    void fill(vm::Color3B shade);
    // A 160×144 image file drawn at (0, 0).
    bool image(const std::string& file);
    // A frame of a sheet whose sprite has its anchor point at position.
    bool frame(const std::string& sheet, const std::string& name, vm::Point position,
               vm::Point anchor = vm::Point(0.5f, 0.5f));

    const vm::FrameCapture& pixels() const { return picture_; }
    bool sameAt(const vm::FrameCapture& shot, int x, int y) const;
    // Pixels of shot that differ from the picture, outside the area ignored.
    long differences(const vm::FrameCapture& shot, const PixelBox& ignored) const;
    // The box around the pixels of shot inside area that differ from it.
    PixelBox changedWithin(const vm::FrameCapture& shot, const PixelBox& area) const;

private:
    int zoom_;
    vm::FrameCapture picture_;
};

}  // namespace murk::test
