#pragma once

#include "engine/render/Node.h"

namespace vm {

// The root of a tree that the director runs. Covers the window; its
// position ignores its anchor.
//
//   Scene* scene = Scene::create();
//   scene->addChild(TitleScreen::create());
//   Director::shared()->replaceRunningScene(scene);
class Scene : public Node {
public:
    static Scene* create();

    Scene();
    bool init() override;
};

}  // namespace vm
