/*
 * Tests the shared Configuration dictionary: the keys it starts with, and how its typed getters
 * convert stored values or fall back to the default given. The fixture destroys the shared
 * instance before and after each case, so every case builds a fresh one, and it destroys the
 * shared autorelease pool stack at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Bool.h"
#include "engine/data/Double.h"
#include "engine/data/Integer.h"
#include "engine/data/String.h"
#include "engine/render/Configuration.h"

using namespace vm;

namespace {

struct ConfigurationTest : ::testing::Test {
    // Clears any instance a previous test left, so keys set there cannot show up here.
    void SetUp() override { Configuration::destroyShared(); }
    void TearDown() override {
        Configuration::destroyShared();
        AutoreleasePoolStack::destroyShared();
    }
};

}  // namespace

TEST_F(ConfigurationTest, StartsWithTheEngineKeysAndNoDriverInfo) {
    Configuration* config = Configuration::shared();
    EXPECT_STREQ(config->getCString("velmora.x.version"), "3.0-alpha0-pre");
    EXPECT_FALSE(config->getBool("velmora.x.compiled_with_profiler", true));
    EXPECT_TRUE(config->getBool("velmora.x.compiled_with_gl_state_cache", false));
    // Driver keys such as gl.vendor are absent until GPU info is gathered, which the next check
    // confirms has not happened.
    EXPECT_EQ(config->getObject("gl.vendor"), nullptr);
    EXPECT_FALSE(config->hasGatheredGPUInfo());
    // The keys the director reads are never stored: their defaults apply.
    EXPECT_EQ(config->getNumber("velmora.x.fps", 60), 60);
    EXPECT_STREQ(config->getCString("velmora.x.gl.projection", "3d"), "3d");
}

TEST_F(ConfigurationTest, GettersConvertByValueKind) {
    Configuration* config = Configuration::shared();
    config->setObject("b", Bool::make(true));
    config->setObject("s0", String::make("0"));
    config->setObject("sNo", String::make("no"));
    config->setObject("s", String::make("2.5x"));
    config->setObject("i", Integer::make(7));
    config->setObject("d", Double::make(0.25));

    EXPECT_TRUE(config->getBool("b", false));
    // "0" reads as false; the next check shows that other text such as "no" reads as true.
    EXPECT_FALSE(config->getBool("s0", true));
    EXPECT_TRUE(config->getBool("sNo", false));  // any text but "", "0", "false"
    EXPECT_TRUE(config->getBool("i", true));     // not a Bool or String: default
    EXPECT_FALSE(config->getBool("i", false));

    EXPECT_STREQ(config->getCString("s", "x"), "2.5x");
    EXPECT_STREQ(config->getCString("i", "x"), "x");

    // The leading number of "2.5x" is taken and the trailing text ignored.
    EXPECT_EQ(config->getNumber("s", -1), 2.5);
    EXPECT_EQ(config->getNumber("i", -1), 7);
    EXPECT_EQ(config->getNumber("d", -1), 0.25);
    // A Bool is not converted to a number, so the default is returned.
    EXPECT_EQ(config->getNumber("b", -1), -1);
    EXPECT_EQ(config->getNumber("missing", -1), -1);

    // Setting null removes the key rather than storing a null value.
    config->setObject("s", nullptr);
    EXPECT_EQ(config->getObject("s"), nullptr);
}
