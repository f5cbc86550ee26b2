// The attribute list: kind names, captions of user attributes, the root searches, what
// Collect finds in each kind of tool, and the editors' binding.
#include "views/com_tool_attrs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/views/zef_test_views.h"

namespace {

using zef_test::attr_lines;
using zef_test::tool_fixture;

// The codes run without a gap from 1 to 14, so the table's order is the contract: the name at
// index code - 1 belongs to that code, COLOR to 1 and MG_ZOOM to 14. A name inserted in the middle
// would shift the codes after it.
TEST(ToolAttrNames, EveryCodeBothWaysAndNothingElse) {
  const char* const names[] = {"COLOR",        "GRADIENT",          "PENWIDTH",          "TEXTSPACING", "USESHADOW",
                               "FONT",         "TEXT",              "CO_TEXT",           "CO_CUSTNUMB", "CO_USENUMB",
                               "CO_USEROUTER", "CO_AUTORESIZE_TEXT", "CO_AUTORESIZE_NUMB", "MG_ZOOM"};
  for (uint8_t code = 1; code <= 14; ++code) {
    // The code is streamed as an int because a uint8_t would print as a character.
    EXPECT_EQ(tool_attr_kind_name(code), names[code - 1]) << int(code);
    EXPECT_EQ(tool_attr_kind_from_name(names[code - 1]), code) << names[code - 1];
  }
  // Codes outside the range answer "NONE" instead of reading past the names: 0 lies below it, 15
  // is the first beyond it and 255 is the largest a uint8_t holds.
  EXPECT_EQ(tool_attr_kind_name(0), "NONE");
  EXPECT_EQ(tool_attr_kind_name(15), "NONE");
  EXPECT_EQ(tool_attr_kind_name(255), "NONE");
  // Names match exactly, by case, blanks and length. "NONE" gives 0 like an unknown name, so a
  // result of 0 does not tell the two apart.
  for (const char* other : {"color", "COLOR ", "NONE", "", "MG_ZOOMS"}) EXPECT_EQ(tool_attr_kind_from_name(other), 0) << other;
}

// The word before the first underscore must be "user" in any case; a blank after it is allowed,
// one before it is not. The caption is what follows that underscore, with further underscores
// turned into blanks: "uSeR__a_" leaves "_a_", which becomes " a ". "USER_" is a user attribute
// with an empty caption, so the return value has to decide, not the caption.
TEST(ToolAttrNames, UserAttributeCaptions) {
  struct Row {
    const char* name;
    bool user;
    const char* caption;
  } rows[] = {
      {"user_Line_Color", true, "Line Color"},
      {"USER_", true, ""},
      {"User_Fill", true, "Fill"},
      {"user _x", true, "x"},
      {"uSeR__a_", true, " a "},
      {"users_fill", false, ""},
      {"fill", false, ""},
      {"user", false, ""},
      {"_user_x", false, ""},
      {" user_x", false, ""},
      {"", false, ""},
  };
  for (const Row& row : rows) {
    // The old text shows that the caption is overwritten in both outcomes: a name that is refused
    // must leave it empty, not untouched.
    std::string caption = "old";
    EXPECT_EQ(user_attr_caption(row.name, caption), row.user) << row.name;
    EXPECT_EQ(caption, row.caption) << row.name;
  }
}

TEST(ToolRoots, FindToolEntrySearchesGroupsDepthFirstAndMatchesRolesExactly) {
  std::unique_ptr<rSkinSingleRoot> text = tool_fixture("text_tool.txt", TOOL_TYPE, TYPE_TOOL_TEXT);
  ASSERT_NE(text, nullptr);
  // Role 0 finds only a string without a role: the second one.
  rDrawEntry* string = find_tool_entry(text.get(), DK_STRING, ROLE_NONE, false);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(string->role, ROLE_NONE);
  EXPECT_EQ(string, text->List()->EntryAt(4));
  // The string with the TEXTBOX role stands at index 3, before the one without a role at 4. The
  // search for ROLE_NONE therefore had to pass over it, so role 0 does not mean "any role".
  EXPECT_EQ(find_tool_entry(text.get(), DK_STRING, ROLE_TEXTBOX, false), text->List()->EntryAt(3));
  // The last argument set to true accepts only entries without a name. The next search differs in
  // that argument alone and finds the font.
  EXPECT_EQ(find_tool_entry(text.get(), DK_FONT, ROLE_NONE, true), nullptr);  // named
  EXPECT_EQ(find_tool_entry(text.get(), DK_FONT, ROLE_NONE, false), text->List()->EntryAt(1));
  EXPECT_EQ(find_tool_entry(nullptr, DK_FONT, ROLE_NONE, false), nullptr);

  std::unique_ptr<rSkinSingleRoot> callout = zef_test::full_callout();
  ASSERT_NE(callout, nullptr);
  // Inside groups, depth first: the NUMBBOX object lies in the NUMBERING group, the tint in
  // a group inside that one.
  rDrawEntry* number_box = find_tool_entry(callout.get(), DK_OBJECT, ROLE_NUMBBOX, false);
  ASSERT_NE(number_box, nullptr);
  EXPECT_EQ(number_box->role, ROLE_NUMBBOX);
  rDrawEntry* tint = find_tool_entry(callout.get(), DK_SVG_COLOR, ROLE_NONE, false);
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->name, "user_Badge_Tint");
  // Groups are searched for by role like other entries; a role the callout does not hold gives
  // null.
  EXPECT_NE(find_tool_entry(callout.get(), DK_GROUP, ROLE_ROUTER, false), nullptr);
  EXPECT_EQ(find_tool_entry(callout.get(), DK_GROUP, ROLE_LENS, false), nullptr);
}

