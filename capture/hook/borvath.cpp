#include "capture/hook/borvath.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// ---- the target ----

std::mutex gTargetLock;
tBorvathPost gPost = nullptr;
void* gContext = nullptr;

// ---- the grab ----

constexpr uint32_t cnKeysymReturn = 0xFF0D, cnKeysymKPEnter = 0xFF8D, cnKeysymEscape = 0xFF1B;
constexpr uint32_t cnKeysymNumLock = 0xFF7F, cnKeysymScrollLock = 0xFF14;

struct rGrabbedKey {
  xcb_keycode_t keycode;
  uint32_t virtual_key;
};

struct rHook {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  std::vector<rGrabbedKey> keys;
  std::vector<uint16_t> modifier_sets;
  bool down[256] = {};
  int stop_pipe[2] = {-1, -1};
  std::thread reader;
  bool installed = false;
};

std::mutex gHookLock;
rHook gHook;

struct rFree {
  void operator()(void* p) const { std::free(p); }
};

// The keycodes that carry each keysym in any column of the keyboard map.
void keys_of_map(xcb_connection_t* c, std::vector<rGrabbedKey>& keys, std::vector<xcb_keycode_t>& num_lock,
                 std::vector<xcb_keycode_t>& scroll_lock) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, rFree> map(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr));
  if (!map) return;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int per = map->keysyms_per_keycode;
  for (int i = 0; i < count; ++i) {
    const auto keycode = xcb_keycode_t(first + i);
    bool done = false;
    for (int j = 0; j < per && !done; ++j) {
      const xcb_keysym_t sym = syms[i * per + j];
      if (sym == cnKeysymReturn || sym == cnKeysymKPEnter) {
        keys.push_back({keycode, BORVATH_VK_RETURN});
        done = true;
      } else if (sym == cnKeysymEscape) {
        keys.push_back({keycode, BORVATH_VK_ESCAPE});
        done = true;
      } else if (sym == cnKeysymNumLock) {
        num_lock.push_back(keycode);
      } else if (sym == cnKeysymScrollLock) {
        scroll_lock.push_back(keycode);
      }
    }
  }
}

// The modifier bit that holds one of the keycodes; 0 when none does.
uint16_t modifier_of(xcb_connection_t* c, const std::vector<xcb_keycode_t>& keycodes) {
  if (keycodes.empty()) return 0;
  std::unique_ptr<xcb_get_modifier_mapping_reply_t, rFree> map(
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!map) return 0;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
  const int per = map->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < per; ++i) {
      for (xcb_keycode_t k : keycodes) {
        if (codes[modifier * per + i] == k && k != 0) return uint16_t(1u << modifier);
      }
    }
  }
  return 0;
}

// Every combination of the lock modifiers (Caps Lock is always the Lock bit).
std::vector<uint16_t> lock_combinations(uint16_t num_lock, uint16_t scroll_lock) {
  std::vector<uint16_t> locks{XCB_MOD_MASK_LOCK};
  for (uint16_t bit : {num_lock, scroll_lock}) {
    if (bit != 0 && bit != XCB_MOD_MASK_LOCK) locks.push_back(bit);
  }
  std::vector<uint16_t> sets;
  for (uint32_t subset = 0; subset < (1u << locks.size()); ++subset) {
    uint16_t mask = 0;
    for (size_t i = 0; i < locks.size(); ++i) {
      if (subset & (1u << i)) mask |= locks[i];
    }
    sets.push_back(mask);
  }
  return sets;
}

void ungrab_all(rHook& hook) {
  for (const rGrabbedKey& key : hook.keys) {
    for (uint16_t mods : hook.modifier_sets) xcb_ungrab_key(hook.connection, key.keycode, hook.root, mods);
  }
  // A round trip, so the grabs are gone on the server before the caller goes on.
  free(xcb_get_input_focus_reply(hook.connection, xcb_get_input_focus(hook.connection), nullptr));
}

