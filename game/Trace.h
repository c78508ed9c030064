#pragma once

#include <string>

// The game's record of what happened, one line per event: "FRAME EVENT ARGS",
// where FRAME is the number of frames drawn so far (the count that --frames
// and --input use). Tests, replays and bug reports read it; keep the line
// formats stable. Off unless opened, and then every call is a no-op.
//
//   trace::open("-", error);            // stdout
//   trace::event("arrive %d %d", c, r);  // "412 arrive 3 7"
namespace trace {

// "-" writes to stdout. False with a message when the file cannot be written.
bool open(const std::string& path, std::string& error);
// Ends the trace. False with a message when a line could not be written
// (a full disk, /dev/full): the trace is then incomplete. The first such
// line is also reported on stderr when it happens.
bool close(std::string& error);
void close();
bool isOn();
void event(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace trace
