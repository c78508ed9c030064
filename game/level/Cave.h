#pragma once

#include "game/BaseLayer.h"

// One level of the game, played on one layer. (Being built: for now a dark
// screen that knows its level number.)
class Cave : public BaseLayer {
public:
    static Cave* create(int level);
    std::string traceName() const override { return "Cave " + std::to_string(level_); }

private:
    bool initWithLevel(int level);
    int level_ = 0;
};
