// The "Image" and "Object" pages: what they show per kind and what each field writes.
#include "composer/commands/com_object_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/records/com_annot_attr.h"
#include "composer/model/com_capture.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

// An IMAGE of w x h shown at 1:1 whose pixel (x, y) holds x + 256 y in red and green.
void field_picture(rCapEntry& e, int32_t w, int32_t h) {
  e.kind = CAP_IMAGE;
  e.img_source.reset(new cBitmap(w, h, bmf_32BGRA));
  // A fatal check needs a void function and leaves this helper alone, so the calling test goes on
  // after a failure.
  ASSERT_TRUE(e.img_source->Allocate(0, 0));
  // Each coordinate has one byte, so sides up to 256 pixels keep red and green apart and a pixel
  // names the place it was copied from.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) e.img_source->SetPixel(x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8);
  e.dims_dx = w;
  e.dims_dy = h;
}

// The rows fill the entry alike and vary kind and how, so the expected number tells which field
// the page picked: 11 is offs_x, 21 and 31 are the line's ends, -5 is the pointer shift in the
// annotation record.
TEST(ObjectFields, GeometryPagePerKindAndSelection) {
  struct rCase {
    const char* name;
    uint8_t kind;
    int32_t how;
    const char* width_caption;
    bool size_enabled, scale_enabled, rotation_enabled;
    // Sizes start at 1, while the end fields hold coordinates or shifts, which may be negative,
    // and so go down to -9999.
    double size_minimum, x, width;
    bool object = true;  // else no object: every field disabled and emptied
  };
  const rCase cases[] = {
      {"image", CAP_IMAGE, 1, "Width", false, true, true, 1, 11, 100},
      {"text", CAP_TEXT, 1, "Width", false, true, true, 1, 11, 100},
      {"selected annotation", CAP_ANNOT, 1, "Width", false, true, true, 1, 11, 100},
      {"shape", CAP_SHAPE, 1, "Width", true, true, true, 1, 11, 100},
      {"magnifier tool", CAP_TOOL_MAGNIF, 1, "Width", true, true, true, 1, 11, 100},
      {"line", CAP_LINE, 2, "Ending X", true, false, false, -9999, 21, 31},
      {"placed line tool, as a line", CAP_TOOL_LINE, 1, "Ending X", true, false, false, -9999, 21, 31},
      {"annotation by its pointer", CAP_ANNOT, 2, "Ending Shift X", true, false, false, -9999, 21, -5},
      // The other placed tools have no numbers of their own here.
      {"placed text tool", CAP_TOOL_TEXT, 1, "Width", false, false, false, 1, 0, 0, false},
      {"placed rectangle tool", CAP_TOOL_RECT, 1, "Width", false, false, false, 1, 0, 0, false},
      {"placed callout tool", CAP_TOOL_CALLOUT, 1, "Width", false, false, false, 1, 0, 0, false},
      {"no kind", CAP_NONE, 1, "Width", false, false, false, 1, 0, 0, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry e;
    e.kind = c.kind;
    e.offs_x = 11;
    e.dims_dx = 100;
    e.lnfr_x = 21;
    e.lnto_x = 31;
    e.rang = 45;
    e.edit = true;
    e.tool_annot = std::make_unique<rTAnnotAttr>();
    e.tool_annot->cll_toshx = -5;
    const rGeometryPage p = geometry_page(&e, c.how);
    EXPECT_EQ(p.has_object, c.object);
    EXPECT_EQ(p.position_enabled, c.object);
    EXPECT_EQ(p.empty_values, !c.object);
    EXPECT_EQ(p.width_caption, c.width_caption);
    EXPECT_EQ(p.size_enabled, c.size_enabled);
    EXPECT_EQ(p.scale_enabled, c.scale_enabled);
    EXPECT_EQ(p.rotation_enabled, c.rotation_enabled);
    EXPECT_EQ(p.size_minimum, c.size_minimum);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.width, c.width);
    // Lines show 0 although the entry's angle is 45, because the angle is filled in just where it
    // can be edited.
    EXPECT_EQ(p.angle, c.rotation_enabled ? 45 : 0);
  }
  const rGeometryPage none = geometry_page(nullptr, 0);
  EXPECT_FALSE(none.has_object || none.position_enabled || none.size_enabled || none.rotation_enabled);
  EXPECT_TRUE(none.empty_values);
}

