// Values, dereference paths and raw data of the ZodiZero parser: tables of mark-up and the
// dump each must give (fast, one TextPoint per step, and with tag maps alike).
#include "framework/zodizero/zef_parser_zodizero.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_windows.h"
#include "support/zef_test_zodizero.h"

namespace {

using zef_test::eParseMode;
using zef_test::expect_zodizero_cases;
using zef_test::zodizero_parse;

// ---- numbers and data sequences ----

TEST(ZodiZeroValues, NumbersInEveryForm) {
  expect_zodizero_cases({
      // Decimal integers are read as 32 bits: outside that range they are 0.
      {"~<a=2147483647;b=-2147483648>", "span <a=2147483647; b=-2147483648>"},
      {"~<a=2147483648;b=-2147483649>", "span <a=0; b=0>"},
      {"~<a=99999999999999999999>", "span <a=0>"},
      {"~<a=007>", "span <a=7>"},
      {"~<a=+;b=->", "span <a=0; b=0>"},  // a sign alone converts to nothing
      // Hexadecimal integers keep 64 bits (the low 64 of longer ones) and are marked.
      {"~<a=0x7FFFFFFFFFFFFFFF>", "span <a=0x7FFFFFFFFFFFFFFF>"},
      {"~<a=0xFFFFFFFFFFFFFFFF>", "span <a=-0x1>"},
      {"~<a=0x10000000000000005>", "span <a=0x5>"},
      {"~<a=-0x8000000000000000>", "span <a=-0x8000000000000000>"},
      {"~<a=-0x>", "span <a=0x0>"},
      {"~<a=+0x10>", "span <a=0x10>"},
      // Reals: a fraction, then an exponent with a sign and at least one digit.
      {"~<a=1.;b=-.5>", "span <a=1.0; b=-0.5>"},
      {"~<a=2.50e+1>", "span <a=25.0>"},
      {"~<a=1.e-1>", "span <a=0.1>"},
      {"~<a=1.0E+999>", "span <a=0.0>"},  // beyond a double: the number reader gives 0
      {"~<a=[1.5,-2.0E-1]>", "span <a=[1.5, -0.2]>"},
      // The number ends before anything that is not its own; the tag reads that.
      {"~<a=1x>", "span <a=1> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~<a=00x1>", "span <a=0> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:8,ByteOffs:7} at 7"},
      {"~<a=0x1g>", "span <a=0x1> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~<a=1.5x>", "span <a=1.5> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~<a=1e+5>", "span <a=1> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      // After "E" the sign and a digit are required.
      {"~<a=1.5E>", "span <a> | error 300 {VALUE,NUMBER,TextPoint:10,ByteOffs:9} at 9"},
      {"~<a=0.5e+>", "span <a> | error 300 {VALUE,NUMBER,TextPoint:11,ByteOffs:10} at 10"},
      {"~<a=[1.5E-x]>", "span <a=[]> | error 300 {VALUE,NUMBER,TextPoint:12,ByteOffs:11} at 11"},
      {"~<a=1.5", "span <a> | error 301 {ph_main=ENTRY} at 8"},
  });
}

TEST(ZodiZeroValues, DataSequences) {
  expect_zodizero_cases({
      {"~<a=%13%10;b=$0D$0A>", "span <a=\"\\r\\n\"; b=\"\\r\\n\">"},
      {"~<a=%2147483647>", "span <a=\"\\u{7FFFFFFF}\">"},
      {"~<a=%2147483648;b=%9999999999>", "span <a=\"\\x00\"; b=\"\\x00\">"},  // outside 32 bits
      {"~<a=$10FFFF>", "span <a=\"\\u{10FFFF}\">"},
      {"~<a=\"a\"+\"b\" + $43 + %68>", "span <a=\"abCD\">"},
      {"~<a=\"a\" + >", "span <a=\"a\">"},  // a "+" before nothing ends the data
      {"~<a=[\"x\",$41,%66 + \"y\"]>", "span <a=[\"x\", \"A\", \"By\"]>"},
      {"~(\"a\" {c} + %10)", "ins \"a\\n\""},
      // Codes follow codes directly or after "+"; a quoted part always after "+".
      {"~<a=$41 \"b\">", "span <a=\"A\"> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:10,ByteOffs:9} at 9"},
      {"~<a=$41 $42>", "span <a=\"A\"> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:10,ByteOffs:9} at 9"},
      {"~<a=\"a\"+x>", "span <a=\"a\"> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:10,ByteOffs:9} at 9"},
      {"~<a=\"ab", "span <a=\"ab\"> | error 301 {ph_main=ENTRY} at 8"},
  });
}

// ---- lists, records and casts ----

TEST(ZodiZeroValues, ListsRecordsAndCasts) {
  expect_zodizero_cases({
      {"~<a=[1,[2,3]]>", "span <a=[1, [2, 3]]>"},
      {"~<a=[[[1]],2]>", "span <a=[[[1]], 2]>"},
      {"~<a=[ 1 , {c} 2 {d} ]>", "span <a=[1, 2]>"},
      {"~<a=[*,!,x,@l,n@l,#r,\"s\"]>", "span <a=[*, !, x, @l, n@l, #r, \"s\"]>"},
      {"~<a=(x, y=2, \"s\")>", "span <a=(x, y=2, \"s\")>"},
      {"~<a=( {c} x {d} = {e} 1 {f} , y )>", "span <a=(x=1, y)>"},
      {"~<a=(x,y=[1,(z)])>", "span <a=(x, y=[1, (z)])>"},
      {"~<a=()>", "span <a=()>"},  // one unnamed field without value
      {"~<a=(x=1);b=2>", "span <a=(x=1); b=2>"},
      {"~<a=&p(1)>", "span <a=&p(1)>"},
      {"~<a=&p(1,2)>", "span <a=&p([1, 2])>"},
      {"~<a=&p( {c} 1 {d} , 2 , [3])>", "span <a=&p([1, 2, [3]])>"},
      {"~<a=&c([1,2],3)>", "span <a=&c([[1, 2], 3])>"},
      {"~<a=&(1);b=&9x(2)>", "span <a=&(1); b=&9x(2)>"},  // the name may be empty or start with a digit
      {"~<a=[(a=[1,2],b=&c(3,(d=4))),5]>", "span <a=[(a=[1, 2], b=&c([3, (d=4)])), 5]>"},
      {"~{#v = &rgb(1,2,3) }", "meta #v = &rgb([1, 2, 3])"},
      {"~(&p(1,[2,(x=#a.b)]))", "ins &p([1, [2, (x=#a.b)]])"},
      // Value lists of entries and variables.
      {"~{e [1, (a=2), [3]]}", "meta e [1, (a=2), [3]]"},
      {"~{#v [1,2] }", "meta #v [1, 2]"},
      {"~{e [1]}~{~e}", "meta e [1] partner=2 | meta-end e partner=1"},
      // A missing value ends every value around it; the tag reads the TextPoint with its
      // own properties, not the fields of a record that was being read.
      {"~<a=[1,>", "span <a=[1, ]>"},
      {"~{e [1,}", "meta e [1, ]"},
      {"~<a=(x=;b=1>", "span <a=(x=); b=1>"},
      {"~<a=[(x=[&c(;b>", "span <a=[(x=[&c()])]; b>"},
      {"~<a=[1,]>", "span <a=[1, ]> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~<a=[]>", "span <a=[]> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~{e []}", "meta e [] | error 300 {METADATA,PROPERTIES_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~<a=(=1)>", "span <a=()> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      // Errors name the state inside the value.
      {"~<a=&p (1)>", "span <a=&p()> | error 300 {VALUE,CAST_ID_END,TextPoint:8,ByteOffs:7} at 7"},
      {"~<a=&p(1 2)>", "span <a=&p(1)> | error 300 {VALUE,CAST_ENTRY_AFTER,TextPoint:11,ByteOffs:10} at 10"},
      {"~<a=&p(1,2 3)>", "span <a=&p([1, 2])> | error 300 {VALUE,CAST_NEXT_AFTER,TextPoint:13,ByteOffs:12} at 12"},
      {"~<a=[1 2]>", "span <a=[1]> | error 300 {VALUE,ARRAY,TextPoint:9,ByteOffs:8} at 8"},
      {"~<a=(x y)>", "span <a=()> | error 300 {VALUE,RECORD_ID_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~<a=(x@l)>", "span <a=()> | error 300 {VALUE,RECORD_ID_AFTER,TextPoint:8,ByteOffs:7} at 7"},
      {"~<a=(1 2)>", "span <a=(1)> | error 300 {VALUE,RECORD_ENTRY_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~<a=[1", "span <a=[]> | error 301 {ph_main=ENTRY} at 7"},
      {"~<a=(x", "span <a=()> | error 301 {ph_main=ID} at 7"},
  });
}

// ---- dereference paths ----

TEST(ZodiZeroValues, DereferencePaths) {
  expect_zodizero_cases({
      {"~<a=#p.q[1, #r].s>", "span <a=#p.q[1,#r].s>"},
      {"~<c=#shapes[2].pen.color>", "span <c=#shapes[2].pen.color>"},
      {"~<a=#a[#b.c[2],3].d[4]>", "span <a=#a[#b.c[2],3].d[4]>"},
      {"~<a=#a[ {c} 1 , {d} 2 ]>", "span <a=#a[1,2]>"},
      {"~<a=[#a.b,#c[1]];b=&p(#x.y)>", "span <a=[#a.b, #c[1]]; b=&p(#x.y)>"},
      {"~<a=#.x>", "span <a=#.x>"},  // a reference's name may be empty
      {"~(#a.b[1,#c.d])", "ins #a.b[1,#c.d]"},
      {"~(#a.b[1,#c.d].e;p)", "ins #a.b[1,#c.d].e | ins p"},
      // Paths are kept as written: a path that names no element, or its own variable, is
      // not followed by the parser.
      {"~{#v = #v.next[#v]}", "meta #v = #v.next[#v]"},
      {"~{#v = #nowhere[99999999999]}", "meta #v = #nowhere[0]"},  // an index outside 32 bits is 0
      // After "]" only "." goes on.
      {"~<a=#p.q[1][2]>", "span <a=#p.q[1]> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:13,ByteOffs:12} at 12"},
      {"~(#a[1]x)", "ins #a[1] | error 300 {INSERTABLE,PROPERTIES_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~(#a.)", "ins #a | error 300 {DEREF,DEREF_OPEN,TextPoint:7,ByteOffs:6} at 6"},
      {"~(#a. b)", "ins #a | error 300 {DEREF,DEREF_OPEN,TextPoint:7,ByteOffs:6} at 6"},
      {"~(#a[x])", "ins #a | error 300 {DEREF,INDEX_OPEN,TextPoint:7,ByteOffs:6} at 6"},
      {"~(#a[#1])", "ins #a[#] | error 300 {DEREF,DEREF_OPEN,TextPoint:8,ByteOffs:7} at 7"},
      {"~(#a[1 2])", "ins #a[1] | error 300 {DEREF,INDEX_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~(#a.bc", "ins #a.bc | error 301 {ph_main=DEREF} at 8"},
  });
}

TEST(ZodiZeroValues, NestingIsBounded) {
  // Each list level keeps one context, and the number inside one more.
  auto lists = [](int depth) { return "~<a=" + std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']') + ">"; };
  const std::string deepest = zodizero_parse(lists(255));
  EXPECT_EQ(deepest.find("error"), std::string::npos) << deepest.substr(deepest.size() - 80);
  EXPECT_EQ(deepest.substr(0, 12), "span <a=[[[[");
  const std::string too_deep = zodizero_parse(lists(100000));
  EXPECT_NE(too_deep.find("error 299 {nesting>256,TextPoint:262,ByteOffs:261}"), std::string::npos)
      << too_deep.substr(too_deep.size() - 80);

  auto records = [](int depth) {
    std::string text = "~<a=";
    for (int i = 0; i < depth; ++i) text += "(x=";
    return text + "1" + std::string(size_t(depth), ')') + ">";
  };
  EXPECT_EQ(zodizero_parse(records(3)), "span <a=(x=(x=(x=1)))>");
  EXPECT_NE(zodizero_parse(records(100000)).find("error 299 {nesting>256"), std::string::npos);

  auto paths = [](int depth) {
    std::string text = "~<a=#a";
    for (int i = 0; i < depth; ++i) text += "[#a";
    return text + std::string(size_t(depth), ']') + ">";
  };
  EXPECT_EQ(zodizero_parse(paths(2)), "span <a=#a[#a[#a]]>");
  EXPECT_EQ(zodizero_parse(paths(256)).find("error"), std::string::npos);
  EXPECT_NE(zodizero_parse(paths(100000)).find("error 299 {nesting>256"), std::string::npos);
}

// ---- raw data ----

TEST(ZodiZeroValues, RawData) {
  expect_zodizero_cases({
      // Counted: the positions right after "}", fewer where the input ends.
      {"~{b <delimiter=3>}ABCD", "meta b <delimiter=3> | raw \"ABC\" | text \"D\""},
      {"~{b <delimiter=2>}\r\n~(p)", "meta b <delimiter=2> | raw \"\\r\\n\" | ins p"},
      {"~{b <delimiter=3>}AB", "meta b <delimiter=3> | raw \"AB\""},
      {"~{b <Delimiter  =2.9>}xyz", "meta b <Delimiter=2.9> | raw \"xy\" | text \"z\""},  // truncated
      {"~{b <delimiter=0x100000002>}xyz", "meta b <delimiter=0x100000002> | raw \"xy\" | text \"z\""},  // low 32 bits
      {"~{#v <delimiter=2>}xyz", "meta #v <delimiter=2> | raw \"xy\" | text \"z\""},
      // A count of 1 takes one position, a count of 0 or less none: the mark-up after it
      // stays mark-up.
      {"~{b <delimiter=1>}X~(p)", "meta b <delimiter=1> | raw \"X\" | ins p"},
      {"~{b <delimiter=0>}~(p)", "meta b <delimiter=0> | raw \"\" | ins p"},
      {"~{b <delimiter=0.9>}~(p)", "meta b <delimiter=0.9> | raw \"\" | ins p"},
      {"~{b <delimiter=-1>}xyz", "meta b <delimiter=-1> | raw \"\" | text \"xyz\""},
      {"~{b <delimiter=0>}", "meta b <delimiter=0> | raw \"\""},
      // Up to the first occurrence of a text, which is consumed.
      {"~{b <delimiter=\"!!\">}x!y!!z", "meta b <delimiter=\"!!\"> | raw \"x!y\" | delimiter \"!!\" | text \"z\""},
      {"~{data <delimiter=\"END\">}xyzEND~(p)",
       "meta data <delimiter=\"END\"> | raw \"xyz\" | delimiter \"END\" | ins p"},
      {"~{b <delimiter=END>}x~yEND", "meta b <delimiter=END> | raw \"x~y\" | delimiter \"END\""},  // a word
      {"~{b <delimiter=$21>}ab!~(p)", "meta b <delimiter=\"!\"> | raw \"ab\" | delimiter \"!\" | ins p"},
      // Occurrences that overlap a partial match are found.
      {"~{b <delimiter=\"aab\">}aaaab~(p)", "meta b <delimiter=\"aab\"> | raw \"aa\" | delimiter \"aab\" | ins p"},
      {"~{b <delimiter=\"abab\">}abaabababx",
       "meta b <delimiter=\"abab\"> | raw \"aba\" | delimiter \"abab\" | text \"abx\""},
      // An empty block reads as empty: the delimiter right after "}", or an empty one.
      {"~{b <delimiter=\"!!\">}!!z", "meta b <delimiter=\"!!\"> | raw \"\" | delimiter \"!!\" | text \"z\""},
      {"~{b <delimiter=\"\">}~(p)", "meta b <delimiter=\"\"> | raw \"\" | delimiter \"\" | ins p"},
      // Two blocks one after the other.
      {"~{b <delimiter=$21$21>}x!!~{c <delimiter=1>}Y~}",
       "meta b <delimiter=\"!!\"> | raw \"x\" | delimiter \"!!\" | meta c <delimiter=1> | raw \"Y\" | brace"},
      // Only the first "delimiter" counts, and only a number, a text or a word asks for data.
      {"~{b <x=1;delimiter=*;delimiter=2>}xyz", "meta b <x=1; delimiter=*; delimiter=2> | text \"xyz\""},
      {"~{b <delimiter=@lab>}xyz", "meta b <delimiter=@lab> | text \"xyz\""},
      {"~{b <delimiter=[1]>}xyz", "meta b <delimiter=[1]> | text \"xyz\""},
      {"~{b <delimiter>}xyz", "meta b <delimiter> | text \"xyz\""},
      {"~{b [1, 2]}xyz", "meta b [1, 2] | text \"xyz\""},
      {"~[b <delimiter=1>]xyz", "struct b <delimiter=1> | text \"xyz\""},
      // Data that never reaches its end, and a block that has not begun, are unfinished.
      {"~{b <delimiter=\"END\">}xyz", "meta b <delimiter=\"END\"> | raw <null> | error 301 {ph_main=EMBEDDED} at 26"},
      {"~{b <delimiter=3>}", "meta b <delimiter=3> | error 301 {ph_main=EMBEDDED} at 19"},
  });
}

TEST(ZodiZeroValues, RawDataAcrossReadBlocks) {
  // Blocks longer than the parser's reads, with delimiter candidates at every step.
  std::string raw;
  for (int i = 0; raw.size() < 10000; ++i) raw += "ab~(p)" + std::to_string(i) + "EN" + "\r\n";
  const std::string counted = "x~{b <delimiter=" + std::to_string(raw.size()) + ">}" + raw + "~(p)";
  const std::string searched = "x~{b <delimiter=\"END\">}" + raw + "END~(p)";
  auto dump_of = [](const std::string& bytes) {
    std::string out;
    for (char c : bytes) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return out;
  };
  expect_zodizero_cases({
      {counted, "text \"x\" | meta b <delimiter=" + std::to_string(raw.size()) + "> | raw \"" + dump_of(raw) + "\" | ins p"},
      {searched, "text \"x\" | meta b <delimiter=\"END\"> | raw \"" + dump_of(raw) + "\" | delimiter \"END\" | ins p"},
  });
}

// The bytes of a parse that reads through the given encoding, attached to a memory flow.
std::string parse_through(cEncoding& encoding, const std::string& bytes) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  if (!flow.Open() || encoding.AttachFlow(&flow, EU_BYTE, 0) < 0) return "<no flow>";
  cParserZodiZero parser;
  parser.OpenEncoding(&encoding);
  return zef_test::zodizero_dump(parser);
}

TEST(ZodiZeroValues, RawDataIsTheBytesOfTheSource) {
  // Through a code page the raw data keeps its bytes, not the TextPoints they stand for.
  cEncodingWindows1252 page;
  EXPECT_EQ(parse_through(page, "~{b <delimiter=2>}\x80\x9Fx"),
            "meta b <delimiter=2> | raw \"\\x80\\x9F\" | text \"x\"");
  // Positions count characters: a count of 2 over a two-byte character takes three bytes.
  cEncodingShiftJIS shift_jis;
  EXPECT_EQ(parse_through(shift_jis, "~{b <delimiter=2>}\x82\xA0xy"),
            "meta b <delimiter=2> | raw \"\\x82\\xA0x\" | text \"y\"");
  cEncodingShiftJIS searched;
  EXPECT_EQ(parse_through(searched, "~{b <delimiter=\"!\">}\x82\xA0\x82\xA2!y"),
            "meta b <delimiter=\"!\"> | raw \"\\x82\\xA0\\x82\\xA2\" | delimiter \"!\" | text \"y\"");
}

TEST(ZodiZeroValues, RawDataNeedsAFlowUnlessEmpty) {
  // Raw bytes are lifted out of flows; an encoding over a text in memory has none to give.
  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
           {"~{b <delimiter=2>}xyz",
            "meta b <delimiter=2> | raw <null> | error 299 {not en.DFRawRead(em_from,emal,embf)} at 20"},
           {"~{b <delimiter=0>}xyz", "meta b <delimiter=0> | raw \"\" | text \"xyz\""},
       }) {
    cEncoding encoding;
    encoding.AttachCharString(text, 0);
    cParserZodiZero parser;
    parser.OpenEncoding(&encoding);
    EXPECT_EQ(zef_test::zodizero_dump(parser), expected) << text;
  }
}

