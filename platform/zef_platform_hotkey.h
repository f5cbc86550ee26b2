// A global key: a key with its modifiers that reaches the program whichever window has the
// keyboard focus, as the capture key does.
//
//   cGlobalHotKey key;
//   if (!key.Register({.virtual_key = 44, .shift = true}, [] { ... })) act = false;
//
// The key is grabbed on the root window of DISPLAY through a connection of its own, once
// for each combination of the lock modifiers (Caps, Num and Scroll Lock), so it works
// whatever lock is on. Presses are read on the UI thread's event loop. A grab the server
// refuses (another program holds the key) fails the registration and leaves nothing
// grabbed. Keys are named by the system's virtual-key numbers (44 is Print).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

struct rHotKeySpec {
  int32_t virtual_key = 0;
  bool alt = false, ctrl = false, shift = false, win = false;
};

class cGlobalHotKey {
public:
  cGlobalHotKey();
  ~cGlobalHotKey();
  cGlobalHotKey(const cGlobalHotKey&) = delete;
  cGlobalHotKey& operator=(const cGlobalHotKey&) = delete;

  // Grabs the key; on_pressed runs on the UI thread at each press. False, nothing grabbed,
  // without a display, for a key without an X key, or when the grab is refused.
  bool Register(const rHotKeySpec& key, std::function<void()> on_pressed);
  void Unregister();
  bool Registered() const;

private:
  struct rState;
  std::unique_ptr<rState> mState;
};
