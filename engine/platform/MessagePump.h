#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>

#include "engine/platform/Gamepads.h"
#include "engine/platform/Message.h"

union SDL_Event;

namespace vm {

// The program's message queue: SDL events translated into Messages, plus
// messages posted by the program itself, by tests and by input scripts.
// Window messages are dispatched to the window procedure the view routes
// here; audio notifications to the audio device (or to a handler installed
// in its place). Both run on the main thread, between frames. Game
// controllers arrive as the key messages of the keys they stand for (see
// Gamepads), held buttons repeating while the queue is polled.
//
//   MessagePump& pump = MessagePump::shared();
//   pump.post(Message::keyDown(VirtualKeys::Escape));
//   Message m;
//   while (pump.poll(m) && m.kind != Message::Quit) pump.dispatch(m);
//
// Audio threads report through the static postAudioNotify(), which only
// touches SDL's thread-safe event queue.
class MessagePump {
public:
    using WindowProcedure = std::function<void(const Message&)>;
    using AudioNotifyHandler = std::function<void(int id)>;

    static MessagePump& shared();
    static bool exists();
    static void destroyShared();

    // Takes the next message without waiting; false when the queue is empty.
    bool poll(Message& out);
    // Appends a message to the queue.
    void post(const Message& message);
    void postQuit(int exitCode) { post(Message::quit(exitCode)); }
    // Delivers a message: thread messages to their handler (a quit is not
    // delivered anywhere), window messages to the routed window procedure.
    void dispatch(const Message& message);
    // Delivers a message at once, without queueing it.
    void send(const Message& message) { dispatch(message); }
    // Waits until a message is available or the timeout passes; returns
    // whether one is available. Does not remove it.
    bool waitForMessage(int timeoutMilliseconds);

    // Routes window messages for windowId (0 matches any) to procedure; an
    // empty procedure stops routing.
    void setWindowProcedure(uint32_t windowId, WindowProcedure procedure);
    const WindowProcedure& windowProcedure() const { return windowProcedure_; }
    uint32_t routedWindowId() const { return routedWindowId_; }

    // Replaces the audio device as receiver of audio notifications; an
    // empty handler gives them back to the device.
    void setAudioNotifyHandler(AudioNotifyHandler handler) { audioNotifyHandler_ = std::move(handler); }
    // The SDL user event type that carries audio notifications (id in the
    // event's `code`): the audio device's. Safe from any thread.
    static uint32_t audioNotifyEventType();
    // Queues an audio notification; callable from the audio thread. False
    // when the queue is not running.
    static bool postAudioNotify(int id);

    // Key state as of the messages dispatched so far, like the Win32 key
    // state of the thread.
    bool isKeyDown(int virtualKey) const { return keysDown_.count(virtualKey) != 0; }
    bool isShiftDown() const;

    // The controllers, as key messages.
    const Gamepads& gamepads() const { return gamepads_; }

private:
    MessagePump();
    ~MessagePump();
    void translate(const SDL_Event& event);
    void pushChar(uint32_t windowId, int32_t codePoint);
    void trackKey(const Message& message);

    std::deque<Message> queue_;
    WindowProcedure windowProcedure_;
    uint32_t routedWindowId_ = 0;
    AudioNotifyHandler audioNotifyHandler_;
    std::set<int> keysDown_;
    std::set<int> systemKeysDown_;  // keys whose press was a system key
    int32_t mouseButtons_ = 0;
    bool sdlEvents_ = false;
    bool controllers_ = false;
    Gamepads gamepads_;
};

}  // namespace vm