TEST(ToolRoots, TheOffsetIsWhereTheDrawingStarts) {
  rSkinToolText root;
  root.NewLists();
  tool_root_set_offset(&root, 12.5, -3);
  // The translation is read only after the reset, so the test checks that the offset is what a
  // reset transform starts from, not merely that it was stored.
  root.ResetTransform();
  EXPECT_EQ(root.TranslationX(), 12.5);
  EXPECT_EQ(root.TranslationY(), -3);
  // A null root is ignored; the test passes here by returning at all.
  tool_root_set_offset(nullptr, 1, 1);
}

// ---- Collect ----

TEST(ToolAttrsCollect, FixedItemsThenUserAttributesInWalkOrder) {
  // Kind and subtype are given apart from the fixture because they decide which fixed items are
  // looked for: text_tool.txt is read once as a text tool and once as a shape tool, and only the
  // first lists its string.
  struct Row {
    const char* fixture;
    uint8_t kind;
    uint8_t subtype;
    std::vector<std::string> lines;
  } rows[] = {
      {"callout_full.txt",
       TOOL_TEXT,
       0,
       {"CO_TEXT \"Annotation Text\" switch=no state=no 42/TEXTBOX",
        "CO_AUTORESIZE_TEXT \"Autoresize Callout\" switch=yes state=yes -",
        "CO_USENUMB \"Use Numbering\" switch=yes state=yes 46/NONE",
        "CO_CUSTNUMB \"Use Custom Numbering Text\" switch=yes state=no 42/NUMBBOX",
        "CO_AUTORESIZE_NUMB \"Autoresize Numbering\" switch=yes state=yes -",
        "CO_USEROUTER \"Use Router\" switch=yes state=yes 46/NONE",
        "COLOR \"Line Color\" switch=no state=no user_Line_Color",
        "PENWIDTH \"Line Width\" switch=no state=no user_Line_Width",
        "COLOR \"Fill\" switch=no state=no User_Fill",
        "USESHADOW \"Shadow\" switch=yes state=yes user_Shadow",
        "COLOR \"Shadow Color\" switch=no state=no user_Shadow_Color",
        "GRADIENT \"Background\" switch=no state=no user_Background",
        "FONT \"Text Font\" switch=no state=no user_Text_Font",
        "COLOR \"Text Color\" switch=no state=no user_Text_Color",
        "TEXTSPACING \"Spacing\" switch=no state=no user_Spacing",
        "COLOR \"Badge Tint\" switch=no state=no user_Badge_Tint"}},
      // No TEXTBOX: no text, no resizing of it and no numbering switch, NUMBERING group or not.
      {"callout_bare.txt",
       TOOL_TEXT,
       0,
       {"CO_CUSTNUMB \"Use Custom Numbering Text\" switch=yes state=no 42/NUMBBOX",
        "CO_AUTORESIZE_NUMB \"Autoresize Numbering\" switch=yes state=yes -"}},
      {"magnifier.txt",
       TOOL_MAGNIFIER,
       0,
       {"MG_ZOOM \"Magnifier Zoom\" switch=no state=no 47/NONE", "COLOR \"Border\" switch=no state=no user_Border"}},
      {"text_tool.txt",
       TOOL_TYPE,
       TYPE_TOOL_TEXT,
       {"TEXT \"Annotation Text\" switch=no state=no 6/NONE", "FONT \"Font\" switch=no state=no user_Font",
        "COLOR \"Text Color\" switch=no state=no user_Text_Color"}},
      {"line_tool.txt",
       TOOL_TYPE,
       TYPE_TOOL_LINE,
       {"COLOR \"Line Color\" switch=no state=no user_Line_Color",
        "PENWIDTH \"Line Width\" switch=no state=no user_Line_Width"}},
      {"ellipse_tool.txt", TOOL_TYPE, TYPE_TOOL_ELLIPSE, {"COLOR \"Fill\" switch=no state=no user_Fill"}},
      {"rectangle_tool.txt",
       TOOL_TYPE,
       TYPE_TOOL_RECTANGLE,
       {"USESHADOW \"Drop Shadow\" switch=yes state=yes user_Drop_Shadow"}},
      {"shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE, {"GRADIENT \"Shape Fill\" switch=no state=no user_Shape_Fill"}},
      // The text tool's string is a fixed item only for the text tool.
      {"text_tool.txt",
       TOOL_TYPE,
       TYPE_TOOL_SHAPE,
       {"FONT \"Font\" switch=no state=no user_Font", "COLOR \"Text Color\" switch=no state=no user_Text_Color"}},
  };
  for (const Row& row : rows) {
    std::unique_ptr<rSkinSingleRoot> root = tool_fixture(row.fixture, row.kind, row.subtype);
    ASSERT_NE(root, nullptr) << row.fixture;
    cToolAttrs attrs("", "");
    // An item left from before must be gone after Collect, which replaces the list and does not
    // append to it. None of the expected lines holds "stale".
    attrs.Add(ATTR_COLOR, "stale", false, nullptr);
    attrs.Collect(root.get());
    EXPECT_EQ(attr_lines(attrs), row.lines) << row.fixture;
  }
  cToolAttrs attrs("", "");
  attrs.Add(ATTR_COLOR, "stale", false, nullptr);
  // Collecting from a null root still empties the list, so the count falls from 1 to 0.
  attrs.Collect(nullptr);
  EXPECT_EQ(attrs.Count(), 0);
}

