// The gradient element: reading it with its box and tags, its text form, the box it fixes
// on its renderer gradient, its images, and the gradient commands that paint with it.
#include "elements/kinds/com_skins_gradient.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_styles.h"
#include "elements/model/com_skins.h"
#include "framework/container/com_xfile.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::body;
using zef_test::FailingRoot;
using zef_test::rCanvas;
using zef_test::read_tree;
using zef_test::TestRoot;
using zef_test::text_of;
using zef_test::TreeRead;

// The head line of a written gradient up to its kind, and the rest after ";refn=".
std::string own_part(const std::string& text) { return text.substr(0, text.find("kind=")); }

TEST(GradientElement, ReadsItsBoxAndTagsAndWritesThemBack) {
  struct Row {
    const char* name;
    std::string block;
    const char* tag;  // "" when the read succeeds
    std::string own;  // the written head up to "kind="
  } rows[] = {
      {"no own properties", "~[gradient <kind=RADIAL>]~]", "", "~[gradient <gbox=no;animate=no;"},
      {"a named box", "~[gradient <name=sky;gbox=yes;x=10;y=20;dx=30;dy=\"scdx/2\";animate=on>]~]", "",
       "~[gradient <gbox=yes;x=10;y=20;dx=30;dy=\"scdx / 2\";animate=yes;name=\"sky\";"},
      {"gbox read as text", "~[gradient <gbox=\"TRUE\">]~]", "", "~[gradient <gbox=yes;animate=no;"},
      {"gbox that is no text is off", "~[gradient <gbox=1>]~]", "", "~[gradient <gbox=no;animate=no;"},
      {"a name with a quote is doubled", "~[gradient <name=\"a \"\"b\"\"\">]~]", "",
       "~[gradient <gbox=no;animate=no;name=\"a \"\"b\"\"\";"},
      {"x fails as a number", "~[gradient <x=1>]~]", "PE2b", ""},
      {"y fails as a number", "~[gradient <y=1>]~]", "PE4b", ""},
      {"dx fails as a number", "~[gradient <dx=1>]~]", "PE6b", ""},
      {"dy fails as a number", "~[gradient <dy=1>]~]", "PE8b", ""},
  };
  for (const Row& row : rows) {
    const bool fails = *row.tag != 0;
    TestRoot good;
    FailingRoot failing;
    TestRoot& root = fails ? failing : good;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, body(row.block + "~{draw_line <x1=0;y1=0;x2=1;y2=1>}"));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    ASSERT_NE(list.FirstEntry(), nullptr) << row.name;
    EXPECT_EQ(list.FirstEntry()->kind, DK_GRADIENT) << row.name;
    if (fails) continue;
    // The body ends at its close: the line after it is the next entry.
    ASSERT_NE(list.FirstEntry()->Next(), nullptr) << row.name;
    EXPECT_EQ(list.FirstEntry()->Next()->kind, DK_LINE) << row.name;
    const std::string text = text_of(*list.FirstEntry());
    EXPECT_EQ(own_part(text), row.own) << row.name;
    // Written and read again, it writes the same.
    cDrawEntries again(nullptr, '5', ROLE_NONE);
    ASSERT_TRUE(read_tree(root, again, body(text)).answer) << row.name << "\n" << text;
    EXPECT_EQ(text_of(*again.FirstEntry()), text) << row.name;
  }
}

TEST(GradientElement, UnnamedWritesALoneSemicolonAndTheLinkKey) {
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_GRADIENT);
  auto* element = new rObjGradient;
  entry->value.element = element;
  entry->has_routines = 1;
  TestRoot root;
  element->box.SetNumber(PLACE_X, &root, 5);
  element->gradient->stops = std::make_unique<cColorEntries>();
  element->gradient->stops->AddStop(0.5, 0xFF00FF00);
  std::string text = text_of(*entry);
  EXPECT_EQ(text.substr(0, text.find("used=")), "~[gradient <gbox=no;x=5;animate=no;kind=LINEAR_X;");
  EXPECT_NE(text.find(";refn=0>]\r\n  ~{color_stop <offs=0.500000;color=[0,255,0,255]>}\r\n~]\r\n"),
            std::string::npos);
  // A plain gradient has no image.
  EXPECT_EQ(element->ImageCount(), 0);
  EXPECT_EQ(element->ImageAt(1), nullptr);
  // The save job's container key becomes the link key.
  entry->container_key = 4;
  text = text_of(*entry);
  EXPECT_NE(text.find(";refn=4>]"), std::string::npos);
  EXPECT_EQ(element->gradient->refn, 4);
}