TEST(ObjectFields, ImagePageOnlyForASelectedImage) {
  rCapEntry e;
  field_picture(e, 100, 80);
  e.crop_l = 10;
  e.crop_r = 20;
  e.crop_t = 5;
  e.iuse = true;
  const rImagePage p = image_page(&e, 1);
  EXPECT_TRUE(p.enabled);
  EXPECT_EQ(p.crop_x, 10);
  EXPECT_EQ(p.crop_y, 5);
  // What the cuts leave: 100 - 10 - 20 = 70, and 80 - 5 = 75 as nothing is cut at the bottom.
  EXPECT_EQ(p.crop_width, 70);
  EXPECT_EQ(p.crop_height, 75);
  EXPECT_TRUE(p.individual_reflection);
  EXPECT_EQ(p.span, 50);
  EXPECT_FALSE(image_page(&e, 2).enabled);
  e.kind = CAP_SHAPE;
  EXPECT_FALSE(image_page(&e, 1).enabled);
}

TEST(ObjectFields, CropFieldsMoveAndSizeTheSelection) {
  struct rCase {
    const char* name;
    bool origin;  // X, else Width
    double value;
    // X slides the 70 pixel window, so the right cut takes what remains: X = 30 gives 100 - 30 -
    // 70 = 0. X = 90 is held to 100 - 20 = 80, and the window shrinks to 20. Width moves only the
    // right cut: 50.9 is truncated to 50, leaving 100 - 10 - 50 = 40.
    int32_t left, right;
    bool changed;
  };
  // A picture 100 wide cut 10 on the left and 20 on the right.
  const rCase cases[] = {
      {"X keeps the width", true, 30, 30, 0, true},
      {"X held to the right cut", true, 90, 80, 0, true},
      {"X moves back", true, 0, 0, 30, true},
      {"X unchanged", true, 10, 10, 20, false},
      {"X below 0", true, -5, 0, 30, true},
      {"Width 0", false, 0, 10, 90, true},
      {"Width larger than what is left", false, 500, 10, 0, true},
      {"Width 50", false, 50.9, 10, 40, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry e;
    field_picture(e, 100, 10);
    e.crop_l = 10;
    e.crop_r = 20;
    const rFieldChange r =
        c.origin ? field_crop_origin(e, AXIS_X, c.value) : field_crop_size(e, AXIS_X, c.value);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(e.crop_l, c.left);
    EXPECT_EQ(e.crop_r, c.right);
  }
  rCapEntry shape;  // no picture: nothing
  shape.kind = CAP_SHAPE;
  EXPECT_FALSE(field_crop_origin(shape, AXIS_Y, 4).changed);
  EXPECT_EQ(shape.crop_t, 0);
}

TEST(ObjectFields, CropImageCutsThePictureAndKeepsItsPlace) {
  rCapEntry e;
  field_picture(e, 40, 30);
  e.offs_x = 100;
  e.offs_y = 50;
  e.dims_dx = 80;  // shown at twice its size
  e.dims_dy = 60;
  // Must not enter the new offset: the shift uses 80 / 40 = 2, whereas 84 / 40 would put the
  // picture at 121.
  e.dcrr_dx = 4;
  e.puse = true;
  e.p3x = 2;
  e.rang = 33;
  e.crop_l = 10;
  e.crop_t = 5;
  e.crop_r = 20;
  e.crop_b = 5;
  ASSERT_TRUE(crop_image(e, 12));
  ASSERT_TRUE(e.img_source);
  EXPECT_EQ(e.img_source->Width(), 10);
  EXPECT_EQ(e.img_source->Height(), 20);
  // The new corner shows the source pixel at the old cuts, x 10 and y 5; the opposite one is 10 +
  // 9 and 5 + 19.
  EXPECT_EQ(e.img_source->GetPixel(0, 0), 0xFF000000u | 10u << 16 | 5u << 8);
  EXPECT_EQ(e.img_source->GetPixel(9, 19), 0xFF000000u | 19u << 16 | 24u << 8);
  // The offset moves by the cut times the display scale: 100 + 10 * 2 = 120 and 50 + 5 * 2 = 60.
  EXPECT_DOUBLE_EQ(e.offs_x, 120);
  EXPECT_DOUBLE_EQ(e.offs_y, 60);
  // The double size is dropped with the cut: the picture is now shown at its own 10 x 20, and the
  // boxes below follow from that.
  EXPECT_EQ(e.dims_dx, 10);
  EXPECT_EQ(e.cbox_r, 10);
  EXPECT_EQ(e.cbox_b, 20);
  EXPECT_EQ(e.bbox_r, 130);
  EXPECT_EQ(e.rbox_b, 80);
  EXPECT_EQ(e.crop_l + e.crop_t + e.crop_r + e.crop_b, 0);
  EXPECT_EQ(e.dcrr_dx, 0);
  EXPECT_FALSE(e.puse);
  EXPECT_EQ(e.p3x, 0);
  // The angle becomes the scene's, passed as the second argument, so nothing individual is left
  // and edit goes off.
  EXPECT_EQ(e.rang, 12);
  EXPECT_FALSE(e.edit);
  ASSERT_TRUE(e.img_display);
  EXPECT_EQ(e.img_display->Width(), 14);  // the 2-pixel frame
}

TEST(ObjectFields, CropImageRefusesWhatLeavesNoPixel) {
  struct rCase {
    const char* name;
    int32_t left, right;
    // The locked row cuts nothing, so its refusal comes from the lock alone.
    bool locked;
  };
  const rCase cases[] = {
      {"nothing left", 10, 90, false},
      {"more cut than the picture", 60, 60, false},
      {"locked", 0, 0, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry e;
    field_picture(e, 100, 10);
    e.crop_l = c.left;
    e.crop_r = c.right;
    e.locked = c.locked;
    // The address is compared, not the pixels: a refusal must keep the bitmap itself, not swap in
    // an equal copy.
    cBitmap* before = e.img_source.get();
    EXPECT_FALSE(crop_image(e, 0));
    EXPECT_EQ(e.img_source.get(), before);
    EXPECT_EQ(e.crop_l, c.left);
  }
}

TEST(ObjectFields, ShapeAndMagnifierSize) {
  struct rCase {
    const char* name;
    uint8_t kind;
    uint8_t shape_kind;
    eFieldAxis axis;
    double value;
    // A star of 100 x 50 scales both sides; a width of 1 would give half a pixel of height, so the
    // height is held at 1 and the width becomes 2. The magnifier's 0 is raised to 1.
    double dx, dy;
  };
  const rCase cases[] = {
      {"star keeps its aspect", CAP_SHAPE, 4, AXIS_X, 50, 50, 25},
      {"star by its height", CAP_SHAPE, 4, AXIS_Y, 100, 200, 100},
      {"star held at one pixel high", CAP_SHAPE, 4, AXIS_X, 1, 2, 1},
      {"rectangle keeps its height", CAP_SHAPE, 1, AXIS_X, 30, 30, 50},
      {"magnifier never keeps it", CAP_MAGN, 0, AXIS_Y, 0, 100, 1},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry e;
    e.kind = c.kind;
    // The magnifier gets a record too, with shape kind 0, so a rule that looked at the record and
    // not at the entry's kind would change its width as well.
    e.tool_shape = std::make_unique<rTShapeAttr>();
    e.tool_shape->shp_kind = c.shape_kind;
    e.dims_dx = 100;
    e.dims_dy = 50;
    const rFieldChange r = field_object_size(e, 1, c.axis, c.value);
    EXPECT_TRUE(r.changed);
    EXPECT_DOUBLE_EQ(e.dims_dx, c.dx);
    EXPECT_DOUBLE_EQ(e.dims_dy, c.dy);
    EXPECT_EQ(e.dcrr_dx, 0);  // no scale addition stays none
    EXPECT_EQ(r.drop_lens, c.kind == CAP_MAGN);
  }
  rCapEntry scaled;  // the scale ratios stay
  scaled.kind = CAP_SHAPE;
  scaled.dims_dx = 100;
  scaled.dims_dy = 50;
  // A correction of 100 on a width of 100 is a ratio of 1, so at width 50 it must become 50;
  // cbox_r follows the width without it.
  scaled.dcrr_dx = 100;
  field_object_size(scaled, 1, AXIS_X, 50);
  EXPECT_DOUBLE_EQ(scaled.dcrr_dx, 50);
  EXPECT_EQ(scaled.cbox_r, 50);
  EXPECT_EQ(scaled.cbox_b, 25);
}

TEST(ObjectFields, LineEndsAndPointerShifts) {
  rCapEntry line;
  line.kind = CAP_LINE;
  EXPECT_TRUE(field_object_size(line, 2, AXIS_X, -40).changed);
  // Held to the field's range, so 12000 is stored as 9999.
  EXPECT_TRUE(field_object_position(line, 2, AXIS_Y, 12000).changed);
  EXPECT_EQ(line.lnto_x, -40);
  EXPECT_EQ(line.lnfr_y, 9999);

  rCapEntry annot;
  annot.kind = CAP_ANNOT;
  annot.tool_annot = std::make_unique<rTAnnotAttr>();
  EXPECT_TRUE(field_object_size(annot, 2, AXIS_Y, -30).changed);  // by its pointer: the end shift
  EXPECT_EQ(annot.tool_annot->cll_toshy, -30);
  EXPECT_FALSE(field_object_size(annot, 1, AXIS_Y, 70).changed);  // selected: the size is shown only
  EXPECT_TRUE(field_object_position(annot, 2, AXIS_X, 5).changed);
  EXPECT_EQ(annot.lnfr_x, 5);
  // Moving the body writes offs_x, where the pointer's start went to lnfr_x, and the answer also
  // asks for the badge to be placed.
  const rFieldChange body = field_object_position(annot, 1, AXIS_X, 6);
  EXPECT_TRUE(body.place_badge);
  EXPECT_EQ(annot.offs_x, 6);

  rCapEntry tool;
  tool.kind = CAP_TOOL_RECT;
  EXPECT_FALSE(field_object_position(tool, 1, AXIS_X, 5).changed);
  EXPECT_EQ(tool.offs_x, 0);
}

TEST(ObjectFields, ScaleKeepsTheProportionAndFivePixels) {
  struct rCase {
    const char* name;
    eFieldAxis axis;
    double value;
    // The other correction follows from the 2 to 1 proportion. X = -99 would leave 1 x 0.5, so the
    // shorter side is held at 5: 10 x 5 remains, hence -90 and -45 in both shrinking rows.
    double sx, sy;
  };
  // 100 x 50 without correction.
  const rCase cases[] = {
      {"X grows both", AXIS_X, 100, 100, 50},
      {"Y grows both", AXIS_Y, 10, 20, 10},
      {"X held at 5 pixels high", AXIS_X, -99, -90, -45},
      {"Y held at 5 pixels high", AXIS_Y, -9999, -90, -45},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry e;
    e.kind = CAP_TEXT;
    e.dims_dx = 100;
    e.dims_dy = 50;
    EXPECT_TRUE(field_object_scale(e, c.axis, c.value).changed);
    EXPECT_DOUBLE_EQ(e.dcrr_dx, c.sx);
    EXPECT_DOUBLE_EQ(e.dcrr_dy, c.sy);
    EXPECT_GE(e.dims_dx + e.dcrr_dx, 5 - 1e-9);
    EXPECT_GE(e.dims_dy + e.dcrr_dy, 5 - 1e-9);
  }
  rCapEntry flat;  // a damaged entry of no size: no division by zero, nothing
  flat.kind = CAP_IMAGE;
  EXPECT_FALSE(field_object_scale(flat, AXIS_X, 10).changed);
}

TEST(ObjectFields, RotationAndIndividualRotation) {
  rCapEntry e;
  e.kind = CAP_IMAGE;
  EXPECT_TRUE(field_object_rotation(e, 30, 10).changed);
  // The flag follows from comparing the new angle with the scene's, the last argument: 30 against
  // 10 sets it, 10 against 10 clears it.
  EXPECT_TRUE(e.edit);
  EXPECT_TRUE(field_object_rotation(e, 10, 10).changed);
  EXPECT_FALSE(e.edit);
  EXPECT_FALSE(field_object_rotation(e, 10, 10).changed);

  e.edit = true;
  e.rang = 40;
  // Switching off returns the object to the scene's angle, brought into one turn: 370 becomes 10.
  const rFieldChange off = field_own_rotation(e, true, 370);  // the scene rotated by 370
  EXPECT_FALSE(e.edit);
  EXPECT_TRUE(off.changed);
  EXPECT_DOUBLE_EQ(e.rang, 10);
  // Answers unchanged because the angle stays as it is; edit alone flips.
  EXPECT_FALSE(field_own_rotation(e, true, 370).changed);  // on again: the angle stays
  EXPECT_TRUE(e.edit);
  // Without a scene rotation there is no angle to return to, so 10 is kept rather than replaced.
  EXPECT_FALSE(field_own_rotation(e, false, 370).changed);  // no scene rotation
  EXPECT_FALSE(e.edit);
  EXPECT_DOUBLE_EQ(e.rang, 10);
}

TEST(ObjectFields, ReflectionFields) {
  rCapEntry e;
  field_picture(e, 4, 4);
  EXPECT_TRUE(field_individual_reflection(e, true).changed);
  EXPECT_TRUE(e.iuse && e.iref);
  field_individual_reflection(e, false);
  EXPECT_FALSE(e.iuse);
  EXPECT_TRUE(e.iref);  // off leaves the own reflection on
  EXPECT_TRUE(field_reflection_gap(e, -150).changed);
  EXPECT_EQ(e.igap, -99);
  // The gap was stopped at -99, so entering -99 again is no change.
  EXPECT_FALSE(field_reflection_gap(e, -99).changed);
  // Truncated, not rounded: 77.9 is stored as 77.
  EXPECT_TRUE(field_reflection_span(e, 77.9).changed);
  EXPECT_EQ(e.ispn, 77);
  field_reflection_span(e, 300);
  EXPECT_EQ(e.ispn, 100);
  // Answers true although nothing was cut, so the result tells that the entry accepts the command,
  // not that a value changed.
  EXPECT_TRUE(field_reset_crop(e));
  e.locked = true;
  EXPECT_FALSE(field_reset_crop(e));
}

}  // namespace