TEST(ZodiZeroValues, TagMapsOfValuesAndPaths) {
  struct Row {
    std::string input;
    std::string expected;
  } rows[] = {
      {"~<a=[1, (x=2,y), &c(3,4)]>",
       "\"~<a=[1, (x=2,y), &c(3,4)]>\" 0:\"~\" 15:\"<\" 5:\"a\" 18:\"=\" 24:\"[\" 11:\"1\" 25:\",\" 2:\" \" 27:\"(\" "
       "11:\"x\" 29:\"=\" 11:\"2\" 28:\",\" 11:\"y\" 30:\")\" 25:\",\" 2:\" \" 11:\"&c\" 31:\"(\" 11:\"3\" 32:\",\" "
       "11:\"4\" 33:\")\" 26:\"]\" 19:\">\""},
      {"~<a=#p.q[1, #r].s>", "\"~<a=#p.q[1, #r].s>\" 0:\"~\" 15:\"<\" 5:\"a\" 18:\"=\" 11:\"#p.q[1,\" 2:\" \" "
                             "11:\"#r].s\" 19:\">\""},
      {"~(#p.q[12,#r])", "\"~(#p.q[12,#r])\" 0:\"~(\" 8:\"#p.q[12,#r]\" 0:\")\""},
      {"~{e [1,2]}", "\"~{e [1,2]}\" 0:\"~{\" 5:\"e\" 2:\" \" 24:\"[\" 11:\"1\" 25:\",\" 11:\"2\" 26:\"]\" 0:\"}\""},
      // Raw data belongs to no tag.
      {"~{b <delimiter=0>}X", "\"~{b <delimiter=0>}\" 0:\"~{\" 5:\"b\" 2:\" \" 15:\"<\" 5:\"delimiter\" 18:\"=\" "
                              "11:\"0\" 19:\">\" 0:\"}\""},
  };
  for (const Row& row : rows) {
    cEncoding encoding;
    encoding.AttachCharString(row.input, 0);
    cParserZodiZero parser(true);
    ASSERT_TRUE(parser.OpenEncoding(&encoding)) << row.input;
    EXPECT_EQ(zef_test::zodizero_map(parser, parser.First()), row.expected) << row.input;
    if (parser.First()->next) {
      EXPECT_EQ(parser.Map(parser.First()->next), nullptr) << row.input;
    }
  }
}

}  // namespace