TEST(GradientElement, FollowsTheAlarmOnlyAnimatedInAnAlarmGroup) {
  struct Row {
    uint8_t animate;
    uint8_t list_id;
    uint8_t role;
    bool follows;
  } rows[] = {
      {1, DK_GROUP, ROLE_ALARM, true},   {0, DK_GROUP, ROLE_ALARM, false},
      {1, DK_GROUP, ROLE_H360, false},   {1, '5', ROLE_ALARM, false},
      {1, '5', ROLE_NONE, false},
  };
  for (const Row& row : rows) {
    cDrawEntries list(nullptr, row.list_id, row.role);
    rObjGradient element;
    element.animate = row.animate;
    EXPECT_EQ(element.FollowsAlarm(nullptr, &list), row.follows) << int(row.animate) << " " << int(row.role);
  }
  rObjGradient element;
  element.animate = 1;
  EXPECT_FALSE(element.FollowsAlarm(nullptr, nullptr));
}

TEST(GradientElement, DrawFixesTheBoxOnlyWithGbox) {
  struct Row {
    const char* name;
    std::string props;
    bool has_bounds;
    std::vector<double> box;  // x1, y1, x2, y2
  } rows[] = {
      {"a box", "gbox=yes;x=10;y=20;dx=30;dy=40", true, {10, 20, 40, 60}},
      {"an all-zero box switches the box off", "gbox=yes;x=0;y=0;dx=0;dy=0", false, {}},
      {"no values at all read 0", "gbox=yes", false, {}},
      {"only dx", "gbox=yes;dx=7", true, {0, 0, 7, 0}},
      {"only dy", "gbox=yes;dy=9", true, {0, 0, 0, 9}},
      {"an expression", "gbox=yes;x=\"scdx/10\";dx=5;dy=5", true, {35, 0, 40, 5}},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    ASSERT_TRUE(read_tree(root, list, body("~[gradient <" + row.props + ">]~]")).answer) << row.name;
    rObjGradient* element = gradient_of_entry(list.FirstEntry());
    ASSERT_NE(element, nullptr) << row.name;
    cGradient* gradient = element->gradient->RendererGradient();
    gradient->SetBounds(true, 1, 1, 1, 1);  // whatever was there before
    element->Draw(nullptr, &root);
    EXPECT_EQ(gradient->HasBounds(), row.has_bounds) << row.name;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (row.has_bounds) {
      ASSERT_TRUE(gradient->GetBounds(x1, y1, x2, y2)) << row.name;
      EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), row.box) << row.name;
    }
    // The drag preview moves and resizes the box.
    element->ApplyBoxMoved(nullptr, 1, 2, 3, 4);
    if (gradient->GetBounds(x1, y1, x2, y2)) {
      EXPECT_EQ(x1, element->X() + 1) << row.name;
      EXPECT_EQ(y2, element->Y() + 2 + element->DY() + 4) << row.name;
    }
  }
  // With gbox off nothing changes, whatever the box.
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  ASSERT_TRUE(read_tree(root, list, body("~[gradient <gbox=no;x=10;y=20;dx=30;dy=40>]~]")).answer);
  rObjGradient* element = gradient_of_entry(list.FirstEntry());
  EXPECT_EQ(element->gradient->renderer_cache, nullptr);
  element->Draw(nullptr, &root);
  element->ApplyBoxMoved(nullptr, 1, 1, 1, 1);
  EXPECT_EQ(element->gradient->renderer_cache, nullptr);
  cGradient* gradient = element->gradient->RendererGradient();
  gradient->SetBounds(true, 1, 2, 3, 4);
  element->Draw(nullptr, &root);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(gradient->GetBounds(x1, y1, x2, y2));
  EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{1, 2, 4, 6}));
  // A reset drops the renderer gradient so that it is built again.
  element->ResetExpressions();
  EXPECT_EQ(element->gradient->renderer_cache, nullptr);
}

