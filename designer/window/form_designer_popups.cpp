/*
 * Shows a wait text as a pin balloon, falling back to the base page host's balloon when no pin
 * balloon is made.
 */
#include "designer/window/form_designer.h"

#include "designer/window/form_pin_popup.h"

std::unique_ptr<QWidget> TFormDesigner::WaitBalloon(int32_t screen_x, int32_t screen_y, std::string_view text) {
  TFormPinPopup* balloon = nullptr;
  show_pin_balloon(balloon, this, color_rgb(255, 233, 155), PIN_RIGHT, screen_y, screen_x, text);
  if (!balloon) return iPageHost::WaitBalloon(screen_x, screen_y, text);
  return pin_balloon_holder(balloon);
}
