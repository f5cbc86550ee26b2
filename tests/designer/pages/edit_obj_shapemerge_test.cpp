// The shape merge page offscreen over the recording host with the clock stepped by hand: a
// text tool's parts with the entry, a lens's zoom and switches without one, and which panel
// each kind shows.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSlider>

#include <gtest/gtest.h>

#include <string>

#include "designer/pages/edit_obj_shapemerge.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/model/com_skins_words.h"
#include "tests/designer/pages/com_number_row_probe.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using namespace page_test;

// Tests one page that edits two kinds of the same element: the parts of a text tool's merge and
// the zoom and switches of a lens. The entry's kind decides which panel shows and how a change is
// reported, as "changed me" with the entry or "changed -" without it. Part boxes and switches
// write at once, while the zoom waits for five clock ticks, stepped by hand, or for Enter. Each
// read of host.Calls() empties it, so expectations cover the steps since the last read.
constexpr const char* cnTextMerge = "~{shapemerge <kind=TEXTTOOL;parts=[TEXTSHAPE,ROUTER];name=me>}";
constexpr const char* cnLens = "~{shapemerge <kind=MAGNLENS;dzoom=200;onlyp=no;fzoom=yes;parts=[NONE];name=me>}";

struct MergePage : PageOnEntry {};

TEST_F(MergePage, EachKindShowsOnlyItsOwnPanel) {
  auto& text = Open<TEditObjShapeMerge>(cnTextMerge);
  EXPECT_FALSE(text.PanelMerge()->isHidden());
  EXPECT_TRUE(text.PanelZoom()->isHidden());
  EXPECT_TRUE(text.AllowOnly()->isHidden());
  EXPECT_TRUE(text.FitZoom()->isHidden());
  EXPECT_TRUE(text.MergeBox(ROLE_TEXTSHAPE)->isChecked());
  EXPECT_FALSE(text.MergeBox(ROLE_NUMBERING)->isChecked());
  EXPECT_TRUE(text.MergeBox(ROLE_ROUTER)->isChecked());

  auto& lens = Open<TEditObjShapeMerge>(cnLens);
  // Both constants use the same command; its kind=MAGNLENS alone turns the entry into the lens
  // kind.
  EXPECT_EQ(entry->kind, DK_LENS_MERGE);
  EXPECT_TRUE(lens.PanelMerge()->isHidden());
  EXPECT_FALSE(lens.PanelZoom()->isHidden());
  EXPECT_FALSE(lens.AllowOnly()->isHidden());
  EXPECT_EQ(lens.Zoom().Spin()->value(), 200);
  EXPECT_EQ(lens.Zoom().Slider()->value(), 200);
  EXPECT_FALSE(lens.AllowOnly()->isChecked());
  EXPECT_TRUE(lens.FitZoom()->isChecked());
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(MergePage, APartClickTogglesItsRoleAndNotifiesWithTheEntry) {
  auto& page = Open<TEditObjShapeMerge>(cnTextMerge);
  // Other roles of the parts stay as they are.
  page.Element()->parts |= role_bit(5);
  // Remembers the roles the later clicks should not touch, among them role 5, for which this test
  // clicks no box. A page that rebuilt the parts from its boxes would lose it.
  const sDrawRoles others = page.Element()->parts & ~(role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_ROUTER));
  page.MergeBox(ROLE_NUMBERING)->click();
  EXPECT_TRUE(role_in(page.Element()->parts, ROLE_NUMBERING));
  EXPECT_TRUE(page.MergeBox(ROLE_NUMBERING)->isChecked());
  page.MergeBox(ROLE_NUMBERING)->click();
  EXPECT_FALSE(role_in(page.Element()->parts, ROLE_NUMBERING));
  EXPECT_FALSE(page.MergeBox(ROLE_NUMBERING)->isChecked());
  EXPECT_EQ(host.Calls(), "changed me; changed me");
  page.MergeBox(ROLE_TEXTSHAPE)->click();
  // The two numbering clicks cancelled out and the text shape is now off, so the untouched roles
  // and the router remain.
  EXPECT_EQ(page.Element()->parts, others | role_bit(ROLE_ROUTER));
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(MergePage, TheZoomWritesAfterThePauseOrOnEnterTruncatedAndNotifiesWithoutAnElement) {
  auto& page = Open<TEditObjShapeMerge>(cnLens);
  type_number(page.Zoom(), "150");
  press_enter(page.Zoom());
  EXPECT_EQ(page.Element()->dzoom, 150);
  EXPECT_EQ(page.Zoom().Slider()->value(), 150);
  EXPECT_EQ(host.Calls(), "changed -");
  type_number(page.Zoom(), "150.7");
  press_enter(page.Zoom());
  // The zoom is stored as a whole number with the fraction cut off. 150.7 becomes 150, equals the
  // stored value and so stays silent, while 333.9 becomes 333 and not 334.
  EXPECT_EQ(page.Element()->dzoom, 150);
  EXPECT_EQ(host.Calls(), "");
  type_number(page.Zoom(), "333.9");
  press_enter(page.Zoom());
  EXPECT_EQ(page.Element()->dzoom, 333);
  // The spin box is set back to the number stored, so it does not go on showing 333.9.
  EXPECT_EQ(page.Zoom().Spin()->value(), 333);
  EXPECT_EQ(host.Calls(), "changed -");
  drag_slider(page.Zoom(), {400, 500});
  EXPECT_EQ(page.Zoom().Spin()->value(), 500);
  tick(page, 4);
  // Four ticks after the last slider move nothing is written yet. The fifth writes 500, and the
  // 400 passed on the way never reaches the element.
  EXPECT_EQ(page.Element()->dzoom, 333);
  tick(page, 1);
  EXPECT_EQ(page.Element()->dzoom, 500);
  EXPECT_EQ(host.Calls(), "changed -");
  // The switches: each click inverts its flag.
  page.AllowOnly()->click();
  page.FitZoom()->click();
  // The lens began with onlyp=no and fzoom=yes, so inverting gives 1 and 0.
  EXPECT_EQ(page.Element()->onlyp, 1);
  EXPECT_EQ(page.Element()->fzoom, 0);
  EXPECT_EQ(host.Calls(), "changed -; changed -");
  EXPECT_NE(Element().find("dzoom=500"), std::string::npos) << Element();
}

TEST_F(MergePage, AZoomOutsideTheRangeShowsHeldAndStays) {
  auto& page = Open<TEditObjShapeMerge>("~{shapemerge <kind=MAGNLENS;dzoom=0;parts=[NONE];name=me>}");
  // The stored 0 lies below the range, so the controls show its lower end, 100.
  EXPECT_EQ(page.Zoom().Spin()->value(), 100);
  EXPECT_EQ(page.Zoom().Slider()->value(), 100);
  property_page_close(this->page);
  // Closing writes pending edits, and a value held into range on show must not count as one. The
  // element is read through the entry because the page has been closed.
  EXPECT_EQ(static_cast<rObjShapeMerge*>(entry->Element())->dzoom, 0);
  EXPECT_EQ(host.Calls(), "");
}

}  // namespace
