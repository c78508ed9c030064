/*
 * Checks the path from the view's touch entry points to the director's touch dispatcher and on to
 * targeted and standard delegates. Input arrives as raw touch calls, mouse messages or SDL finger
 * events. Receiver logs each call into the fixture's log. Its touchBegan claims a touch only when
 * the touch's id is in claims. Its onEvent lets a test add or remove registrations during a
 * delivery. The tests cover offer order by priority, duplicate registration and retain counts, and
 * claiming and swallowing. They also cover changes deferred until delivery ends, mapping the mouse
 * through a letterboxed viewport, and turning SDL finger events into touch messages.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/data/Set.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/input/TargetedTouchHandler.h"
#include "engine/platform/input/Touch.h"
#include "engine/platform/input/TouchDelegate.h"
#include "engine/platform/input/TouchDispatcher.h"
#include "tests/support/ViewFixture.h"

using namespace vm;

namespace {

// Collecting into a std::set sorts the ids, so the text does not depend on Set's iteration order:
// touches 1 and 0 give "0,1".
std::string idsOf(Set* touches) {
    std::set<int> ids;
    for (Object* t : *touches) ids.insert(static_cast<Touch*>(t)->getId());
    std::string out;
    for (int id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

// Writes every call it gets into a shared log, e.g. "A began 0" (one touch,
// targeted) or "S began 0,1" (a set, standard).
struct Receiver : Object, TouchDelegate {
    Receiver(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}

    bool touchBegan(Touch* t, Event*) override {
        note("began", std::to_string(t->getId()));
        if (onEvent) onEvent();
        // Returning true claims the touch; only the claimant then receives its later phases.
        return claims.count(t->getId()) > 0;
    }
    void touchMoved(Touch* t, Event*) override { note("moved", std::to_string(t->getId())); }
    void touchEnded(Touch* t, Event*) override { note("ended", std::to_string(t->getId())); }
    void touchCancelled(Touch* t, Event*) override { note("cancelled", std::to_string(t->getId())); }
    void touchesBegan(Set* s, Event*) override {
        note("began", idsOf(s));
        if (onEvent) onEvent();
    }
    void touchesMoved(Set* s, Event*) override { note("moved", idsOf(s)); }
    void touchesEnded(Set* s, Event*) override {
        note("ended", idsOf(s));
        // Keeps the last touch's location; with a single touch this is simply where it ended.
        for (Object* t : *s) lastLocation = static_cast<Touch*>(t)->getLocation();
    }
    void touchesCancelled(Set* s, Event*) override { note("cancelled", idsOf(s)); }

    void note(const char* what, const std::string& ids) { log->push_back(name + " " + what + " " + ids); }

    std::string name;
    std::vector<std::string>* log;
    std::set<int> claims;
    std::function<void()> onEvent;  // runs inside the began call
    Point lastLocation;
};

struct TouchDispatch : test::ViewFixture {
    void TearDown() override {
        test::ViewFixture::TearDown();
        for (Receiver* r : made) r->release();
        made.clear();
        // Clearing the log lets tests that call TearDown and SetUp inside a loop start each case
        // with an empty log.
        log.clear();
    }
    Receiver* receiver(const char* name) {
        made.push_back(new Receiver(name, &log));
        return made.back();
    }
    // Platform ids in frame pixels; every touch at (10, 10).
    void begin(std::vector<intptr_t> ids) { call(&EGLView::beginTouches, ids); }
    void move(std::vector<intptr_t> ids) { call(&EGLView::moveTouches, ids); }
    void end(std::vector<intptr_t> ids) { call(&EGLView::endTouches, ids); }
    void call(void (EGLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]),
              const std::vector<intptr_t>& ids) {
        // One vector serves as both x and y, which puts every touch at (10, 10) in frame pixels.
        std::vector<float> pos(ids.size(), 10.0f);
        (view->*phase)(static_cast<int>(ids.size()), ids.data(), pos.data(), pos.data());
    }
    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
    std::vector<Receiver*> made;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(TouchDispatch, DirectorMakesItsDispatcherTheViewsReceiver) {
    EXPECT_EQ(view->getTouchReceiver(), Director::shared()->getTouchDispatcher());
    Receiver* s = receiver("S");
    touches->addStandardDelegate(s, 0);
    begin({7});
    // Platform id 7 arrives as touch id 0.
    EXPECT_EQ(takeLog(), (Log{"S began 0"}));

    // With event dispatch turned off, the end of touch 7 reaches no delegate.
    touches->setDispatchEvents(false);
    end({7});
    EXPECT_EQ(takeLog(), Log{});
}

TEST_F(TouchDispatch, TargetedReceiversAreOfferedTouchesByPriorityThenNewestFirst) {
    const struct {
        const char* name;
        int32_t priority;
    } added[] = {{"A", 0}, {"B", -1}, {"C", 0}, {"D", 5}, {"E", -1}};
    for (const auto& a : added) touches->addTargetedDelegate(receiver(a.name), a.priority, true);
    begin({1});
    // Lower priority comes first, and within a priority the newest comes first: E and B at -1,
    // then C and A at 0, then D at 5. Nobody claims, so every receiver is offered the touch
    // despite swallowing.
    EXPECT_EQ(takeLog(), (Log{"E began 0", "B began 0", "C began 0", "A began 0", "D began 0"}));
}

TEST_F(TouchDispatch, AddingADelegateTwiceKeepsTheFirstRegistration) {
    Receiver* a = receiver("A");
    Receiver* b = receiver("B");
    touches->addTargetedDelegate(a, 5, false);
    touches->addTargetedDelegate(b, 3, false);
    // Each repeat registration of A is ignored: the kept targeted handler still has priority 5 and
    // does not swallow, and there is still only one standard entry.
    touches->addTargetedDelegate(a, 1, true);
    touches->addStandardDelegate(a, 0);
    touches->addStandardDelegate(a, -4);
    ASSERT_EQ(touches->targetedHandlers().count(), 2u);
    ASSERT_EQ(touches->standardHandlers().count(), 1u);
    // Index 1 because the handlers are ordered by priority: B at 3 comes before A at 5.
    auto* kept = static_cast<TargetedTouchHandler*>(touches->targetedHandlers().at(1));
    EXPECT_EQ(kept->getDelegate(), a);
    EXPECT_EQ(kept->getPriority(), 5);
    EXPECT_FALSE(kept->isSwallowingTouches());
    // The registration retains the delegate: one reference per handler.
    EXPECT_EQ(a->retainCount(), 3);
    touches->removeTouchDelegate(a);
    // A single removal drops both of A's registrations, leaving only the reference from new.
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(touches->targetedHandlers().count(), 1u);
    EXPECT_EQ(touches->standardHandlers().count(), 0u);
}

TEST_F(TouchDispatch, ClaimedTouchFollowsItsClaimantAndSwallowingHidesIt) {
    struct Case {
        bool swallows;
        Log began, moved, ended;
    };
    // A claims touch 0. When A swallows, B and S never see touch 0. When A does not swallow, touch
    // 0 goes on to B and S as well. Touch 1 is claimed by nobody, so it reaches everyone in both
    // cases. Targeted receivers are offered one touch at a time, and S then gets the remaining
    // touches as one set.
    const Case cases[] = {
        {true,
         {"A began 0", "A began 1", "B began 1", "S began 1"},
         {"A moved 0", "S moved 1"},
         {"A ended 0", "S ended 1"}},
        {false,
         {"A began 0", "B began 0", "A began 1", "B began 1", "S began 0,1"},
         {"A moved 0", "S moved 0,1"},
         {"A ended 0", "S ended 0,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swallows ? "swallowing" : "not swallowing");
        // Restarts the fixture so each case gets a fresh dispatcher, receivers and touch ids.
        TearDown();
        SetUp();
        Receiver* a = receiver("A");
        a->claims = {0};
        touches->addTargetedDelegate(a, -1, c.swallows);
        touches->addTargetedDelegate(receiver("B"), 0, true);
        touches->addStandardDelegate(receiver("S"), 0);
        begin({40, 41});
        EXPECT_EQ(takeLog(), c.began);
        move({40, 41});
        // Only A, the claimant, gets moves for touch 0. B claimed nothing and gets no moves; S
        // gets whatever touches are still in the set.
        EXPECT_EQ(takeLog(), c.moved);
        end({40, 41});
        EXPECT_EQ(takeLog(), c.ended);
        auto* handler = static_cast<TargetedTouchHandler*>(touches->targetedHandlers().at(0));
        // Index 0 is A at priority -1.
        EXPECT_EQ(handler->getClaimedTouches()->count(), 0u) << "the claim ends with the touch";
    }
}

TEST_F(TouchDispatch, ChangesDuringDeliveryWaitUntilItIsOverRemovalsFirst) {
    Receiver* a = receiver("A");
    Receiver* b = receiver("B");
    Receiver* c = receiver("C");
    Receiver* s = receiver("S");
    // A leaves and brings B in ahead of everyone; S leaves and brings A
    // back as a standard receiver.
    a->onEvent = [&] {
        touches->removeTouchDelegate(a);
        touches->addTargetedDelegate(b, -10, false);
        EXPECT_TRUE(touches->isDispatching());
        // Inside the delivery the count is still 2 (A and C): the removal of A and the addition of
        // B both wait.
        EXPECT_EQ(touches->targetedHandlers().count(), 2u);
    };
    s->onEvent = [&] {
        touches->removeTouchDelegate(s);
        touches->addStandardDelegate(a, 0);
    };
    touches->addTargetedDelegate(a, 0, false);
    touches->addTargetedDelegate(c, 1, false);
    touches->addStandardDelegate(s, 0);
    begin({3});
    // A is still called this time, since its removal waits, and B is not yet called.
    EXPECT_EQ(takeLog(), (Log{"A began 0", "C began 0", "S began 0"}));
    EXPECT_FALSE(touches->isDispatching());

    a->onEvent = nullptr;
    begin({4});
    // The first touch was never ended, so this touch takes id 1. B now leads at -10 and C follows.
    // A comes back only as a standard receiver, because S's removal was applied before A was
    // added.
    EXPECT_EQ(takeLog(), (Log{"B began 1", "C began 1", "A began 1"}));
}

TEST_F(TouchDispatch, LastRequestDuringDeliveryDecides) {
    Receiver* a = receiver("A");
    Receiver* b = receiver("B");
    Receiver* c = receiver("C");
    touches->addTargetedDelegate(a, 0, false);
    touches->addTargetedDelegate(b, 1, false);
    // A moves itself behind B; then everything is cleared and C alone comes
    // in.
    a->onEvent = [&] {
        touches->removeTouchDelegate(a);
        // Removing A and then adding it again in the same delivery leaves A registered at priority
        // 2, behind B.
        touches->addTargetedDelegate(a, 2, false);
    };
    begin({1});
    EXPECT_EQ(takeLog(), (Log{"A began 0", "B began 0"}));
    a->onEvent = nullptr;
    begin({2});
    EXPECT_EQ(takeLog(), (Log{"B began 1", "A began 1"}));

    b->onEvent = [&] {
        touches->removeAllTouchDelegates();
        touches->addStandardDelegate(c, 0);
    };
    begin({3});
    // A is still called after B in this delivery. The clearing waits until the delivery ends and
    // is applied before C is added, so C remains.
    EXPECT_EQ(takeLog(), (Log{"B began 2", "A began 2"}));
    b->onEvent = nullptr;
    EXPECT_EQ(touches->targetedHandlers().count(), 0u);
    ASSERT_EQ(touches->standardHandlers().count(), 1u);
    begin({4});
    EXPECT_EQ(takeLog(), (Log{"C began 3"}));
}

TEST_F(TouchDispatch, LeftButtonPressInsideTheViewportBecomesTouchZero) {
    struct Case {
        float designWidth, designHeight;  // 0: the game's settings
        int x, y;                         // client pixels, y down
        bool inside;
        Point location;                   // design points, y down
    };
    // The default frame is 160×144 and client pixels are halved: (100, 40) gives (50, 20), and y
    // 287 gives 143.5, still inside. Pillarbox case: 160/40 = 4 and 144/72 = 2, so the scale is 2
    // and the viewport is 80 wide, starting at (160-80)/2 = 40. Client (100, 20) gives frame (50,
    // 10), which gives design ((50-40)/2, 10/2) = (5, 5).
    const Case cases[] = {
        {0, 0, 100, 40, true, {50, 20}},
        {0, 0, 0, 287, true, {0, 143.5f}},
        // Pillarbox: design 40×72 at scale 2, frame columns 40..120.
        {40, 72, 100, 20, true, {5, 5}},
        {40, 72, 60, 100, false, {}},
        {40, 72, 250, 100, false, {}},
        // Letterbox: design 80×40 at scale 2, frame rows 32..112 counted
        // from the bottom of the frame.
        {80, 40, 40, 80, true, {10, 4}},
        {80, 40, 40, 20, false, {}},
        {80, 40, 40, 270, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "design " << c.designWidth << "x" << c.designHeight << " at " << c.x
                                        << "," << c.y);
        TearDown();
        SetUp();
        if (c.designWidth > 0) setDesignResolution(c.designWidth, c.designHeight, EGLViewProtocol::ShowAll);
        Receiver* s = receiver("S");
        touches->addStandardDelegate(s, 0);
        // handleMessage returns true for a left-button press or release even when it falls outside
        // the viewport and makes no touch.
        EXPECT_TRUE(view->handleMessage(Message::mouse(Message::LeftButtonDown, c.x, c.y, Message::MkLButton)));
        EXPECT_TRUE(view->handleMessage(Message::mouse(Message::LeftButtonUp, c.x, c.y, 0)));
        if (c.inside) {
            EXPECT_EQ(takeLog(), (Log{"S began 0", "S ended 0"}));
            EXPECT_EQ(s->lastLocation, c.location);
        } else {
            EXPECT_EQ(takeLog(), Log{});
        }
    }
}

TEST_F(TouchDispatch, FingerEventsArriveAsTouchMessagesInClientPixels) {
    touches->addStandardDelegate(receiver("S"), 0);
    MessagePump& pump = MessagePump::shared();
    Message m;
    // Empties the queue of pending events first, so only the three pushed below are counted.
    while (pump.poll(m)) {
    }
    auto finger = [&](Uint32 type, float x, float y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        // The window id ties the event to the view's window.
        e.tfinger.windowID = SDL_GetWindowID(view->getWindowHandle());
        e.tfinger.fingerId = 77;
        e.tfinger.x = x;
        e.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    finger(SDL_FINGERDOWN, 0.25f, 0.5f);
    finger(SDL_FINGERMOTION, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 0.5f, 0.75f);
    std::vector<Message> got;
    while (pump.poll(m)) got.push_back(m);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, Message::Touch);
    EXPECT_EQ(got[0].code, 77);
    EXPECT_EQ(got[0].touchPhase, Message::TouchDown);
    // Normalised finger positions are scaled to client pixels: 0.25 × 320 = 80 and 0.5 × 288 =
    // 144, and below, 0.75 × 288 = 216.
    EXPECT_EQ(got[0].x, 80);
    EXPECT_EQ(got[0].y, 144);
    EXPECT_EQ(got[1].touchPhase, Message::TouchMove);
    EXPECT_EQ(got[2].touchPhase, Message::TouchUp);
    EXPECT_EQ(got[2].y, 216);

    for (const Message& message : got) pump.dispatch(message);
    // SDL finger 77 becomes touch id 0 once dispatched.
    EXPECT_EQ(takeLog(), (Log{"S began 0", "S moved 0", "S ended 0"}));
}
