#pragma once
#include <string>

namespace mlevel {

// Turns a level solution written as moves (content/levels/README.md,
// "Solutions") into the frame-timed input script the game replays with
// --input:
//
//   card  R R U  A  A+L2  hold A D release A  wait 30  Start
//
// Every move is a tap followed by the time the game needs for it, so the
// next move starts when the game is ready for it. On a fault returns false
// and sets error to "SOURCE:LINE: problem".
bool movesToInput(const std::string& text, const std::string& sourceName, std::string& script, std::string& error);

// Frames at the game's fixed 60 per second.
struct MoveTimings {
    static constexpr int kWalk = 16;   // a 0.22 s walking step, with room to spare
    static constexpr int kDrag = 32;   // a 0.5 s push or pull step
    static constexpr int kCard = 153;  // the 2.5 s title card, which drops every key
    static constexpr int kButton = 2;  // a tap of A, B, Start or Select
};

}  // namespace mlevel
