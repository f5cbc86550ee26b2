// The document object: its neutral answers, the failure-log text, the role-set cursor,
// the walks over linked content, the designer's show commands and the drawing transform.
#include "elements/model/com_skins_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "elements/model/com_skins.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_codes.h"
#include "framework/render/context/zef_renderer.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::add_element;
using zef_test::add_entry;
using zef_test::add_group;
using zef_test::TestElement;
using zef_test::TestRoot;

// Drives rSkinObject directly and through small derived roots, to pin down what it answers when
// nothing is overridden and how its walks and drawing state behave. The walk tests build trees of
// lists, groups and entries, run a command, and compare the calls counted by the elements or the
// show flags left on the entries. The transform tests run one placement or a chain of them, then
// read the steps, the root's fields or the mapping on an attached surface. Order matters in those
// chains, since a placement builds on the translation, rotation and state that earlier calls left
// in the root.
TEST(SkinObject, GivesItsNeutralAnswers) {
  rSkinObject root;
  std::string error = "x";
  EXPECT_EQ(root.Clone(error), nullptr);
  EXPECT_EQ(error, "");
  EXPECT_EQ(root.NewInstance(), nullptr);
  const rTCToken* cursor = nullptr;
  EXPECT_FALSE(root.Read(cursor));
  EXPECT_FALSE(root.NewLists());
  EXPECT_FALSE(root.LoadFromFlow(nullptr));
  EXPECT_TRUE(root.ReplaceList('5', nullptr));
  EXPECT_TRUE(root.NewList('5'));
  EXPECT_EQ(root.FirstList(), nullptr);
  EXPECT_EQ(root.ListCount(), 0);
  rLibraryType type;
  EXPECT_EQ(root.FirstLibraryType(type), 0);
  EXPECT_EQ(root.LibraryTypeCount(), 0);
  EXPECT_FALSE(root.Property(18));
  EXPECT_EQ(root.TextProperty(1), "");
  EXPECT_TRUE(root.Is24Hour());
  EXPECT_EQ(root.CurrentDate(), nullptr);
  EXPECT_EQ(root.CurrentTime(), nullptr);
  EXPECT_EQ(root.ThumbnailBox(), nullptr);
  EXPECT_EQ(root.TypeWord(), "generic");
  EXPECT_EQ(root.NameWord(), "skin");
  EXPECT_EQ(root.ScaleX(), 0);
  EXPECT_EQ(root.ValueScale(), 1);
  EXPECT_EQ(root.ValueOffset(), 0);
  EXPECT_EQ(root.ask_before_download, 1);
  EXPECT_EQ(root.download_allowed, 0);
  EXPECT_EQ(root.HitListIfAny(), nullptr);
}

// Covers both sides of Reset: the level, limit, state, spot, origin and three animation fields
// return to zero, while animation_hold and the translation keep their values. Code that needs
// those two cleared must do so itself.
TEST(SkinObject, ResetClearsTheDrawingStateItNames) {
  rSkinObject root;
  root.drawing_level = 100;
  root.shadow_limit = 200;
  root.transform_state = TRANSFORM_STATE_EXPLICIT;
  root.spot_x = root.spot_y = 3;
  root.origin_x = root.origin_y = 4;
  root.animation_on = root.animation_flag_1 = root.animation_flag_2 = 1;
  root.animation_hold = 1;
  root.translation_x = 7;
  root.Reset();
  EXPECT_EQ(root.drawing_level, 0);
  EXPECT_EQ(root.shadow_limit, 0);
  EXPECT_EQ(root.transform_state, 0);
  // The fields were given positive values, so one that kept its value would make the sum differ
  // from zero.
  EXPECT_EQ(root.spot_x + root.spot_y + root.origin_x + root.origin_y, 0);
  EXPECT_EQ(root.animation_on + root.animation_flag_1 + root.animation_flag_2, 0);
  EXPECT_EQ(root.animation_hold, 1);
  EXPECT_EQ(root.translation_x, 7);
}

