/*
 * Names the shape box, then finishes the frame without adding pages.
 */
#include "tools/dialogs/form_tool_text.h"

#include <QComboBox>

TFormToolText::TFormToolText(const rToolTextOptions& options) : TFormToolTextFrame(options) {
  ShapeBox()->setObjectName("textType");
  FinishTextFrame();
}