TEST(ToolAttrsCollect, DefinitionsWithoutTheirElementAreNoAttributes) {
  rSkinToolShape root(TYPE_TOOL_LINE);
  // The lists have to be made before List() is dereferenced below.
  root.NewLists();
  cDrawEntries& list = *root.List();
  zef_test::add_entry(list, DK_FONT, "user_Font");
  zef_test::add_entry(list, DK_SHADOW, "user_Shadow");
  zef_test::add_entry(list, DK_GRADIENT, "user_Gradient");
  // The returned list is the group's own; the colour added to it shows that the walk goes down
  // into a group that yields no item itself.
  cDrawEntries* group = zef_test::add_group(list, ROLE_NONE, "user_Group");
  zef_test::add_entry(*group, DK_PEN_COLOR, "user_Pen");
  zef_test::add_entry(list, DK_LINE, "user_Line");
  zef_test::add_entry(list, DK_FILL_OFF, "user_Off");
  cToolAttrs attrs("", "");
  attrs.Collect(&root);
  // The group is no attribute itself, its colour is; lines and switches-off are not.
  EXPECT_EQ(attr_lines(attrs), std::vector<std::string>{"COLOR \"Pen\" switch=no state=no user_Pen"});
}

TEST(ToolAttrsCollect, FindKindGivesTheFirstOfAKind) {
  cToolAttrs attrs("", "");
  EXPECT_EQ(cToolAttrs::FindKind(&attrs, ATTR_COLOR), nullptr);
  // The reference is compared by address after two more items are added, so items must not move
  // when the list grows.
  rToolAttr& first = attrs.Add(ATTR_COLOR, "a", false, nullptr);
  // The fifth argument sets the starting mState, checked below; the calls without it leave it out.
  attrs.Add(ATTR_CO_AUTORESIZE_TEXT, "b", true, nullptr, true);
  attrs.Add(ATTR_COLOR, "c", false, nullptr);
  EXPECT_EQ(cToolAttrs::FindKind(&attrs, ATTR_COLOR), &first);
  ASSERT_NE(cToolAttrs::FindKind(&attrs, ATTR_CO_AUTORESIZE_TEXT), nullptr);
  EXPECT_TRUE(cToolAttrs::FindKind(&attrs, ATTR_CO_AUTORESIZE_TEXT)->mState);
  EXPECT_EQ(cToolAttrs::FindKind(&attrs, ATTR_MG_ZOOM), nullptr);
  EXPECT_EQ(cToolAttrs::FindKind(nullptr, ATTR_COLOR), nullptr);
}