void close_hook(rHook& hook) {
  if (hook.connection) xcb_disconnect(hook.connection);
  for (int& fd : hook.stop_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  hook.connection = nullptr;
  hook.keys.clear();
  hook.modifier_sets.clear();
  for (bool& d : hook.down) d = false;
}

void key_event(rHook& hook, xcb_keycode_t keycode, bool press) {
  for (const rGrabbedKey& key : hook.keys) {
    if (key.keycode != keycode) continue;
    const bool was_down = hook.down[keycode];
    hook.down[keycode] = press;
    uint32_t flags = was_down ? uint32_t(BORVATH_FLAG_WAS_DOWN) : 0u;
    if (!press) flags |= BORVATH_FLAG_RELEASE | BORVATH_FLAG_FIRST;
    if (press && !was_down) flags |= BORVATH_FLAG_FIRST;
    GlobalBorvath(BORVATH_HC_ACTION, key.virtual_key, flags);
    return;
  }
}

void read_keys(rHook* hook) {
  pollfd fds[2] = {{xcb_get_file_descriptor(hook->connection), POLLIN, 0}, {hook->stop_pipe[0], POLLIN, 0}};
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(hook->connection)) {
      const uint8_t type = event->response_type & 0x7F;
      if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        key_event(*hook, reinterpret_cast<xcb_key_press_event_t*>(event)->detail, type == XCB_KEY_PRESS);
      }
      free(event);
    }
    if (xcb_connection_has_error(hook->connection)) return;
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t GlobalBorvath(int32_t code, uint32_t virtual_key, uint32_t flags) {
  std::lock_guard<std::mutex> guard(gTargetLock);
  if (gPost == nullptr || code != BORVATH_HC_ACTION) return 0;
  uint32_t message = 0;
  if (virtual_key == BORVATH_VK_RETURN) {
    message = BORVATH_CONFIRM;
  } else if (virtual_key == BORVATH_VK_ESCAPE) {
    message = BORVATH_CANCEL;
  } else {
    return 0;
  }
  if (flags & BORVATH_FLAG_FIRST) gPost(gContext, message);
  return 1;
}

__attribute__((visibility("default"))) void BorvathSetTarget(tBorvathPost post, void* context) {
  std::lock_guard<std::mutex> guard(gTargetLock);
  gPost = post;
  gContext = post ? context : nullptr;
}

__attribute__((visibility("default"))) int32_t BorvathInstall(void) {
  std::lock_guard<std::mutex> guard(gHookLock);
  rHook& hook = gHook;
  if (hook.installed) return BORVATH_ALREADY;
  int screen = 0;
  hook.connection = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(hook.connection)) {
    close_hook(hook);
    return BORVATH_NO_DISPLAY;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(hook.connection));
  for (int i = 0; i < screen && screens.rem; ++i) xcb_screen_next(&screens);
  hook.root = screens.data->root;
  std::vector<xcb_keycode_t> num_lock, scroll_lock;
  keys_of_map(hook.connection, hook.keys, num_lock, scroll_lock);
  if (hook.keys.empty()) {
    close_hook(hook);
    return BORVATH_NO_KEYS;
  }
  hook.modifier_sets =
      lock_combinations(modifier_of(hook.connection, num_lock), modifier_of(hook.connection, scroll_lock));
  std::vector<xcb_void_cookie_t> cookies;
  for (const rGrabbedKey& key : hook.keys) {
    for (uint16_t mods : hook.modifier_sets) {
      cookies.push_back(xcb_grab_key_checked(hook.connection, 0, hook.root, mods, key.keycode, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC));
    }
  }
  bool taken = false;
  for (xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(hook.connection, cookie)) {
      taken = true;
      free(error);
    }
  }
  if (taken) {
    ungrab_all(hook);
    close_hook(hook);
    return BORVATH_KEY_TAKEN;
  }
  if (pipe(hook.stop_pipe) != 0) {
    ungrab_all(hook);
    close_hook(hook);
    return BORVATH_NO_THREAD;
  }
  try {
    hook.reader = std::thread(read_keys, &hook);
  } catch (...) {
    ungrab_all(hook);
    close_hook(hook);
    return BORVATH_NO_THREAD;
  }
  hook.installed = true;
  return BORVATH_INSTALLED;
}

__attribute__((visibility("default"))) void BorvathRemove(void) {
  std::lock_guard<std::mutex> guard(gHookLock);
  rHook& hook = gHook;
  if (!hook.installed) return;
  const char stop = 1;
  // A byte into an empty pipe of our own: the write cannot block or fail short.
  if (write(hook.stop_pipe[1], &stop, 1) != 1) return;
  if (hook.reader.joinable()) hook.reader.join();
  ungrab_all(hook);
  close_hook(hook);
  hook.installed = false;
}
}