// Code 0 stands for every code and gives the messages in the order they were logged. Another code
// filters them, so errRunTime skips the 300 logged between its two messages, and a code that was
// never logged gives an empty text.
TEST(SkinObject, LogTextJoinsTheMessagesOfACode) {
  rSkinObject root;
  EXPECT_EQ(root.LogText(0), "");
  const struct {
    int32_t code;
    const char* text;
  } failures[] = {{errRunTime, "PE9"}, {300, "{other}"}, {errRunTime, "PE136"}};
  for (const auto& failure : failures) {
    try {
      raise_error(failure.code, failure.text);
    } catch (const std::exception& e) {
      // The log takes a caught exception, so each failure is really thrown; its code and text both
      // come back out through LogText.
      log_exception(&e, &root);
    }
  }
  EXPECT_EQ(root.LogText(errRunTime), "PE9,PE136");
  EXPECT_EQ(root.LogText(0), "PE9,{other},PE136");
  EXPECT_EQ(root.LogText(300), "{other}");
  EXPECT_EQ(root.LogText(12), "");
}

// A root that offers two role sets for list '5' and none for any other list.
class RoleSetRoot : public TestRoot {
public:
  // Indexes count from one, and an answer of 0 means there is no set at that index, which is what
  // ends the cursor's walk.
  sDrawRoles RoleSetAt(uint8_t list_id, int32_t index) override {
    if (list_id != '5' || index < 1 || index > 2) return 0;
    return role_bit(index == 1 ? ROLE_TEXTSHAPE : ROLE_ROUTER);
  }
};

// FirstRoleSet puts the cursor on 1 even when nothing is offered there, so the set and not the
// cursor tells whether there was one. NextRoleSet moves on by one and falls back to -1 when it
// finds no set: with two sets the cursor goes 1, 2, -1. A further call from -1 stays there and
// does not start over.
TEST(SkinObject, RoleSetCursorsRunFromOneBackToIdle) {
  struct Row {
    const char* name;
    bool offers;
    uint8_t list_id;
    std::vector<std::pair<sDrawRoles, int32_t>> steps;  // first, then nexts: set and cursor
  } rows[] = {
      {"nothing offered", false, '5', {{0, 1}, {0, -1}, {0, -1}}},
      {"two sets", true, '5', {{role_bit(ROLE_TEXTSHAPE), 1}, {role_bit(ROLE_ROUTER), 2}, {0, -1}, {0, -1}}},
      {"another list", true, '6', {{0, 1}, {0, -1}}},
  };
  for (const Row& row : rows) {
    TestRoot plain;
    RoleSetRoot offering;
    // Both roots exist for every row and the reference picks one. The cast gives the two branches
    // a common type, so the reference binds to the root itself and not to a copy.
    rSkinObject& root = row.offers ? static_cast<rSkinObject&>(offering) : plain;
    EXPECT_EQ(root.RoleSetCursor(), -1) << row.name;
    for (size_t i = 0; i < row.steps.size(); ++i) {
      // An unlikely value beforehand shows that the call writes 0 when there is no set, where it
      // might have left the variable alone.
      sDrawRoles set = 12345;
      if (i == 0)
        root.FirstRoleSet(row.list_id, set);
      else
        root.NextRoleSet(row.list_id, set);
      EXPECT_EQ(set, row.steps[i].first) << row.name << " step " << i;
      EXPECT_EQ(root.RoleSetCursor(), row.steps[i].second) << row.name << " step " << i;
    }
  }
}

// ---- linked content ----

class LinkedElement : public TestElement {
public:
  explicit LinkedElement(bool linked) : linked(linked) {}
  // Loads nothing and only notes the mode and root it was given, so a test can check that both
  // arrive unchanged and how often.
  void StartLoading(int32_t mode, rSkinObject* root) override { starts.push_back({mode, root}); }
  // Counts the question before answering, which lets a test see where a walk stopped.
  bool IsLinked(rSkinObject*) override {
    ++asked;
    return linked;
  }
  bool linked;
  int asked = 0;
  std::vector<std::pair<int32_t, rSkinObject*>> starts;
};

// The returned pointer is for reading the counters later, while the entry holds the element. The
// walks go by has_routines, so an element whose entry has it at 0 is passed over.
LinkedElement* add_linked(cDrawEntries& list, bool linked, bool has_routines = true) {
  rDrawEntry* entry = add_entry(list, DK_IMAGE);
  auto* element = new LinkedElement(linked);
  entry->value.element = element;
  entry->has_routines = has_routines ? 1 : 0;
  return element;
}

