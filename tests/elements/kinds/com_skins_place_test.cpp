// The endpoint and origin elements: the end point stored into its variables once, the
// result setters, reading with the tags, the text forms and the origin's effect.
#include "elements/kinds/com_skins_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_variable.h"
#include "elements/model/com_skins_words.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::TestRoot;

// The pointer is to the variable inside the list, so a value that Compute stores can be seen
// through it without looking the name up again.
rObjVariable* variable(cDrawEntries& list, std::string_view name) {
  return variable_of_entry(entry_find_by_name(&list, name));
}

TEST(Endpoint, StoresThePointOnceUntilASetterClearsIt) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  // px and py are declared ahead of the endpoint that names them, because a result name that
  // cannot be found is refused while reading.
  const std::string document =
      "~<#px=0>~<#py=0>~{endpoint <x=\"100\";y=\"50\";angle=\"90\";dist=\"10\";ex=#px;ey=#py>}";
  ASSERT_TRUE(read_tree(root, list, body(document)).answer);
  // Works only while the endpoint is the last entry of the document, as the cast checks nothing.
  auto* endpoint = static_cast<rObjEndpoint*>(static_cast<rDrawEntry*>(list.Last())->Element());
  rObjVariable* px = variable(list, "px");
  rObjVariable* py = variable(list, "py");
  // Reading only links the result variables. Nothing is stored in them until Compute is called.
  EXPECT_FALSE(endpoint->Computed());
  ASSERT_TRUE(endpoint->Compute());
  // Angles are in degrees and 90 points towards larger y: x = 100 + 10*cos(90) = 100 and y = 50 +
  // 10*sin(90) = 60. The comparison allows a small error because the cosine of 90 degrees is not
  // exactly 0 in floating point.
  EXPECT_NEAR(px->Value(), 100, 1e-9);
  EXPECT_NEAR(py->Value(), 60, 1e-9);

  // Stored once: a changed variable is left alone by a second Compute ...
  ASSERT_TRUE(px->StoreCurrent(-1));
  EXPECT_TRUE(endpoint->Compute());
  EXPECT_EQ(px->Value(), -1);
  // ... until a setter clears the flag.
  ASSERT_TRUE(endpoint->SetNumber(PLACE_WIDTH, &root, 20));
  EXPECT_FALSE(endpoint->Computed());
  ASSERT_TRUE(endpoint->Compute());
  EXPECT_NEAR(px->Value(), 100, 1e-9);
  EXPECT_NEAR(py->Value(), 70, 1e-9);
  // dist was set as a number and so loses its quotes, while the values read as texts keep theirs.
  EXPECT_EQ(line_of(*static_cast<rDrawEntry*>(list.Last())),
            "~{endpoint <x=\"100\";y=\"50\";angle=\"90\";dist=20;ex=#px;ey=#py>}");
}

TEST(Endpoint, ResultsMustBeValueVariables) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  ASSERT_TRUE(read_tree(root, list,
                        body("~<#t:text=\"a\">~<#v=1>~<#e=\"v+1\">~<#rv=#v>~<#rt=#t>~<#f=fillrule>"
                             "~{draw_line <entry;name=l;x1=0;y1=0;x2=1;y2=1>}"))
                  .answer);
  // Accepting a name and being able to store into it are separate checks. e holds an expression
  // and rv refers to v: SetEX takes both, and only Compute fails. Names that lead to a text,
  // directly or through rt, are refused at once, as are the fill rule f, the line l and a name not
  // in the list.
  struct Row {
    const char* name;
    bool set;       // SetEX answers
    bool computes;  // with ey on v
  } rows[] = {
      {"t", false, false},  {"v", true, true},    {"e", true, false},  {"rv", true, false},
      {"rt", false, false}, {"f", false, false},  {"l", false, false}, {"missing", false, false},
  };
  for (const Row& row : rows) {
    rObjEndpoint endpoint;
    // Each place field gets a number first, so that a failing Compute can only be due to the
    // result variables.
    for (const rPlaceKey& key : endpoint.Box().Keys()) ASSERT_TRUE(endpoint.SetNumber(ePlace(key.field), &root, 5));
    ASSERT_TRUE(endpoint.SetEY("v", &list));
    EXPECT_EQ(endpoint.SetEX(row.name, &list), row.set) << row.name;
    EXPECT_EQ(endpoint.ResultX() != nullptr, row.set) << row.name;
    // A valid ey is not enough: when ex was refused and is null, Compute answers false.
    EXPECT_EQ(endpoint.Compute(), row.computes) << row.name;
  }
}

