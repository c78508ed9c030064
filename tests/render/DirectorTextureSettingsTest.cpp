/*
 * Checks that starting the director applies two texture settings from the Configuration registry,
 * and that ending it tears down shared singletons. Each case sets the registry keys and then calls
 * Director::shared(), whose init reads them. The fixture ends any running director first and
 * restores Texture2D's static defaults afterwards, because those statics outlive a director.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/data/String.h"
#include "engine/render/Configuration.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

// Each case starts a fresh director, which reads the registry in init.
struct DirectorTextureSettings : test::PoolTest {
    // Ending takes requestEnd followed by a runFrame. The exists() check avoids creating a
    // director only to end it.
    static void endDirector() {
        if (!Director::exists()) return;
        Director* director = Director::shared();
        director->requestEnd();
        director->runFrame();
    }
    void SetUp() override {
        test::PoolTest::SetUp();
        endDirector();
    }
    void TearDown() override {
        endDirector();
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
        Texture2D::setPVRImagesHavePremultipliedAlpha(false);
        test::PoolTest::TearDown();
    }
};

}  // namespace

TEST_F(DirectorTextureSettings, StartUpAppliesThePngFormatAndPvrSetting) {
    struct Case {
        const char* format;  // null: key absent
        const char* pvrPremultiplied;
        PixelFormat expected;
        bool expectedPvr;
    };
    const Case cases[] = {
        {nullptr, nullptr, PixelFormat::RGBA8888, false},
        {"rgba4444", "true", PixelFormat::RGBA4444, true},
        {"rgba5551", "0", PixelFormat::RGB5A1, false},
        {"RGBA4444", nullptr, PixelFormat::AI88, false},  // unknown text leaves the format alone
        {"rgba8888", nullptr, PixelFormat::RGBA8888, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "(absent)");
        // Ends the previous case's director, so Director::shared() below builds a new one and runs
        // init again.
        endDirector();
        // Known non-default values are set first, so an ignored key shows as these values
        // remaining: the "RGBA4444" case keeps AI88 and false stays true.
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AI88);
        Texture2D::setPVRImagesHavePremultipliedAlpha(true);
        Configuration* config = Configuration::shared();
        // A null value removes the key, which is how the absent cases are produced.
        config->setObject("velmora.x.texture.pixel_format_for_png", c.format ? String::make(c.format) : nullptr);
        config->setObject("velmora.x.texture.pvrv2_has_alpha_premultiplied",
                          c.pvrPremultiplied ? String::make(c.pvrPremultiplied) : nullptr);
        Director::shared();
        EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), c.expected);
        EXPECT_EQ(Texture2D::getPVRImagesHavePremultipliedAlpha(), c.expectedPvr);
    }
}

TEST_F(DirectorTextureSettings, TearDownDestroysTheTextureCache) {
    Director::shared();
    TextureCache::shared();
    ASSERT_TRUE(TextureCache::exists());
    endDirector();
    // Ending the director destroys the texture cache and the Configuration instance as well.
    EXPECT_FALSE(TextureCache::exists());
    EXPECT_FALSE(Configuration::exists());
}
