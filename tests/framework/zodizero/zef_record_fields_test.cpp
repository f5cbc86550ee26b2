// Records described by one table: a small record with a field of every kind, written,
// read back, read from values of the wrong type, copied and compared.
#include "framework/zodizero/zef_record_fields.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "tests/support/zef_test_flow.h"
#include "tests/support/zef_test_zodizero.h"

namespace {

static_assert(record_key_of(";shd_type  = ") == "shd_type");
static_assert(record_key_of("shd_using = ") == "shd_using");
static_assert(record_key_of("kind=") == "kind");
static_assert(record_key_of(";") == "");

// ---- the sample record ----

std::string_view side_name(uint8_t code) {
  switch (code) {
    case 1: return "LEFT";
    case 2: return "RIGHT";
    default: return "NONE";
  }
}
uint8_t side_from_name(std::string_view name) { return name == "LEFT" ? 1 : name == "RIGHT" ? 2 : 0; }
// A name table that answers std::string, written quoted.
std::string mode_name(uint8_t code) { return code == 1 ? "slow" : "fast"; }
uint8_t mode_from_name(std::string_view name) { return name == "slow" ? 1 : 0; }

// A set of two bits written "none" or "[BOLD,ITALIC]", as a record's unit writes a kind of
// its own: any value but a list of those words is the empty set.
struct rStyleKind {
  static void Write(std::string& line, uint8_t style) {
    if (!style) {
      line += "none";
      return;
    }
    line += '[';
    if (style & 1) line += "BOLD";
    if (style & 2) line += style & 1 ? ",ITALIC" : "ITALIC";
    line += ']';
  }
  static bool Read(const rTCProperty& property, uint8_t& style) {
    style = 0;
    if (property.value.kind != TCV_LIST) return true;
    for (const rTCEntry* entry = property.value.list->First(); entry; entry = entry->next)
      if (entry->value.kind == TCV_WORD) style |= entry->value.text == "BOLD" ? 1 : entry->value.text == "ITALIC" ? 2 : 0;
    return true;
  }
};

struct rPart {
  int32_t value = 0;
};

// An owned optional part: a copy has its own, none against one is unequal.
struct rPartKind {
  static void Copy(std::unique_ptr<rPart>& target, const std::unique_ptr<rPart>& source) {
    target = source ? std::make_unique<rPart>(*source) : nullptr;
  }
  static bool Equal(const std::unique_ptr<rPart>& a, const std::unique_ptr<rPart>& b) {
    return a && b ? a->value == b->value : a == b;
  }
};

struct rSample {
  bool on = false;
  uint8_t strict = 1;
  int32_t count = 7;
  uint8_t level = 3;
  double size = 2.5;
  double fine = 0.125;
  uint32_t color = 0xFF000000;
  std::string face = "Arial";
  uint8_t side = 1;
  uint8_t mode = 0;
  uint8_t style = 0;
  int32_t serial = 0;
  double running = 0;
  std::unique_ptr<rPart> part;
};

constexpr tRecordField<rSample> cnSampleFields[] = {
    field_flag<&rSample::on>("on = "),
    field_flag<&rSample::strict, FLAG_TRUE_FALSE>(";strict    = "),
    field_integer<&rSample::count>(";count = ").Tagged("PS1"),
    field_integer<&rSample::level>(";level="),
    field_decimals<&rSample::size, 2>(";size  = "),
    field_decimals<&rSample::fine, 4>(";fine="),
    field_color<&rSample::color>(";color = "),
    field_text<&rSample::face>(";face = "),
    field_named<&rSample::side, side_name, side_from_name>(";side = "),
    field_named<&rSample::mode, mode_name, mode_from_name, NAME_QUOTED>(";mode = "),
    field_of<&rSample::style, rStyleKind>(";style = "),
    field_integer<&rSample::serial>(";serial = ").NotCompared(),
    field_unkeyed<&rSample::running>(),
    field_unkeyed<&rSample::part, rPartKind>(),
};

std::string keys_of(const rSample& sample) {
  std::string line;
  record_write_keys(sample, cnSampleFields, line);
  return line;
}

void change_all(rSample& s) {
  s.on = true;
  s.strict = 0;
  s.count = -42;
  s.level = 200;
  s.size = -0.125;
  s.fine = 3.14159;
  s.color = 0;
  s.face = "say \"hi\"";
  s.side = 9;
  s.mode = 1;
  s.style = 3;
  s.serial = 5;
  s.running = 1.5;
  s.part = std::make_unique<rPart>(rPart{4});
}

// The properties of "~{sample <...>}", parsed.
class SampleEntry {
public:
  explicit SampleEntry(const std::string& keys) : mDocument("~{sample <" + keys + ">}") {}
  const cTCProperties* Properties() const {
    const rTCToken* token = mDocument.First();
    if (!token || token->type != TCT_METADATA || token->metadata->kind != TCM_PROPERTIES) return nullptr;
    return token->metadata->properties;
  }

private:
  zef_test::ParsedText mDocument;
};

// ---- writing and reading ----

TEST(RecordFields, WritesEachKeyAfterItsLiteral) {
  EXPECT_EQ(keys_of(rSample{}),
            "on = no;strict    = true;count = 7;level=3;size  = 2.50;fine=0.1250;color = [0,0,0,255];face = \"Arial\";"
            "side = LEFT;mode = \"fast\";style = none;serial = 0");
  rSample changed;
  change_all(changed);
  // An unknown code writes its table's fallback; the fields that are no key are not written.
  EXPECT_EQ(keys_of(changed),
            "on = yes;strict    = false;count = -42;level=200;size  = -0.13;fine=3.1416;color = none;"
            "face = \"say \"\"hi\"\"\";side = NONE;mode = \"slow\";style = [BOLD,ITALIC];serial = 5");
}

TEST(RecordFields, ReadsBackWhatItWrote) {
  rSample written;
  change_all(written);
  written.side = 2;
  written.size = -0.25;
  written.fine = 3.1416;
  SampleEntry entry(keys_of(written));
  rSample read;
  EXPECT_EQ(record_read_properties(read, cnSampleFields, entry.Properties()), "");
  EXPECT_EQ(keys_of(read), keys_of(written));
  // Reading touches no field that is no key.
  EXPECT_EQ(read.running, 0);
  EXPECT_EQ(read.part, nullptr);
  read.running = written.running;
  read.part = std::make_unique<rPart>(*written.part);
  EXPECT_TRUE(record_equal(read, written, cnSampleFields));
}

TEST(RecordFields, ReadsValuesByKindAndKeepsFieldsOfTheWrongType) {
  struct Row {
    const char* keys;
    std::function<bool(const rSample&)> holds;
    std::string_view tag = "";
  } rows[] = {
      {"ON = Yes;Strict=nope", [](const rSample& s) { return s.on && s.strict == 0; }},
      {"on=TRUE;strict=on", [](const rSample& s) { return s.on && s.strict == 1; }},
      {"on=1;strict=0", [](const rSample& s) { return !s.on && s.strict == 1; }},
      {"count=-3;level=77", [](const rSample& s) { return s.count == -3 && s.level == 77; }},
      {"level=2.5;level=\"4\";size=4;fine=-0.5",
       [](const rSample& s) { return s.level == 3 && s.size == 4 && s.fine == -0.5; }},
      {"size=\"4\";fine=yes;color=7", [](const rSample& s) { return s.size == 2.5 && s.fine == 0.125 && s.color == 0xFF000000; }},
      {"color=red", [](const rSample& s) { return s.color == 0xFFFF0000; }},
      {"color=[1,2,3]", [](const rSample& s) { return s.color == 0xFF010203; }},
      {"color=none", [](const rSample& s) { return s.color == 0; }},
      {"face=5", [](const rSample& s) { return s.face.empty(); }},
      {"face=Courier", [](const rSample& s) { return s.face == "Courier"; }},
      {"face=\"a\"\"b\"", [](const rSample& s) { return s.face == "a\"b"; }},
      {"side=RIGHT;mode=\"slow\"", [](const rSample& s) { return s.side == 2 && s.mode == 1; }},
      {"side=right;mode=SLOW", [](const rSample& s) { return s.side == 0 && s.mode == 0; }},
      {"side=2;mode=[slow]", [](const rSample& s) { return s.side == 1 && s.mode == 0; }},
      {"style=[ITALIC]", [](const rSample& s) { return s.style == 2; }},
      {"style=[BOLD,ITALIC];style=none", [](const rSample& s) { return s.style == 0; }},
      {"count=1;count=2", [](const rSample& s) { return s.count == 2; }},
      {"#count=3;colour=red;serial=4", [](const rSample& s) { return s.count == 7 && s.color == 0xFF000000 && s.serial == 4; }},
      // A tagged field that refuses its value stops the walk and answers its tag.
      {"size=9;count=2.5;fine=1", [](const rSample& s) { return s.count == 7 && s.size == 9 && s.fine == 0.125; }, "PS1"},
      {"count=\"2\"", [](const rSample& s) { return s.count == 7; }, "PS1"},
  };
  for (const Row& row : rows) {
    SampleEntry entry(row.keys);
    ASSERT_NE(entry.Properties(), nullptr) << row.keys;
    rSample sample;
    EXPECT_EQ(record_read_properties(sample, cnSampleFields, entry.Properties()), row.tag) << row.keys;
    EXPECT_TRUE(row.holds(sample)) << row.keys << "\n" << keys_of(sample);
  }
  // One property at a time: what it did and which field took it.
  SampleEntry entry("level=1.5;nothing=1;face=2");
  const rTCProperty* property = entry.Properties()->First();
  rSample sample;
  const tRecordField<rSample>* field = nullptr;
  EXPECT_EQ(record_read_property(sample, cnSampleFields, *property, &field), eFieldRead::Refused);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->key, "level");
  EXPECT_EQ(record_read_property(sample, cnSampleFields, *property->next, &field), eFieldRead::Unknown);
  EXPECT_EQ(field, nullptr);
  EXPECT_EQ(record_read_property(sample, cnSampleFields, *property->next->next), eFieldRead::Refused);
  EXPECT_EQ(record_read_properties(sample, cnSampleFields, nullptr), "");
}

