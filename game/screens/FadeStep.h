#pragma once

#include "engine/actions/TintTo.h"
#include "engine/render/Color.h"

// The handheld cannot blend colours: a fade is a walk through the palette,
// one instant tint per shade, with delays between the steps.
//
//   label->runAction(Sequence::create({fadeStep(palette::dark), DelayTime::create(0.25f), ...}));
inline vm::TintTo* fadeStep(vm::Color3B shade) { return vm::TintTo::create(0, shade.r, shade.g, shade.b); }
