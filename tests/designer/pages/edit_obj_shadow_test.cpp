// The shadow page offscreen over the recording host with the clock stepped by hand: the
// choices at once, the offset and the blur radius after their pause, each on its own, and
// what a stored shadow of a mode or direction the page cannot choose shows.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "designer/pages/edit_obj_shadow.h"
#include "elements/kinds/com_skins_shadow.h"
#include "framework/render/context/zef_graphics_state.h"
#include "tests/designer/pages/com_number_row_probe.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using namespace page_test;

struct ShadowPage : PageOnEntry {
  TEditObjShadow& OpenShadow(const char* keys = "drop=2;effect=BLUR;blur=3.5;track=NW;fromfill=no") {
    return Open<TEditObjShadow>(std::string("~{shadow <") + keys + ";name=me>}");
  }
  // The page shown again after the element was set as a reader never sets it.
  TEditObjShadow& Reshow(TEditObjShadow& page) {
    host.Attach(page, *tool, entry);
    return page;
  }
};

TEST_F(ShadowPage, TheTypeAndDirectionApplyAtOnceOnlyWhenTheyChange) {
  auto& page = OpenShadow();
  EXPECT_TRUE(page.Kind(SHADOW_DROP)->isChecked());
  EXPECT_TRUE(page.Track(SHADOW_NW)->isChecked());
  // (click) -> mode, direction, notified
  const struct {
    QRadioButton* option;
    uint8_t mode, direction;
    bool notified;
  } clicks[] = {
      {page.Kind(SHADOW_DROP), SHADOW_DROP, SHADOW_NW, false}, {page.Kind(SHADOW_ZOOM), SHADOW_ZOOM, SHADOW_NW, true},
      {page.Kind(SHADOW_ZOOM), SHADOW_ZOOM, SHADOW_NW, false}, {page.Track(SHADOW_SE), SHADOW_ZOOM, SHADOW_SE, true},
      {page.Track(SHADOW_NE), SHADOW_ZOOM, SHADOW_NE, true},   {page.Track(SHADOW_NE), SHADOW_ZOOM, SHADOW_NE, false},
  };
  for (const auto& click : clicks) {
    click.option->click();
    EXPECT_EQ(page.Element()->mode, click.mode);
    EXPECT_EQ(page.Element()->direction, click.direction);
    EXPECT_TRUE(click.option->isChecked());
    EXPECT_EQ(host.Calls(), click.notified ? "changed me" : "") << click.option->objectName().toStdString();
  }
  EXPECT_NE(Element().find("zoom=2.0000"), std::string::npos) << Element();
  EXPECT_EQ(Element().find("drop="), std::string::npos) << Element();
}

TEST_F(ShadowPage, WhatThePageCannotChooseShowsAsWrittenAndIsKept) {
  auto& page = OpenShadow();
  // A new element's mode 0 is written as zoom; direction 6 (E) shows SE; a radius below the
  // range shows held; showing writes none of them.
  page.Element()->mode = 0;
  page.Element()->direction = 6;
  page.Element()->blur = -1;
  page.Element()->distance = std::nan("");
  Reshow(page);
  EXPECT_TRUE(page.Kind(SHADOW_ZOOM)->isChecked());
  EXPECT_TRUE(page.Track(SHADOW_SE)->isChecked());
  EXPECT_EQ(page.Blur().Spin()->value(), 0);
  EXPECT_EQ(page.Offset().Spin()->value(), 0);
  property_page_close(this->page);
  auto* shadow = static_cast<rObjShadow*>(entry->Element());
  EXPECT_EQ(shadow->mode, 0);
  EXPECT_EQ(shadow->direction, 6);
  EXPECT_EQ(shadow->blur, -1);
  EXPECT_TRUE(std::isnan(shadow->distance));
  EXPECT_EQ(host.Calls(), "");

  // Mode 9 is a zoom too; picking SE on E stores SE; picking Zoom on 0 stores 3.
  auto& again = OpenShadow();
  again.Element()->mode = 9;
  again.Element()->direction = 6;
  Reshow(again);
  EXPECT_TRUE(again.Kind(SHADOW_ZOOM)->isChecked());
  again.Track(SHADOW_SE)->click();
  EXPECT_EQ(again.Element()->direction, SHADOW_SE);
  again.Kind(SHADOW_ZOOM)->click();
  EXPECT_EQ(again.Element()->mode, SHADOW_ZOOM);
  EXPECT_EQ(host.Calls(), "changed me; changed me");
}

TEST_F(ShadowPage, BlurOffHidesTheRowAndKeepsTheRadius) {
  auto& page = OpenShadow();
  EXPECT_FALSE(page.PanelBlur()->isHidden());
  EXPECT_EQ(page.Blur().Spin()->value(), 3.5);
  page.UseBlur()->click();
  EXPECT_TRUE(page.PanelBlur()->isHidden());
  EXPECT_EQ(page.Element()->effect, SHADOW_SOLID);
  EXPECT_EQ(page.Element()->blur, 3.5);
  EXPECT_NE(Element().find("effect=SOLID"), std::string::npos) << Element();
  page.UseBlur()->click();
  EXPECT_FALSE(page.PanelBlur()->isHidden());
  EXPECT_EQ(page.Element()->effect, SHADOW_BLUR);
  EXPECT_EQ(page.Blur().Spin()->value(), 3.5);
  EXPECT_EQ(page.Blur().Slider()->value(), 4);
  // "Generate Shadow From Fill" notifies at every click.
  page.FromFill()->click();
  EXPECT_EQ(page.Element()->from_fill, 1);
  EXPECT_EQ(host.Calls(), "changed me; changed me; changed me");
}

TEST_F(ShadowPage, OffsetAndBlurWithinOnePauseBothArrive) {
  auto& page = OpenShadow();
  type_number(page.Offset(), "150");
  EXPECT_EQ(page.Offset().Slider()->value(), 100);
  tick(page, 1);
  drag_slider(page.Blur(), {5, 7});
  tick(page, 3);
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(page.Element()->distance, 2);
  tick(page, 1);  // the offset's fifth
  EXPECT_EQ(page.Element()->distance, 150);
  EXPECT_EQ(page.Element()->blur, 3.5);
  EXPECT_EQ(host.Calls(), "changed me");
  tick(page, 1);  // the radius's fifth
  EXPECT_EQ(page.Element()->blur, 7);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(page.Offset().Spin()->value(), 150);
  EXPECT_EQ(page.Offset().Slider()->value(), 100);

  // Enter in either writes that number at once; the other stays pending and closing writes it.
  type_number(page.Blur(), "1.5");
  type_number(page.Offset(), "4.5");
  press_enter(page.Offset());
  EXPECT_EQ(page.Element()->distance, 4.5);
  EXPECT_EQ(page.Element()->blur, 7);
  EXPECT_EQ(host.Calls(), "changed me");
  property_page_close(this->page);
  EXPECT_EQ(static_cast<rObjShadow*>(entry->Element())->blur, 1.5);
  EXPECT_EQ(host.Calls(), "changed me");
}

}  // namespace
