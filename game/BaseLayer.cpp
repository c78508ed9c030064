#include "game/BaseLayer.h"

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/render/SpriteFrameCache.h"

using namespace vm;

bool BaseLayer::init() {
    if (!Layer::init()) return false;
    Director::shared()->trimCaches();
    SpriteFrameCache::shared()->removeUnusedSpriteFrames();
    setKeyboardEnabled(true);
    return true;
}

void BaseLayer::pauseSubtree(Node* node) {
    node->pauseSchedulerAndActions();
    if (Array* children = node->getChildren()) {
        for (uint32_t i = 0; i < children->count(); ++i) {
            Object* child = children->at(i);
            if (!child) break;
            pauseSubtree(static_cast<Node*>(child));
        }
    }
}

void BaseLayer::resumeSubtree(Node* node) {
    node->resumeSchedulerAndActions();
    if (Array* children = node->getChildren()) {
        for (uint32_t i = 0; i < children->count(); ++i) {
            Object* child = children->at(i);
            if (!child) break;
            resumeSubtree(static_cast<Node*>(child));
        }
    }
}

void BaseLayer::handleKey(int32_t keyCode, bool pressed) {
    switch (keyCode) {
        case 38: case 'W': onUp(pressed); break;
        case 40: case 'S': onDown(pressed); break;
        case 37: case 'A': onLeft(pressed); break;
        case 39: case 'D': onRight(pressed); break;
        case 32: case 'L': case 'X': onButtonA(pressed); break;
        case 27: case 'K': case 'Z': onButtonB(pressed); break;
        case 13: onStart(pressed); break;
        case 8: onSelect(pressed); break;
        default: break;
    }
}
