#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/input/KeyboardDispatcher.h"

using vm::KeyboardDispatcher;

namespace {

// A screen's receivers: they log "<name> press|release <code>".
struct Screen {
    std::string name;
    std::vector<std::string>* log;
    void install(KeyboardDispatcher& d) {
        // Heap state captured by value: if the dispatcher destroyed the
        // running callable, AddressSanitizer would catch the use below.
        auto label = std::make_shared<std::string>(name);
        auto* out = log;
        d.setPressReceiver([label, out](int k) { out->push_back(*label + " press " + std::to_string(k)); });
        d.setReleaseReceiver([label, out](int k) { out->push_back(*label + " release " + std::to_string(k)); });
    }
};

struct KeyboardDispatcherTest : ::testing::Test {
    KeyboardDispatcher* dispatcher = new KeyboardDispatcher();
    std::vector<std::string> log;
    ~KeyboardDispatcherTest() override { dispatcher->release(); }
};

}  // namespace

TEST_F(KeyboardDispatcherTest, PressesAndReleasesReachTheLastInstalledReceivers) {
    Screen{"title", &log}.install(*dispatcher);
    Screen{"cave", &log}.install(*dispatcher);
    EXPECT_TRUE(dispatcher->dispatchKey(39, true));
    EXPECT_TRUE(dispatcher->dispatchKey(39, true));
    EXPECT_TRUE(dispatcher->dispatchKey(39, false));
    EXPECT_EQ(log, (std::vector<std::string>{"cave press 39", "cave press 39", "cave release 39"}));
}

TEST_F(KeyboardDispatcherTest, WithoutReceiversKeysAreDropped) {
    EXPECT_FALSE(dispatcher->dispatchKey(27, true));
    EXPECT_FALSE(dispatcher->dispatchKey(27, false));
    Screen{"title", &log}.install(*dispatcher);
    dispatcher->setPressReceiver({});
    dispatcher->setReleaseReceiver({});
    EXPECT_FALSE(dispatcher->dispatchKey(27, true));
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyboardDispatcherTest, APressWithOnlyAReleaseReceiverGoesToIt) {
    dispatcher->setReleaseReceiver([this](int k) { log.push_back("release " + std::to_string(k)); });
    EXPECT_TRUE(dispatcher->dispatchKey(13, true));
    EXPECT_EQ(log, std::vector<std::string>{"release 13"});
}

TEST_F(KeyboardDispatcherTest, AReceiverReplacingTheReceiversFinishesAndTheNextKeyGoesToTheNewOnes) {
    // The title screen's key handler creates the next screen, which takes
    // the keyboard over while the old handler is still running.
    auto label = std::make_shared<std::string>("title");
    dispatcher->setPressReceiver([this, label](int k) {
        Screen{"story", &log}.install(*dispatcher);
        log.push_back(*label + " press " + std::to_string(k));
    });
    dispatcher->setReleaseReceiver([this, label](int k) { log.push_back(*label + " release " + std::to_string(k)); });
    label.reset();

    EXPECT_TRUE(dispatcher->dispatchKey(13, true));
    // The Return key is let go after the screen changed: the new screen
    // gets the release, the old one never does.
    EXPECT_TRUE(dispatcher->dispatchKey(13, false));
    EXPECT_TRUE(dispatcher->dispatchKey(32, true));
    EXPECT_EQ(log, (std::vector<std::string>{"title press 13", "story release 13", "story press 32"}));
}
