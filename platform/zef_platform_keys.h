// Synthetic key strokes on the X display, through the XTest extension: what a user's
// keyboard would send, delivered to the window that has the keyboard focus.
//
// Keys are named by the system's virtual-key numbers (0x41 'A', 0x70 F1, 0x11 Ctrl, ...).
#pragma once

#include <cstdint>
#include <span>

struct rKeyEvent {
  uint8_t virtual_key;
  bool down;  // pressed, else released
};

// The X key symbol of a virtual key; 0 for a number without one.
uint32_t x11_keysym_from_virtual_key(uint8_t virtual_key);

// Sends the events in order to the display named by DISPLAY and waits until the server
// has them. False, sending nothing, without a display or the XTest extension, or when a
// key has no symbol or no key on the keyboard.
bool x11_send_key_events(std::span<const rKeyEvent> events);
