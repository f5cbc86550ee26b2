// The keyboard-hook library: Enter and Escape for the interactive capture overlay, whatever
// window has the keyboard focus. Built as its own shared library (libBorvath.so, beside the
// program) that links only system libraries, and loaded by the program with dlopen by its
// absolute path; the program reaches it only through the exports below.
//
//   BorvathSetTarget(post_to_overlay, overlay);   // where confirm and cancel go
//   if (BorvathInstall() == BORVATH_INSTALLED) {
//     ... the overlay's loop runs; Enter posts BORVATH_CONFIRM, Escape BORVATH_CANCEL ...
//     BorvathRemove();
//   }
//   BorvathSetTarget(nullptr, nullptr);
//
// The hook is the library's own key grab: Return, KP_Enter and Escape are grabbed on the
// root window with every combination of the lock modifiers (Caps, Num and Scroll Lock), on a
// connection of the library's own, so those keys reach no other window while the hook is
// installed; all other keys pass untouched. A thread of the library reads the grabbed key
// events and hands each to GlobalBorvath as (BORVATH_HC_ACTION, virtual-key code, flags):
// flag bit 0 is set on the first press and on the release, clear on an autorepeated press;
// bit 30 is the key's previous state (down), bit 31 set on the release.
//
// GlobalBorvath, the hook procedure (callable directly, from any thread):
//   - without a target: answers 0 and posts nothing;
//   - a code below 0, or another code than BORVATH_HC_ACTION (BORVATH_HC_NOREMOVE): 0;
//   - BORVATH_HC_ACTION with Return (13) or Escape (27): the key is handled and answers 1;
//     with flag bit 0 set it also posts BORVATH_CONFIRM (Return) or BORVATH_CANCEL (Escape)
//     through the target's post call;
//   - any other key: 0.
// There is no chain of hooks here, so where a chain's answer would stand the answer is 0.
//
// The post call runs on the calling thread (the library's reader thread for real keys)
// under the library's lock, so once BorvathSetTarget(nullptr, ...) has returned, no post
// is running or will run for the old target.
#pragma once

#include <cstdint>

extern "C" {

enum : int32_t {
  BORVATH_HC_ACTION = 0,
  BORVATH_HC_NOREMOVE = 3,
};

enum : uint32_t {
  BORVATH_VK_RETURN = 13,
  BORVATH_VK_ESCAPE = 27,
};

// What the post call carries: the overlay's cancel and confirm messages.
enum : uint32_t {
  BORVATH_CANCEL = 1124,
  BORVATH_CONFIRM = 1125,
};

// Flags of a key event.
enum : uint32_t {
  BORVATH_FLAG_FIRST = 1u,            // first press or release
  BORVATH_FLAG_WAS_DOWN = 1u << 30,   // the key was down before this event
  BORVATH_FLAG_RELEASE = 1u << 31,    // the key goes up
};

// Results of BorvathInstall.
enum : int32_t {
  BORVATH_INSTALLED = 0,
  BORVATH_NO_DISPLAY = 1,     // no X display could be opened
  BORVATH_NO_KEYS = 2,        // none of the three keys is on the keyboard map
  BORVATH_KEY_TAKEN = 3,      // another client holds a grab of one of them (BadAccess)
  BORVATH_NO_THREAD = 4,      // the reader thread could not be started
  BORVATH_ALREADY = 5,        // installed already
};

typedef void (*tBorvathPost)(void* context, uint32_t message);

int32_t GlobalBorvath(int32_t code, uint32_t virtual_key, uint32_t flags);
// Registers where confirm and cancel go; null post: none. Waits for a post in progress.
void BorvathSetTarget(tBorvathPost post, void* context);
// Grabs the keys and starts the reader; on any failure nothing stays grabbed.
int32_t BorvathInstall(void);
// Stops the reader and releases the grabs; nothing when not installed.
void BorvathRemove(void);

typedef int32_t (*tGlobalBorvath)(int32_t code, uint32_t virtual_key, uint32_t flags);
typedef void (*tBorvathSetTarget)(tBorvathPost post, void* context);
typedef int32_t (*tBorvathInstall)(void);
typedef void (*tBorvathRemove)(void);
}