TEST(Endpoint, ReadsWithItsTags) {
  // The two result keys have a pair of tags each. A reference that cannot serve, because it is a
  // text variable or not found, gives PE153 for ex and PE155 for ey. A value that is no reference
  // at all gives PE154 and PE156. Both keys may be left out, but a missing dist is PE157.
  struct Row {
    const char* name;
    std::string entry;
    const char* tag;
  } rows[] = {
      {"all four and the results", "~{endpoint <x=1;y=2;angle=3;dist=4;ex=#px;ey=#py>}", ""},
      {"no results", "~{endpoint <x=1;y=2;angle=3;dist=4>}", ""},
      {"no dist", "~{endpoint <x=1;y=2;angle=3;ex=#px>}", "PE157"},
      {"ex a plain text", "~{endpoint <x=1;y=2;angle=3;dist=4;ex=\"px\">}", "PE154"},
      {"ey a plain text", "~{endpoint <x=1;y=2;angle=3;dist=4;ey=py>}", "PE156"},
      {"ex a text variable", "~{endpoint <x=1;y=2;angle=3;dist=4;ex=#t>}", "PE153"},
      {"ey a missing name", "~{endpoint <x=1;y=2;angle=3;dist=4;ey=#nothing>}", "PE155"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body("~<#px=0>~<#py=0>~<#t:text=\"a\">" + row.entry));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    if (*row.tag) continue;
    const rDrawEntry* entry = static_cast<rDrawEntry*>(list.Last());
    const std::string line = line_of(*entry);
    cDrawEntries again(nullptr, 1, ROLE_NONE);
    // The second list is empty, so px and py must be declared again before the written line can
    // refer to them.
    ASSERT_TRUE(read_tree(root, again, body("~<#px=0>~<#py=0>" + line)).answer) << row.name;
    EXPECT_EQ(line_of(*static_cast<rDrawEntry*>(again.Last())), line) << row.name;
  }
}

// A root that records the translations an origin asks for.
class PlaceRoot : public TestRoot {
public:
  void ResetTransform() override { calls.push_back("reset"); }
  // The overrides only record and do not call the base class. Cutting the values to whole numbers
  // keeps the texts short and loses nothing here, as the rows use whole numbers only.
  void SetTranslation(double x, double y) override {
    calls.push_back("to " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
  std::vector<std::string> calls;
};

TEST(Origin, ReadsWritesAndMovesTheOrigin) {
  // A custom origin is added to the root's default offset: 10 + 5 = 15 and 20 + 7 = 27. A spot
  // origin takes the spot as it is, (3, 4), and does not write the sx and sy it was read with.
  // Kinds are compared with their letter case, so "spot" is read as DEFAULT without a tag.
  struct Row {
    const char* name;
    std::string entry;
    const char* tag;
    std::string line;
    const char* effect;
  } rows[] = {
      {"custom writes sx and sy", "~{origin <kind=CUSTOM;sx=10;sy=\"20\">}", "",
       "~{origin <kind=CUSTOM;sx=10;sy=\"20\">}", "to 15,27"},
      {"spot writes only its kind", "~{origin <sx=10;sy=20;kind=SPOT>}", "", "~{origin <kind=SPOT>}", "to 3,4"},
      {"default", "~{origin <kind=DEFAULT>}", "", "~{origin <kind=DEFAULT>}", "reset"},
      {"kind=spot in lower case is DEFAULT", "~{origin <kind=spot>}", "", "~{origin <kind=DEFAULT>}", "reset"},
      {"no kind", "~{origin <sx=1>}", "PE144", "", ""},
      {"kind not a text", "~{origin <kind=1>}", "PE139", "", ""},
  };
  for (const Row& row : rows) {
    PlaceRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body(row.entry));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    if (*row.tag) continue;
    const rDrawEntry* entry = list.FirstEntry();
    EXPECT_EQ(line_of(*entry), row.line) << row.name;
    // These are set after reading, so the effect shows that Apply takes them from the root when it
    // is called. The four numbers differ, which tells apart the spot and the offset in the
    // recorded text.
    root.spot_x = 3;
    root.spot_y = 4;
    root.default_offset_x = 5;
    root.default_offset_y = 7;
    static_cast<rObjOrigin*>(entry->Element())->Apply(root);
    // Exactly one call: a custom or spot origin sets its translation without a reset before it.
    // The check must also stop the test, since the first call is read next.
    ASSERT_EQ(root.calls.size(), 1u) << row.name;
    EXPECT_EQ(root.calls[0], row.effect) << row.name;
  }
}

}  // namespace