// ---- copying and comparing ----

TEST(RecordFields, CopiesEveryFieldAndComparesAllButTheExcluded) {
  rSample source;
  change_all(source);
  rSample copy;
  record_copy(copy, source, cnSampleFields);
  EXPECT_TRUE(record_equal(copy, source, cnSampleFields));
  EXPECT_EQ(keys_of(copy), keys_of(source));
  EXPECT_EQ(copy.running, 1.5);
  ASSERT_NE(copy.part, nullptr);
  EXPECT_NE(copy.part.get(), source.part.get());
  EXPECT_EQ(copy.part->value, 4);
  // A source without the part frees the target's.
  record_copy(copy, rSample{}, cnSampleFields);
  EXPECT_EQ(copy.part, nullptr);

  struct Row {
    const char* name;
    std::function<void(rSample&)> change;
    bool equal;
  } rows[] = {
      {"on", [](rSample& s) { s.on = false; }, false},
      {"strict", [](rSample& s) { s.strict = 1; }, false},
      {"count", [](rSample& s) { s.count = 0; }, false},
      {"level", [](rSample& s) { s.level = 0; }, false},
      {"size by 1e-13", [](rSample& s) { s.size += 1e-13; }, false},
      {"size by 1e-15", [](rSample& s) { s.size += 1e-15; }, true},
      {"fine", [](rSample& s) { s.fine = 0; }, false},
      {"color", [](rSample& s) { s.color = 1; }, false},
      {"face in case only", [](rSample& s) { s.face = "SAY \"HI\""; }, false},
      {"side", [](rSample& s) { s.side = 1; }, false},
      {"mode", [](rSample& s) { s.mode = 0; }, false},
      {"style", [](rSample& s) { s.style = 1; }, false},
      {"running exactly", [](rSample& s) { s.running += 1e-15; }, false},
      {"the part's value", [](rSample& s) { s.part->value = 5; }, false},
      {"no part against one", [](rSample& s) { s.part.reset(); }, false},
      {"serial is not compared", [](rSample& s) { s.serial = 99; }, true},
  };
  for (const Row& row : rows) {
    rSample changed;
    record_copy(changed, source, cnSampleFields);
    row.change(changed);
    EXPECT_EQ(record_equal(changed, source, cnSampleFields), row.equal) << row.name;
    EXPECT_EQ(record_equal(source, changed, cnSampleFields), row.equal) << row.name;
  }
  EXPECT_TRUE(record_equal(rSample{}, rSample{}, cnSampleFields));
}

