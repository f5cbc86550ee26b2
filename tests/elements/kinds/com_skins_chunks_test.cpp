// Text chunks: parsing, resolving text variables (repeats, cycles, bounds) and expanding
// against a root's texts, countdown values and alarm state.
#include "elements/kinds/com_skins_chunks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_variable.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::add_text_variable;

// A root that answers texts by id, a current text id and a list 48, and draws `drawn`.
class ChunkRoot : public zef_test::TestRoot {
public:
  ChunkRoot() { drawn_list = &drawn; }
  std::string TextProperty(int32_t id) override {
    const auto found = texts.find(id);
    return found == texts.end() ? std::string() : found->second;
  }
  int32_t TextId() override { return text_id; }
  cDrawEntries* ListById(uint8_t list_id) override { return list_id == 48 ? &shared : nullptr; }

  cDrawEntries drawn{nullptr, '5', ROLE_NONE};
  cDrawEntries shared{nullptr, 0, ROLE_NONE};
  std::map<int32_t, std::string> texts;
  int32_t text_id = 0;
};

// Goes the whole way in one call: the build parses the text and resolves its variables against the
// root, the expansion then puts in the root's present values.
std::string expand(ChunkRoot& root, std::string_view text) {
  cStringChunks chunks;
  text_chunks_build(&root, chunks, text_chunks_checksum(text), text);
  return text_chunks_expand(&root, chunks);
}

// The chunks as "kind:text" words, parameters as "(name=kind:text)".
std::string chunks_of(const cStringChunks& list) {
  // Chunk kinds: 1 is literal text, 2 a name that is none of the built-in ones and so a variable,
  // 3 to 7 the root's texts, 8 to 15 countdown values and 16 to 23 their yearly counterparts.
  // Parameter kinds: 0 is a bare word, 1 a quoted string, 2 a number, 3 a variable.
  std::string out;
  for (const rStringChunk* chunk = list.FirstRecord(); chunk; chunk = list.NextRecord(chunk)) {
    if (!out.empty()) out += " ";
    out += std::to_string(chunk->kind) + ":" + chunk->text;
    if (!chunk->params) continue;
    for (const rChunkParam* param = chunk->params->FirstRecord(); param; param = chunk->params->NextRecord(param))
      out += "(" + param->name + "=" + std::to_string(param->kind) + ":" + param->text + ")";
  }
  return out;
}

TEST(TextChunks, ParseLiteralsNamesAndBrackets) {
  // A "#" that starts no name stays as text before a digit or a punctuation mark and at the end,
  // but is dropped before a blank. Blanks around a bare parameter are dropped, those inside quotes
  // stay, a doubled quote gives one quote, and what follows the closing quote is passed over. An
  // opening bracket with no "]" loses everything from its "#" on.
  struct Row {
    const char* text;
    std::string chunks;
  } rows[] = {
      {"plain", "1:plain"},
      {"#dd days", "11:dd 1: days"},
      {"##5", "1:#5"},
      {"Hello # world", "1:Hello  world"},
      {"50%#", "1:50%#"},
      {"#5 and #!", "1:#5 and #!"},
      {"#a#b.", "2:a 2:b 1:."},
      {"#Event_2x", "2:Event_2x"},
      {"#EVENT", "4:EVENT"},
      {"#msg#info#text#locale_datetime_cdown", "5:msg 6:info 3:text 7:locale_datetime_cdown"},
      {"#y#yyyy#nn#w#d#wd#hh#m#ss", "8:y 8:yyyy 9:nn 10:w 11:d 12:wd 13:hh 14:m 15:ss"},
      {"#ay#an#aw#ad#awd#ah#am#as", "16:ay 17:an 18:aw 19:ad 20:awd 21:ah 22:am 23:as"},
      {"#[h,total,round]", "13:h(total=0:)(round=0:)"},
      {"#[ d ,min = 1, s1=\" day\",sx=\"x\"\"y\"\"z\"tail]",
       "11:d(min=2:1)(s1=1: day)(sx=1:x\"y\"z)"},
      {"#[d,s1= day,sx= days]", "11:d(s1=0:day)(sx=0:days)"},
      {"#[d,frac=-1.5,inc=2.,x=1.2.3,y=-,z=#v_1,q=#v-1,e=]",
       "11:d(frac=2:-1.5)(inc=2:2.)(x=0:1.2.3)(y=0:-)(z=3:v_1)(q=0:#v-1)(e=0:)"},
      {"#[, 9d,,x]", "11:d(x=0:)"},
      {"a#[]b", "1:a 1:b"},
      {"a#[d,total,", "1:a"},
      {"a#[", "1:a"},
      {"a#[d", "1:a"},
  };
  for (const Row& row : rows) {
    cStringChunks chunks;
    chunks.Parse(row.text, 7);
    EXPECT_EQ(chunks_of(chunks), row.chunks) << row.text;
    EXPECT_EQ(chunks.checksum, 7u);
  }
}

