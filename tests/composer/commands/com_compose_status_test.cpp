// The status rules: the dimensions label, the hint lines and the object menu by kind,
// position and entry state.
#include "composer/commands/com_compose_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/records/com_capture_names.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/model/com_capture.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

tCapBitmap status_picture(int32_t width, int32_t height) {
  tCapBitmap bitmap(new cBitmap(width, height, bmf_32BGRA));
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns one.
  EXPECT_TRUE(bitmap->Allocate(0, 0));
  return bitmap;
}

rCapEntry* append_kind(cCapture& list, uint8_t kind) {
  // The list owns the entry; the pointer is for use while the list lives. The z-order test keeps
  // several of them across further appends.
  rCapEntry* e = list.AppendEntry();
  e->kind = kind;
  return e;
}

TEST(ComposeStatus, DimensionsLabelAndOutputCaption) {
  // The entries stand outside the table because its rows hold only their addresses, so they must
  // live as long as the loop below.
  rCapEntry image;
  image.kind = CAP_IMAGE;
  image.img_source = status_picture(800, 600);
  rCapEntry cropped;
  cropped.kind = CAP_IMAGE;
  cropped.img_source = status_picture(800, 600);
  // Cutting 10 from the left of 800 leaves the 790 that the label shows, and turns its wording
  // from size to crop.
  cropped.crop_l = 10;
  rCapEntry locked;
  locked.kind = CAP_IMAGE;
  locked.img_source = status_picture(800, 600);
  // The picture is there, yet a locked image reads NA just like one without a picture.
  locked.locked = true;
  rCapEntry no_picture;
  no_picture.kind = CAP_IMAGE;
  rCapEntry text;
  text.kind = CAP_TEXT;

  // The edge rows show how a drag offset is applied: its fraction is dropped first, then it is
  // added or taken away. At the top, 20.9 becomes 20 and 700 becomes 680, where subtracting first
  // would give 679. At the bottom, -0.9 becomes 0 and the height stays. On the left and top a
  // positive offset shrinks the scene, on the right and bottom it grows it. An offset of 1e300
  // stops at the largest 32-bit number and does not wrap when the width is added.
  struct rCase {
    const char* name;
    rDimensionsInput in;
    const char* info;
  } const cases[] = {
      {"empty list reads 500 x 380", {.output_dx = 640, .output_dy = 480, .view_dx = 250, .view_dy = 190},
       "Scene: 500 x 380 px~)View: 250 x 190 px~)Output: 640 x 480 px~)Image Crop: NA~(p) "},
      {"whole image", {.scene_dx = 900, .scene_dy = 700, .view_dx = 900, .view_dy = 700, .selected = &image},
       "Scene: 900 x 700 px~)View: 900 x 700 px~)Output: 0 x 0 px~)Image Size: 800 x 600 px~(p) "},
      {"cropped left", {.scene_dx = 900, .scene_dy = 700, .selected = &cropped},
       "Scene: 900 x 700 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: 790 x 600 px~(p) "},
      {"locked image", {.scene_dx = 900, .scene_dy = 700, .selected = &locked},
       "Scene: 900 x 700 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
      {"image without picture", {.scene_dx = 9, .scene_dy = 7, .selected = &no_picture},
       "Scene: 9 x 7 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
      {"other kind", {.scene_dx = 9, .scene_dy = 7, .selected = &text},
       "Scene: 9 x 7 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
      {"top edge dragged",
       {.scene_dx = 900, .scene_dy = 700, .dragging = true, .drag_part = HP_SCENE_TOP, .drag_dx = 5, .drag_dy = 20.9},
       "Scene: 900 x 680 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
      {"left edge dragged",
       {.scene_dx = 900, .scene_dy = 700, .dragging = true, .drag_part = HP_SCENE_LEFT, .drag_dx = -30.7},
       "Scene: 930 x 700 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
      {"right edge dragged",
       {.scene_dx = 900, .scene_dy = 700, .dragging = true, .drag_part = HP_SCENE_RIGHT, .drag_dx = 12.5},
       "Scene: 912 x 700 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
      {"bottom edge dragged",
       {.scene_dx = 900, .scene_dy = 700, .dragging = true, .drag_part = HP_SCENE_BOTTOM, .drag_dy = -0.9},
       "Scene: 900 x 700 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
      {"an object's drag leaves the scene",
       {.scene_dx = 900, .scene_dy = 700, .dragging = true, .drag_part = HP_BODY, .drag_dx = 50, .drag_dy = 50},
       "Scene: 900 x 700 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
      {"edge offset beyond 32 bits",
       {.scene_dx = 900, .scene_dy = 700, .dragging = true, .drag_part = HP_SCENE_RIGHT, .drag_dx = 1e300},
       "Scene: 2147483647 x 700 px~)View: 0 x 0 px~)Output: 0 x 0 px~)Image Crop: NA~(p) "},
  };
  for (const rCase& c : cases) {
    const rDimensionsText got = dimensions_text(c.in);
    EXPECT_EQ(got.info, c.info) << c.name;
    // The preview caption depends on the output size alone, so it is built from each row's input,
    // including rows that leave the size at 0.
    EXPECT_EQ(got.preview_caption, "Final Output Image (" + std::to_string(c.in.output_dx) + " x " +
                                       std::to_string(c.in.output_dy) + " pixels)")
        << c.name;
  }
}

TEST(ComposeStatus, HintByListSelectionOutputViewAndMode) {
  rCapEntry annot, text, plain, perspective;
  annot.kind = CAP_ANNOT;
  text.kind = CAP_TEXT;
  plain.kind = CAP_SHAPE;
  perspective.kind = CAP_IMAGE;
  // Set on an image, the flag changes the hint; the plain shape without it gets the general one.
  perspective.pset = true;
  annot.pset = true;  // the text hint wins over the perspective one

  // The rows pin the order of the tests. An empty list comes first, even with an entry selected,
  // and gives the tile's hint or nothing. Then comes the selection, which wins over the output
  // view and the tool; then the output view, which wins over the tool; and last the tool. Rounded
  // corners matter only to a rectangle and the circle flag only to an ellipse, so the rows set the
  // other flag as well to show that it is ignored. A shape kind outside the known ones gives an
  // empty hint.
  struct rCase {
    const char* name;
    rHintInput in;
    const char* hint;
  } const cases[] = {
      {"empty list, tile", {.list_empty = true, .start_tile_hint = "Capture a region", .mode = CM_PAN}, "Capture a region"},
      {"empty list, no tile", {.list_empty = true, .selected = &plain}, ""},
      {"annotation", {.selected = &annot, .output_view = true}, "Double click to edit the Text ..."},
      {"text", {.selected = &text}, "Double click to edit the Text ..."},
      {"perspective set", {.selected = &perspective}, "Double click to edit position, rotation and size ..."},
      {"plain", {.selected = &plain, .mode = CM_PAN}, "Double click to edit 3D perspective, Right click for object menu ..."},
      {"output view", {.output_view = true, .mode = CM_PAN}, "Image Composer - Previewing Output Image ..."},
      {"pan", {.mode = CM_PAN}, "Click and hold to Pan Scene around ..."},
      {"zoom", {.mode = CM_ZOOM}, "Left Click to zoom in, Right Click to zoom out ..."},
      {"callout", {.mode = CM_CALLOUT}, "Click and drag to Annotate ..."},
      {"add image", {.mode = CM_ADD_IMAGE}, "Click on spot where you want to Add an Image ..."},
      {"text mode", {.mode = CM_TEXT}, "Click on spot where you want to Add a Text ..."},
      {"rounded rectangle", {.mode = CM_SHAPE, .shp_kind = SHAPE_KIND_RECTANGLE, .shp_rcorn = true},
       "Click and hold to draw a Rounded Rectangle ..."},
      {"rectangle", {.mode = CM_SHAPE, .shp_kind = SHAPE_KIND_RECTANGLE, .shp_circl = true},
       "Click and hold to draw a Rectangle ..."},
      {"circle", {.mode = CM_SHAPE, .shp_kind = SHAPE_KIND_ELLIPSE, .shp_rcorn = true, .shp_circl = true},
       "Click and hold to draw a Circle ..."},
      {"ellipse", {.mode = CM_SHAPE, .shp_kind = SHAPE_KIND_ELLIPSE}, "Click and hold to draw an Ellipse ..."},
      {"multigon", {.mode = CM_SHAPE, .shp_kind = SHAPE_KIND_POLYGON}, "Click and hold to draw a Multigon ..."},
      {"star", {.mode = CM_SHAPE, .shp_kind = SHAPE_KIND_STAR}, "Click and hold to draw a Star ..."},
      {"shape of no kind", {.mode = CM_SHAPE, .shp_kind = 9}, ""},
      {"line", {.mode = CM_LINE}, "Click and hold to draw a Line ..."},
      {"magnifier", {.mode = CM_MAGNIFIER}, "Click and drag to surround the area for the Magnifier Effect ..."},
      {"edit", {.mode = CM_EDIT}, "Image Composer - Click to Select Object ..."},
      {"ellipse tool", {.mode = CM_ELLIPSE}, "Image Composer - Click to Select Object ..."},
  };
  for (const rCase& c : cases) EXPECT_EQ(compose_hint(c.in), c.hint) << c.name;
}

TEST(ComposeStatus, DragHintOnlyWhereTheSituationHasOne) {
  rCapEntry shape, shape_kept, magn, image;
  shape.kind = CAP_SHAPE;
  shape_kept.kind = CAP_SHAPE;
  // With this set the shape gets no SHIFT hint when resized, unlike the plain one above.
  shape_kept.puse = true;
  magn.kind = CAP_MAGN;
  image.kind = CAP_IMAGE;

  // A selected entry decides alone: a resized shape or magnifier has a hint, and every other row
  // with a selection stays empty, even on a scene edge. The magnifier row leaves dragging off, so
  // the resize part is enough there. Without a selection, dragging must be on, and a scene edge
  // wins over the tool.
  struct rCase {
    const char* name;
    rDragHintInput in;
    const char* hint;
  } const cases[] = {
      {"shape resized", {.selected = &shape, .dragging = true, .drag_part = HP_RESIZE}, "Hold down SHIFT key to Scale the Shape ..."},
      {"magnifier resized", {.selected = &magn, .drag_part = HP_RESIZE}, "Hold down SHIFT key to Scale the Magnifier Shape ..."},
      {"shape keeping proportions", {.selected = &shape_kept, .drag_part = HP_RESIZE}, ""},
      {"shape moved", {.selected = &shape, .dragging = true, .drag_part = HP_BODY}, ""},
      {"image resized", {.selected = &image, .drag_part = HP_RESIZE}, ""},
      {"selection wins over the scene edge", {.selected = &image, .dragging = true, .drag_part = HP_SCENE_TOP}, ""},
      {"scene edge", {.dragging = true, .drag_part = HP_SCENE_LEFT, .mode = CM_MAGNIFIER}, "Drag the margin to crop the scene ..."},
      {"ellipse tool", {.dragging = true, .mode = CM_ELLIPSE}, "Hold down SHIFT key to draw a proportional size ..."},
      {"rectangle tool", {.dragging = true, .mode = CM_RECTANGLE}, "Hold down SHIFT key to draw a proportional size ..."},
      {"magnifier tool", {.dragging = true, .mode = CM_MAGNIFIER},
       "Hold down SHIFT key to surround with arbitrary size, Add CTRL to move the Shape ..."},
      {"not dragging", {.drag_part = HP_SCENE_LEFT, .mode = CM_MAGNIFIER}, ""},
      {"pan drag", {.dragging = true, .mode = CM_PAN}, ""},
  };
  for (const rCase& c : cases) EXPECT_EQ(compose_drag_hint(c.in), c.hint) << c.name;
}

// Which items each kind shows: S save/freeze, R replace, P properties, 8 its separator,
// T the perspective and transformation group, F the reflection group.
TEST(ComposeStatus, ObjectMenuItemsPerKind) {
  // The caption and index are compared only where the properties item shows, so "" and -1 in the
  // other rows are fillers. The tool text and tool callout share the indexes 11 and 10 with the
  // text and the arrow cloud but have a caption of their own. The tool magnifier has the freeze
  // item yet, unlike the other magnifier, neither properties nor transformations.
  struct rCase {
    uint8_t kind;
    bool save, replace, properties, n8, transforms, reflection;
    const char* caption;
    int32_t index;
  } const cases[] = {
      {CAP_IMAGE, true, true, true, true, true, true, "Image Shadow", 14},
      {CAP_ANNOT, false, false, true, true, true, false, "Arrow Cloud Properties", 10},
      {CAP_TEXT, false, false, true, true, true, false, "Text Properties", 11},
      {CAP_SHAPE, false, false, true, true, true, false, "Shape Properties", 12},
      {CAP_LINE, false, false, true, true, false, false, "Arrow Line Properties", 13},
      {CAP_MAGN, true, false, true, true, true, false, "Magnifier Effect Properties", 16},
      {CAP_TOOL_LINE, false, false, false, true, false, false, "", -1},
      {CAP_TOOL_ELL, false, false, false, true, true, false, "", -1},
      {CAP_TOOL_RECT, false, false, false, true, true, false, "", -1},
      {CAP_TOOL_SHAPE, false, false, false, true, true, false, "", -1},
      {CAP_TOOL_TEXT, false, false, true, true, true, false, "Edit Annotation Text", 11},
      {CAP_TOOL_CALLOUT, false, false, true, true, false, false, "Edit Annotation Text", 10},
      {CAP_TOOL_MAGNIF, true, false, false, true, false, false, "", -1},
      {CAP_NONE, false, false, false, false, false, false, "", -1},
  };
  for (const rCase& c : cases) {
    cCapture list;
    rCapEntry* e = append_kind(list, c.kind);
    // Set for every kind, so that the check mark below proves the difference: magnifiers show it
    // and an image does not. It is a different field from locked, which the next test varies.
    e->lock = true;
    // Cropping is allowed for all kinds here, so the crop item's visibility can depend only on the
    // kind.
    const rObjectMenuState m = object_menu_state(list, *e, {.can_crop = true});
    // Turned into text because a uint8_t written to the failure message would come out as a
    // character.
    const std::string kind = std::to_string(c.kind);
    EXPECT_EQ(m.n12.visible, c.save) << kind;
    EXPECT_EQ(m.save_image_as.visible, c.save) << kind;
    EXPECT_EQ(m.replace_image.visible, c.replace) << kind;
    EXPECT_EQ(m.crop_image.visible, c.kind == CAP_IMAGE) << kind;
    EXPECT_EQ(m.reset_selection.visible, c.kind == CAP_IMAGE) << kind;
    EXPECT_EQ(m.properties.visible, c.properties) << kind;
    EXPECT_EQ(m.n8.visible, c.n8) << kind;
    // A hidden item's caption and index are left unchecked, since nobody sees them.
    if (c.properties) {
      EXPECT_EQ(m.properties_caption, c.caption) << kind;
      EXPECT_EQ(m.properties_index, c.index) << kind;
    }
    for (const rMenuItemState* item : {&m.setup_perspective, &m.reset_perspective, &m.n3, &m.reset_transformations})
      EXPECT_EQ(item->visible, c.transforms) << kind;
    for (const rMenuItemState* item : {&m.n2, &m.use_reflection, &m.individual_reflection})
      EXPECT_EQ(item->visible, c.reflection) << kind;
    // The magnifiers' item freezes the sample; the image's saves it.
    const bool magnifier = c.kind == CAP_MAGN || c.kind == CAP_TOOL_MAGNIF;
    if (c.save) {
      EXPECT_EQ(m.save_image_caption, magnifier ? "Freeze Magnified Content" : "Save Image As ...") << kind;
      // The image's item has an index of its own; a magnifier's has -1, as it carries a check mark
      // instead.
      EXPECT_EQ(m.save_image_index, magnifier ? -1 : 15) << kind;
      EXPECT_EQ(m.save_image_as.checked, magnifier) << kind;
    }
  }
}

TEST(ComposeStatus, ObjectMenuFollowsTheEntryState) {
  cCapture list;
  // The image is the kind that shows all the item groups, so each state can be read from its menu.
  rCapEntry* e = append_kind(list, CAP_IMAGE);
  // The angle is brought into one turn, 370 to 10, and counts as 0 when the flag is off. The
  // result is the base against which the entry's own rotation is judged below.
  const double scene = scene_rotation(true, 370);
  EXPECT_DOUBLE_EQ(scene, 10);
  EXPECT_DOUBLE_EQ(scene_rotation(false, 370), 0);

  // The perspective can be reset only once a corner has moved: the flag pset alone checks the
  // setup item but leaves the reset disabled. The transformations can be reset for any one of
  // three reasons: the entry's edit flag, a size correction, or a rotation other than the scene's.
  // So 10 offers nothing to reset, while 11 does.
  struct rCase {
    const char* name;
    bool locked, pset, edit, refl, iref, can_crop;
    double p3y, dcrr_dx, rang;
    bool reset_perspective, reset_transformations;
  } const cases[] = {
      {"plain at the scene rotation", false, false, false, false, false, false, 0, 0, 10, false, false},
      {"locked, perspective set", true, true, false, true, false, true, 0, 0, 10, false, false},
      {"a corner moved", false, true, false, false, true, false, 0.5, 0, 10, true, false},
      {"own rotation flag", false, false, true, false, false, false, 0, 0, 10, false, true},
      {"size corrected", false, false, false, false, false, false, 0, 3, 10, false, true},
      {"turned", false, false, false, false, false, false, 0, 0, 11, false, true},
  };
  for (const rCase& c : cases) {
    // One entry serves all rows, so each row writes every field it depends on; a field added to
    // the table must be set here as well, or the value of the row before would stay.
    e->locked = c.locked;
    e->pset = c.pset;
    e->edit = c.edit;
    e->refl = c.refl;
    e->iref = c.iref;
    e->p3y = c.p3y;
    e->dcrr_dx = c.dcrr_dx;
    e->rang = c.rang;
    const rObjectMenuState m = object_menu_state(list, *e, {.can_crop = c.can_crop, .scene_rotation = scene});
    EXPECT_EQ(m.lock_object.checked, c.locked) << c.name;
    // A locked entry loses the remove item and, with it, n5.
    EXPECT_EQ(m.remove.visible, !c.locked) << c.name;
    EXPECT_EQ(m.n5.visible, !c.locked) << c.name;
    // Locking does not hide the crop item: the locked row allows cropping and still shows it. Only
    // can_crop decides for an image.
    EXPECT_EQ(m.crop_image.visible, c.can_crop) << c.name;
    EXPECT_EQ(m.setup_perspective.checked, c.pset) << c.name;
    EXPECT_EQ(m.reset_perspective.enabled, c.reset_perspective) << c.name;
    EXPECT_EQ(m.reset_transformations.enabled, c.reset_transformations) << c.name;
    EXPECT_EQ(m.use_reflection.checked, c.refl) << c.name;
    EXPECT_EQ(m.individual_reflection.checked, c.iref) << c.name;
    // No row sets the entry's lock field, and an image's save item has no check mark anyway.
    EXPECT_FALSE(m.save_image_as.checked) << c.name;
  }
}

TEST(ComposeStatus, ObjectMenuZOrderByPosition) {
  // Moving forward needs an entry in front and moving back needs one behind, so a lone entry can
  // do neither and the middle of three can do both.
  struct rCase {
    int32_t count, position;  // 1-based; the last entry is in front
    bool front_and_up, back_and_down;
  } const cases[] = {
      {1, 1, false, false},
      {3, 1, true, false},
      {3, 2, true, true},
      {3, 3, false, true},
  };
  for (const rCase& c : cases) {
    cCapture list;
    std::vector<rCapEntry*> entries;
    // The order of appending is the z-order, so the first entry made lies at the back.
    for (int32_t i = 0; i < c.count; ++i) entries.push_back(append_kind(list, CAP_SHAPE));
    // The position counts from 1 and the vector from 0. Position 1 of 3 is entries[0], which can
    // go up but not down.
    const rObjectMenuState m = object_menu_state(list, *entries[size_t(c.position - 1)], {});
    const std::string at = std::to_string(c.position) + " of " + std::to_string(c.count);
    // The step by one and the jump to the end are enabled together, so one expected value covers
    // each pair.
    EXPECT_EQ(m.bring_to_front.enabled, c.front_and_up) << at;
    EXPECT_EQ(m.move_up.enabled, c.front_and_up) << at;
    EXPECT_EQ(m.send_to_back.enabled, c.back_and_down) << at;
    EXPECT_EQ(m.move_down.enabled, c.back_and_down) << at;
  }
}

}  // namespace