TEST(ToolAttrsCollect, ItemsOwnTheirGradientsAndTexts) {
  // The sanitizer build finds what a cleared or freed list leaves behind.
  cToolAttrs attrs("", "");
  // The strings are long enough to need heap memory in the usual libraries, so an item that is
  // dropped without being destroyed shows up as a leak.
  for (int i = 0; i < 40; ++i) {
    rToolAttr& attr = attrs.Add(ATTR_GRADIENT, std::string(100, 'c'), false, nullptr);
    // The item owns the gradient from here on; the test frees none of them.
    attr.mGradient = rGradient::Create();
    attr.mText.assign(200, 't');
  }
  // The second argument is a count, not an end index: five items go, beginning at index 3, and 40
  // become 35.
  attrs.Delete(3, 5);
  EXPECT_EQ(attrs.Count(), 35);
  attrs.Clear();
  // The list can be filled again after Clear. This last item is left for the list's destructor to
  // free.
  attrs.Add(ATTR_GRADIENT, "kept", false, nullptr).mGradient = rGradient::Create();
}

// ---- the editors' binding ----

TEST(EditAttrBase, BindKeepsNodeAttributeAndHandler) {
  TEditAttrBase editor;
  editor.NotifyChange();  // unbound: nothing
  rToolAttr attr;
  int node = 0;
  std::vector<rToolAttr*> changed;
  // The editor only has to keep the node's address, so a plain int will do for it. Binding does
  // not call the handler itself: the list below holds one entry after one NotifyChange.
  editor.Bind(&node, &attr, [&](rToolAttr* which) { changed.push_back(which); });
  EXPECT_EQ(editor.mNode, &node);
  EXPECT_EQ(editor.mAttr, &attr);
  editor.NotifyChange();
  EXPECT_EQ(changed, std::vector<rToolAttr*>{&attr});
  // Binding nulls releases the editor. The old handler must not run again, so the size stays at 1
  // after the next NotifyChange.
  editor.Bind(nullptr, nullptr, nullptr);
  editor.NotifyChange();
  EXPECT_EQ(changed.size(), 1u);
}

}  // namespace