// ---- blocks with parts ----

// A note: an entry record of its own, "~{note@name <text = "...">}".
struct rNote {
  std::string text;
};
constexpr tRecordField<rNote> cnNoteFields[] = {field_text<&rNote::text>("text = ")};

// An optional note, as a record owns a shadow: written when held, let go before a block is
// read, made when the block brings one.
struct rNotePart {
  static void WritePart(cWriteFlow& flow, std::string_view indentation, std::string_view name,
                        const std::unique_ptr<rNote>& note) {
    if (note) record_write_entry(*note, cnNoteFields, flow, indentation, "note", name);
  }
  static bool ReadPart(const rTCToken*& cursor, std::string_view name, std::unique_ptr<rNote>& note) {
    auto read = std::make_unique<rNote>();
    if (!record_read_entry(*read, cnNoteFields, cursor, "note", name)) return false;
    note = std::move(read);
    return true;
  }
  static void Drop(std::unique_ptr<rNote>& note) { note.reset(); }
  static void Copy(std::unique_ptr<rNote>& target, const std::unique_ptr<rNote>& source) {
    target = source ? std::make_unique<rNote>(*source) : nullptr;
  }
  static bool Equal(const std::unique_ptr<rNote>& a, const std::unique_ptr<rNote>& b) {
    return a && b ? a->text == b->text : a == b;
  }
};

