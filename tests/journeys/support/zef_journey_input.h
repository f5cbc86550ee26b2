// A user's mouse and keyboard through XTest: the pointer moved, clicked, double-clicked
// and dragged; keys by their X names ("Return", "Print", "F2"), held together as a chord
// ("Control_L", "s"); and text in any script: a character the keyboard has is typed on its
// key (with Shift where it needs it), any other on a spare key code mapped to it, so that a
// keyboard without "€", "Ж" or "漢" still types them as a user's input method would. The
// spare codes are given back when the object goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/journeys/support/zef_journey_files.h"

struct _XDisplay;

namespace zef_journey {

class cJourneyInput {
public:
  cJourneyInput();
  virtual ~cJourneyInput();
  cJourneyInput(const cJourneyInput&) = delete;
  cJourneyInput& operator=(const cJourneyInput&) = delete;

  // Whether there is a display with XTest to drive.
  bool Usable();
  void MoveTo(rJourneyPoint point);
  // Button 1 left, 3 right, where the pointer is.
  void Press(int32_t button = 1);
  void Release(int32_t button = 1);
  // A click of its own: one at the place of the click before, within the double-click time
  // of programs (with a margin), would be taken as the second half of a double click, so it
  // waits until that time has passed, as a hand's separate clicks are apart.
  void Click(rJourneyPoint point, int32_t button = 1);
  void DoubleClick(rJourneyPoint point);
  // Pressed at `from`, moved in steps to `to`, let go there. A program that shows what the
  // drag will make while the button is down (a preview) and makes it only once shown is
  // given that time, as a hand that sees it before letting go: with `shown`, the button goes
  // up once it holds, or after a second and a half (scaled) when it never does.
  void Drag(rJourneyPoint from, rJourneyPoint to, const std::function<bool()>& shown = {}, int32_t steps = 8);
  // A key pressed and released; false when the name has no key.
  bool Key(const char* name);
  // Keys held down in order and let go in reverse order; false, nothing sent, when a name
  // has no key.
  bool Chord(std::initializer_list<const char*> names);
  // Types UTF-8 text character by character; false when no spare key code is left for a
  // character the keyboard lacks.
  bool Type(const std::string& text);
  rJourneyPoint Pointer();
  // Waits until the server has handled every request sent on this connection.
  void Sync();

protected:
  _XDisplay* Connection() const { return mDisplay; }

private:
  bool TypeCharacter(uint32_t code_point);

  _XDisplay* mDisplay = nullptr;
  // The last click: its button, place and time.
  int32_t mClickButton = 0;
  rJourneyPoint mClickAt{};
  std::chrono::steady_clock::time_point mClickTime{};
  std::vector<int32_t> mSpares;             // key codes with no keysym
  std::map<unsigned long, int32_t> mMapped;  // characters the keyboard lacks, on spare codes
};

}  // namespace zef_journey
