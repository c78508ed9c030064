#pragma once

#include "game/BaseLayer.h"

// The closing story after the last level. (Being built: for now a dark screen.)
class GameEnd : public BaseLayer {
public:
    static GameEnd* create();
    bool init() override;
    std::string traceName() const override { return "GameEnd"; }
};
