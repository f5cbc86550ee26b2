// The number badge the annotation and text tools can put on each element: whether it is
// shown, automatic numbers or a text of the user's, the number's font, colour, padding and
// dilation, where it sits on the element, the badge shape behind it (a white circle with a
// red border at first) and an optional shadow of the number. Kept as the block
//
//   ~[numbering <txt_fface = "Arial";txt_fsize = 12;...;shift_y = 0.00>]
//     ~[tool_shape <...>]  ~]             the badge shape, always
//     ~{shadow_attr@text <...>}           the number's shadow, when held
//     ~[gradient@txt_grad <...>] ... ~]   the number's gradient, when held
//   ~]
//
// by the conventions of com_attr_blocks.h. A block without a tool_shape leaves the badge
// as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"

class cWriteFlow;
struct rGradient;
struct rTCToken;

struct rTNumbering {
  static constexpr std::string_view cnTag = "numbering";  // its block

  std::string txt_fface = "Arial";  // font face of the number
  int32_t txt_fsize = 12;           // font size
  uint8_t txt_fattr;                // sTextStyle: TEXT_BOLD at first
  uint32_t txt_color = 0xFF000000;  // colour of the number, 0xAARRGGBB
  std::unique_ptr<rGradient> txt_grad;  // gradient of the number, or none
  double txt_padng = 5.0;           // padding, pixels
  double txt_dilat = 5.0;           // dilation, pixels
  bool num_using = false;           // numbering shown
  bool num_auto = true;             // automatic numbers; off shows num_cust
  std::string num_cust;             // the custom text
  uint8_t num_alhor;                // eAlign: ALIGN_LEFT at first
  uint8_t num_alver;                // eAlign: ALIGN_TOP at first
  bool num_shuse = true;            // the badge shape drawn
  rTShapeAttr shape;                // the badge shape, with a shadow of its own
  double shift_x = 0.0;             // shift of the badge
  double shift_y = 0.0;
  std::unique_ptr<rShadowAttr> text_shadow;  // shadow of the number, or none

  rTNumbering();
  ~rTNumbering();
  rTNumbering(const rTNumbering&) = delete;
  rTNumbering& operator=(const rTNumbering&) = delete;

  // A new record with the defaults.
  static std::unique_ptr<rTNumbering> Create();
  // Lets go of the gradient, the text shadow and the badge shape's gradients and shadow.
  void FreeParts();
  // Texts and values of the source, a clone of its gradient (or none), its badge by
  // rTShapeAttr::Assign and its text shadow copied; nothing for no source.
  void Assign(const rTNumbering* source);
  // False for none; else texts exactly, values (doubles by float_equal), badges by
  // rTShapeAttr::Equals and the text shadows alike. The gradient does not count.
  bool Equals(const rTNumbering* other) const;
  void Write(cWriteFlow& flow, std::string_view indentation) const;
  bool Read(const rTCToken*& cursor);
};
