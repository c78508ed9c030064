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

// Frames at the game's fixed 60 per second, as the level's rules time them,
// each with two frames of room to spare.
struct MoveTimings {
    static int walk();                 // a walking step started by a key
    static int drag();                 // a push or pull step
    static int card();                 // the title card, which drops every key
    static constexpr int kButton = 2;  // a tap of A, B, Start or Select
};

}  // namespace mlevel