// The elements sit at the top of a list, two groups deep and in a second list, so a walk that
// missed nested groups or later lists would leave one of them without its call. The entry without
// routines must stay untouched although it does have an element.
TEST(SkinObject, StartsLoadingEveryElementWithRoutinesAtEveryDepth) {
  TestRoot root;
  cDrawEntries* first = root.AddList('5');
  cDrawEntries* second = root.AddList('6');
  LinkedElement* a = add_linked(*first, false);
  LinkedElement* hidden_routines = add_linked(*first, false, false);
  cDrawEntries* group = add_group(*first, ROLE_SKIPSECTION);
  LinkedElement* b = add_linked(*add_group(*group, ROLE_NONE), false);
  LinkedElement* c = add_linked(*second, false);
  root.StartLoading(1);
  for (LinkedElement* element : {a, b, c}) {
    ASSERT_EQ(element->starts.size(), 1u);
    EXPECT_EQ(element->starts[0].first, 1);
    EXPECT_EQ(element->starts[0].second, &root);
  }
  EXPECT_TRUE(hidden_routines->starts.empty());
  EXPECT_FALSE(root.HasLinkedContent());
}

// The walk goes depth first, list by list: the plain element is asked and says no, the one two
// groups down says yes, and the second list is never reached. Unlike StartLoading, it has no need
// to visit the rest.
TEST(SkinObject, HasLinkedContentStopsAtTheFirstLinkedElement) {
  TestRoot root;
  cDrawEntries* first = root.AddList('5');
  cDrawEntries* second = root.AddList('6');
  LinkedElement* plain = add_linked(*first, false);
  LinkedElement* deep = add_linked(*add_group(*add_group(*first, ROLE_NONE), ROLE_NONE), true);
  LinkedElement* later = add_linked(*second, true);
  EXPECT_TRUE(root.HasLinkedContent());
  EXPECT_EQ(plain->asked, 1);
  EXPECT_EQ(deep->asked, 1);
  EXPECT_EQ(later->asked, 0);
}

// ---- show commands ----

// Two root lists: the first with a pen colour, a line, a group holding a fill colour and
// two lines (the second inside a nested group), and a line after the group; the second
// with one line.
struct ShowFixture {
  TestRoot root;
  cDrawEntries* first;
  cDrawEntries* second;
  rDrawEntry *pen, *line1, *group, *fill, *line2, *nested, *line3, *line4, *other;
  // These are the lists inside the groups, while group and nested above are the entries that hold
  // them in their parent lists. Show flags belong to the entries.
  cDrawEntries *group_list, *nested_list;

  ShowFixture() {
    first = root.AddList('5');
    second = root.AddList('6');
    pen = add_entry(*first, DK_PEN_COLOR, "pen");
    line1 = add_entry(*first, DK_LINE, "line1");
    group_list = add_group(*first, ROLE_TEXTSHAPE, "group");
    // Adding a group returns its inner list, so the entry is fetched by position: third, after the
    // pen and the first line.
    group = first->EntryAt(3);
    fill = add_entry(*group_list, DK_FILL_COLOR, "fill");
    line2 = add_entry(*group_list, DK_LINE, "line2");
    nested_list = add_group(*group_list, ROLE_NONE, "nested");
    nested = group_list->EntryAt(3);
    line3 = add_entry(*nested_list, DK_LINE, "line3");
    line4 = add_entry(*first, DK_LINE, "line4");
    other = add_entry(*second, DK_LINE, "other");
  }

  // The shown entries by name, in tree order, and the selected root lists.
  std::string Shown() {
    std::string text;
    for (cDrawEntries* list : {first, second}) {
      // Square brackets mark a selected root list and round ones a list that is not selected.
      text += list->selected ? "[" : "(";
      Collect(list, text);
      text += list->selected ? "]" : ")";
    }
    return text;
  }
  void Collect(const cDrawEntries* list, std::string& text) {
    for (const rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
      if (entry->show) text += " " + entry->name;
      if (entry->Group()) {
        // The braces are written, and the group entered, even when the group's own entry is
        // hidden, so a shown entry below a hidden group would still appear. Thus "{ { } }" means
        // that both groups and all they hold are hidden.
        text += " {";
        Collect(entry->Group(), text);
        text += " }";
      }
    }
  }
};

