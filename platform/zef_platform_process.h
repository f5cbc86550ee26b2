// Starting another program that outlives us: the program file itself with its arguments as
// they are, never through a shell, so no text of an argument is read as a command. Also
// the system's words for the error number a failed system call left.
//
//   if (!process_start_detached("/home/ann/.local/share/Pictavon/Updates/setup", {"-update"})) ...
//
// The start is done by a starter, by default the platform's detached start; a test puts a
// recording one in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Receives the program and its arguments; answers whether the program started.
using tProcessStarter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// Replaces the starter; an empty one restores the platform's. Answers the one it replaced
// (empty when that was the platform's). Any thread, but not while a start runs.
tProcessStarter process_starter_set(tProcessStarter starter);

// Starts the program detached, in its own folder; false when it could not be started (a
// missing file, one that is not executable, an empty name), with the system's error number
// of the failure in error_number when given (0 after a start).
bool process_start_detached(const std::string& program, const std::vector<std::string>& arguments,
                            int32_t* error_number = nullptr);

// What the system says of an error number ("Permission denied", "File too large"), in the
// language of the locale; the reason a message gives after a failed system call.
std::string system_error_text(int32_t error_number);