TEST(TextChunks, CountdownValuesWithParameters) {
  // inc and min are cut to whole numbers unless total is given: inc=2.9 gives 3 + 2 = 5 and
  // min=3.9 lets 3 through, while with total 4.25 falls short of 4.5 and nothing is shown. s1
  // follows a value of exactly 1, sx the other values; bare words are no suffix. Padding comes
  // before digest sets the commas, so 12345 in seven digits is 0,012,345.
  struct Row {
    const char* text;
    std::string shown;
    // States 5 and 6 put a minus before the countdown values, outside the digit count, so 2 in two
    // digits is -02; abs takes it off.
    uint8_t alarm_state = 0;
  } rows[] = {
      // 3 days (4.25 in all), 1 week, 2 years, 49.6 hours in all, 7 seconds, 12345 minutes.
      {"#dd days", "03 days"},
      {"#d #ddd", "3 "},  // ddd names no countdown value: a variable
      {"#[h,total,round]", "50"},
      {"#[h,total,trunc]", "49"},
      {"#[h,total]", "49.60"},
      {"#[h,total,frac=3]", "49.600"},
      {"#[d,s1=\" day\",sx=\" days\"]", "3 days"},
      {"#[w,s1=\" week\",sx=\" weeks\"]", "1 week"},
      {"#[d,s1= day,sx= days]", "3"},
      {"#[w,min=1,sx=\" weeks\"]", "1"},
      {"#[n,min=1,sx=\" months\"]", ""},
      {"#[d,hide]", ""},
      {"#[d,hide,sx=\" days\"]", " days"},
      {"#[d,total,sx=\" days\"]", "4.25 days"},
      {"#[s,digits=4]", "0007"},
      {"#[ss,digits=1]", "7"},
      {"#[m,digest]", "12,345"},
      {"#[mm,digest,digits=7]", "0,012,345"},
      {"#[d,inc=2.9]", "5"},
      {"#[d,total,inc=0.5]", "4.75"},
      {"#[d,min=3.9]", "3"},
      {"#[d,total,min=4.5]", ""},
      {"#y", "2"},
      {"#[y]", "-2", 5},
      {"#y", "-2", 5},
      {"#yy", "-02", 6},
      {"#[y,abs]", "2", 5},
      {"#[h,total,round]", "-50", 5},
      {"#[y,s1=\"one\",sx=\"more\"]", "2more", 0},
      {"#wd #awd #ad #[ad,sx=\"!\"]", "5 6 8 8!"},
      {"#[wd,total]", "5.00"},
      {"#[ad,total]", "8.50"},
      {"a#[d,total,", "a"},
  };
  for (const Row& row : rows) {
    ChunkRoot root;
    // Slot 1, the months, is not filled, which is why the row for n with min=1 shows nothing, its
    // suffix included.
    root.countdown[0] = 2;       // years
    root.countdown[2] = 1;       // weeks
    root.countdown[3] = 3;       // days
    root.countdown[4] = 5;       // week days
    root.countdown[6] = 12345;   // minutes
    root.countdown[7] = 7;       // seconds
    // The totals have no slot for week days, so hours are in slot 4 here but in slot 5 of the
    // countdown. A week day asked for with total takes the whole number instead: 5 becomes 5.00.
    root.count_up[3] = 4.25;     // days in all
    root.count_up[4] = 49.6;     // hours in all
    root.yearly_countdown[3] = 8;
    root.yearly_countdown[4] = 6;
    root.yearly_count_up[3] = 8.5;
    root.alarm_state = row.alarm_state;
    EXPECT_EQ(expand(root, row.text), row.shown) << row.text << " in alarm state " << int(row.alarm_state);
  }
}