// A nested block that is always there and is kept when a block lacks it.
struct rInner {
  int32_t depth = 1;
};
constexpr tRecordField<rInner> cnInnerFields[] = {field_integer<&rInner::depth>("depth = ")};
struct rInnerPart {
  static void WritePart(cWriteFlow& flow, std::string_view indentation, std::string_view, const rInner& inner) {
    record_write_block(inner, cnInnerFields, flow, indentation, "inner");
  }
  static bool ReadPart(const rTCToken*& cursor, std::string_view, rInner& inner) {
    return record_read_block(inner, cnInnerFields, cursor, "inner");
  }
  static bool Equal(const rInner& a, const rInner& b) { return record_equal(a, b, cnInnerFields); }
};

struct rBox {
  int32_t width = 10;
  rInner inner;
  std::unique_ptr<rNote> first, second;
};
constexpr tRecordField<rBox> cnBoxFields[] = {
    field_integer<&rBox::width>("width = "),
    field_part<&rBox::inner, rInnerPart>({}),
    field_part<&rBox::second, rNotePart>("second"),
    field_part<&rBox::first, rNotePart>("first"),
};

std::string box_text(const rBox& box, std::string_view indentation = "") {
  return zef_test::write_text(
      [&](cWriteFlow& flow) { record_write_block(box, cnBoxFields, flow, indentation, "box", "main"); });
}

// Reads the box from the first structure; the index of the token the cursor was left on
// (1-based, 0 for none).
int read_box(rBox& box, const std::string& text, bool* answer) {
  zef_test::ParsedText parsed(text);
  const rTCToken* cursor = parsed.First();
  *answer = record_read_block(box, cnBoxFields, cursor, "box", "main");
  int index = 1;
  for (const rTCToken* token = parsed.First(); token; token = token->next, ++index)
    if (token == cursor) return index;
  return 0;
}

TEST(RecordFields, WritesABlockWithItsPartsInTableOrder) {
  rBox box;
  EXPECT_EQ(box_text(box, "  "), "  ~[box@main <width = 10>]\r\n    ~[inner <depth = 1>]\r\n    ~]\r\n  ~]\r\n");
  box.first = std::make_unique<rNote>(rNote{"a \"b\""});
  box.second = std::make_unique<rNote>(rNote{"c"});
  EXPECT_EQ(box_text(box),
            "~[box@main <width = 10>]\r\n  ~[inner <depth = 1>]\r\n  ~]\r\n  ~{note@second <text = \"c\">}\r\n"
            "  ~{note@first <text = \"a \"\"b\"\"\">}\r\n~]\r\n");
  rBox back;
  back.inner.depth = 7;
  bool answer = false;
  EXPECT_EQ(read_box(back, box_text(box), &answer), 15);  // the box's "~]", after blanks and line ends
  EXPECT_TRUE(answer);
  EXPECT_TRUE(record_equal(back, box, cnBoxFields));
  EXPECT_EQ(box_text(back), box_text(box));
}

