/*
 * Shows and edits in place the one or two bytes that hold a drawing command's choice, with a
 * sample of the result. Showing an entry looks up the layout for its kind, keeps a pointer to the
 * entry's own bytes, captions and places the radio buttons and ticks them from those bytes. A
 * click writes the button's id into a byte, ticks again from what is stored, redraws the sample
 * and notifies. The ticking rules and the sample drawing are free functions over plain bytes, so
 * they work without a page.
 */
#include "designer/pages/edit_obj_rule.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

#include "designer/pages/property_pages.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_rule_create(iPageHost& host) { return std::make_unique<TEditObjRule>(host); }

namespace {

// A null at index 2 hides option C; a null at index 3 also hides the gradient caption. The
// position in the list is the option's index on the page, so the order here has to agree with the
// values that rule_page_checks maps to A, B and C.
constexpr rRulePageLayout cnRuleLayouts[] = {
    {DK_PEN_JOIN, " Pen Join ", {"Miter", "Round", "Bevel", nullptr, nullptr}},
    {DK_PEN_CAP, " Pen Cap ", {"Butt", "Square", "Round", nullptr, nullptr}},
    {DK_FILL_RULE, " Filling Rule ", {"Non Zero", "Even / Odd", nullptr, nullptr, nullptr}},
    {DK_TEXT_MODE,
     " Text Rendering Mode ",
     {"Solid Color", "Pen and Fill", nullptr, "Over Letters or Gradient Box", "Just over Rendered Text"}},
};

struct rOptionPlace {
  const char* name;
  int32_t x, y, width;
};
// Options A to E and lbGrad in their group. Beside the mode, the placement's captions do not
// fit the pane's 286 pixels; for the text mode they stand below it, in a taller group.
constexpr rOptionPlace cnOptionPlaces[6] = {
    {"optA", 16, 24, 92}, {"optB", 16, 48, 92}, {"optC", 16, 72, 92},
    {"optD", 112, 48, 155}, {"optE", 112, 72, 155}, {"lbGrad", 112, 24, 155}};
constexpr rOptionPlace cnStackedPlaces[6] = {
    {"optA", 16, 24, 240}, {"optB", 16, 48, 240}, {"optC", 16, 72, 240},
    {"optD", 28, 100, 235}, {"optE", 28, 124, 235}, {"lbGrad", 16, 78, 240}};
constexpr int32_t cnRuleWidth = 286, cnGroupHeight = 105, cnStackedGroupHeight = 152;
// The preview 11 pixels below the group.
constexpr int32_t cnPreviewGap = 11;

void draw_star_and_rings(cRendererSurface& rs, uint8_t rule) {
  cPath path;
  path.MoveTo(57, 9);
  path.LineTo(32, 88);
  path.LineTo(100, 39);
  path.LineTo(15, 39);
  path.LineTo(84, 88);
  path.ClosePolygon();
  // Both rings are drawn with the same arc flags, so they run the same way round and the inner
  // disc is wound twice, as is the middle of the star. Non-zero fills those areas and even-odd
  // leaves them open. The radius 38 ring runs from x 53 to 129, the radius 17 ring from 73 to 107.
  for (const double radius : {38.0, 17.0}) {
    const double cx = radius == 38.0 ? 91 : 90;
    path.MoveTo(cx - radius, 96);
    path.ArcTo(radius, radius, 0, false, false, cx + radius, 96);
    path.ArcTo(radius, radius, 0, false, false, cx - radius, 96);
    path.ClosePolygon();
  }
  rs.SetLineWidth(2);
  rs.SetLineColor(0xFF000000u);
  rs.SetFillColor(0xFFFF0000u);
  rs.SetFillRule(rule);
  rs.DrawPathNoOffset(&path, nullptr);
}

// Mode 0 draws flat black text and returns early, so the placement byte has no effect there. The
// font is set first because the extent measured further down depends on it.
void draw_text_mode(cRendererSurface& rs, int32_t width, int32_t height, const uint8_t value[2], cFontWinTT& font) {
  rs.SetFont(&font);
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  const double x = width / 2.0, y = height / 2.0;
  if (value[0] == 0) {
    rs.NoPen();
    rs.SetTextMode(TEXT_FLAT);
    rs.SetTextColor(0xFF000000u);
    rs.DrawTextZ("AB", nullptr, x, y);
    return;
  }
  rs.SetTextMode(TEXT_FULL);
  rs.SetLineColor(0xFF000000u);
  rs.SetLineWidth(2.5);
  cGradientLinearX gradient(0, 100);
  gradient.Rotate(45);
  gradient.AddStopARGB(0, 0xFFFF0000u);
  gradient.AddStopARGB(1, 0xFFFFFFFFu);
  // The bounds are the measured text box moved to the centre of the preview. In a width of 145 the
  // centre is 72.5, so a text 100 wide gets bounds that start at 22.5.
  if (value[1] != 0) {
    rRectD box{};
    rs.TextExtentZ("AB", box);
    const double text_width = box.x2 - box.x1, text_height = box.y2 - box.y1;
    gradient.SetBounds(true, x - text_width / 2, y - text_height / 2, text_width, text_height);
  }
  rs.SetFillGradient(&gradient);
  rs.DrawTextZ("AB", nullptr, x, y);
  // The context never keeps a gradient that is gone.
  rs.NoFill();
  rs.SetTextMode(TEXT_FLAT);
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed.
const rRulePageLayout* rule_page_layout(uint8_t kind) {
  for (const rRulePageLayout& layout : cnRuleLayouts)
    if (layout.kind == kind) return &layout;
  return nullptr;
}

// An unknown kind returns the defaults: option A, option D and the placement disabled.
rRuleChecks rule_page_checks(uint8_t kind, const uint8_t value[2]) {
  rRuleChecks checks;
  switch (kind) {
    case DK_PEN_JOIN:
    // 0 and 1 map to themselves; 2, 7 or 255 all give 2, so the result can be used as an option
    // index without a further check.
    case DK_PEN_CAP: checks.first = value[0] <= 1 ? value[0] : 2; break;
    case DK_FILL_RULE: checks.first = value[0] != 0 ? 1 : 0; break;
    case DK_TEXT_MODE:
      checks.first = value[0] != 0 ? 1 : 0;
      checks.second = value[1] != 0 ? 1 : 0;
      // The placement tick is still reported in flat mode, so the page can show it greyed out and
      // it comes back when the mode changes.
      checks.placement = value[0] != 0;
      break;
    default: break;
  }
  return checks;
}

void rule_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, uint8_t kind, const uint8_t value[2],
                       cFontWinTT& font) {
  rs.ResetStyles();
  switch (kind) {
    case DK_PEN_JOIN:
    case DK_PEN_CAP:
      if (kind == DK_PEN_JOIN)
        rs.SetLineJoin(value[0]);
      else
        rs.SetLineCap(value[0]);
      // Without a fill the rectangle shows its stroke alone. At a side of 145 it runs from 20 to
      // 125, and the 20 wide stroke reaches 10 pixels further out, which leaves 10 pixels to the
      // edge for the corners and caps.
      rs.NoFill();
      // The thick black stroke, then a thin red one along its middle.
      for (const auto& [line_width, color] : {std::pair{20.0, 0xFF000000u}, std::pair{3.5, 0xFFFF0000u}}) {
        rs.SetLineWidth(line_width);
        rs.SetLineColor(color);
        if (kind == DK_PEN_JOIN)
          rs.Rectangle(nullptr, 20, 20, width - 20, height - 20);
        else
          rs.Line(nullptr, width - 20, 20, 20, height - 20);
      }
      break;
    case DK_FILL_RULE: draw_star_and_rings(rs, value[0]); break;
    case DK_TEXT_MODE: draw_text_mode(rs, width, height, value, font); break;
    default: break;
  }
}

TEditObjRule::TEditObjRule(iPageHost& host)
    : TEditObjBase(host, PAGE_STYLE_CHOICE), mFont(std::make_unique<cFontWinTT>()) {
  // Held for the whole construction, so that Updating() is true while the fields are set up.
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjRule");
  // Tall enough for the text mode, the tallest case: 40 + 152 + 11 + 145 + 11 = 359. Qt holds back
  // the resize event of a widget that is not shown yet, so Arrange does not run from here, before
  // the widgets it moves exist.
  resize(cnRuleWidth, 40 + cnStackedGroupHeight + cnPreviewGap + cnPagePreviewSide + 11);
  page_label(this, "Name", 8, 8, 76, true);
  mName = &AddNameField(this, "embName");
  mName->Edit()->setGeometry(88, 8, 191, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());

  mOptions = new QGroupBox(this);
  mOptions->setObjectName("options");
  mLbGrad = new QLabel("Gradient rendering", mOptions);
  mLbGrad->setObjectName("lbGrad");
  // Two groups of their own: the arrows move within the mode and within the placement.
  mFirst = new QButtonGroup(this);
  mSecond = new QButtonGroup(this);
  for (int32_t index = 0; index < 5; ++index) {
    auto* option = new QRadioButton(mOptions);
    // Ids restart at 0 in the second group: index 3 gets id 0 and index 4 gets id 1. The id is
    // thus the very number a click stores in the byte.
    option->setObjectName(cnOptionPlaces[index].name);
    if (index < 3)
      mFirst->addButton(option, index);
    else
      mSecond->addButton(option, index - 3);
  }
  // idClicked comes from user clicks and not from setChecked, so ticking the options from the
  // value does not write it back.
  QObject::connect(mFirst, &QButtonGroup::idClicked, this, [this](int id) { Clicked(0, id); });
  QObject::connect(mSecond, &QButtonGroup::idClicked, this, [this](int id) { Clicked(1, id); });

  // The font of the text mode's preview.
  mFont->Select("Arial", TEXT_BOLD, 90);
  mPreview = std::make_unique<TPagePreview>(
      this, QRect(131, 40 + cnGroupHeight + cnPreviewGap, cnPagePreviewSide, cnPagePreviewSide),
      [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });
  Arrange();
}

TEditObjRule::~TEditObjRule() = default;

// Indexes 3 and 4 are turned back into ids 0 and 1 of the placement group. Anything outside 0 to 4
// gives null.
QRadioButton* TEditObjRule::Option(int32_t index) const {
  if (index < 0 || index >= 5) return nullptr;
  return static_cast<QRadioButton*>(index < 3 ? mFirst->button(index) : mSecond->button(index - 3));
}

void TEditObjRule::FormShow() {
  rDrawEntry* entry = Entry();
  const rRulePageLayout* layout = entry ? rule_page_layout(entry->kind) : nullptr;
  // This points into the entry, not at a copy, so it is valid as long as the entry is. For a
  // missing entry or another kind it becomes null, which makes later clicks and preview draws
  // return at once.
  mValue = layout ? entry->value.keywords : nullptr;
  if (!mValue) return;
  mKind = entry->kind;
  cPageUpdating updating(UpdatingCount());
  mName->ShowText(entry->name);
  mOptions->setTitle(QString::fromLatin1(layout->group));
  for (int32_t index = 0; index < 5; ++index) {
    const char* caption = layout->options[index];
    Option(index)->setVisible(caption != nullptr);
    if (caption) Option(index)->setText(QString::fromLatin1(caption));
  }
  mLbGrad->setVisible(layout->options[3] != nullptr);
  // The kind can change without a resize, so the places are worked out here as well. It has to
  // follow the assignment of mKind, which picks the table and the group height.
  Arrange();
  ShowChecks();
  mPreview->Invalidate();
}

void TEditObjRule::Arrange() {
  const bool stacked = mKind == DK_TEXT_MODE;
  const rOptionPlace* places = stacked ? cnStackedPlaces : cnOptionPlaces;
  // Wider than made, the group grows and the preview keeps to the right edge.
  const int32_t wider = std::max(0, width() - cnRuleWidth);
  const int32_t group_height = stacked ? cnStackedGroupHeight : cnGroupHeight;
  mOptions->setGeometry(8, 40, 271 + wider, group_height);
  for (int32_t index = 0; index < 5; ++index)
    Option(index)->setGeometry(places[index].x, places[index].y, places[index].width, 20);
  mLbGrad->setGeometry(places[5].x, places[5].y, places[5].width, 18);
  mPreview->Panel()->move(131 + wider, 40 + group_height + cnPreviewGap);
}

void TEditObjRule::resizeEvent(QResizeEvent* event) {
  TEditObjBase::resizeEvent(event);
  Arrange();
}

// Needs a non-null mValue. Ticking one button unticks the others of its group, since button groups
// are exclusive by default.
void TEditObjRule::ShowChecks() {
  cPageUpdating updating(UpdatingCount());
  rRuleChecks checks;
  {
    cToolRootLock lock(Root());
    checks = rule_page_checks(mKind, mValue);
  }
  Option(checks.first)->setChecked(true);
  if (mKind != DK_TEXT_MODE) return;
  Option(3 + checks.second)->setChecked(true);
  Option(3)->setEnabled(checks.placement);
  Option(4)->setEnabled(checks.placement);
  mLbGrad->setEnabled(checks.placement);
}

// The parameter named byte selects which value byte is written: clicking E in the text mode
// arrives as (1, 1) and sets mValue[1] to 1.
void TEditObjRule::Clicked(int32_t byte, int32_t option) {
  if (Updating() || !mValue) return;
  // Only the text mode has a second byte.
  if (byte == 1 && mKind != DK_TEXT_MODE) return;
  {
    cToolRootLock lock(Root());
    mValue[byte] = uint8_t(option);
    // Called with the lock still held, so the ticks match the byte just written. ShowChecks takes
    // the same lock again, so the lock has to allow nesting in one thread.
    ShowChecks();
  }
  mPreview->Invalidate();
  // The designer hears of every click, on the option ticked already too.
  NotifyChanged();
}

void TEditObjRule::DrawPreview(cRendererSurface& rs, int32_t width, int32_t height) {
  if (!mValue) return;
  // The bytes are copied under the lock and drawn from the copy, so the lock is not held during
  // the drawing.
  uint8_t value[2];
  {
    cToolRootLock lock(Root());
    value[0] = mValue[0];
    value[1] = mValue[1];
  }
  rule_preview_draw(rs, width, height, mKind, value, *mFont);
}
