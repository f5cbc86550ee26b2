/*
 * Edits the arrow heads at the two ends of a pen's lines and previews them on a sample line. A
 * switch click is written to the element at once, while a size move first repaints the preview and
 * reaches the element later through the page's delayed apply. The preview therefore combines the
 * element's switches with the sliders' positions. FormShow picks the element from the attached
 * entry; while that pointer is null, clicks, stores and preview drawing do nothing.
 */
#include "designer/pages/edit_obj_arrows.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSlider>

#include "designer/pages/edit_obj_number.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_pen.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_renderer.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_arrows_create(iPageHost& host) {
  return std::make_unique<TEditObjArrows>(host);
}

namespace {

// Spin edit and slider share the upper end 999, so the slider reaches any size the edit allows.
constexpr rPageNumberKind cnArrowSize{
    .minimum = 10, .maximum = 999, .step = 1, .slider_maximum = 999, .tick = 50, .suffix = " %", .whole = WHOLE_ROUND};

// Null unless both the entry's kind and the element's class match, so callers need one test for no
// entry, another kind and no element.
rObjPenArrows* arrows_of_entry(const rDrawEntry* entry) {
  return entry && entry->kind == DK_PEN_ARROWS ? dynamic_cast<rObjPenArrows*>(entry->Element()) : nullptr;
}

}  // namespace

// Percent becomes a factor, 200 giving 2.0. At 145 x 145 the line runs from (125, 20) to (20,
// 125). These end points have to stay the same as those in arrows_preview_draw, or the plan no
// longer describes the line drawn.
rMarkedLinePlan arrows_preview_plan(const rArrowHeads& heads, int32_t width, int32_t height) {
  const rLineMarker begin{heads.use_begin, heads.begin_size / 100.0};
  const rLineMarker final_marker{heads.use_final, heads.final_size / 100.0};
  return line_marked_plan(begin, final_marker, width - 20, 20, 20, height - 20);
}

void arrows_preview_draw(cRendererSurface& rs, const rArrowHeads& heads, int32_t width, int32_t height) {
  rs.SetLineColor(0xFF000000u);
  rs.SetLineWidth(2);
  rs.NoFill();
  // The heads as the element gives them to the surface, the line as the element's lines draw.
  rObjPenArrows arrows;
  arrows.use_begin = heads.use_begin ? 1 : 0;
  arrows.use_final = heads.use_final ? 1 : 0;
  arrows.begin_size = heads.begin_size;
  arrows.final_size = heads.final_size;
  // Comes before the line, because the heads have to be on the surface when the line is drawn.
  arrows.Draw(&rs, nullptr);
  line_draw_marked(rs, nullptr, width - 20, 20, 20, height - 20);
  // Without this, later lines on the same surface would still carry the heads.
  rs.ClearLineEnds();
}

