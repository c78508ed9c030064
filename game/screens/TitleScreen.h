#pragma once

#include "game/BaseLayer.h"

// The main menu. (Being built: for now a dark screen.)
class TitleScreen : public BaseLayer {
public:
    static TitleScreen* create();
    bool init() override;
    std::string traceName() const override { return "Title"; }
};