// SelectOnly keeps the target and the groups around it, without style commands. ShowBranch keeps
// the whole root list the target lies in. ShowJustThis keeps the target, its groups and the style
// commands before it. ShowSection does likewise but keeps every direct member of the target's
// list, or of the group when the target is one. In each case the other root list is hidden and
// loses its selection.
TEST(ShowCommands, ShowTheSubsetsTheDesignerAsksFor) {
  struct Row {
    const char* name;
    void (*command)(ShowFixture&);
    // For ShowJustThis on line3, the pen and fill come before it and stay, its groups stay, and
    // line1, line2 and line4 go. For ShowSection on line2, nested is shown as a member of the
    // group, but line3 inside it is not.
    const char* shown;
  } rows[] = {
      {"nothing done", [](ShowFixture&) {}, "[ pen line1 group { fill line2 nested { line3 } } line4][ other]"},
      {"select only a nested line", [](ShowFixture& f) { f.root.SelectOnly(f.line3); },
       "[ group { nested { line3 } }]()"},
      {"select only the nested list", [](ShowFixture& f) { f.root.SelectOnly(f.nested_list); },
       "[ group { nested { } }]()"},
      {"select only, then show all",
       [](ShowFixture& f) {
         // This hides nearly everything and deselects the second list, so ShowAll has to bring
         // back the selection as well as the show flags.
         f.root.SelectOnly(f.line3);
         f.root.ShowAll();
       },
       "[ pen line1 group { fill line2 nested { line3 } } line4][ other]"},
      {"show the branch of a list", [](ShowFixture& f) { f.root.ShowBranch(f.second); },
       "( { { } })[ other]"},
      {"show the branch of an entry", [](ShowFixture& f) { f.root.ShowBranch(f.line3); },
       "[ pen line1 group { fill line2 nested { line3 } } line4]()"},
      {"show just the third drawable", [](ShowFixture& f) { f.root.ShowJustThis(f.line3); },
       "[ pen group { fill nested { line3 } }]()"},
      {"show just the first drawable", [](ShowFixture& f) { f.root.ShowJustThis(f.line1); },
       "[ pen line1 { { } }]()"},
      {"show just a group", [](ShowFixture& f) { f.root.ShowJustThis(f.nested); },
       "[ pen group { fill nested { line3 } }]()"},
      {"show the section of a line in a group", [](ShowFixture& f) { f.root.ShowSection(f.line2); },
       "[ pen group { fill line2 nested { } }]()"},
      {"show the section of a group", [](ShowFixture& f) { f.root.ShowSection(f.group); },
       "[ pen group { fill line2 nested { } }]()"},
      {"show the section of a top line", [](ShowFixture& f) { f.root.ShowSection(f.line4); },
       "[ pen line1 group { { } } line4]()"},
      {"show the section of a nested line", [](ShowFixture& f) { f.root.ShowSection(f.line3); },
       "[ pen group { fill nested { line3 } }]()"},
      {"an entry in no list", [](ShowFixture& f) {
         // The entry belongs to none of the root's lists, so each of the four commands must find
         // nothing and leave every flag as it was. A command that hid everything before searching
         // would fail here.
         rDrawEntry stray;
         f.root.ShowJustThis(&stray);
         f.root.ShowSection(&stray);
         f.root.ShowBranch(&stray);
         f.root.SelectOnly(&stray);
       },
       "[ pen line1 group { fill line2 nested { line3 } } line4][ other]"},
  };
  for (const Row& row : rows) {
    // The commands change flags in the tree, so each row needs a new one.
    ShowFixture fixture;
    row.command(fixture);
    EXPECT_EQ(fixture.Shown(), row.shown) << row.name;
  }
}