TEST(TextChunks, RootTextsAndTheirEmptyParameter) {
  struct Row {
    const char* text;
    uint8_t alarm_state;
    std::string shown;
  } rows[] = {
      {"#event", 0, "Lunch"},
      {"#info!", 0, "Room 4!"},
      {"#text", 0, "current"},
      {"#locale_datetime_cdown", 0, "in 3 days"},
      {"#msg", 0, ""},
      {"#msg", 2, "before"},
      {"#msg", 3, "soon"},
      {"#msg", 5, "now"},
      {"#msg", 6, "after"},
      {"[#msg]", 4, "[]"},
      {"#[msg,empty=\"nothing\"]", 4, "nothing"},
      {"#[msg,empty=#fallback]", 1, "see you"},
      {"#[msg,empty=\"nothing\"]", 5, "now"},
      {"#[event,empty=\"nothing\"]", 0, "Lunch"},
      {"#[msg,empty=nothing]", 1, ""},
  };
  for (const Row& row : rows) {
    ChunkRoot root;
    // msg picks its text by alarm state: state 2 takes id 3, 3 takes 4, 5 takes 7 and 6 takes 8.
    // The rows with states 0, 1 and 4 have none, and there the empty parameter steps in if it is a
    // quoted string or a variable. info is id 2, event id 5 and locale_datetime_cdown id 16.
    root.texts = {{2, "Room 4"}, {3, "before"}, {4, "soon"}, {5, "Lunch"}, {7, "now"},
                  {8, "after"},  {9, "current"}, {16, "in 3 days"}};
    root.text_id = 9;
    root.alarm_state = row.alarm_state;
    add_text_variable(root.drawn, "fallback", "see you");
    EXPECT_EQ(expand(root, row.text), row.shown) << row.text << " in alarm state " << int(row.alarm_state);
  }
}

TEST(TextChunks, VariablesExpandOnEveryUseAndCyclesStop) {
  // A variable is blocked while it is itself being expanded, not afterwards. In "#a|#b" the first
  // name gives a, then b, and the inner #a gives nothing, so ab; after the bar b is free again and
  // gives ba. Blocking each name already seen would break the rows where a name is repeated.
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;  // in the drawn list
    const char* text;
    std::string shown;
  } rows[] = {
      {"a name used twice expands twice", {{"a", "x"}}, "#a and #a", "x and x"},
      {"names compare without case", {{"Alpha", "x"}}, "#alpha #ALPHA", "x x"},
      {"a variable naming itself expands once", {{"a", "<#a>"}}, "#a", "<>"},
      {"a cycle of two stops where it closes", {{"a", "a#b"}, {"b", "b#a"}}, "#a|#b", "ab|ba"},
      {"a name repeated in branches expands in each", {{"a", "#b-#b"}, {"b", "#c#c"}, {"c", "z"}}, "#a", "zz-zz"},
      {"a name used by a variable and the text", {{"a", "[#b]"}, {"b", "y"}}, "#a#b", "[y]y"},
      {"an unknown name expands to nothing", {}, "(#nothing)", "()"},
      {"a variable parameter is resolved too", {{"u", " unit#pl"}, {"pl", "s"}}, "#[d,sx=#u]", "3 units"},
      {"a suffix naming the text's own variable", {{"a", "#[d,sx=#a]"}}, "#a", "3"},
  };
  for (const Row& row : rows) {
    ChunkRoot root;
    root.countdown[3] = 3;
    for (const auto& [name, text] : row.variables) add_text_variable(root.drawn, name, text);
    EXPECT_EQ(expand(root, row.text), row.shown) << row.name;
  }
}

TEST(TextChunks, VariablesAreLookedUpInTheDrawnListThenListFortyEight) {
  ChunkRoot root;
  add_text_variable(root.shared, "a", "shared a");
  add_text_variable(root.shared, "b", "shared b");
  add_text_variable(root.drawn, "a", "drawn a");
  // A value variable of the name is no text: it expands to nothing and hides the shared one.
  rDrawEntry* entry = zef_test::add_entry(root.drawn, DK_VARIABLE, "c");
  auto* value = new rObjVariable;
  // The entry is found by its name and holds a number, and the search ends there: "shared c" is
  // not reached.
  value->SetNumber(&root, 4);
  entry->value.element = value;
  add_text_variable(root.shared, "c", "shared c");
  // A reference to a text variable is no text variable either.
  entry = zef_test::add_entry(root.drawn, DK_VARIABLE, "r");
  auto* reference = new rObjVariable;
  // r refers to a, which does hold text, yet the reference is not followed, so the last part of
  // the result is empty.
  ASSERT_TRUE(reference->SetReference("a", &root.drawn));
  entry->value.element = reference;
  EXPECT_EQ(expand(root, "#a/#b/#c/#r"), "drawn a/shared b//");

  // Without a root nothing resolves.
  cStringChunks chunks;
  text_chunks_build(nullptr, chunks, 0, "#a#d#event.");
  EXPECT_EQ(text_chunks_expand(nullptr, chunks), "0.");
}

