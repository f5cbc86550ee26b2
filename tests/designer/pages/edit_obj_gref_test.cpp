// The gradient reference page offscreen over the recording host: the names offered, names
// typed and picked with their colours and notifications, a name of an entry that is no
// gradient, a refused name, and the preview of the gradient, drawn from a copy.
#include "designer/pages/edit_obj_gref.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "tests/designer/pages/com_style_page_fixture.h"

namespace {

using page_test::entry_named;
using page_test::pixel_near;
using page_test::press_key;
using page_test::type_text;

// Two gradients and a colour command before the fill gradient, one gradient after it.
constexpr const char* cnGradients =
    "~[gradient <name=sky>]~]~[gradient <name=sea>]~]~<pencolor=[0,0,0,255];name=edge>"
    "~<fillgradient=\"sky\">~[gradient <name=late>]~]";

struct GRefPage : page_test::StylePage {
  TEditObjGRef& OpenRef(uint8_t kind = DK_FILL_GRADIENT) {
    std::string entries = cnGradients;
    if (kind == DK_PEN_GRADIENT) entries.replace(entries.find("fillgradient"), 12, "pengradient");
    // Named here, so that the host's record says whose change it heard of.
    auto& page = OpenKind<TEditObjGRef>(entries, kind, [](rDrawEntry& e) { e.name = "me"; });
    // Both gradients one colour each, so the preview tells them apart.
    Gradient("sky")->c1 = Gradient("sky")->c2 = 0xFF0000FFu;
    Gradient("sea")->c1 = Gradient("sea")->c2 = 0xFF00FF00u;
    Gradient("late")->c1 = Gradient("late")->c2 = 0xFFFF0000u;
    for (const char* name : {"sky", "sea", "late"}) Gradient(name)->DropRenderer();
    return page;
  }
  rGradient* Gradient(const char* name) { return gradient_of_entry(entry_named(tool->List(), name))->Gradient(); }
  std::string Target(TEditObjGRef& page) {
    const rDrawEntry* target = page.Element()->Target();
    return target ? target->name : "?" + page.Element()->name;
  }
};

TEST_F(GRefPage, BothCommandsOfferTheGradientsBeforeThem) {
  for (uint8_t kind : {DK_FILL_GRADIENT, DK_PEN_GRADIENT}) {
    auto& page = OpenRef(kind);
    QComboBox* combo = page.EditRef().Combo();
    ASSERT_EQ(combo->count(), 2) << int(kind);
    EXPECT_EQ(combo->itemText(0).toStdString(), "sky");
    EXPECT_EQ(combo->itemText(1).toStdString(), "sea");
    EXPECT_EQ(page.EditRef().Text(), "sky");
    EXPECT_EQ(page.EditRef().Color(), CLR_GREEN);
    EXPECT_EQ(host.Calls(), "");
  }
}

TEST_F(GRefPage, NamesTypedAndPicked) {
  auto& page = OpenRef();
  TPageReferenceCombo& ref = page.EditRef();
  // (typed or picked) -> (text, colour, target, notification), in turn.
  const struct {
    const char* name;
    const char* typed;  // null: picked from the list
    int32_t picked;
    const char* text;
    TColorIndex color;
    const char* target;  // "?" and the kept name when unresolved
    const char* calls;
  } rows[] = {
      {"the same name typed", "sky", -1, "sky", CLR_GREEN, "sky", ""},
      {"another gradient typed", "sea", -1, "sea", CLR_GREEN, "sea", "changed me"},
      {"a gradient after the command typed", "late", -1, "late", CLR_GREEN, "late", "changed me"},
      {"a name of nothing", "nowhere", -1, "nowhere", CLR_RED, "?nowhere", "changed me"},
      {"the same unresolved name again", "nowhere", -1, "nowhere", CLR_RED, "?nowhere", ""},
      {"a picked gradient", nullptr, 0, "sky", CLR_GREEN, "sky", "changed me"},
      {"the same picked again", nullptr, 0, "sky", CLR_GREEN, "sky", ""},
      {"a colour command's name", "edge", -1, "edge", CLR_RED, "?edge", "changed me"},
      {"other letter case", "SEA", -1, "sea", CLR_GREEN, "sea", "changed me"},
      {"an empty name", "", -1, "", CLR_RED, "?", "changed me"},
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(page_test::enter_reference(ref, row.typed, row.picked)) << row.name;
    EXPECT_EQ(ref.Text(), row.text) << row.name;
    EXPECT_EQ(ref.Color(), row.color) << row.name;
    EXPECT_EQ(Target(page), row.target) << row.name;
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
  }
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(GRefPage, ARefusedNameChangesNothing) {
  auto& page = OpenRef();
  type_text(page.EditRef().Combo()->lineEdit(), "a-b");
  press_key(page.EditRef().Combo(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "message Can't Use Reference Name");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("a-b"), std::string::npos);
  EXPECT_EQ(page.EditRef().Color(), CLR_ORANGE);
  // A trailing blank is against the rule too.
  type_text(page.EditRef().Combo()->lineEdit(), "sea ");
  press_key(page.EditRef().Combo(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "message Can't Use Reference Name");
  EXPECT_EQ(Target(page), "sky");
}

TEST(GradientReference, OnlyAGradientResolves) {
  auto tool = page_test::tool_from(cnGradients);
  ASSERT_TRUE(tool);
  rObjRefByName reference;
  EXPECT_TRUE(gradient_reference_resolve(reference, "Sea", tool->List()));
  EXPECT_EQ(reference.entry, entry_named(tool->List(), "sea"));
  EXPECT_FALSE(gradient_reference_resolve(reference, "edge", tool->List()));
  EXPECT_EQ(reference.entry, nullptr);
  EXPECT_EQ(reference.name, "edge");
  EXPECT_FALSE(gradient_reference_resolve(reference, "none", tool->List()));
  EXPECT_EQ(reference.name, "none");
}

TEST_F(GRefPage, ThePreviewShowsTheTargetsGradientFromACopy) {
  auto& page = OpenRef();
  EXPECT_EQ(page.Preview().Panel()->geometry(), QRect(131, 36, 145, 145));
  const struct {
    const char* name;
    int32_t x, y;
    uint32_t seen;
  } probes[] = {
      {"the gradient", 72, 72, 0xFF0000FFu},    {"its first pixel", 16, 16, 0xFF0000FFu},
      {"its last pixel", 128, 128, 0xFF0000FFu}, {"the checker before it", 15, 15, 0xFFE6E6E6u},
      {"the frame", 0, 72, 0xFF000000u},
  };
  for (const auto& p : probes)
    EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), p.x, p.y), p.seen)) << p.name << PreviewAt(page.Preview(), p.x, p.y);
  // The element's own renderer gradient is the canvas's to build, on its threads.
  EXPECT_EQ(Gradient("sky")->renderer_cache, nullptr);
  page.EditRef().Pick(1);
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 72, 72), 0xFF00FF00u));
  // A name that leads to no gradient: the checker and the frame only.
  type_text(page.EditRef().Combo()->lineEdit(), "edge");
  press_key(page.EditRef().Combo(), Qt::Key_Return);
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 72, 64), 0xFFFFFFFFu));
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 60, 60), 0xFFE6E6E6u));
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 144, 72), 0xFF000000u));
  EXPECT_EQ(tool->depth, 0);
}

}  // namespace