TEST(GradientElement, BitmapsComeFromTheToolFileNeverFromANamedFile) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  const std::string name = zef_test::fixture("render/shapes.png");
  ASSERT_TRUE(read_tree(root, list, body("~[gradient <kind=BITMAP;refn=2;bmpfn=\"" + name + "\">]~]")).answer);
  rObjGradient* element = gradient_of_entry(list.FirstEntry());
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->gradient->RendererGradient(), nullptr);
  EXPECT_EQ(element->ImageCount(), 0);

  // A list of decoded images: the key's bitmap is taken over.
  cImageList images;
  rImageListItem* other = images.Add(1);
  other->image = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF0000FFu; }).release();
  rImageListItem* item = images.Add(2);
  cBitmap* bitmap = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFF0000u; }).release();
  item->image = bitmap;
  EXPECT_TRUE(element->TakeImages(&images));
  EXPECT_EQ(item->image, nullptr);
  EXPECT_EQ(element->ImageCount(), 1);
  EXPECT_EQ(element->ImageAt(7), bitmap);
  EXPECT_NE(element->gradient->RendererGradient(), nullptr);
  // A key without a bitmap fails and leaves none.
  EXPECT_FALSE(element->TakeImages(&images));
  EXPECT_EQ(element->ImageCount(), 0);
  EXPECT_EQ(element->gradient->RendererGradient(), nullptr);
  // Without a list, a container or a key: nothing to do.
  EXPECT_TRUE(element->TakeImages(nullptr));
  EXPECT_TRUE(element->LoadImages(nullptr));
  cXFile closed;
  EXPECT_TRUE(element->LoadImages(&closed));
  element->gradient->refn = 0;
  EXPECT_TRUE(element->TakeImages(&images));
}

// Plays the list onto the canvas as the drawing walk does: style commands applied where
// they stand, elements drawn.
void play(cDrawEntries& list, rSkinObject& root, cRendererSurface& rs) {
  for (rDrawEntry* entry = list.FirstEntry(); entry; entry = entry->Next()) {
    if (draw_kind_is_style_command(entry->kind))
      style_command_apply(rs, *entry);
    else if (entry->Element())
      entry->Element()->Draw(&rs, &root);
  }
}

TEST(GradientCommands, FillAndStrokeWithTheGradientInsideTheElementsBox) {
  // Red to blue along x, tied to a box from x 20 to 80: left of it pure red, right of it
  // pure blue, in the middle a mix.
  const std::string gradient =
      "~[gradient <gbox=yes;x=20;y=0;dx=60;dy=20;name=g;kind=LINEAR_X;c1=[255,0,0];c2=[0,0,255]>]~]";
  struct Row {
    const char* name;
    std::string commands;
    bool box;
  } rows[] = {
      {"fill, the box fixed", "~<penoff>~<fillgradient=\"g\">", true},
      {"fill, the name in another case", "~<penoff>~<fillgradient=\"G \">", true},
      {"pen, the box fixed", "~<filloff>~<penwidth=40>~<pengradient=\"g\">", true},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const std::string shape = row.name[0] == 'p' ? "~{draw_line <x1=0;y1=10;x2=100;y2=10>}"
                                                 : "~{draw_rectangle <entry;x=0;y=0;dx=100;dy=20>}";
    const TreeRead read = read_tree(root, list, body(gradient + row.commands + shape));
    ASSERT_TRUE(read.answer) << row.name << " " << read.tag;
    rCanvas canvas(100, 20);
    play(list, root, canvas.rs);
    const zef_test::rRGBA left = canvas.At(10, 10), middle = canvas.At(50, 10), right = canvas.At(90, 10);
    EXPECT_TRUE(left.r == 255 && left.b == 0) << row.name << " " << int(left.r) << "," << int(left.b);
    EXPECT_TRUE(right.r <= 2 && right.b >= 253) << row.name << " " << int(right.r) << "," << int(right.b);
    EXPECT_TRUE(middle.r > 80 && middle.r < 180 && middle.b > 80 && middle.b < 180)
        << row.name << " " << int(middle.r) << "," << int(middle.b);
  }
  // Without the box the gradient spans the rectangle: its left part is no longer pure red.
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  std::string plain = gradient;
  plain.replace(plain.find("gbox=yes"), 8, "gbox=no");
  ASSERT_TRUE(read_tree(root, list, body(plain + "~<penoff>~<fillgradient=\"g\">~{draw_rectangle <entry;x=0;y=0;dx=100;dy=20>}")).answer);
  rCanvas canvas(100, 20);
  play(list, root, canvas.rs);
  EXPECT_LT(canvas.At(10, 10).r, 250);
  EXPECT_GT(canvas.At(10, 10).b, 5);
  // A command whose reference no longer leads to a gradient changes nothing.
  rCanvas untouched(100, 20);
  const auto before = zef_test::state_fields(untouched.rs.State());
  rDrawEntry* command = list.FirstEntry()->Next()->Next();
  ASSERT_EQ(command->kind, DK_FILL_GRADIENT);
  command->value.reference->entry = nullptr;
  style_command_apply(untouched.rs, *command);
  EXPECT_EQ(zef_test::state_fields(untouched.rs.State()), before);
}

}  // namespace