TEST(RecordFields, ReadsABlockItsPartsAndNothingElse) {
  struct Row {
    const char* text;
    bool answer;
    int end;  // the token the cursor is left on; 0 none
    const char* expected;  // the box written afterwards
  } rows[] = {
      // Parts the block lacks are let go; a nested block it lacks is kept.
      {"~[box@main <width = 3>]~]", true, 2, "width = 3;depth 7;first -;second -"},
      {"~[BOX@Main <>]~{note@first <text = x>}~[inner <depth = 2>]~]~]", true, 5,
       "width = 8;depth 2;first x;second -"},
      // Tokens no part takes are passed over whole; the last of two is kept.
      {"~[box@main <>]~[box@main <width = 5>]~{note@second <text = a>}~]~{note@second <text = b>}~]", true, 6,
       "width = 8;depth 7;first -;second b"},
      {"~[box@main <>]~{note@third <text = t>}~{note <text = u>}~[other]text~]~[inner <depth = 4>]~]~]", true, 9,
       "width = 8;depth 4;first -;second -"},
      // A block that never closes is read to the end.
      {"~[box@main <width = 1>]~{note@first <text = y>}", true, 0, "width = 1;depth 7;first y;second -"},
      // Anything else is refused, changing nothing.
      {"~[box <width = 3>]~]", false, 1, "width = 8;depth 7;first kept;second kept"},
      {"~[box@other <width = 3>]~]", false, 1, "width = 8;depth 7;first kept;second kept"},
      {"~{box@main <width = 3>}", false, 1, "width = 8;depth 7;first kept;second kept"},
  };
  for (const Row& row : rows) {
    rBox box;
    box.width = 8;
    box.inner.depth = 7;
    box.first = std::make_unique<rNote>(rNote{"kept"});
    box.second = std::make_unique<rNote>(rNote{"kept"});
    bool answer = false;
    EXPECT_EQ(read_box(box, row.text, &answer), row.end) << row.text;
    EXPECT_EQ(answer, row.answer) << row.text;
    if (!row.answer) box.width = 8;
    const std::string state = "width = " + std::to_string(box.width) + ";depth " + std::to_string(box.inner.depth) +
                              ";first " + (box.first ? box.first->text : "-") + ";second " +
                              (box.second ? box.second->text : "-");
    EXPECT_EQ(state, row.expected) << row.text;
  }
}

TEST(RecordFields, EntriesAreOneLine) {
  rNote note{"x"};
  EXPECT_EQ(zef_test::write_text([&](cWriteFlow& flow) { record_write_entry(note, cnNoteFields, flow, "\t", "note"); }),
            "\t~{note <text = \"x\">}\r\n");
  zef_test::ParsedText parsed("~{note@a <text = y>}~{note@a}~[note@a <text = z>]~]");
  rNote read{"kept"};
  EXPECT_FALSE(record_read_entry(read, cnNoteFields, parsed.First(), "note", ""));
  EXPECT_FALSE(record_read_entry(read, cnNoteFields, parsed.First()->next, "note", "a"));
  EXPECT_FALSE(record_read_entry(read, cnNoteFields, parsed.First()->next->next, "note", "a"));
  EXPECT_EQ(read.text, "kept");
  EXPECT_TRUE(record_read_entry(read, cnNoteFields, parsed.First(), "NOTE", "A"));
  EXPECT_EQ(read.text, "y");
}

// ---- codes written bare, keys left out while empty ----

struct rCodes {
  std::string lang;
  std::string variant;
  uint8_t style = 0;
};

constexpr tRecordField<rCodes> cnCodeFields[] = {
    field_word<&rCodes::lang>("lang="),
    field_word<&rCodes::variant>(";vrnt="),
    field_of<&rCodes::style, rStyleKind>(";style=").OmittedWhenEmpty(),
};