TEST(TextChunks, ABuildResolvesOnceAndChangedVariablesShowAfterARebuild) {
  ChunkRoot root;
  rObjVariable* a = add_text_variable(root.drawn, "a", "one");
  cStringChunks chunks;
  text_chunks_build(&root, chunks, 1, "#a");
  // The resolved text is part of the chunks, so a new text in the variable is not seen until the
  // next build.
  a->SetText("two");
  EXPECT_EQ(text_chunks_expand(&root, chunks), "one");
  text_chunks_build(&root, chunks, 2, "#a");
  EXPECT_EQ(text_chunks_expand(&root, chunks), "two");
  EXPECT_EQ(chunks.checksum, 2u);
}

TEST(TextChunks, BuildsAndExpansionsAreBounded) {
  {
    // Each variable names the next twice: 2^20 copies of the last one if nothing held it.
    // The resolutions run out first, and the copies they make still pass the length bound.
    ChunkRoot root;
    // Twenty doublings of a text of 100 characters would give 104,857,600, so the exact length
    // expected below comes from a bound.
    for (int i = 0; i < 20; ++i)
      add_text_variable(root.drawn, "v" + std::to_string(i), "#v" + std::to_string(i + 1) + "#v" + std::to_string(i + 1));
    add_text_variable(root.drawn, "v20", std::string(100, 'x'));
    EXPECT_EQ(int64_t(expand(root, "#v0").size()), cnMaxChunkExpansion);
  }
  {
    // A chain of 100 variables ends where the nesting bound is reached.
    ChunkRoot root;
    // Each level adds one point before going deeper, so the number of points in the result is the
    // depth reached.
    for (int i = 0; i < 100; ++i)
      add_text_variable(root.drawn, "c" + std::to_string(i), "." + std::string("#c") + std::to_string(i + 1));
    EXPECT_EQ(expand(root, "#c0"), std::string(cnMaxChunkDepth, '.'));
  }
  {
    // One long text used many times: the parsed bytes are bounded.
    ChunkRoot root;
    // Five uses come to 1,500,000 characters; the result stops at the same length bound as the
    // doubled names above.
    add_text_variable(root.drawn, "big", std::string(300000, 'x'));
    const std::string shown = expand(root, "#big#big#big#big#big");
    EXPECT_EQ(int64_t(shown.size()), cnMaxChunkExpansion);
  }
  {
    ChunkRoot root;
    root.countdown[3] = 3;
    root.count_up[3] = 1e300;
    // The field is cut to cnMaxChunkDigits places: the 3 takes the last one and zeros fill the
    // rest.
    EXPECT_EQ(expand(root, "#[d,digits=1000000000]"), std::string(cnMaxChunkDigits - 1, '0') + "3");
    EXPECT_EQ(expand(root, "#[d,digits=99999999999999999999999]"), "3");  // out of range reads 0
    // A rounded total is held at 2^53, up to which a double can count in steps of one; 1e300 is
    // far above it.
    EXPECT_EQ(expand(root, "#[d,total,round]"), "9007199254740992");
    const std::string real = expand(root, "#[d,total,frac=1000000000]");
    // 1e300 has 301 digits before the point; the point and the bounded decimals follow.
    EXPECT_LE(real.size(), 301u + 1 + size_t(cnMaxChunkDecimals));
    EXPECT_EQ(real.substr(real.size() - size_t(cnMaxChunkDecimals) - 1), "." + std::string(cnMaxChunkDecimals, '0'));
  }
}

TEST(TextChunks, ChecksumIsTheCrc32OfTheText) {
  EXPECT_EQ(text_chunks_checksum(""), 0u);
  // The usual check value of CRC-32 for these nine digits, so another polynomial or bit order
  // would not pass.
  EXPECT_EQ(text_chunks_checksum("123456789"), 0xCBF43926u);
}

}  // namespace