TEST(ShowCommands, ShowJustThisShowsTheStyleCommandsBeforeTheThirdDrawable) {
  TestRoot root;
  cDrawEntries* list = root.AddList('5');
  // A braced list is evaluated from left to right, so the index in this vector is also the order
  // in the display list.
  std::vector<rDrawEntry*> entries = {
      add_entry(*list, DK_PEN_COLOR),  add_entry(*list, DK_LINE),    add_entry(*list, DK_FILL_COLOR),
      add_entry(*list, DK_CIRCLE),     add_entry(*list, DK_PEN_WIDTH), add_entry(*list, DK_OBJECT),
      add_entry(*list, DK_FILL_OFF),   add_entry(*list, DK_POLYGON),
  };
  // The target is the object at index 5, after the line at 1 and the circle at 3. The style
  // commands at 0, 2 and 4 come before it and are shown; the two earlier drawables are hidden, and
  // so are the fill command at 6 and the polygon at 7, which follow it.
  root.ShowJustThis(entries[5]);
  std::vector<int> shown;
  for (rDrawEntry* entry : entries) shown.push_back(entry->show);
  EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0, 1, 1, 0, 0}));
}

// ---- the drawing transform ----

// The steps applied to a point, in order.
void apply(const rSkinObject& root, const rTransformSteps& steps, double& x, double& y) {
  // Each step is added after those already in the matrix, so the point goes through them in list
  // order. Turning before translating would give another result than the reverse.
  rAffineMatrix m = affine_identity();
  for (int32_t i = 0; i < steps.count; ++i) {
    const rTransformStep& step = steps.steps[size_t(i)];
    switch (step.kind) {
      case TRANSFORM_STEP_RESET:
        matrix_identity(m);
        break;
      case TRANSFORM_STEP_TRANSLATE:
        matrix_translate(m, step.x, step.y);
        break;
      case TRANSFORM_STEP_SCALE:
        matrix_scale(m, step.x, step.y);
        break;
      case TRANSFORM_STEP_ROTATE:
        matrix_rotate(m, step.x);
        break;
      // A perspective step ends up here and is left out, because an affine matrix cannot express
      // it.
      default:
        break;
    }
  }
  (void)root;
  matrix_transform_point(m, x, y);
}

std::string step_text(const rTransformSteps& steps) {
  std::string text;
  for (int32_t i = 0; i < steps.count; ++i) {
    const rTransformStep& s = steps.steps[size_t(i)];
    // Indexed by the step's kind, so the order of the words must follow the values of the step
    // constants. A kind outside the table is written as "?".
    static const char* names[] = {"?", "reset", "translate", "scale", "rotate", "perspective"};
    if (!text.empty()) text += " ";
    text += names[s.kind < 6 ? s.kind : 0];
    // The numbers are cut to whole ones, so the rows use whole values. Reset and perspective are
    // written without numbers.
    if (s.kind == TRANSFORM_STEP_TRANSLATE || s.kind == TRANSFORM_STEP_SCALE)
      text += "(" + std::to_string(int(s.x)) + "," + std::to_string(int(s.y)) + ")";
    if (s.kind == TRANSFORM_STEP_ROTATE) text += "(" + std::to_string(int(s.x)) + ")";
  }
  return text;
}