TEST(RecordFields, WordsGoBareWhereTheyCanAndEmptyKeysMayBeLeftOut) {
  struct Row {
    rCodes codes;
    const char* keys;
  } rows[] = {
      {{"en", "", 0}, "lang=en;vrnt=\"\""},
      {{"en", "POSIX_1", 2}, "lang=en;vrnt=POSIX_1;style=[ITALIC]"},
      {{"zh-Hant", "a b", 1}, "lang=\"zh-Hant\";vrnt=\"a b\";style=[BOLD]"},
      {{"1x", "say \"x\"", 0}, "lang=\"1x\";vrnt=\"say \"\"x\"\"\""},
  };
  for (const Row& row : rows) {
    std::string line;
    record_write_keys(row.codes, cnCodeFields, line);
    EXPECT_EQ(line, row.keys);
    // Each reads back; a key left out leaves its field.
    SampleEntry entry(line);
    rCodes read{"old", "old", 3};
    EXPECT_EQ(record_read_properties(read, cnCodeFields, entry.Properties()), "") << line;
    EXPECT_EQ(read.lang, row.codes.lang) << line;
    EXPECT_EQ(read.variant, row.codes.variant) << line;
    EXPECT_EQ(read.style, row.codes.style ? row.codes.style : 3) << line;
  }
}

// ---- finding the field a property names ----

// Keys that share lengths and first letters, in either case, one of them twice, one not
// ASCII and one empty: the search's quick test passes over most of them before the
// comparison.
struct rKeys {
  int32_t d1 = 0, d2 = 0, dx = 0, dxpe = 0, dxam = 0, upper_dxam = 0, x = 0, ete = 0, unnamed = 0;
};
constexpr tRecordField<rKeys> cnKeyFields[] = {
    field_integer<&rKeys::d1>("d1="),        field_integer<&rKeys::d2>(";d2="),
    field_integer<&rKeys::dx>(";Dx="),       field_integer<&rKeys::dxpe>(";dxpe="),
    field_integer<&rKeys::dxam>(";dxam="),   field_integer<&rKeys::upper_dxam>(";DXAM="),
    field_integer<&rKeys::x>(";x="),         field_integer<&rKeys::ete>(";\xC3\xA9t\xC3\xA9="),
    field_integer<&rKeys::unnamed>(";="),
};

// The search as it was: every key compared in table order.
template <class R>
const tRecordField<R>* field_by_every_key(std::type_identity_t<tRecordFields<R>> fields, const rTCProperty& property) {
  for (const tRecordField<R>& field : fields)
    if (field.read && zef_fields_detail::property_is(property, field.key)) return &field;
  return nullptr;
}

// Each key as written, in other cases, with trailing blanks and NULs, with a leading blank,
// shortened, lengthened and with another first letter; names of no key; all of them also
// as "#" properties, which no key names.
std::vector<std::string> names_for(std::span<const std::string_view> keys) {
  std::vector<std::string> names = {"", " ", std::string(1, '\0'), "#", "e", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9 "};
  for (std::string_view key : keys) {
    if (key.empty()) continue;  // the empty name is above
    const std::string k(key);
    const std::string nul(1, '\0');
    std::string upper = k, lower = k, swapped = k;
    for (char& c : upper) c = upper_char(c);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    for (char& c : swapped) c = std::isalpha(static_cast<unsigned char>(c)) ? char(c ^ 0x20) : c;
    names.insert(names.end(), {k, upper, lower, swapped, k + " ", k + nul, k + " " + nul + " ", " " + k,
                               k.substr(0, k.size() - 1), k + "x", "q" + k.substr(1), k + "_"});
  }
  return names;
}

template <class R>
void expect_found_as_before(std::type_identity_t<tRecordFields<R>> fields) {
  std::vector<std::string_view> keys;
  for (const tRecordField<R>& field : fields)
    if (field.read) keys.push_back(field.key);
  for (const std::string& name : names_for(keys))
    for (uint8_t variable : {0, 1}) {
      rTCProperty property;
      property.name = name;
      property.variable = variable;
      EXPECT_EQ(record_field_find<R>(fields, property), field_by_every_key<R>(fields, property))
          << "name \"" << name << "\" (" << name.size() << " bytes), variable " << int(variable);
    }
}

TEST(RecordFields, FindsTheFieldAPropertyNamesAsEveryKeyComparedInTurnDid) {
  expect_found_as_before<rKeys>(cnKeyFields);
  expect_found_as_before<rSample>(cnSampleFields);
  // The first of two keys that differ only in case takes the name.
  rTCProperty property;
  property.name = "DxAm";
  EXPECT_EQ(record_field_find<rKeys>(cnKeyFields, property), &cnKeyFields[4]);
}

}  // namespace
