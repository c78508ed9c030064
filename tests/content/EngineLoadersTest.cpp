// The built content read through the engine's own loaders, as the game
// reads it.
#include <gtest/gtest.h>

#include "engine/render/BMFontConfiguration.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "tests/content/ContentFiles.h"
#include "tests/support/GLTestContext.h"

using namespace vm;
using namespace content_test;

namespace {

// Each test ends with the shared sprite-frame, texture and font caches destroyed, so the next test
// loads from disk again.
struct EngineLoaders : test::GLTest {
    void TearDown() override {
        SpriteFrameCache::destroyShared();
        TextureCache::destroyShared();
        BMFontConfiguration::purgeCachedData();
        test::GLTest::TearDown();
    }
};

}  // namespace

TEST_F(EngineLoaders, SheetsLoadWithEveryFrameTheGameLooksUp) {
    for (const ManifestEntry& entry : loadManifest()) {
        if (entry.kind != "sheet") continue;
        // In a sheet line, the first word is the property-list path under the content folder. The
        // remaining words are frame names, each possibly containing "{dir}".
        const std::string sheet = contentDir() + "/" + entry.args[0];
        SpriteFrameCache* cache = SpriteFrameCache::shared();
        cache->addSpriteFramesWithFile(sheet);
        ASSERT_TRUE(cache->isSheetLoaded(sheet)) << sheet;
        for (size_t i = 1; i < entry.args.size(); ++i) {
            for (const std::string& name : expandDirections(entry.args[i])) {
                SpriteFrame* frame = cache->spriteFrameByName(name);
                ASSERT_NE(frame, nullptr) << name << " in " << sheet;
                EXPECT_NE(frame->getTexture(), nullptr) << name;
            }
        }
    }
}

TEST_F(EngineLoaders, FontsLoadWithPrintableAscii) {
    for (const ManifestEntry& entry : loadManifest()) {
        if (entry.kind != "font") continue;
        const std::string path = contentDir() + "/" + entry.args[0];
        BMFontConfiguration* font = BMFontConfiguration::create(path);
        ASSERT_NE(font, nullptr) << path;
        // Every printable ASCII character from 32 to 126 must exist. The second and third words of
        // a font line bound the common line height.
        for (uint32_t c = 32; c <= 126; ++c) EXPECT_TRUE(font->hasCharacter(c)) << path << " lacks " << c;
        EXPECT_GE(font->commonHeight(), std::stoi(entry.args[1])) << path;
        EXPECT_LE(font->commonHeight(), std::stoi(entry.args[2])) << path;
    }
}
