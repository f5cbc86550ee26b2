// TEditObjRule: one page for the four style commands whose value is a choice: pen join (13),
// pen cap (14), fill rule (19) and text mode (29, with the gradient's placement over the
// text as a second choice). The values stand inline in the entry (keywords[0], and for the
// text mode keywords[1]). Every click applies at once and tells the designer, the option
// already ticked too. A value outside the kind's table shows the option the table falls back
// to, and nothing is written until a click.
//
// Layout (286 x 359): "Name" with embName; the group "options" with optA, optB, optC and, for
// the text mode, "Gradient rendering" (lbGrad) over optD and optE; the 145 x 145 preview at
// the right edge below it. The placement's captions do not fit beside the mode in the pane's
// width, so for the text mode they stand below it in a taller group, and the preview lower.
#pragma once

#include <cstdint>
#include <memory>

#include "designer/pages/edit_obj_base.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;

// What the page shows for a kind: the group's caption, the captions of options A, B and C
// (C null: hidden) and those of D and E (null: hidden with "Gradient rendering").
struct rRulePageLayout {
  uint8_t kind;
  const char* group;
  const char* options[5];
};
// Null for a kind the page does not edit.
const rRulePageLayout* rule_page_layout(uint8_t kind);

// The options a value ticks: first 0, 1 or 2 (A, B, C), second 0 or 1 (D, E; the text mode
// only), and whether D and E take a click (the full text mode only).
//   join, cap:  0 A, 1 B, anything else C
//   fill rule:  0 A, anything else B
//   text mode:  mode 0 A, anything else B; placement 0 D, anything else E
struct rRuleChecks {
  int32_t first = 0;
  int32_t second = 0;
  bool placement = false;
  bool operator==(const rRuleChecks&) const = default;
};
rRuleChecks rule_page_checks(uint8_t kind, const uint8_t value[2]);

// The content of the preview for the kind's value (the mode and placement the options show):
//   join:      a rectangle (20, 20)-(w - 20, h - 20) 20 wide in black, then 3.5 wide in red;
//   cap:       a line (w - 20, 20)-(20, h - 20) the same way;
//   fill rule: a crossing five-pointed star and two circles about (91, 96) and (90, 96),
//              filled red and outlined black by the rule;
//   text mode: "AB" centred on (w / 2, h / 2) in the font: black, or in full mode outlined
//              2.5 wide and filled with a red-to-white gradient at 45 degrees, spanning the
//              text as a whole for the placement over the rendered text.
void rule_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, uint8_t kind, const uint8_t value[2],
                       cFontWinTT& font);

class TEditObjRule : public TEditObjBase {
public:
  explicit TEditObjRule(iPageHost& host);
  ~TEditObjRule() override;

  // The entry's value bytes; null while the entry is none of the four kinds.
  uint8_t* Element() const { return mValue; }
  TPageNameField& EmbName() const { return *mName; }
  QGroupBox* Options() const { return mOptions; }
  // A to E by index 0 to 4.
  QRadioButton* Option(int32_t index) const;
  QLabel* LbGrad() const { return mLbGrad; }
  TPagePreview& Preview() const { return *mPreview; }

protected:
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The group, its options and the preview placed for the kind shown and the page's width.
  void Arrange();
  // The options ticked and D and E enabled from the value.
  void ShowChecks();
  // A click on an option of the first choice (0 to 2) or of the placement (0, 1).
  void Clicked(int32_t byte, int32_t option);
  void DrawPreview(cRendererSurface& rs, int32_t width, int32_t height);

  uint8_t* mValue = nullptr;
  uint8_t mKind = 0;
  TPageNameField* mName = nullptr;
  QGroupBox* mOptions = nullptr;
  QButtonGroup* mFirst = nullptr;
  QButtonGroup* mSecond = nullptr;
  QLabel* mLbGrad = nullptr;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<TPagePreview> mPreview;
};