// The first placement on a root has no reset, while later ones begin with it, because by then the
// state says that something was placed. PlaceTransform's own angle goes into its steps only: the
// root's rotation and translation stay as they were, as the rows with an angle of 30 show.
TEST(DrawingTransform, PlacesItsStepsAndKeepsItsState) {
  struct Row {
    const char* name;
    rTransformSteps (*place)(rSkinObject&);
    const char* steps;
    uint8_t state;
    double rotation, tx, ty;
  } rows[] = {
      {"default offset", [](rSkinObject& r) { return r.PlaceDefaultTransform(); }, "translate(3,4)",
       TRANSFORM_STATE_DEFAULT, 0, 3, 4},
      {"translation", [](rSkinObject& r) { return r.PlaceTranslation(10, 20); }, "translate(10,20)",
       TRANSFORM_STATE_EXPLICIT, 0, 10, 20},
      {"translation, then about (5, 5)",
       [](rSkinObject& r) {
         // With the root not turned, moving back from the centre and the root's translation merge
         // into one step: (5 + 10, 5 + 20) = (15, 25).
         r.PlaceTranslation(10, 20);
         return r.PlaceTransform(30, 5, 5, 2, 3);
       },
       "reset translate(-5,-5) scale(2,3) rotate(30) translate(15,25)", TRANSFORM_STATE_EXPLICIT, 0, 10, 20},
      {"about (5, 5) with the root turned",
       [](rSkinObject& r) {
         r.PlaceTranslation(10, 20);
         // With a rotation on the root the two translations can no longer merge, since the turn by
         // 90 has to come between the move back to (5, 5) and the move by (10, 20).
         r.rotation = 90;
         return r.PlaceTransform(30, 5, 5, 2, 3);
       },
       "reset translate(-5,-5) scale(2,3) rotate(30) translate(5,5) rotate(90) translate(10,20)",
       TRANSFORM_STATE_EXPLICIT, 90, 10, 20},
      {"rotation and translation again",
       [](rSkinObject& r) {
         // Leaves the default offset (3, 4) as the root's translation. PlaceRotationAndTranslation
         // then reuses it, and the state changes from default to explicit.
         r.PlaceDefaultTransform();
         r.rotation = 45;
         return r.PlaceRotationAndTranslation();
       },
       "reset rotate(45) translate(3,4)", TRANSFORM_STATE_EXPLICIT, 45, 3, 4},
      {"with a perspective",
       [](rSkinObject& r) {
         // Has to be set before the placement, which looks at it while building its steps and puts
         // the perspective last.
         r.perspective_valid = 1;
         return r.PlaceTranslation(1, 2);
       },
       "translate(1,2) perspective", TRANSFORM_STATE_EXPLICIT, 0, 1, 2},
  };
  for (const Row& row : rows) {
    rSkinObject root;
    root.default_offset_x = 3;
    root.default_offset_y = 4;
    const rTransformSteps steps = row.place(root);
    EXPECT_EQ(step_text(steps), row.steps) << row.name;
    EXPECT_EQ(root.transform_state, row.state) << row.name;
    EXPECT_EQ(root.rotation, row.rotation) << row.name;
    EXPECT_EQ(root.TranslationX(), row.tx) << row.name;
    EXPECT_EQ(root.TranslationY(), row.ty) << row.name;
  }
}

TEST(DrawingTransform, SetTransformTurnsAndScalesAboutTheCentreThenTranslates) {
  rSkinObject root;
  root.PlaceTranslation(10, 20);
  const rTransformSteps steps = root.PlaceTransform(90, 5, 5, 2, 2);
  // The centre only moves by the translation; a point one unit right of it turns a quarter
  // and doubles its distance.
  double x = 5, y = 5;
  // The centre becomes (0, 0) after the first translation, so scaling and turning leave it there,
  // and the last step takes it to (15, 25).
  apply(root, steps, x, y);
  EXPECT_NEAR(x, 15, 1e-12);
  EXPECT_NEAR(y, 25, 1e-12);
  // The call above wrote its result into x and y, so both are set again.
  x = 6;
  y = 5;
  // Traced through the steps, (6, 5) moves to (1, 0), scales to (2, 0), turns by 90 to (0, 2) and
  // ends at (15, 27).
  apply(root, steps, x, y);
  EXPECT_NEAR(x, 15, 1e-12);
  EXPECT_NEAR(y, 27, 1e-12);
}

// Where the surface maps the user point to, as "x,y" with four decimals.
std::string mapped(const cRendererSurface& rs, double x, double y, bool all) {
  rs.TransformPoint(x, y, all);
  // A quarter turn leaves tiny remainders in place of zero, and a negative one would print as
  // "-0.0000" and fail the text comparison.
  if (std::fabs(x) < 1e-9) x = 0;
  if (std::fabs(y) < 1e-9) y = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.4f,%.4f", x, y);
  return text;
}

