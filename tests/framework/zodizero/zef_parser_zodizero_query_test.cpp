/*
 * Checks the lookup functions that readers run over a parsed ZodiZero document: comparing names,
 * matching sections, structures and entries, and converting property values. Tests build a
 * Document from literal text, pick tokens by 1-based index and hand them to a tblocks_ function. A
 * successful match fills an rTCMatch, which tblocks_closes then tests against the tokens that
 * follow. Value tests seed the output first and so pin what a refusal leaves in it: text outputs
 * are cleared, while numbers, booleans and colours keep their old value. The last test joins these
 * calls into a reader loop.
 */
#include "framework/zodizero/zef_parser_zodizero_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/raster/zef_colors.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tests/support/zef_test_zodizero.h"

namespace {

// A parsed document as readers have it: a parser opened on a flow.
class Document {
public:
  explicit Document(std::string text) : mParsed(std::move(text)) {}
  // The token at a 1-based index.
  const rTCToken* Token(int index) const {
    // Index 1 is the first token, so the loop takes index - 1 steps. It stops when the list runs
    // out and then gives nullptr, which closing_of below uses as its end condition.
    const rTCToken* token = mParsed.First();
    for (int i = 1; i < index && token; ++i) token = token->next;
    return token;
  }
  // The first property of the first span.
  const rTCProperty* Property() const {
    // Text and tags before the first span are skipped. A document without a span gives nullptr,
    // which the value functions take as a missing property.
    for (const rTCToken* token = mParsed.First(); token; token = token->next)
      if (token->type == TCT_PROPERTIES) return token->properties->First();
    return nullptr;
  }

private:
  // Token and Property hand out pointers reached through this member, so use them while the
  // Document lives. A temporary Document lasts until the end of its full expression.
  zef_test::ParsedText mParsed;
};

// ---- names ----

TEST(ZodiZeroQuery, NamesCompareWithoutCaseAndTrailingBlanks) {
  // Blanks count at the front but not at the end, so " a" differs from "a" while "" equals two
  // blanks. The row with "a\0" passes through a const char*, whose conversion ends at the zero
  // byte, so it compares plain "a" with "a".
  struct Row {
    const char* a;
    const char* b;
    bool same;
  } rows[] = {
      {"config", "CONFIG", true},  {"Capture_Commons  ", "capture_commons", true},
      {"a", "a\0", true},         {" a", "a", false},
      {"ab", "a", false},          {"", "  ", true},
      {"\xE9", "\xC9", false},     // only ASCII letters fold
  };
  for (const Row& row : rows) EXPECT_EQ(zodizero_names_same(row.a, row.b), row.same) << row.a << "/" << row.b;
  // The explicit length of 2 keeps the zero byte in the view, so here it really is dropped as a
  // trailing blank.
  EXPECT_TRUE(zodizero_names_same(std::string_view("a\0", 2), "A"));
}

// ---- matching ----

TEST(ZodiZeroQuery, SectionsMatchByNameAndLabel) {
  // Tokens 1 and 2 spell the same section in two ways, 3 has no label, 4 is an end by name and 5
  // is the text x.
  const Document doc("~\\config@capture_commons\\~\\CONFIG@Capture_Commons  \\~\\config\\~\\~config\\x");
  // An empty label asks for a section without one, so it fails on token 1 and succeeds on token 3,
  // while "~" accepts both. Names must agree in full: "conf" does not find "config".
  struct Row {
    int token;
    const char* name;
    const char* label;
    bool found;
  } rows[] = {
      {1, "config", "capture_commons", true},  {1, "CONFIG", "Capture_Commons", true},
      {2, "config", "capture_commons", true},  {1, "config", "~", true},  // any label
      {1, "config", "", false},                {1, "config", "other", false},
      {1, "conf", "capture_commons", false},   {3, "config", "", true},
      {3, "config", "~", true},                {3, "config", "x", false},
      {4, "config", "", false},  // a section end
      {5, "x", "", false},
  };
  for (const Row& row : rows) {
    rTCMatch match;
    EXPECT_EQ(tblocks_section_match(doc.Token(row.token), row.name, row.label, &match), row.found)
        << row.token << " " << row.name << "@" << row.label;
    if (row.found) {
      EXPECT_EQ(match.kind, TCT_SECTION);
    }
  }
  // The match is an optional output for callers that will not look for the end. A null token is
  // simply no match, so a loop may pass on whatever next gave it.
  EXPECT_TRUE(tblocks_section_match(doc.Token(1), "config", "~", nullptr));
  EXPECT_FALSE(tblocks_section_match(nullptr, "config", "~", nullptr));
}

TEST(ZodiZeroQuery, StructuresAndEntriesMatchByKindNameAndLabel) {
  // Token 1 is a structure with a label, 2 one without, 3 to 7 are entries of five kinds, 8 is an
  // entry end and 9 an insertable.
  const Document doc(
      "~[FormConfig@form_comp]~[recent]~{color_stop <offs=1>}~{tag}~{#v = 1}~{&t = int}~{e [1]}~{~e}~(p)");
  EXPECT_TRUE(tblocks_structure_match(doc.Token(1), "formconfig", "FORM_COMP", nullptr));
  // Unlike in a section match, "~" has no special meaning here, and an empty label demands that
  // the structure has none.
  EXPECT_FALSE(tblocks_structure_match(doc.Token(1), "FormConfig", "~", nullptr)) << "no wildcard";
  EXPECT_FALSE(tblocks_structure_match(doc.Token(1), "FormConfig", "", nullptr));
  EXPECT_TRUE(tblocks_structure_match(doc.Token(2), "recent", "", nullptr));
  EXPECT_FALSE(tblocks_structure_match(doc.Token(2), "recent", "x", nullptr));
  EXPECT_FALSE(tblocks_structure_match(doc.Token(3), "color_stop", "", nullptr));

  struct Row {
    int token;
    // Bit set of the entry kinds to accept. Even 0xFF refuses token 8, an entry end, and token 9,
    // an insertable, because the kind of tag is tested as well.
    uint8_t kinds;
    const char* name;
    bool found;
  } rows[] = {
      {3, tc_meta_kinds(TCM_PROPERTIES), "COLOR_STOP", true},
      {3, tc_meta_kinds(TCM_PLAIN, TCM_LIST), "color_stop", false},
      {4, tc_meta_kinds(TCM_PLAIN), "tag", true},
      {4, tc_meta_kinds(TCM_PROPERTIES), "tag", false},
      {5, tc_meta_kinds(TCM_VALUE), "v", true},  // variables are named without "#"
      {6, tc_meta_kinds(TCM_TYPE), "t", true},
      {7, tc_meta_kinds(TCM_LIST), "e", true},
      {7, 0xFF, "e", true},
      {8, 0xFF, "e", false},  // an entry end
      {9, 0xFF, "p", false},
  };
  for (const Row& row : rows) {
    rTCMatch match;
    EXPECT_EQ(tblocks_entry_match(doc.Token(row.token), row.kinds, row.name, "", &match), row.found)
        << row.token << " " << row.name;
    if (row.found) {
      EXPECT_EQ(match.kind, TCT_METADATA);
    }
  }
  EXPECT_EQ(tc_meta_kinds(TCM_PLAIN, TCM_ENUM), 0x21);
}

TEST(ZodiZeroQuery, ClosesEndsTheElementFound) {
  // A section, a structure, a span and an entry, each closed by position and by name.
  const Document doc(
      "~\\s\\~[g]~<a;b>x~>~{e <k>}~{~e}~]~\\\\"  // 1-9
      "~\\t\\~[h]~]~[~h]~<c>~<~c>~\\~t\\");  // 10-16
  // The first token after the element's own that closes it.
  auto closing_of = [&](int start, const rTCMatch& match) {
    // The search starts behind the element's own token. A result of 0 means that nothing closed it
    // and cannot be mistaken for a token, since indexes begin at 1.
    for (int i = start + 1; doc.Token(i); ++i)
      if (tblocks_closes(doc.Token(i), &match)) return i;
    return 0;
  };
  rTCMatch match;
  ASSERT_TRUE(tblocks_section_match(doc.Token(1), "s", "", &match));
  // Tokens 5, 7 and 8 end the span, the entry and the structure inside the section and do not
  // count for it; the bare section end at 9 does.
  EXPECT_EQ(closing_of(1, match), 9);
  ASSERT_TRUE(tblocks_structure_match(doc.Token(2), "g", "", &match));
  EXPECT_EQ(closing_of(2, match), 8);
  ASSERT_TRUE(tblocks_entry_match(doc.Token(6), tc_meta_kinds(TCM_PROPERTIES), "e", "", &match));
  EXPECT_EQ(closing_of(6, match), 7) << "the entry end by name";
  // Spans: readers fill the match themselves, with the closing property they look for.
  rTCMatch by_position{TCT_PROPERTIES, doc.Token(3)->pair, nullptr};
  EXPECT_EQ(closing_of(3, by_position), 5);
  ASSERT_TRUE(tblocks_section_match(doc.Token(10), "t", "", &match));
  EXPECT_EQ(closing_of(10, match), 16) << "the section end by name";
  ASSERT_TRUE(tblocks_structure_match(doc.Token(11), "h", "", &match));
  // Structure h has two ends, ~] at 12 and ~[~h] at 13. Whichever comes first closes it, so a
  // reader must not wait for the named one.
  EXPECT_EQ(closing_of(11, match), 12) << "the first end: by position";
  // No ~> follows span 14, so position cannot end it. The parser linked property c to the ~c in
  // token 15, and that partner in the third field is what closes the span.
  const rTCProperty* c = doc.Token(14)->properties->First();
  rTCMatch by_name{TCT_PROPERTIES, doc.Token(14)->pair, c->partner};
  EXPECT_EQ(closing_of(14, by_name), 15);

  // A null token, a null match and a match that was not filled close nothing, so a loop may test
  // for an end before it has found a start.
  EXPECT_FALSE(tblocks_closes(nullptr, &match));
  EXPECT_FALSE(tblocks_closes(doc.Token(11), nullptr));
  const rTCMatch none;
  EXPECT_FALSE(tblocks_closes(doc.Token(8), &none));
}

TEST(ZodiZeroQuery, TokenPropertiesOfHeadsAndEntries) {
  const Document doc("~[s <a=1;b=2>]~{e <c=3>}~{v [1]}~[t]~<d=4>~>~]");
  // A count of -1 stands for a null list, to tell it from an empty one. Span 5 gives null although
  // it has properties: those are read from the token's own properties field, as Document::Property
  // does.
  struct Row {
    int token;
    int count;  // -1: none
  } rows[] = {{1, 2}, {2, 1}, {3, -1}, {4, -1}, {5, -1}, {7, -1}};
  for (const Row& row : rows) {
    const cTCProperties* properties = tblocks_token_properties(doc.Token(row.token));
    EXPECT_EQ(properties ? properties->Count() : -1, row.count) << row.token;
  }
  EXPECT_EQ(tblocks_token_properties(nullptr), nullptr);
}

TEST(ZodiZeroQuery, PropertyFindTakesTheFirstOfThatName) {
  const Document doc("~<a=1;B =2;#c=3;b=4>x");
  const rTCProperty* property = nullptr;
  // Both the second and the fourth property answer to b. List order decides, so "B" with the value
  // 2 hides the later 4.
  ASSERT_TRUE(tblocks_property_find(doc.Token(1), "b", property));
  EXPECT_EQ(property->name, "B");
  ASSERT_TRUE(tblocks_property_find(doc.Token(1), "A  ", property));
  EXPECT_EQ(property->name, "a");
  ASSERT_TRUE(tblocks_property_find(doc.Token(1), "c", property));
  // The name is found without its mark, so this field is what tells #c from a plain c.
  EXPECT_EQ(property->variable, 1);
  // A failed search leaves the output alone, so a caller must test the result or reset the pointer
  // before each search.
  const rTCProperty* kept = property;
  EXPECT_FALSE(tblocks_property_find(doc.Token(1), "d", property));
  EXPECT_FALSE(tblocks_property_find(doc.Token(2), "a", property));
  EXPECT_FALSE(tblocks_property_find(nullptr, "a", property));
  EXPECT_EQ(property, kept);
}

// ---- values ----

TEST(ZodiZeroQuery, TextOfValues) {
  // Strings, words, labels and plain references count as text; numbers, flags, lists and casts do
  // not. A lone label loses its mark, so @l.m gives l.m, but n@l and #r stay whole. %233 is 0xE9
  // and fits a char, while $263A does not, so an accepted value can still yield an empty text.
  struct Row {
    const char* document;
    bool ok;
    std::string text;
  } rows[] = {
      {"~<a=\"x\"\"y\">", true, "x\"y"},
      {"~<a=\"\">", true, ""},
      {"~<a=%233>", true, "\xE9"},
      {"~<a=\"a\"+$263A>", true, ""},  // a TextPoint above 255: empty, still text
      {"~<a=word>", true, "word"},
      {"~<a=@l.m>", true, "l.m"},
      {"~<a=n@l>", true, "n@l"},
      {"~<a=#r>", true, "#r"},
      {"~<a=#r.x>", false, ""},
      {"~<a=12>", false, ""},
      {"~<a=1.5>", false, ""},
      {"~<a=*>", false, ""},
      {"~<a>", false, ""},
      {"~<a=[\"x\"]>", false, ""},
      {"~<a=(x)>", false, ""},
      {"~<a=&c(\"x\")>", false, ""},
  };
  for (const Row& row : rows) {
    const Document doc(row.document);
    std::string text = "left over";
    EXPECT_EQ(tblocks_property_text(doc.Property(), text), row.ok) << row.document;
    EXPECT_EQ(text, row.text) << row.document;
  }
  std::string text = "left over";
  EXPECT_FALSE(tblocks_property_text(nullptr, text));
  EXPECT_EQ(text, "");
  // List elements.
  const Document doc("~<a=[\"x\", y, 3]>");
  // List elements hold the same kind of value as a property, so the value form of the function
  // works on them directly. The third element is a number and is refused as in the table.
  const rTCEntry* element = doc.Property()->value.list->First();
  EXPECT_TRUE(tblocks_value_text(&element->value, text));
  EXPECT_EQ(text, "x");
  EXPECT_TRUE(tblocks_value_text(&element->next->value, text));
  EXPECT_EQ(text, "y");
  EXPECT_FALSE(tblocks_value_text(&element->next->next->value, text));
  EXPECT_FALSE(tblocks_value_text(nullptr, text));
}

TEST(ZodiZeroQuery, ReferencesIntegersAndReals) {
  // A refusal leaves the 7 in place. Hex integers keep more than 32 bits: 0x100000001 is
  // 4294967297 as a real, while the integer gets the low 32 bits, which are 1. The same cut makes
  // 0xFFFFFFFF -1. An integer is accepted as a real, but 1.5 is not cut down to an integer.
  struct Row {
    const char* document;
    bool integer_ok;
    int32_t integer;
    bool float_ok;
    double real;
  } rows[] = {
      {"~<n=-5>", true, -5, true, -5.0},
      {"~<n=3000000000>", true, 0, true, 0.0},  // the parser stored 0
      {"~<n=0x100000001>", true, 1, true, 4294967297.0},
      {"~<n=0xFFFFFFFF>", true, -1, true, 4294967295.0},
      {"~<n=1.5>", false, 7, true, 1.5},
      {"~<n=\"12\">", false, 7, false, 7.0},
      {"~<n=*>", false, 7, false, 7.0},
      {"~<n>", false, 7, false, 7.0},
  };
  for (const Row& row : rows) {
    const Document doc(row.document);
    int32_t integer = 7;
    double real = 7.0;
    EXPECT_EQ(tblocks_property_integer(doc.Property(), integer), row.integer_ok) << row.document;
    EXPECT_EQ(integer, row.integer) << row.document;
    EXPECT_EQ(tblocks_property_float(doc.Property(), real), row.float_ok) << row.document;
    EXPECT_DOUBLE_EQ(real, row.real) << row.document;
  }
  const Document list("~<a=[2, 2.5]>");
  const rTCEntry* element = list.Property()->value.list->First();
  int32_t integer = 0;
  double real = 0;
  EXPECT_TRUE(tblocks_value_integer(&element->value, integer));
  EXPECT_EQ(integer, 2);
  EXPECT_FALSE(tblocks_value_integer(&element->next->value, integer));
  EXPECT_TRUE(tblocks_value_float(&element->next->value, real));
  EXPECT_DOUBLE_EQ(real, 2.5);
  EXPECT_FALSE(tblocks_property_integer(nullptr, integer));
  EXPECT_FALSE(tblocks_value_float(nullptr, real));

  // The name comes back without its mark. A refusal clears it, which the last check relies on,
  // because the first call had set it to "shape".
  std::string name = "left over";
  EXPECT_TRUE(tblocks_property_reference(Document("~<a=#shape>").Property(), name));
  EXPECT_EQ(name, "shape");
  EXPECT_FALSE(tblocks_property_reference(Document("~<a=#shape.pen>").Property(), name));
  EXPECT_FALSE(tblocks_property_reference(Document("~<a=shape>").Property(), name));
  EXPECT_FALSE(tblocks_property_reference(nullptr, name));
  EXPECT_EQ(name, "");
}

TEST(ZodiZeroQuery, FlagsAndBooleans) {
  // No row is accepted by both readings. A missing value or * is a set flag and ! a cleared one.
  // The boolean wants text: yes, on and true mean true in any case of letters, and other text is
  // an accepted false, so a typing error like yess goes unreported.
  struct Row {
    const char* document;
    bool flag_ok;
    bool flag;
    bool boolean_ok;
    bool boolean;
  } rows[] = {
      {"~<b>", true, true, false, false},  // no text form
      {"~<b=*>", true, true, false, false},
      {"~<b=!>", true, false, false, false},
      {"~<b=yes>", false, false, true, true},
      {"~<b=ON>", false, false, true, true},
      {"~<b=\"True\">", false, false, true, true},
      {"~<b=no>", false, false, true, false},
      {"~<b=yess>", false, false, true, false},
      {"~<b=1>", false, false, false, false},
  };
  for (const Row& row : rows) {
    const Document doc(row.document);
    bool flag = false, boolean = false;
    EXPECT_EQ(tblocks_property_flag(doc.Property(), flag), row.flag_ok) << row.document;
    EXPECT_EQ(flag, row.flag) << row.document;
    EXPECT_EQ(tblocks_property_boolean(doc.Property(), boolean), row.boolean_ok) << row.document;
    EXPECT_EQ(boolean, row.boolean) << row.document;
  }
  // Starts as true because the rows start as false and could not show that a refusal keeps the old
  // value.
  bool value = true;
  EXPECT_FALSE(tblocks_property_flag(nullptr, value));
  EXPECT_FALSE(tblocks_property_boolean(nullptr, value));
  EXPECT_TRUE(value);
}

TEST(ZodiZeroQuery, Colours) {
  rColorFind tomato{};
  ASSERT_TRUE(color_find_by_name(&tomato, "Tomato", "html"));
  constexpr uint32_t untouched = 0x12345678;
  // Colours hold alpha, red, green and blue from the high byte down, so [255,0,0,128] is
  // 0x80FF0000. The first three numbers must be integers from 0 to 255. A fourth that is not makes
  // the colour opaque instead of refusing it, so 256 fails as red but gives alpha 255 in the last
  // place.
  struct Row {
    std::string document;
    bool ok;
    uint32_t color;
  } rows[] = {
      {"~<c=[255,0,0]>", true, 0xFFFF0000},
      {"~<c=[255,0,0,128]>", true, 0x80FF0000},
      {"~<c=[1, 2, 0x3, 4, 5]>", true, 0x04010203},  // hex integers too; more is ignored
      {"~<c=[255,0,0,\"x\"]>", true, 0xFFFF0000},  // no alpha: opaque
      {"~<c=[255,0,0,256]>", true, 0xFFFF0000},
      {"~<c=[0,0,0,0]>", true, 0},
      {"~<c=[255,0]>", false, untouched},
      {"~<c=[256,0,0]>", false, untouched},
      {"~<c=[-1,0,0]>", false, untouched},
      {"~<c=[1.0,0,0]>", false, untouched},
      {"~<c=[[1],0,0]>", false, untouched},
      {"~<c=none>", true, 0},
      {"~<c=NONE>", true, 0},
      {"~<c=red>", true, 0xFFFF0000},
      {"~<c=tomato>", true, tomato.color},
      {"~<c=nosuchcolour>", false, untouched},
      {"~<c=enum_by_name>", false, untouched},  // names that walk the table name no colour
      {"~<c=Enum_By_Color>", false, untouched},
      {"~<c=" + std::string(120, 'r') + ">", false, untouched},
      {"~<c=\"red\">", false, untouched},
      {"~<c=@red>", false, untouched},
      {"~<c=12>", false, untouched},
      {"~<c>", false, untouched},
  };
  for (const Row& row : rows) {
    const Document doc(row.document);
    uint32_t color = untouched;
    EXPECT_EQ(tblocks_property_color(doc.Property(), color), row.ok) << row.document;
    EXPECT_EQ(color, row.color) << row.document;
  }
  // The text forms the colour unit writes read back as the colour: "[r,g,b,a]" exactly,
  // "[r,g,b]" opaque, "none" as no colour.
  for (uint32_t written : {rgb_none, 0xFF000000u, 0x80FF0000u, 0x00000001u, 0x0A141E28u, 0xFFFFFFFFu}) {
    uint32_t color = untouched;
    EXPECT_TRUE(tblocks_property_color(Document("~<c=" + color_to_text(written) + ">").Property(), color))
        << color_to_text(written);
    EXPECT_EQ(color, written) << color_to_text(written);
    color = untouched;
    EXPECT_TRUE(tblocks_property_color(Document("~<c=" + color_to_text_rgb(written) + ">").Property(), color))
        << color_to_text_rgb(written);
    // The three-number form loses alpha: 0x0A141E28 is written as [20,30,40] and read back as
    // 0xFF141E28. rgb_none is written as a word and survives.
    EXPECT_EQ(color, written == rgb_none ? rgb_none : color_with_alpha(written, 255)) << color_to_text_rgb(written);
  }
  uint32_t color = untouched;
  EXPECT_FALSE(tblocks_property_color(nullptr, color));
  EXPECT_FALSE(tblocks_value_color(nullptr, color));
  // A word without text, which the parser never makes, is a fault of the caller's.
  rTCValue word;
  word.kind = TCV_WORD;
  try {
    tblocks_value_color(&word, color);
    ADD_FAILURE() << "no failure raised";
  } catch (const exError& e) {
    EXPECT_EQ(e.Code(), errRunTime);
    EXPECT_NE(e.Message().find("{tblocks_property_color.ET_ID.ename=NIL}"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(color, untouched);
}

// ---- a reader ----

TEST(ZodiZeroQuery, ASettingsReaderFindsItsKeysInItsSection) {
  // The loop every settings reader runs: find the section, read the keys it knows, stop at
  // the section's end.
  const Document doc(
      "~}\r\n~{#ZodiZero = 1.00 }\r\n\r\n"
      "~\\config@other\\\r\n  ~<start_ww = no >\r\n~\\\\\r\n"
      "~\\config@capture_commons\\\r\n\r\n"
      "  ~<start_ww = yes >\r\n  ~<Frame_Color = [0,128,255,64] >\r\n  ~<count = 12 >\r\n"
      "  ~[FormConfig@form_comp]\r\n    ~<left = 40 >\r\n  ~]\r\n"
      "~\\\\\r\n  ~<count = 99 >\r\n");
  bool start_ww = false, in_form = false;
  uint32_t frame = 0;
  int32_t count = 0, left = 0;
  rTCMatch section, form;
  const rTCToken* token = doc.Token(1);
  while (token && !tblocks_section_match(token, "CONFIG", "capture_commons", &section)) token = token->next;
  ASSERT_NE(token, nullptr);
  // The section labelled other was skipped, so its start_ww = no is not read. The loop ends at the
  // bare section end, which keeps the later count = 99 from replacing 12.
  for (token = token->next; token && !tblocks_closes(token, &section); token = token->next) {
    const rTCProperty* property = nullptr;
    // The start test fills form before the end test uses it. A start token closes nothing, so
    // in_form stays true for the tokens behind it.
    if (tblocks_structure_match(token, "formconfig", "form_comp", &form)) in_form = true;
    if (in_form && tblocks_closes(token, &form)) in_form = false;
    if (tblocks_property_find(token, "start_ww", property)) tblocks_property_boolean(property, start_ww);
    if (tblocks_property_find(token, "frame_color", property)) tblocks_property_color(property, frame);
    if (tblocks_property_find(token, "count", property)) tblocks_property_integer(property, count);
    // left is taken inside the form alone; the keys above are taken wherever they stand in the
    // section.
    if (in_form && tblocks_property_find(token, "left", property)) tblocks_property_integer(property, left);
  }
  EXPECT_TRUE(start_ww);
  EXPECT_EQ(frame, 0x400080FFu);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(left, 40);
  EXPECT_FALSE(in_form);
}

}  // namespace