TEditObjArrows::TEditObjArrows(iPageHost& host) : TEditObjBase(host, PAGE_ARROWS) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjArrows");
  resize(286, 320);
  // (switch, caption, top) for the starting and the ending head.
  auto head = [&](const char* switch_name, const char* caption, int32_t top, const char* spin, const char* slider,
                  QCheckBox*& use, TPageNumberRow*& row) {
    auto* panel = new QGroupBox(this);
    panel->setGeometry(8, top + 8, 270, 57);
    Anchors().Stretch(panel);
    // The switch sits on the panel's top edge, where its caption would be, over the frame.
    use = new QCheckBox(QString::fromLatin1(caption), this);
    use->setObjectName(QString::fromLatin1(switch_name));
    use->setGeometry(16, top, 140, 18);
    use->setBackgroundRole(QPalette::Window);
    use->setAutoFillBackground(true);
    use->raise();
    row = new TPageNumberRow(panel, Delayed(), UpdatingCount(), cnArrowSize, spin, slider);
    row->Place(24, 17, 73, 104, 17, 161);
    Anchors().Stretch(row->Slider());
    // A function and not a fixed pointer, since the page can be attached to another root after the
    // row was made.
    row->root = [this] { return Root(); };
    row->OnMoved = [this] { Repaint(); };
  };
  head("useBegin", "Use Starting Arrow", 8, "valBegin", "trackBegin", mUseBegin, mBegin);
  head("useFinal", "Use Ending Arrow", 88, "valFinal", "trackFinal", mUseFinal, mFinal);
  // These functions read mElement when they are called, so they follow the element shown now;
  // without one, a size reads as 0 and a store is dropped.
  mBegin->stored = [this] { return mElement ? double(mElement->begin_size) : 0.0; };
  mBegin->store = [this](double size) {
    if (mElement) mElement->begin_size = int32_t(size);
  };
  mFinal->stored = [this] { return mElement ? double(mElement->final_size) : 0.0; };
  mFinal->store = [this](double size) {
    if (mElement) mElement->final_size = int32_t(size);
  };

  mPreview = std::make_unique<TPagePreview>(
      this, QRect(131, 164, cnPagePreviewSide, cnPagePreviewSide),
      [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });
  // Anchored top-right: a wider pane keeps it at the right edge.
  Anchors().Keep(mPreview->Panel());

  // The clicked signal comes from the user's action and not from setChecked, so ShowSwitches can
  // set the boxes without toggling the element again.
  QObject::connect(mUseBegin, &QCheckBox::clicked, this, [this] { SwitchClicked(true); });
  QObject::connect(mUseFinal, &QCheckBox::clicked, this, [this] { SwitchClicked(false); });
  // Tab runs down the page: each switch before the size it enables.
  setTabOrder(mUseBegin, mBegin->Spin());
  setTabOrder(mBegin->Spin(), mBegin->Slider());
  setTabOrder(mBegin->Slider(), mUseFinal);
  setTabOrder(mUseFinal, mFinal->Spin());
  setTabOrder(mFinal->Spin(), mFinal->Slider());
}

TEditObjArrows::~TEditObjArrows() = default;

void TEditObjArrows::FormShow() {
  // An entry of another kind gives null here, and the page then leaves its controls as they were.
  mElement = arrows_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  ShowSwitches();
  mBegin->Show();
  mFinal->Show();
  Repaint();
}

// Needs a non-null mElement, which both callers check first. It raises the updating count itself
// because SwitchClicked calls it outside such a scope.
void TEditObjArrows::ShowSwitches() {
  cPageUpdating updating(UpdatingCount());
  cToolRootLock lock(Root());
  mUseBegin->setChecked(mElement->use_begin != 0);
  mUseFinal->setChecked(mElement->use_final != 0);
  mBegin->SetEnabled(mElement->use_begin != 0);
  mFinal->SetEnabled(mElement->use_final != 0);
}

void TEditObjArrows::SwitchClicked(bool begin) {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    uint8_t& use = begin ? mElement->use_begin : mElement->use_final;
    // The element's own flag is flipped and the box is then set from it, so the two cannot drift
    // apart. Any non-zero flag counts as on and becomes 0.
    use = use ? 0 : 1;
  }
  ShowSwitches();
  Repaint();
  NotifyChanged();
}

// Takes no lock, so a caller that needs the switches steady holds the root's, as DrawPreview does.
// With 200 stored and the slider dragged to 350, the size is 350 even before it is applied.
rArrowHeads TEditObjArrows::Shown() const {
  rArrowHeads shown;
  if (mElement) {
    shown.use_begin = mElement->use_begin != 0;
    shown.use_final = mElement->use_final != 0;
  }
  shown.begin_size = mBegin->Slider()->value();
  shown.final_size = mFinal->Slider()->value();
  return shown;
}

void TEditObjArrows::DrawPreview(cRendererSurface& rs, int32_t width, int32_t height) {
  if (!mElement) return;
  rArrowHeads shown;
  {
    cToolRootLock lock(Root());
    // Copied under the lock and drawn after it, so the lock is not held during the drawing.
    shown = Shown();
  }
  arrows_preview_draw(rs, shown, width, height);
}

void TEditObjArrows::Repaint() { mPreview->Invalidate(); }