TEST(DrawingTransform, IsPutOnTheAttachedSurface) {
  // Four corners as x and y pairs. The second pair is where (100, 0) of the offset rectangle lands
  // and the third is where (100, 50) does.
  constexpr double quad[8] = {10, 20, 130, 0, 150, 140, 0, 110};
  struct Row {
    const char* name;
    void (*place)(rSkinObject&, cRendererSurface&);
    double x, y;
    // True maps through everything on the surface, false through the affine part without the
    // perspective.
    bool all;
    const char* expected;
  } rows[] = {
      // SetTransform after a translation by (10, 20), about (5, 5): the centre lands on
      // (15, 25), a point one unit to its right turns a quarter and doubles its distance.
      {"about (5, 5): the centre",
       [](rSkinObject& r, cRendererSurface&) {
         r.PlaceTranslation(10, 20);
         r.PlaceTransform(90, 5, 5, 2, 2);
       },
       5, 5, true, "15.0000,25.0000"},
      {"about (5, 5): beside it",
       [](rSkinObject& r, cRendererSurface&) {
         r.PlaceTranslation(10, 20);
         r.PlaceTransform(90, 5, 5, 2, 2);
       },
       6, 5, true, "15.0000,27.0000"},
      // The first placement finds the surface's own transformations and adds to them;
      // later ones empty the list first.
      {"first placement keeps what the surface had",
       [](rSkinObject& r, cRendererSurface& rs) {
         rs.Translate(100, 0);
         // The surface's own 100 stays in front of this translation, so the origin lands on 100 +
         // 10 = 110.
         r.PlaceTranslation(10, 20);
       },
       0, 0, true, "110.0000,20.0000"},
      {"a later one empties the list",
       [](rSkinObject& r, cRendererSurface& rs) {
         rs.Translate(100, 0);
         r.PlaceTranslation(10, 20);
         // The reset drops the surface's 100 along with the earlier (10, 20), so only (1, 2)
         // remains.
         r.PlaceTranslation(1, 2);
       },
       0, 0, true, "1.0000,2.0000"},
      {"the default offset", [](rSkinObject& r, cRendererSurface&) { r.PlaceDefaultTransform(); }, 0, 0, true,
       "3.0000,4.0000"},
      {"rotation and translation again",
       [](rSkinObject& r, cRendererSurface&) {
         r.PlaceTranslation(10, 20);
         r.rotation = 90;
         // The point (1, 0) turns by 90 to (0, 1) and then moves by (10, 20) to (10, 21).
         r.PlaceRotationAndTranslation();
       },
       1, 0, true, "10.0000,21.0000"},
      // The perspective maps the offset rectangle (0, 0, 100, 50) onto the quad.
      {"perspective, corner (100, 0)",
       [](rSkinObject& r, cRendererSurface&) {
         r.perspective_valid = 1;
         // A translation of zero adds no shift of its own, so the corners land exactly on those of
         // the quad.
         r.PlaceTranslation(0, 0);
       },
       100, 0, true, "130.0000,0.0000"},
      {"perspective, corner (100, 50)",
       [](rSkinObject& r, cRendererSurface&) {
         r.perspective_valid = 1;
         r.PlaceTranslation(0, 0);
       },
       100, 50, true, "150.0000,140.0000"},
      {"perspective left out of the affine mapping",
       [](rSkinObject& r, cRendererSurface&) {
         r.perspective_valid = 1;
         // Nothing but a zero translation is left once the perspective is skipped, so the point
         // comes back unchanged.
         r.PlaceTranslation(0, 0);
       },
       100, 100, false, "100.0000,100.0000"},
  };
  for (const Row& row : rows) {
    // Declared before the root so that it is destroyed after it, and the root's pointer to it
    // stays valid for the root's whole life.
    cRendererSurface rs;
    rSkinObject root;
    root.surface = &rs;
    root.default_offset_x = 3;
    root.default_offset_y = 4;
    std::copy(quad, quad + 8, root.perspective_quad);
    // Elements 2 and 3 give the far corner of the source rectangle, (100, 50), while the first two
    // keep their starting values.
    root.offset_rect[2] = 100;
    root.offset_rect[3] = 50;
    // The surface, offsets, quad and rectangle must all be in place by now, because the placement
    // puts its steps on the surface at once. The steps it returns are not used here; the check
    // reads the surface.
    row.place(root, rs);
    EXPECT_EQ(mapped(rs, row.x, row.y, row.all), row.expected) << row.name;
  }
}

}  // namespace
