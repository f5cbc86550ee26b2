// The text tool settings dialog: edits one text record (an object's or the current tool's)
// on a working copy, on the text frame (form_tool_text_frame.h): the annotation dialog's
// text, form, numbering and shadow pages less the line, plus "Use Shape for Text". Every
// control stores into the copy at once, selects the matching profile and redraws the
// preview; Apply copies the working record back (and, when asked, into the current tool),
// dropping the shadows that are not in use; Cancel, Escape and the close box change nothing
// but "<Last>".
//
//   TFormToolText dialog(text_tool_for_object(composer, left, top, &object, &settings.tool_text,
//                                             text, number, pool));
//   if (dialog.exec() == QDialog::Accepted) ... lay the object out again ...
//
// The caller owns the dialog; closing it does not free it.
#pragma once

#include <cstdint>

#include "capture/records/com_annot_attr.h"
#include "tools/dialogs/form_tool_text_frame.h"

// The pages and the shadow groups, in the text frame's order.
enum eToolTextPage : int32_t {
  TOOLTEXT_TEXT, TOOLTEXT_TEXT_SHADOW,
  TOOLTEXT_FORM, TOOLTEXT_FORM_SHADOW,
  TOOLTEXT_NUMBERING_TYPE, TOOLTEXT_NUMBERING_SHAPE, TOOLTEXT_NUMBERING_TEXT_SHADOW, TOOLTEXT_NUMBERING_SHAPE_SHADOW,
  TOOLTEXT_PAGES
};
enum eToolTextShadow : int32_t {
  TOOLTEXT_SHADOW_TEXT, TOOLTEXT_SHADOW_SHAPE, TOOLTEXT_SHADOW_NUMBER, TOOLTEXT_SHADOW_BADGE,
  TOOLTEXT_SHADOWS
};

class TFormToolText : public TFormToolTextFrame<rTTextAttr> {
public:
  explicit TFormToolText(const rToolTextOptions& options);

  // "Use Shape for Text", for tests.
  TQLNCheckBox* UseShape() const { return mUseShape; }
};
