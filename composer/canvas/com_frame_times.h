// Frame times of the editing canvas, for measuring how smoothly it follows a drag on a real
// display. Off unless the environment variable PICTAVON_FRAME_TIMES names a file; then each
// paint of the canvas appends one line to it:
//
//   <paint µs> <input µs>
//
// the paint's own time (the overlay rendered, the layers composed, the picture drawn into
// the window's backing store; the X server's copy of it comes later, outside) and the time
// the canvas spent since the paint before on the pointer moves (the entry moved, the fields
// and overlay asked to follow) and on composing ahead of the paint (the overlay rendered, the
// layers composed where it changed). Their sum is the canvas's work on the UI thread for
// that frame. Each line is flushed as it is written, so a reader
// sees the frames while the program runs. Off, it costs the canvas one null test per event.
//
//   mFrameTimes = cFrameTimes::FromEnvironment();   // null: off
//   if (mFrameTimes) mFrameTimes->Painted(std::chrono::steady_clock::now() - start);
//
// UI thread only.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

class cFrameTimes {
public:
  static constexpr const char* cnVariable = "PICTAVON_FRAME_TIMES";

  // Null when the variable is unset or empty, or its file does not open for appending.
  static std::unique_ptr<cFrameTimes> FromEnvironment();
  // Appends to the file (made with mode 0600 when missing); null when it does not open.
  static std::unique_ptr<cFrameTimes> Open(const std::string& file_name);
  ~cFrameTimes();
  cFrameTimes(const cFrameTimes&) = delete;
  cFrameTimes& operator=(const cFrameTimes&) = delete;

  // Work on pointer input since the last paint.
  void AddInput(std::chrono::steady_clock::duration spent) { mInput += spent; }
  // Writes the paint's line and starts the next frame's input at 0.
  void Painted(std::chrono::steady_clock::duration paint);

private:
  explicit cFrameTimes(std::FILE* file) : mFile(file) {}

  std::FILE* mFile;
  std::chrono::steady_clock::duration mInput{};
};
