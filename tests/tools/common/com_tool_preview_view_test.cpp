/*
 * Checks that the preview scene, fed by a stub dialog and sized by a control inside a panel,
 * paints the same colours as the drawing routines called directly with the same record, texts and
 * size.
 */
#include "tools/common/com_tool_preview_view.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "capture/records/com_annot_attr.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_events.h"
#include "support/zef_test_render.h"
#include "tools/common/com_tool_preview.h"

namespace {

// Exactly one of the two record getters returns non-null at a time, picked by shows_text, which
// decides the routine the scene's picture has to match.
class cPreviewDialog : public cToolPreviewSubject {
public:
  std::unique_ptr<rTAnnotAttr> annotation = rTAnnotAttr::Create();
  std::unique_ptr<rTTextAttr> text = rTTextAttr::Create();
  bool shows_text = false;
  const rTAnnotAttr* PreviewAnnotation() const override { return shows_text ? nullptr : annotation.get(); }
  const rTTextAttr* PreviewText() const override { return shows_text ? text.get() : nullptr; }
  std::string PreviewSample() const override { return "Shown|here"; }
  std::string PreviewNumber() const override { return "4"; }
};

// The scene draws the dialog's record with its texts on the checker pattern, as the
// routine draws it directly, at the size of the panel the control fills.
TEST(ToolPreviewView, TheSceneDrawsTheDialogsRecordAtThePanelsSize) {
  cPreviewDialog dialog;
  dialog.annotation->numbering.num_using = true;
  dialog.text->numbering.num_using = true;
  QWidget panel;
  panel.resize(160, 120);
  TViewScene scene(&dialog);
  auto* view = new TViewControl(&panel, &dialog, &scene);
  panel.show();
  ASSERT_TRUE(zef_test::run_events_until([&] { return view->size() == QSize(160, 120); }, 2000));
  for (bool shows_text : {false, true}) {
    dialog.shows_text = shows_text;
    // Switching shows_text is a plain field write that notifies nobody, so the scene is
    // invalidated before its bitmap is fetched.
    scene.Invalidate(false, 0, 0);
    cBitmap* picture = scene.GetBitmap();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Width(), 160);
    ASSERT_EQ(picture->Height(), 120);
    zef_test::rCanvas direct(160, 120);
    cFontWinTT font;
    if (shows_text)
      draw_text_preview(direct.rs, font, 160, 120, *dialog.text, 1, "Shown|here", "4");
    else
      draw_annotation_preview(direct.rs, font, 160, 120, *dialog.annotation, 1, "Shown|here", "4");
    int32_t differing = 0;
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 160; ++x) {
        const zef_test::rRGBA a = zef_test::pixel_at(*picture, x, y), b = direct.At(x, y);
        differing += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    EXPECT_EQ(differing, 0) << shows_text;
  }
  // Locals are destroyed in reverse order, the scene before the panel, so a view left for the
  // panel to destroy would outlive the scene it was given.
  delete view;
}

}  // namespace
