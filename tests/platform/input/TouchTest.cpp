/*
 * Checks the view's own touch bookkeeping. It hands out touch ids from five slots and turns frame
 * pixels into design points. On the shared test view it also treats the left mouse button alone as
 * touch zero. Recorder logs each delivered set and keeps retained references to the touches of the
 * last delivery, so a test can inspect the Touch objects after the call returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Set.h"
#include "engine/platform/input/EGLTouchDelegate.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/input/Touch.h"
#include "tests/support/TestView.h"

using namespace vm;

namespace {

using test::PlainView;

// Records "<phase> <id>@<x>,<y>" for each touch of each delivery, and keeps
// the touches of the last delivery.
struct Recorder : EGLTouchDelegate {
    std::vector<std::string> log;
    std::vector<Touch*> last;
    // The recorder releases the touches it still holds on destruction.
    ~Recorder() override { forget(); }
    void forget() {
        for (Touch* t : last) t->release();
        last.clear();
    }
    void record(const char* phase, Set* touches) {
        // Dropping the previous delivery first keeps only the latest touches. Each touch is
        // retained, so it outlives the delivery.
        forget();
        for (Object* o : *touches) {
            auto* t = static_cast<Touch*>(o);
            t->retain();
            last.push_back(t);
            char text[64];
            std::snprintf(text, sizeof text, "%s %d@%g,%g", phase, t->getId(), t->getLocation().x,
                          t->getLocation().y);
            log.push_back(text);
        }
    }
    void touchesBegan(Set* t, Event*) override { record("began", t); }
    void touchesMoved(Set* t, Event*) override { record("moved", t); }
    void touchesEnded(Set* t, Event*) override { record("ended", t); }
    void touchesCancelled(Set* t, Event*) override { record("cancelled", t); }
};

// Sends a single touch; a phase name other than the four listed does nothing.
void touch(EGLViewProtocol& view, const char* phase, intptr_t id, float x, float y) {
    std::string p = phase;
    if (p == "begin") view.beginTouches(1, &id, &x, &y);
    if (p == "move") view.moveTouches(1, &id, &x, &y);
    if (p == "end") view.endTouches(1, &id, &x, &y);
    if (p == "cancel") view.cancelTouches(1, &id, &x, &y);
}

}  // namespace

TEST(Touches, FiveSlotsAndTheFirstFreeSlotIsTheId) {
    PlainView view;
    view.setFrameSize(160, 144);
    Recorder receiver;
    view.setTouchReceiver(&receiver);

    intptr_t ids[6] = {100, 101, 102, 103, 104, 105};
    float xs[6] = {1, 2, 3, 4, 5, 6};
    float ys[6] = {0, 0, 0, 0, 0, 0};
    // Ids 100 to 104 take slots 0 to 4; 105 finds no free slot.
    view.beginTouches(6, ids, xs, ys);
    // The sixth is ignored; so is a second begin of an id already down.
    EXPECT_EQ(receiver.log.size(), 5u);
    receiver.log.clear();
    touch(view, "begin", 102, 9, 9);
    EXPECT_TRUE(receiver.log.empty());

    touch(view, "end", 102, 30, 40);
    // Platform id 102 sits in slot 2. No design resolution is set, and the location comes back
    // unchanged as 30,40.
    EXPECT_EQ(receiver.log, std::vector<std::string>{"ended 2@30,40"});
    touch(view, "move", 102, 1, 1);  // no longer down
    // Id 200 gets slot 2, the lowest free slot, just released by 102.
    touch(view, "begin", 200, 7, 8);
    touch(view, "cancel", 101, 0, 0);
    // Cancelling 101 freed slot 1, so 201 takes it.
    touch(view, "begin", 201, 5, 5);
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"ended 2@30,40", "began 2@7,8", "cancelled 1@0,0",
                                                      "began 1@5,5"}));
    // The receiver is detached before the recorder goes out of scope.
    view.setTouchReceiver(nullptr);
}

TEST(Touches, PositionsBecomeDesignPointsWithPreviousAndStartPoints) {
    PlainView view;
    view.setFrameSize(480, 320);
    view.setDesignResolution(240, 240, EGLViewProtocol::ShowAll);  // scale 4/3, viewport x 80
    Recorder receiver;
    view.setTouchReceiver(&receiver);
    touch(view, "begin", 7, 80, 0);
    touch(view, "move", 7, 120, 40);
    touch(view, "move", 7, 160, 80);
    ASSERT_EQ(receiver.last.size(), 1u);
    Touch* t = receiver.last[0];
    EXPECT_EQ(t->getId(), 0);
    // The start point stays at the begin position: frame x 80 is the viewport's left edge, so the
    // design point is 0.
    EXPECT_EQ(t->getStartLocation(), Point(0, 0));
    EXPECT_FLOAT_EQ(t->getPreviousLocation().x, 30);
    EXPECT_FLOAT_EQ(t->getPreviousLocation().y, 30);
    // (160-80) × 3/4 = 60 and 80 × 3/4 = 60. The previous move (120, 40) gives 30,30 the same way.
    EXPECT_FLOAT_EQ(t->getLocation().x, 60);
    EXPECT_FLOAT_EQ(t->getLocation().y, 60);
    view.setTouchReceiver(nullptr);
}

TEST(Touches, TheLeftMouseButtonAloneActsAsTouchZero) {
    EGLView* view = test::testView();
    ASSERT_NE(view, nullptr);
    // The test view is shared, so its receiver is restored at the end.
    EGLTouchDelegate* saved = view->getTouchReceiver();
    Recorder receiver;
    view->setTouchReceiver(&receiver);
    // The message is posted and the queue drained through dispatch, so it takes the same route as
    // a message from the window.
    auto deliver = [](Message m) {
        MessagePump& pump = MessagePump::shared();
        pump.post(m);
        while (pump.poll(m)) pump.dispatch(m);
    };

    // With Shift also down it is not a touch.
    deliver(Message::mouse(Message::LeftButtonDown, 40, 60, Message::MkLButton | Message::MkShift));
    // The following move with the left button held is still not a touch, because no touch began.
    deliver(Message::mouse(Message::MouseMove, 50, 60, Message::MkLButton));
    EXPECT_TRUE(receiver.log.empty());

    // Client pixels at zoom 2 become frame pixels, then design points.
    deliver(Message::mouse(Message::LeftButtonDown, 40, 60, Message::MkLButton));
    deliver(Message::mouse(Message::MouseMove, 44, 62, Message::MkLButton));
    // With the right button also held, this move is not delivered.
    deliver(Message::mouse(Message::MouseMove, 46, 62, Message::MkLButton | Message::MkRButton));
    deliver(Message::mouse(Message::LeftButtonUp, 48, 64, 0));
    // After the release, a move with the left button flagged no longer produces a touch.
    deliver(Message::mouse(Message::MouseMove, 50, 66, Message::MkLButton));
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"began 0@20,30", "moved 0@22,31", "ended 0@24,32"}));

    view->setTouchReceiver(saved);
}
