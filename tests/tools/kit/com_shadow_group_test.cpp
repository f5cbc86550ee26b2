// The shadow group over a record, driven offscreen: what it shows, what each control
// stores, the enabled states of the three outline kinds and the guard.
#include "tools/kit/com_shadow_group.h"

#include <QGroupBox>
#include <QWidget>
#include <gtest/gtest.h>

#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_tool_clipboards.h"

namespace {

// One group over its own record, with a page, a guard and a count of reported changes. The group
// is handed the addresses of page and guard, so both are declared before it: they exist when its
// constructor runs and are destroyed after it. The constructor does not bind the record; a test
// first fills it and then calls Bind, so that the load sees the prepared values.
struct rGroupFixture {
  QWidget page;
  bool guard = false;
  int32_t changes = 0;
  std::unique_ptr<rShadowAttr> shadow = rShadowAttr::Create();
  cShadowGroup group;

  explicit rGroupFixture(eShadowOutline outline = SHADOW_OUTLINE_WITH_USE)
      : group(&page, "Use Shape Shadow ", outline, &guard) {
    group.OnChanged = [this] { ++changes; };
  }
  // Reads the four heading radios and also tells when their exclusivity fails: -1 means none is
  // checked, 0 to 3 is the single checked one, and 99 means two or more, since another checked
  // radio after the first turns found into 99.
  int32_t CheckedHeading() const {
    int32_t found = -1;
    for (int32_t i = 0; i < 4; ++i)
      if (group.HeadingRadio(i)->Checked()) found = found < 0 ? i : 99;
    return found;
  }
};

TEST(ShadowGroup, LoadingShowsTheRecordWithoutReportingChanges) {
  struct rCase {
    uint8_t type, heading;
    bool drop, zoom;
    // The radio expected for the stored heading. Values above 3, such as 7 and 200, show the last
    // radio while the record keeps its number.
    int32_t shown_heading;
  } cases[] = {{1, 0, true, false, 0}, {3, 1, false, true, 1}, {1, 2, true, false, 2},
               {3, 3, false, true, 3},  {1, 7, true, false, 3}, {3, 200, false, true, 3}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.type) * 1000 + c.heading);
    rGroupFixture f;
    f.shadow->shd_type = c.type;
    f.shadow->shd_head = c.heading;
    f.shadow->shd_radix = 7.5;
    f.shadow->shd_shclr = 0x80102030;
    f.group.Bind(f.shadow.get());
    EXPECT_EQ(f.group.TypeRadio(0)->Checked(), c.drop);
    EXPECT_EQ(f.group.TypeRadio(1)->Checked(), c.zoom);
    EXPECT_EQ(f.CheckedHeading(), c.shown_heading);
    EXPECT_DOUBLE_EQ(f.group.Radius()->Value(), 7.5);
    EXPECT_EQ(f.group.Color()->ButtonColor(), 0x80102030u);
    EXPECT_EQ(f.changes, 0);
    EXPECT_FALSE(f.guard);
    EXPECT_EQ(f.shadow->shd_head, c.heading);  // loading stores nothing
  }
}

TEST(ShadowGroup, ThreeDShadowBecomesDropWhenSwitchedOnAndStaysWhileOff) {
  rGroupFixture f;
  f.group.Bind(f.shadow.get());  // drop shown
  auto cast = rShadowAttr::Create();
  // Type 2 has no radio in this group, so the record bound before this one is what gives the
  // radios a known state.
  cast->shd_type = 2;
  f.group.Bind(cast.get());
  EXPECT_TRUE(f.group.TypeRadio(0)->Checked());  // a stored 3D leaves the radios as they were
  EXPECT_EQ(cast->shd_type, 2);
  f.group.Use()->SetChecked(true);
  EXPECT_TRUE(cast->shd_using);
  EXPECT_EQ(cast->shd_type, 1);
  EXPECT_TRUE(f.group.TypeRadio(0)->Checked());
  EXPECT_FALSE(f.group.TypeRadio(1)->Checked());
  // The switch alters both shd_using and shd_type, yet it counts as a single report.
  EXPECT_EQ(f.changes, 1);
}

TEST(ShadowGroup, EnabledStateFollowsUseByOutlineKind) {
  struct rCase {
    eShadowOutline outline;
    bool use;
    // With use off, the FREE kind keeps its outline controls enabled, while WITH_USE ties them to
    // the use switch like the rest.
    bool controls, outline_enabled;
  } cases[] = {
      {SHADOW_OUTLINE_WITH_USE, false, false, false}, {SHADOW_OUTLINE_WITH_USE, true, true, true},
      {SHADOW_OUTLINE_FREE, false, false, true},      {SHADOW_OUTLINE_FREE, true, true, true},
      {SHADOW_OUTLINE_NONE, true, true, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.outline) * 10 + c.use);
    rGroupFixture f(c.outline);
    f.shadow->shd_using = c.use;
    f.group.Bind(f.shadow.get());
    EXPECT_EQ(f.group.TypeBox()->isEnabled(), c.controls);
    EXPECT_EQ(f.group.HeadingBox()->isEnabled(), c.controls);
    EXPECT_EQ(f.group.UseBlur()->Enabled(), c.controls);
    EXPECT_EQ(f.group.Color()->Enabled(), c.controls);
    EXPECT_EQ(f.group.Radius()->isEnabled(), c.controls);
    EXPECT_EQ(f.group.Offset()->isEnabled(), c.controls);
    EXPECT_TRUE(f.group.Use()->Enabled());
    // For this kind the outline accessor is null, so the state checks in the other branch would
    // dereference a null pointer.
    if (c.outline == SHADOW_OUTLINE_NONE) {
      EXPECT_EQ(f.group.UseOutline(), nullptr);
    } else {
      EXPECT_EQ(f.group.UseOutline()->Enabled(), c.outline_enabled);
      EXPECT_EQ(f.group.Outline()->isEnabled(), c.outline_enabled);
    }
  }
}

TEST(ShadowGroup, ControlsStoreClampedValuesAndReportEachChange) {
  rGroupFixture f;
  f.shadow->shd_using = true;
  f.group.Bind(f.shadow.get());
  f.group.TypeRadio(1)->SetChecked(true);
  EXPECT_EQ(f.shadow->shd_type, 3);
  EXPECT_FALSE(f.group.TypeRadio(0)->Checked());
  f.group.HeadingRadio(1)->SetChecked(true);
  EXPECT_EQ(f.shadow->shd_head, 1);
  EXPECT_EQ(f.CheckedHeading(), 1);
  f.group.UseBlur()->SetChecked(false);
  EXPECT_FALSE(f.shadow->shd_usebl);
  // Out of range values move to the nearest limit: 150 is stored as 99 and the offset 0.01 as 0.1.
  f.group.Radius()->SetValue(150);
  EXPECT_DOUBLE_EQ(f.shadow->shd_radix, 99);
  f.group.Offset()->SetValue(0.01);
  EXPECT_DOUBLE_EQ(f.shadow->shd_ofset, 0.1);
  f.group.UseOutline()->SetChecked(true);
  EXPECT_TRUE(f.shadow->shd_sfout);
  // Extra decimals are cut, not rounded: 4.567 becomes 4.56, where rounding would give 4.57.
  f.group.Outline()->SetValue(4.567);
  EXPECT_DOUBLE_EQ(f.shadow->shd_sfosz, 4.56);
  // One report for each of the seven settings above; choosing the zoom radio also unchecks the
  // drop radio, and that adds no second report.
  EXPECT_EQ(f.changes, 7);

  // Under the dialog's guard nothing is stored or reported.
  f.guard = true;
  f.group.Radius()->SetValue(5);
  f.group.HeadingRadio(3)->SetChecked(true);
  EXPECT_DOUBLE_EQ(f.shadow->shd_radix, 99);
  EXPECT_EQ(f.shadow->shd_head, 1);
  EXPECT_EQ(f.changes, 7);
}

TEST(ShadowGroup, ZoomShadowPastedIntoTheLineShadowShowsDrop) {
  rGroupFixture f(SHADOW_OUTLINE_FREE);
  auto zoom = rShadowAttr::Create();
  zoom->shd_using = true;
  zoom->shd_type = 3;
  shadow_clipboard_copy(*zoom);
  f.group.Bind(f.shadow.get());
  ASSERT_TRUE(shadow_clipboard_paste(*f.shadow, true));
  f.group.Load();
  EXPECT_EQ(f.shadow->shd_type, 1);
  EXPECT_TRUE(f.group.TypeRadio(0)->Checked());
  EXPECT_TRUE(f.group.Use()->Checked());
  f.group.SetZoomAndOutlineVisible(false);
  // isHidden is asked because the page is never shown: isVisible would be false for these controls
  // in either case.
  EXPECT_TRUE(f.group.TypeRadio(1)->isHidden());
  EXPECT_TRUE(f.group.UseOutline()->isHidden());
  // The clipboard outlives the test, so the copy is dropped here to keep it from later tests in
  // the same program.
  gShadowClipboard.reset();
}

}  // namespace
