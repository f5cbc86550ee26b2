/*
 * Pins down how ZodiZero text becomes a token list and how the parser behaves around that. Many
 * tests are tables that parse a short text and compare a one-line dump of its tokens, with the
 * links between starts and ends and the error that stopped the parse. Others feed the writer's
 * output back in. The rest drive cParserZodiZero directly: a flow or an attached encoding goes
 * into one successful open call, after which tokens, log and failure position are read, including
 * the tokens made before a failure. The final tests compare fast with stepwise parsing and check
 * the tag maps.
 */
#include "framework/zodizero/zef_parser_zodizero.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/text/zef_encoding.h"
#include "framework/core/zef_platform.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/text/zef_encoding_windows.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_zodizero.h"

namespace {

using zef_test::eParseMode;
using zef_test::expect_zodizero_cases;
using zef_test::zodizero_parse;

// ---- text outside tags ----

TEST(ZodiZeroParser, TextRunsSpacesAndNoBreakSpaces) {
  // In the dumps, tokens are joined by " | ", pair= and partner= give 1-based token numbers, and
  // an error shows its code, message and position. A run of blanks or of no-break spaces is one
  // token with its length. The literals are split before b because a hex escape would take the b
  // as another digit.
  expect_zodizero_cases({
      {"", ""},
      {"abc", "text \"abc\""},
      {"a b", "text \"a\" | spaces 1 | text \"b\""},
      {"   x", "spaces 3 | text \"x\""},
      {"a\xA0\xA0" "b", "text \"a\" | nbsp 2 | text \"b\""},
      {"{x}", "text \"{x}\""},  // braces are text outside tags
      {"a\x7F\x80" "b", "text \"a\\x7F\\x80b\""},
  });
}

// A run of control characters is one token. It has a kind of its own while it repeats one unit,
// and \r\n is such a unit, so two pairs are crlf 2. Otherwise the whole run turns mixed, counts
// characters and keeps them: \r\n\t\r\n is 5, not two pairs and a tab.
TEST(ZodiZeroParser, ControlRunsCountByKind) {
  expect_zodizero_cases({
      {"\t\t", "tabs 2"},
      {"\n\n\n", "lf 3"},
      {"\r\r", "cr 2"},
      {"\r\n", "crlf 1"},
      {"\r\n\r\n", "crlf 2"},
      {"\r\r\n", "mixed 3 \"\\r\\r\\n\""},
      {"\r\n\r", "mixed 3 \"\\r\\n\\r\""},  // pairs that end on a lone CR
      {"\r\n\n", "mixed 3 \"\\r\\n\\n\""},  // a mixed run counts every character
      {"\r\n\t\r\n", "mixed 5 \"\\r\\n\\t\\r\\n\""},
      {"\t\n", "mixed 2 \"\\t\\n\""},
      {"\n\r", "mixed 2 \"\\n\\r\""},
      {"\x01\x02", "mixed 2 \"\\x01\\x02\""},
      {"a\r\nb", "text \"a\" | crlf 1 | text \"b\""},
  });
}

// The character behind ~ decides. An opening bracket starts a tag, a closing one is a complete end
// tag, a second ~ makes both plain text, and before other characters the ~ begins a text run. So
// ~~(p) is text to its end, and a ~ that ends the input is text without an error. An empty tag
// such as ~<> still leaves a token, shown as none.
TEST(ZodiZeroParser, TildeChoosesTheTag) {
  expect_zodizero_cases({
      {"a~b", "text \"a\" | text \"~b\""},
      {"a~~(p)", "text \"a\" | text \"~~(p)\""},
      {"~~", "text \"~~\""},
      {"~~~", "text \"~~\" | text \"~\""},
      {"abc~", "text \"abc\" | text \"~\""},
      {"~", "text \"~\""},
      {"~ x", "text \"~\" | spaces 1 | text \"x\""},
      {"~\r\n", "text \"~\" | crlf 1"},
      {"~\xA0", "text \"~\" | nbsp 1"},
      {"~}", "brace"},
      {"~)", "ins-end"},
      {"~>", "span-end"},
      {"~]", "struct-end"},
      {"~\\\\", "section-end"},
      {"~<>", "none"},
      {"~[]", "none"},
      {"~{}", "none"},
      {"~()", "none"},
      {"x~}y", "text \"x\" | brace | text \"y\""},
  });
}

// ---- tags ----

TEST(ZodiZeroParser, Sections) {
  // Two links are told apart here. pair joins a bare end to the last section tag before it, so the
  // second bare end in a row finds nothing. partner joins an end by name to a start with the same
  // name and label. A section without a name is called text, and blanks and comments before the
  // closing backslash are dropped.
  expect_zodizero_cases({
      {"~\\config@capture_commons\\", "section config@capture_commons"},
      {"~\\@main\\", "section text@main"},
      {"~\\ @x\\", "section text@x"},
      {"~\\ x\\", "section x"},
      {"~\\x {note} \\", "section x"},
      {"~\\x<a=1; b>\\", "section x <a=1; b>"},
      {"~\\x@y <a>\\", "section x@y <a>"},
      {"~\\a\\x~\\\\~\\\\", "section a pair=3 | text \"x\" | section-end pair=1 | section-end"},
      {"~\\a\\~\\b\\~\\\\", "section a | section b pair=3 | section-end pair=2"},
      // An end by name pairs with the first start of that name and label in the document.
      {"~\\a\\~\\a\\~\\~a\\", "section a partner=3 | section a | section-end a partner=1"},
      {"~\\a@l\\~\\~a\\~\\~a@l\\", "section a@l partner=3 | section-end a | section-end a@l partner=1"},
      {"~\\~@l {x} \\", "section-end text@l"},
      {"~\\A\\~\\~a\\", "section A | section-end a"},  // names pair case-sensitively
      // An end by name is the last section tag too.
      {"~\\a\\~\\~a\\~\\\\", "section a partner=2 | section-end a partner=1 pair=3 | section-end pair=2"},
  });
}

TEST(ZodiZeroParser, PropertySpans) {
  // An arrow behind a property gives the token that holds its counterpart. ~> takes the nearest
  // open span, so nested spans close from the inside out. In the row with a=1, a=2 and a=3, token
  // 3 takes the a of span 2, token 4 the first a of span 1, token 5 its second, and token 6 finds
  // none. A section start ends both searches, so spans do not reach across it.
  expect_zodizero_cases({
      {"~<a=1;b>", "span <a=1; b>"},
      {"~<a;b=1>", "span <a; b=1>"},
      {"~< a = 1 ; #v >", "span <a=1; #v>"},
      {"~<a=1;>", "span <a=1>"},
      {"~<#>", "span <#>"},
      {"~<a {why} = 1>", "span <a=1>"},
      {"~<a=1>x~>", "span <a=1> pair=3 | text \"x\" | span-end pair=1"},
      {"~<a>~<b>~>~>~>", "span <a> pair=4 | span <b> pair=3 | span-end pair=2 | span-end pair=1 | span-end"},
      // The search back stops at a section start.
      {"~<a=1>~\\s\\~>", "span <a=1> | section s | span-end"},
      {"~<~a;~#b>", "span-end <~a; ~#b>"},
      {"~<~a ; ~b {c} >", "span-end <~a; ~b>"},
      {"~<a;#b>~<~a;~#b>", "span <a->2; #b->2> | span-end <~a->1; ~#b->1>"},
      // The nearest span with one still open; within it the first in list order.
      {"~<a=1;a=2>~<a=3>~<~a>~<~a>~<~a>~<~a>",
       "span <a=1->4; a=2->5> | span <a=3->3> | span-end <~a->2> | span-end <~a->1> | span-end <~a->1> | span-end <~a>"},
      {"~<a>~<~#a>", "span <a> | span-end <~#a>"},  // the variable mark must agree
      // Spans that open after the first closing by name are found as well.
      {"~<a>~<~a>~<a>~<a;a>~<~a>~<~a>~<~a>",
       "span <a->2> | span-end <~a->1> | span <a->7> | span <a->5; a->6> | span-end <~a->4> | span-end <~a->4> | "
       "span-end <~a->3>"},
      {"~<a>~\\s\\~<~a>", "span <a> | section s | span-end <~a>"},
  });
}

TEST(ZodiZeroParser, Structures) {
  // An end by name takes the nearest open start of that name, where a section end takes the first:
  // with two a open, token 3 closes 2 and token 4 closes 1. Labels must agree, and a section start
  // stops the search. A label has to touch its name, so the blank before @y is what raises the
  // error.
  expect_zodizero_cases({
      {"~[x]a~]", "struct x pair=3 | text \"a\" | struct-end pair=1"},
      {"~[a]x~]~]", "struct a pair=3 | text \"x\" | struct-end pair=1 | struct-end"},
      {"~[gradient@Sunset <kind=radial;used=yes>]", "struct gradient@Sunset <kind=radial; used=yes>"},
      {"~[#ref <k=1>]", "struct #ref <k=1>"},
      {"~[ {c} x @y]", "struct x | error 300 {STRUCTURE,ID_END_AFTER,TextPoint:11,ByteOffs:10} at 10"},
      {"~[FormConfig@form_comp]~[~FormConfig@form_comp]",
       "struct FormConfig@form_comp partner=2 | struct-end FormConfig@form_comp partner=1"},
      {"~[a]~[a]~[~a]~[~a]~[~a]", "struct a partner=4 | struct a partner=3 | struct-end a partner=2 | "
                                  "struct-end a partner=1 | struct-end a"},
      {"~[a@x]~[~a]", "struct a@x | struct-end a"},
      {"~[#a]~[~a]", "struct #a | struct-end a"},  // references do not close by name
      {"~[a]~\\s\\~]~[~a]", "struct a | section s | struct-end | struct-end a"},
      {"~[a]~[~a]~[a]~[a]~[~a]~[~a]", "struct a partner=2 | struct-end a partner=1 | struct a partner=6 | "
                                      "struct a partner=5 | struct-end a partner=4 | struct-end a partner=3"},
      {"~[a]~\\s\\~[a]~[~a]~[~a]", "struct a | section s | struct a partner=4 | struct-end a partner=3 | struct-end a"},
  });
}

// One tag can hold several variables or declarations split by semicolons, and each becomes a
// token; a semicolon with nothing behind it leaves one shown as none. An alias has to touch its
// variable name, or its parenthesis is an error. Of two open entries with the same name, the inner
// one closes first.
TEST(ZodiZeroParser, EntriesVariablesAndDeclarations) {
  expect_zodizero_cases({
      {"~{color_stop <offs=0.5;color=red>}", "meta color_stop <offs=0.5; color=red>"},
      {"~{plain}", "meta plain"},
      {"~{a@b <c>}", "meta a@b <c>"},
      {"~{#ZodiZero = 1.00 }", "meta #ZodiZero = 1.0"},
      {"~{#v : int = 5 }", "meta #v:int = 5"},
      {"~{#x(alias) = 1 }", "meta #x(alias) = 1"},
      {"~{#x (alias) = 1 }", "meta #x | error 300 {METADATA,VAR_END_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~{#a=1;#b=2}", "meta #a = 1 | meta #b = 2"},
      {"~{#a=1; }", "meta #a = 1 | none"},
      {"~{#p <x=1>}", "meta #p <x=1>"},
      {"~{&t = int[2]}", "meta &t = int[2]"},
      {"~{&t(al) = &e(v)}", "meta &t(al) = &e(v)"},
      {"~{&col = (red; green; blue) }", "meta &col = (red; green; blue)"},
      {"~{#a = 1; &t = x; #b = \"s\"}", "meta #a = 1 | meta &t = x | meta #b = \"s\""},
      {"~{e <k>}~{~e}", "meta e <k> partner=2 | meta-end e partner=1"},
      {"~{e <k>}~{e <k>}~{~e}~{~e}~{~e}",
       "meta e <k> partner=4 | meta e <k> partner=3 | meta-end e partner=2 | meta-end e partner=1 | meta-end e"},
      // Only entries with a list end by name, and no variable.
      {"~{e}~{#e <k>}~{~e}", "meta e | meta #e <k> | meta-end e"},
      {"~{e@l <k>}~{~e @l}", "meta e@l <k> | meta-end e | error 300 {METADATA,EXIT_AFTER,TextPoint:17,ByteOffs:16} at 16"},
      {"~{e@l <k>}~{~e@l}", "meta e@l <k> partner=2 | meta-end e@l partner=1"},
      {"~{e <k>}~{~e}~{e <k>}~{~e}", "meta e <k> partner=2 | meta-end e partner=1 | meta e <k> partner=4 | "
                                     "meta-end e partner=3"},
  });
}

// Parts split by semicolons become separate tokens, and a run of ~ is one token that carries its
// length. Codes are decimal behind % and hexadecimal behind $, so %72 and $48 are both H. A cast
// keeps one argument as a single value and several as a list, as &n(7) and &rgb([1, 2, 3]) show.
TEST(ZodiZeroParser, Insertables) {
  expect_zodizero_cases({
      {"~(p)", "ins p"},
      {"~( nbsp )", "ins nbsp"},
      {"~(p;p)", "ins p | ins p"},
      {"~(a;b@c<k=v>)", "ins a | ins b@c <k=v>"},
      {"~(#ref)", "ins #ref"},
      {"~(#ref <k>)", "ins #ref <k>"},
      {"~(~)", "ins ~1"},
      {"~(~~~)", "ins ~3"},
      {"~(~~;p)", "ins ~2 | ins p"},
      {"~(\"text\")", "ins \"text\""},
      {"~(\"a\" \"b\")", "ins \"a\\\"b\""},
      {"~(%72%105)", "ins \"Hi\""},
      {"~($48 + \"i\")", "ins \"Hi\""},
      {"~(&rgb(1,2,3))", "ins &rgb([1, 2, 3])"},
      {"~(&n( 7 ))", "ins &n(7)"},
      {"~(p;)", "ins p | none"},
      {"~(p {x} ; q)", "ins p | ins q"},
      {"a~(p)b~)c", "text \"a\" | ins p | text \"b\" | ins-end | text \"c\""},
  });
}

// A type ends at =, ; or >, so a value may follow it without a blank. Dimensions allow blanks,
// comments and a last comma with nothing behind it. Empty brackets stay visible in the dump, which
// tells int[] from int.
TEST(ZodiZeroParser, Types) {
  expect_zodizero_cases({
      {"~<t : &e(v)>", "span <t:&e(v)>"},
      {"~<t : int[2, 3]>", "span <t:int[2,3]>"},
      {"~<t : int[]>", "span <t:int[]>"},
      {"~<t:int[2,]>", "span <t:int[2]>"},
      {"~<t:int[ 4 {x} ]>", "span <t:int[4]>"},
      {"~<t:int=5>", "span <t:int=5>"},
      {"~<t : x ; u>", "span <t:x; u>"},
      {"~<t:&e()>", "span <t:&e()>"},
  });
}

// A label is a dotted path with at most one part behind a colon. After that part the next dot no
// longer belongs to it, so the structure reports the error and not the label: in ~[x@a:b.c] the
// dot is character 8. A quoted part may hold blanks, and a doubled quote in it stands for one.
TEST(ZodiZeroParser, Labels) {
  expect_zodizero_cases({
      {"~[x@a.b.c]", "struct x@a.b.c"},
      // After the ":" a "." ends the label, and the tag reads it.
      {"~[x@a:b.c]", "struct x@a:b | error 300 {STRUCTURE,ID_END_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~[x@a.b:c.d]", "struct x@a.b:c | error 300 {STRUCTURE,ID_END_AFTER,TextPoint:11,ByteOffs:10} at 10"},
      {"~[x@\"a b\"]", "struct x@a b"},
      {"~[x@\"a\"\"b\"]", "struct x@a\"b"},
      {"~[x@\"a\".b]", "struct x@a.b"},
      {"~[x@7]", "struct x@7"},
  });
}

// Decimal integers have 32 bits: -2147483648 is kept, while 3000000000 is stored as 0 without an
// error. Hex integers are wider, as 0x100000001 shows. Codes may touch or be joined by +, so
// $41$42 + $43 is ABC. An = with nothing behind it reads like a property without a value.
TEST(ZodiZeroParser, ScalarValues) {
  expect_zodizero_cases({
      {"~<a=*;b=!>", "span <a=*; b=!>"},
      {"~<a=12;b=-7;c=+3>", "span <a=12; b=-7; c=3>"},
      {"~<a=0x1F>", "span <a=0x1F>"},
      {"~<a=0X1f>", "span <a=0x1F>"},
      {"~<a=-0x1F>", "span <a=-0x1F>"},  // the sign stays
      {"~<a=0x>", "span <a=0x0>"},
      {"~<a=0x100000001>", "span <a=0x100000001>"},
      {"~<a=3000000000>", "span <a=0>"},
      {"~<a=-2147483648>", "span <a=-2147483648>"},
      {"~<a=-1.5E-3>", "span <a=-0.0015>"},
      {"~<a=1.5e-2>", "span <a=0.015>"},
      {"~<a=1.0E+5;b=1.E+5>", "span <a=100000.0; b=100000.0>"},
      {"~<a=2.>", "span <a=2.0>"},
      {"~<a=\"say \"\"hi\"\"\">", "span <a=\"say \\\"hi\\\"\">"},
      {"~<a=%65%66+\"C\">", "span <a=\"ABC\">"},
      {"~<a=$41$42 + $43>", "span <a=\"ABC\">"},
      {"~<a=%0>", "span <a=\"\\x00\">"},
      {"~<a=$FFFFFFFF>", "span <a=\"\\x00\">"},  // a code outside 32 bits is TextPoint 0
      {"~<a=$263A>", "span <a=\"\\u{263A}\">"},
      {"~<a=\"x\" {c} + \"y\">", "span <a=\"xy\">"},
      {"~<a=\"\">", "span <a=\"\">"},
      {"~<a=yes>", "span <a=yes>"},
      {"~<a=name@label.x>", "span <a=name@label.x>"},
      {"~<a=@lab>", "span <a=@lab>"},
      {"~<a=#ref>", "span <a=#ref>"},
      {"~<a= {comment} 5>", "span <a=5>"},
      {"~<a=>", "span <a>"},
  });
}

// ---- errors ----

TEST(ZodiZeroParser, SyntaxErrorsNameThePhaseAndState) {
  // The message names the phase and state in which the unexpected character was met. The number
  // behind "at" is the 1-based place of that character, TextPoint is one more, and ByteOffs counts
  // the bytes read. In ~<a=12x> the x is character 7, so the message has TextPoint 8 and ByteOffs
  // 7, and a=12 stays in the token. A code has room for eight hex or ten decimal digits; the ninth
  // and the eleventh are refused. An exponent needs a sign, so 1.5e2 fails at the 2.
  expect_zodizero_cases({
      {"~\\1\\", "none | error 300 {SECTION,OPEN,TextPoint:4,ByteOffs:3} at 3"},
      {"~\\ \\", "none | error 300 {SECTION,OPEN_AFTER,TextPoint:5,ByteOffs:4} at 4"},
      {"~\\x;\\", "section x | error 300 {SECTION,ID_END,TextPoint:5,ByteOffs:4} at 4"},
      {"~\\x @y\\", "section x | error 300 {SECTION,IDLABEL_AFTER,TextPoint:6,ByteOffs:5} at 5"},
      {"~\\x<a>y\\", "section x <a> | error 300 {SECTION,PROPERTIES_AFTER,TextPoint:8,ByteOffs:7} at 7"},
      {"~\\~1\\", "none | error 300 {SECTION,EXIT_OPEN,TextPoint:5,ByteOffs:4} at 4"},
      {"~\\~x;\\", "section-end x | error 300 {SECTION,EXIT_ID_END,TextPoint:6,ByteOffs:5} at 5"},
      {"~\\~x x\\", "section-end x | error 300 {SECTION,EXIT_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~<;a=1>", "span <> | error 300 {PROPERTIES,IDVAR_BEFORE,TextPoint:4,ByteOffs:3} at 3"},
      {"~<a=1;;b>", "span <a=1> | error 300 {PROPERTIES,IDVAR_BEFORE,TextPoint:8,ByteOffs:7} at 7"},
      {"~<a)>", "span <a> | error 300 {PROPERTIES,IDVAR_AFTER,TextPoint:5,ByteOffs:4} at 4"},
      {"~<a:t:u>", "span <a:t> | error 300 {PROPERTIES,TYPE_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~<a=1=2>", "span <a=1> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~<a=1E5>", "span <a=1> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~<a=12x>", "span <a=12> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:8,ByteOffs:7} at 7"},
      {"~<~>", "none | error 300 {PROPERTY,EXIT_OPEN,TextPoint:5,ByteOffs:4} at 4"},
      {"~<~a=1>", "span-end <~a> | error 300 {PROPERTY,EXIT_AFTER,TextPoint:6,ByteOffs:5} at 5"},
      {"~<~a;b>", "span-end <~a> | error 300 {PROPERTY,EXIT_ESCAPE,TextPoint:7,ByteOffs:6} at 6"},
      {"~<~a;~>", "span-end <~a> | error 300 {PROPERTY,EXIT_OPEN_MORE,TextPoint:8,ByteOffs:7} at 7"},
      {"~<~a b>", "span-end <~a> | error 300 {PROPERTY,EXIT_NEXT,TextPoint:7,ByteOffs:6} at 6"},
      {"~{#v}", "meta #v | error 300 {METADATA,VAR_END,TextPoint:6,ByteOffs:5} at 5"},
      {"~{#v : int }", "meta #v:int | error 300 {METADATA,VAR_TYPE_AFTER,TextPoint:13,ByteOffs:12} at 12"},
      {"~{#x(alias ) = 1 }", "meta #x(alias) | error 300 {METADATA,ALIAS_END,TextPoint:12,ByteOffs:11} at 11"},
      {"~{#x(1) = 1 }", "meta #x | error 300 {METADATA,ALIAS_OPEN,TextPoint:7,ByteOffs:6} at 6"},
      {"~{#x(a) < }", "meta #x(a) | error 300 {METADATA,ALIAS_AFTER,TextPoint:10,ByteOffs:9} at 9"},
      {"~{#x x}", "meta #x | error 300 {METADATA,VAR_END_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~{#x=1 2}", "meta #x = 1 | error 300 {METADATA,VAR_DATA_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~{#a=1;b}", "meta #a = 1 | none | error 300 {METADATA,NEXT_TOKEN_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~{a;b}", "meta a | error 300 {METADATA,ID_END,TextPoint:5,ByteOffs:4} at 4"},
      {"~{a ;}", "meta a | error 300 {METADATA,ID_END_AFTER,TextPoint:6,ByteOffs:5} at 5"},
      {"~{a@b [1]}", "meta a@b | error 300 {METADATA,LABEL_AFTER,TextPoint:8,ByteOffs:7} at 7"},
      {"~{a <b> c}", "meta a <b> | error 300 {METADATA,PROPERTIES_AFTER,TextPoint:10,ByteOffs:9} at 9"},
      {"~{1}", "none | error 300 {METADATA,OPEN,TextPoint:4,ByteOffs:3} at 3"},
      {"~{ ~a}", "none | error 300 {METADATA,OPEN_AFTER,TextPoint:5,ByteOffs:4} at 4"},
      {"~{&1}", "none | error 300 {METADATA,TYPEDECL_BEFORE,TextPoint:5,ByteOffs:4} at 4"},
      {"~{&t}", "meta t | error 300 {METADATA,TYPEDECL_END,TextPoint:6,ByteOffs:5} at 5"},
      {"~{&t :}", "meta t | error 300 {METADATA,TYPEDECL_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~{&t = 1}", "meta t | error 300 {METADATA,TYPEDECL_ASSIGN,TextPoint:9,ByteOffs:8} at 8"},
      {"~{~1}", "none | error 300 {METADATA,EXIT_OPEN,TextPoint:5,ByteOffs:4} at 4"},
      {"~{~e<}", "meta-end e | error 300 {METADATA,EXIT_ID_END,TextPoint:6,ByteOffs:5} at 5"},
      {"~{~e <}", "meta-end e | error 300 {METADATA,EXIT_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~[1]", "none | error 300 {STRUCTURE,OPEN,TextPoint:4,ByteOffs:3} at 3"},
      {"~[ ~a]", "none | error 300 {STRUCTURE,OPEN_AFTER,TextPoint:5,ByteOffs:4} at 4"},
      {"~[a;]", "struct a | error 300 {STRUCTURE,ID_END,TextPoint:5,ByteOffs:4} at 4"},
      {"~[#a@b]", "struct #a | error 300 {STRUCTURE,ID_END_AFTER,TextPoint:6,ByteOffs:5} at 5"},
      {"~[a<b>c]", "struct a <b> | error 300 {STRUCTURE,PROPERTIES_AFTER,TextPoint:8,ByteOffs:7} at 7"},
      {"~[~#a]", "none | error 300 {STRUCTURE,EXIT_OPEN,TextPoint:5,ByteOffs:4} at 4"},
      {"~[~a<]", "struct-end a | error 300 {STRUCTURE,EXIT_ID_END,TextPoint:6,ByteOffs:5} at 5"},
      {"~[~a x]", "struct-end a | error 300 {STRUCTURE,EXIT_AFTER,TextPoint:7,ByteOffs:6} at 6"},
      {"~(1)", "none | error 300 {INSERTABLE,OPEN,TextPoint:4,ByteOffs:3} at 3"},
      {"~(p:)", "ins p | error 300 {INSERTABLE,ID_END,TextPoint:5,ByteOffs:4} at 4"},
      {"~(p x)", "ins p | error 300 {INSERTABLE,ID_END_AFTER,TextPoint:6,ByteOffs:5} at 5"},
      {"~(#r@x)", "ins #r | error 300 {INSERTABLE,VAR_END,TextPoint:6,ByteOffs:5} at 5"},
      {"~(~x)", "ins ~1 | error 300 {INSERTABLE,PROPERTIES_AFTER,TextPoint:5,ByteOffs:4} at 4"},
      {"~(&p (1))", "ins &p() | error 300 {INSERTABLE,CAST_ID_END,TextPoint:6,ByteOffs:5} at 5"},
      {"~(&p(1 2))", "ins &p(1) | error 300 {INSERTABLE,CAST_ENTRY_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~(&p(1,2 3))", "ins &p([1, 2]) | error 300 {INSERTABLE,CAST_NEXT_AFTER,TextPoint:11,ByteOffs:10} at 10"},
      {"~<t:&1>", "span <t:&()> | error 300 {TYPE,OPEN_CAST,TextPoint:7,ByteOffs:6} at 6"},
      {"~<t:1>", "span <t:> | error 300 {TYPE,OPEN,TextPoint:6,ByteOffs:5} at 5"},
      {"~<t:&e(v]>", "span <t:&e(v)> | error 300 {TYPE,ENUM_END,TextPoint:10,ByteOffs:9} at 9"},
      {"~<t:i[x]>", "span <t:i[]> | error 300 {TYPE,DIM_BEFORE,TextPoint:8,ByteOffs:7} at 7"},
      {"~<t:i[2x]>", "span <t:i[]> | error 300 {TYPE,DIM_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~<t:i[2 3]>", "span <t:i[2]> | error 300 {TYPE,DIM_NEXT,TextPoint:10,ByteOffs:9} at 9"},
      {"~[x@]", "struct x | error 300 {LABEL,OPEN,TextPoint:6,ByteOffs:5} at 5"},
      {"~[x@a.]", "struct x@a. | error 300 {LABEL,NEST_END,TextPoint:8,ByteOffs:7} at 7"},
      {"~[x@\"a\tb\"]", "struct x@a | error 300 {LABEL,STRING,TextPoint:8,ByteOffs:7} at 7"},
      {"~<a=1.5e2>", "span <a> | error 300 {VALUE,NUMBER,TextPoint:10,ByteOffs:9} at 9"},
      {"~<a=1.5e+x>", "span <a> | error 300 {VALUE,NUMBER,TextPoint:11,ByteOffs:10} at 10"},
      {"~<a=\"x\"%65>", "span <a=\"x\"> | error 300 {PROPERTIES,DATA_AFTER,TextPoint:9,ByteOffs:8} at 8"},
      {"~<a=\"x\ty\">", "span <a=\"x\"> | error 300 {VALUE,DATA_SEQUENCE,TextPoint:8,ByteOffs:7} at 7"},
      {"~($123456789)", "ins \"\" | error 300 {VALUE,DATA_SEQUENCE,TextPoint:13,ByteOffs:12} at 12"},
      {"~(%12345678901)", "ins \"\" | error 300 {VALUE,DATA_SEQUENCE,TextPoint:15,ByteOffs:14} at 14"},
      {"~(%x)", "ins \"\" | error 300 {VALUE,DATA_SEQUENCE,TextPoint:5,ByteOffs:4} at 4"},
      {"~($g)", "ins \"\" | error 300 {VALUE,DATA_SEQUENCE,TextPoint:5,ByteOffs:4} at 4"},
  });
}

// The position is one past the last character, so the five characters of ~<a=1 give 6. A number is
// stored when a character behind it ends it: without a blank the dump shows a alone, in phase
// ENTRY, and with one it shows a=1, in phase PROPERTIES. Quoted text is kept as far as it came.
TEST(ZodiZeroParser, UnfinishedTagsNameThePhase) {
  expect_zodizero_cases({
      {"~\\", "none | error 301 {ph_main=SECTION} at 3"},
      {"~\\x<a", "section x <a> | error 301 {ph_main=ID} at 6"},
      {"~\\x<a ", "section x <a> | error 301 {ph_main=PROPERTIES} at 7"},
      {"~<", "none | error 301 {ph_main=PROPERTY} at 3"},
      {"~<a=1", "span <a> | error 301 {ph_main=ENTRY} at 6"},
      {"~<a=1 ", "span <a=1> | error 301 {ph_main=PROPERTIES} at 7"},
      {"~<x", "span <x> | error 301 {ph_main=ID} at 4"},
      {"~{x", "meta x | error 301 {ph_main=ID} at 4"},
      {"~{x ", "meta x | error 301 {ph_main=METADATA} at 5"},
      {"~[", "none | error 301 {ph_main=STRUCTURE} at 3"},
      {"~(", "none | error 301 {ph_main=INSERTABLE} at 3"},
      {"~<a:", "span <a:> | error 301 {ph_main=TYPE} at 5"},
      {"~<a:t[1", "span <a:t[]> | error 301 {ph_main=NUMB} at 8"},
      {"~[a@", "struct a | error 301 {ph_main=LABEL} at 5"},
      {"~[a@\"x", "struct a@x | error 301 {ph_main=LABEL} at 7"},
      {"~<a {c", "span <a> | error 301 {ph_main=COMMENT} at 7"},
      {"~(\"abc", "ins \"abc\" | error 301 {ph_main=ENTRY} at 7"},
  });
}

// ---- the document a writer writes ----

TEST(ZodiZeroParser, ReadsTheDocumentTheWriterConventionsGive) {
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  rDate date{};
  date.day = 1;
  date.month = 2;
  date.year = 2024;
  rTime time{};
  time.hour = 10;
  time.minute = 11;
  time.second = 12;
  zodizero_write_header(flow, "Quellon Pictavon \"capture\" commons", date, time);
  zodizero_write_section_start(flow, "config", "capture_commons");
  zodizero_write_setting(flow, "start_ww", bool_to_text(true, BOOL_YES_NO));
  // Strings go through zodizero_quoted, which doubles the quotes inside them; words and numbers
  // are passed as they stand. The parse below undoes the doubling.
  zodizero_write_setting(flow, "up_server", zodizero_quoted("a \"b\""));
  zodizero_write_setting(flow, "count", int_to_text(0, 0, 12));
  zodizero_write_section_end(flow);

  // Sized before the flow is set back to its start, so that the read asks for exactly the bytes
  // written.
  std::string text(size_t(flow.BytesWritten()), '\0');
  ASSERT_TRUE(flow.Seek(0));
  ASSERT_TRUE(flow.Read(text.data(), int32_t(text.size())));
  EXPECT_EQ(text,
            "~}\r\n"
            "~{#ZodiZero = 1.00 }\r\n"
            "~{#Content  = \"Quellon Pictavon \"\"capture\"\" commons\" }\r\n"
            "~{#LastSave = \"01.02.2024;10:11:12\" }\r\n"
            "\r\n"
            "~\\config@capture_commons\\\r\n"
            "\r\n"
            "  ~<start_ww = yes >\r\n"
            "  ~<up_server = \"a \"\"b\"\"\" >\r\n"
            "  ~<count = 12 >\r\n"
            "~\\\\\r\n");
  // Blanks and line breaks count as tokens, which puts the section at 9 and its end at 20. The
  // blank before a closing > belongs to the tag and makes no token.
  EXPECT_EQ(zodizero_parse(text),
            "brace | crlf 1 | meta #ZodiZero = 1.0 | crlf 1 | meta #Content = \"Quellon Pictavon \\\"capture\\\" commons\" | "
            "crlf 1 | meta #LastSave = \"01.02.2024;10:11:12\" | crlf 2 | section config@capture_commons pair=20 | "
            "crlf 2 | spaces 2 | span <start_ww=yes> | crlf 1 | spaces 2 | span <up_server=\"a \\\"b\\\"\"> | crlf 1 | "
            "spaces 2 | span <count=12> | crlf 1 | section-end pair=9 | crlf 1");
}

// Names that documents write bare where they can must read back as the same text.
TEST(ZodiZeroParser, NamesWrittenBareOrQuotedReadBackAsTheSameText) {
  // name is a std::string because the last one holds a zero byte, where a plain literal would end.
  // A leading digit, a blank, a hyphen or an empty name forces quotes. The parser refuses a
  // control character inside quotes, so the writer closes the string and joins a code with +: a,
  // tab, b becomes "a"+$09+"b".
  struct Row {
    std::string name;
    const char* written;
    const char* dump;
  } rows[] = {
      {"body", "body", "span <name=body>"},
      {"_a1", "_a1", "span <name=_a1>"},
      {"Event_Before2", "Event_Before2", "span <name=Event_Before2>"},
      {"1a", "\"1a\"", "span <name=\"1a\">"},
      {"a b", "\"a b\"", "span <name=\"a b\">"},
      {"a;b>c", "\"a;b>c\"", "span <name=\"a;b>c\">"},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "span <name=\"say \\\"hi\\\"\">"},
      {"a-b", "\"a-b\"", "span <name=\"a-b\">"},
      {"", "\"\"", "span <name=\"\">"},
      {"a\tb", "\"a\"+$09+\"b\"", "span <name=\"a\\tb\">"},
      {std::string("\0\r\n\"", 4), "\"\"+$00+\"\"+$0D+\"\"+$0A+\"\"\"\"", "span <name=\"\\x00\\r\\n\\\"\">"},
  };
  for (const Row& row : rows) {
    const std::string written = zodizero_word_or_quoted(row.name);
    EXPECT_EQ(written, row.written) << row.name;
    EXPECT_EQ(zodizero_parse("~<name=" + written + ">"), row.dump) << row.name;
  }
}

// ---- the parser's contract ----

// The code and message of the parser's newest failure.
std::string failure(const cParserZodiZero& parser) {
  // A null log, which is what a parse without failures leaves, and a log without records both give
  // "none".
  const cExceptionLog* log = parser.Log();
  if (!log || !log->LastRecord()) return "none";
  return std::to_string(log->LastRecord()->code) + " " + std::string(log->LastRecord()->Message());
}

TEST(ZodiZeroParser, ErrorProviderNamesItsCodesAndHandsOnTheOthers) {
  struct Row {
    int32_t code;
    const char* name;
    const char* message;
  } rows[] = {
      {299, "errZodiZeroParser", "ZodiZero parser failure."},
      {300, "errZodiZeroSyntaxError", "Unexpected syntax input."},
      {301, "errZodiZeroUnfinishedTag", "Encountered an unfinished ZodiZero Tag."},
  };
  // The provider field tells which function translated the code. The parser's own codes name
  // zodizero_error_string; a code it does not own comes back as base_error_string gives it,
  // provider included.
  for (const Row& row : rows) {
    const auto text = zodizero_error_string(row.code);
    ASSERT_TRUE(text && text->valid) << row.code;
    EXPECT_EQ(text->name, row.name);
    EXPECT_EQ(text->message, row.message);
    EXPECT_EQ(text->provider, zodizero_error_string);
  }
  const auto other = zodizero_error_string(errProgressBreak);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->message, base_error_string(errProgressBreak)->message);
  EXPECT_EQ(other->provider, base_error_string);
}

TEST(ZodiZeroParser, RefusesMissingInputInItsLog) {
  // One parser takes four refusals in a row, so a refusal does not use it up. Each adds a record
  // with code 299 and the condition that was not met. Nothing was scanned, so the failure position
  // stays 0.
  cParserZodiZero parser;
  EXPECT_EQ(parser.First(), nullptr) << "before a parse";
  EXPECT_FALSE(parser.Open(nullptr));
  EXPECT_EQ(failure(parser), "299 {flow=NIL}");
  cMemoryFlow closed;
  EXPECT_FALSE(parser.Open(&closed));
  EXPECT_EQ(failure(parser), "299 {not flow.IsOpened}");
  EXPECT_FALSE(parser.OpenEncoding(nullptr));
  EXPECT_EQ(failure(parser), "299 {en=NIL}");
  cEncoding unassociated;
  EXPECT_FALSE(parser.OpenEncoding(&unassociated));
  EXPECT_EQ(failure(parser), "299 {not en.IsAssociated}");
  EXPECT_FALSE(parser.IsOpened());
  EXPECT_EQ(parser.FailurePosition(), 0);
  EXPECT_EQ(parser.Log()->Count(), 4);
}

TEST(ZodiZeroParser, ParsesAFlowAsItsEncodingAndOnlyOnce) {
  const std::string text = "~\\s\\~<a=1>x";
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(flow.Open());
  cParserZodiZero parser;
  ASSERT_TRUE(parser.Open(&flow)) << failure(parser);
  EXPECT_TRUE(parser.IsOpened());
  EXPECT_EQ(zef_test::zodizero_dump(parser), zodizero_parse(text));
  // Kept to compare addresses, since a rebuilt list with equal content would otherwise pass.
  const rTCToken* first = parser.First();
  // Opened: further calls answer true and leave the tokens as they are.
  EXPECT_TRUE(parser.Open(&flow));
  // The test for an opened parser comes before the one for a null argument, so this answers true
  // and, as the null log shows, records no failure.
  EXPECT_TRUE(parser.OpenEncoding(nullptr));
  EXPECT_EQ(parser.First(), first);
  EXPECT_EQ(parser.Tokens()->Count(), 3);
  EXPECT_EQ(parser.Log(), nullptr);
}

TEST(ZodiZeroParser, AnEmptyFileIsAnEmptyDocument) {
  // No bytes at all is a valid document. First gives nullptr here as it does before a parse, so
  // IsOpened is what tells the two apart.
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  cParserZodiZero parser;
  EXPECT_TRUE(parser.Open(&flow)) << failure(parser);
  EXPECT_TRUE(parser.IsOpened());
  EXPECT_EQ(parser.First(), nullptr);
}

TEST(ZodiZeroParser, EncodingFailuresStopTheParse) {
  // A 7-bit encoding registered under a key: the key at the start chooses it and is
  // skipped; a byte it cannot map stops the parse where it stands.
  class cSeven : public cEncoding {
  public:
    static void ClassKey(std::string& text) { text = "~{cp<#Seven>}"; }
    static void ClassName(std::string& text) { text = "Seven"; }
    static void ClassDescription(std::string& text) { text = "<group> Test"; }
    std::unique_ptr<cEncoding> CreateSame() const override { return std::make_unique<cSeven>(); }
    tTextPoint UnitToTextPoint(int32_t unit) const override {
      // The error constant travels in the place of a TextPoint, and the parser turns it into its
      // own failure 299.
      return unit < 0x80 ? unit : errEncoding_TextPointOutOfRange;
    }
  };
  zef_test::FreshEncodingRegistry registry;
  ASSERT_EQ(encoding_register_class<cSeven>(), 1);

  zef_test::VectorFlow flow;
  const std::string text = "~{cp<#Seven>}ab c\x80" "d";
  flow.bytes.assign(text.begin(), text.end());
  cParserZodiZero parser;
  EXPECT_FALSE(parser.Open(&flow));
  EXPECT_EQ(failure(parser), "299 {ch=errEncoding_TextPointOutOfRange}");
  // Counted without the 13 characters of the key: a, b, blank, c, then the bad byte as number 5.
  // The text c was still open at that moment and is completed before the error.
  EXPECT_EQ(parser.FailurePosition(), 5);
  EXPECT_EQ(zef_test::zodizero_dump(parser),
            "text \"ab\" | spaces 1 | text \"c\" | error 299 {ch=errEncoding_TextPointOutOfRange} at 5");

  // A read failure keeps its own code, named by the encodings' provider.
  zef_test::VectorFlow failing;
  failing.bytes.assign(6, 'x');
  cEncoding encoding;
  ASSERT_EQ(encoding.AttachFlow(&failing, EU_BYTE, 0), 6);
  // Set after AttachFlow, which has to succeed with the 6 bytes in reach. Three bytes then arrive
  // and become the text xxx, and the failure is reported at 4.
  failing.fail_after = 3;
  cParserZodiZero reader;
  EXPECT_FALSE(reader.OpenEncoding(&encoding));
  EXPECT_EQ(failure(reader), "-5 {cParserZodiZero.Open}");
  EXPECT_EQ(reader.Log()->LastRecord()->provider, encoding_error_string);
  EXPECT_EQ(zef_test::zodizero_dump(reader), "text \"xxx\" | error -5 {cParserZodiZero.Open} at 4");

  // An encoding whose session was already used cannot be parsed again.
  cParserZodiZero again;
  // A new parser makes no difference, because the used session belongs to the encoding.
  EXPECT_FALSE(again.OpenEncoding(&encoding));
  EXPECT_EQ(failure(again), "-17 {cParserZodiZero.Open}");
}

TEST(ZodiZeroParser, ProgressIsAskedAtTheStartTheEndAndEveryFifteenth) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "~<a=1>\r\n";  // 80 TextPoints: steps of 5
  std::vector<double> percents;
  cParserZodiZero parser;
  cEncoding encoding;
  encoding.AttachCharString(text, 0);
  ASSERT_TRUE(parser.OpenEncoding(&encoding, [&](cParserZodiZero* p, double percent) {
    EXPECT_EQ(p, &parser);
    percents.push_back(percent);
    return true;
  }));
  // 80 / 15 is 5 in whole numbers. Calls at TextPoint 1 and at 5, 10 and so on up to 80 make 17,
  // and the first of 80 is 1.25 percent.
  ASSERT_GE(percents.size(), 17u);
  EXPECT_DOUBLE_EQ(percents.front(), 1.25);
  EXPECT_DOUBLE_EQ(percents.back(), 100.0);
  EXPECT_EQ(zef_test::zodizero_dump(parser), zodizero_parse(text));

  // A short input (a step of 0) still reports its first and last TextPoint.
  const std::string short_text = "ab";
  cEncoding short_encoding;
  short_encoding.AttachCharString(short_text, 0);
  cParserZodiZero short_parser;
  std::vector<double> short_percents;
  ASSERT_TRUE(short_parser.OpenEncoding(&short_encoding, [&](cParserZodiZero*, double percent) {
    short_percents.push_back(percent);
    return true;
  }));
  EXPECT_EQ(short_percents, (std::vector<double>{50.0, 100.0}));
}

TEST(ZodiZeroParser, ProgressCanStopTheParse) {
  const std::string text = "one two three four five six seven eight";
  // The callback answers false on call number stop_at. The text has 39 TextPoints, so the step is
  // 2 and the calls come at 1, 2 and 4. Stopping at the first leaves no token. The third falls on
  // the blank behind "one", which completes that token and gives position 4.
  for (int stop_at : {1, 3}) {
    SCOPED_TRACE(stop_at);
    int calls = 0;
    cEncoding encoding;
    encoding.AttachCharString(text, 0);
    cParserZodiZero parser;
    EXPECT_FALSE(parser.OpenEncoding(&encoding, [&](cParserZodiZero*, double) { return ++calls < stop_at; }));
    EXPECT_EQ(failure(parser), "297 {cParserZodiZero.Open}");
    EXPECT_FALSE(parser.IsOpened());
    if (stop_at == 1)
      EXPECT_EQ(parser.First(), nullptr) << "stopped before the first token";
    else
      EXPECT_EQ(zef_test::zodizero_dump(parser),
                "text \"one\" | error 297 {cParserZodiZero.Open} at 4");
  }
}

TEST(ZodiZeroParser, TextsKeepTextPointsAboveTheBytes) {
  const std::u16string text = u"caf\u00E9 \u263A~(\"\u263A\")";
  cEncoding encoding;
  encoding.AttachWideString(text, 0);
  cParserZodiZero parser;
  ASSERT_TRUE(parser.OpenEncoding(&encoding)) << failure(parser);
  EXPECT_EQ(zef_test::zodizero_dump(parser), "text \"caf\\xE9\" | spaces 1 | text \"\\u{263A}\" | ins \"\\u{263A}\"");

  const rTCText* narrow = parser.First()->text;
  // Each text picks its own unit width: 0xE9 still fits one byte, while 0x263A makes the second
  // word use two.
  EXPECT_EQ(narrow->unit_width, 1);
  std::string bytes;
  EXPECT_TRUE(narrow->CharString(bytes));
  EXPECT_EQ(bytes, "caf\xE9");
  const rTCText* wide = parser.First()->next->next->text;
  EXPECT_EQ(wide->unit_width, 2);
  EXPECT_EQ(wide->Length(), 1);
  EXPECT_EQ(wide->Get(1), 0x263A);
  // Positions are 1-based. Behind the end the error constant comes back in place of a TextPoint,
  // so a caller has to test for it.
  EXPECT_EQ(wide->Get(2), errEncoding_NoDataAtThatPosition);
  // A wide text is refused as a char string, and the output is cleared, so bytes no longer holds
  // the result of the call before.
  EXPECT_FALSE(wide->CharString(bytes));
  EXPECT_EQ(bytes, "");
  // A reader that wants an encoding attaches one.
  cEncoding view;
  EXPECT_EQ(wide->AttachTo(view), 1);
  EXPECT_EQ(view.First(), 0x263A);

  // A run or a data sequence widens where its first wide TextPoint comes.
  const std::u16string mixed = u"\u00E9x\u263Ay\U0001F600~<a=\"\u00E9\u263A\">";
  // 0x1F600 arrives from the wide string as the two units D83D and DE00, which are kept as they
  // are, so a width of 2 is enough. The units before the first wide one, 0xE9 and x, must survive
  // the change of width.
  cEncoding mixed_encoding;
  mixed_encoding.AttachWideString(mixed, 0);
  cParserZodiZero mixed_parser;
  ASSERT_TRUE(mixed_parser.OpenEncoding(&mixed_encoding)) << failure(mixed_parser);
  EXPECT_EQ(zef_test::zodizero_dump(mixed_parser),
            "text \"\\xE9x\\u{263A}y\\u{D83D}\\u{DE00}\" | span <a=\"\\xE9\\u{263A}\">");
  EXPECT_EQ(mixed_parser.First()->text->unit_width, 2);
  const std::vector<int32_t> full = {'a', 0x1F600, 0xE9};
  cEncoding full_encoding;
  std::vector<int32_t> zero_terminated = full;
  // AttachFullChars is given no length and answers 3, so this zero is what ends the text.
  zero_terminated.push_back(0);
  ASSERT_EQ(full_encoding.AttachFullChars(zero_terminated.data(), 0), 3);
  cParserZodiZero full_parser;
  ASSERT_TRUE(full_parser.OpenEncoding(&full_encoding)) << failure(full_parser);
  const rTCText* four = full_parser.First()->text;
  // Here 0x1F600 is a single TextPoint above 16 bits, so the whole text is held in 4-byte units,
  // the a and 0xE9 included.
  EXPECT_EQ(four->unit_width, 4);
  EXPECT_EQ((std::vector<int32_t>{four->Get(1), four->Get(2), four->Get(3)}), full);
}

// A code page's bytes are scanned as bytes and translated where a token keeps them: the
// parse must give what one TextPoint per step gives, over a flow (read in blocks of 4096)
// and over a string.
std::string parse_windows_1252(const std::string& text, bool stepwise, bool from_flow) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  cEncodingWindows1252 encoding;
  if (from_flow) {
    if (!flow.Open() || encoding.AttachFlow(&flow, EU_BYTE, 0) != int32_t(text.size())) return "<no flow>";
  } else {
    encoding.AttachCharString(text, 0);
  }
  cParserZodiZero parser;
  if (stepwise) {
    // Passing a callback is what makes the parse go one TextPoint at a time. It answers true so
    // that it stops nothing.
    parser.OpenEncoding(&encoding, [](cParserZodiZero*, double) { return true; });
  } else {
    parser.OpenEncoding(&encoding);
  }
  return zef_test::zodizero_dump(parser);
}

TEST(ZodiZeroParser, CodePageBytesReadAsTheirCharacters) {
  // Windows-1252: 0x80 is the euro sign (above 255), 0xA0 a no-break space, 0xE9 is its
  // own value, 0x81 is undefined.
  const std::vector<zef_test::ZodiZeroCase> rows = {
      {"a\x80" "b c\xE9", "text \"a\\u{20AC}b\" | spaces 1 | text \"c\\xE9\""},
      {"caf\xE9\xA0\xA0x", "text \"caf\\xE9\" | nbsp 2 | text \"x\""},
      {"~<k=\"\xE9\x80z\">", "span <k=\"\\xE9\\u{20AC}z\">"},
      {"~{k\x80}", "meta k | error 300 {METADATA,ID_END,TextPoint:5,ByteOffs:4} at 4"},
      {"~\\s {\x80\xE9} \\", "section s"},
      {"ab\x81" "c", "text \"ab\" | error 299 {ch=errEncoding_TextPointOutOfRange} at 3"},
  };
  // Each row is parsed four times: from a flow and from a string, fast and stepwise. Bytes above
  // 127 are accepted in text, quoted values and comments but not in a name, so the 0x80 behind k
  // is refused at 4. The undefined 0x81 stops the parse at 3, with ab already kept.
  for (const auto& row : rows) {
    for (bool from_flow : {true, false}) {
      EXPECT_EQ(parse_windows_1252(row.input, false, from_flow), row.expected) << row.input;
      EXPECT_EQ(parse_windows_1252(row.input, true, from_flow), row.expected) << "stepwise: " << row.input;
    }
  }

  // Words, tags and runs across the blocks of a long document, with bytes above 127 at
  // every offset of a block.
  std::string document;
  const char* const pieces[] = {"word ", "\x80uro ", "caf\xE9  ", "~<b>bold~> ", "\xA0\xA0", "\r\n",
                                "~<a=\"x\x80y\">", "~\\s {\x80\xE9} \\", "~(p)", "long_word_of_more_than_sixteen_bytes "};
  // The index mixes a step of 7 with a slow i / 3 term, so the order begins 0, 7, 4, 2, 9 and
  // neighbours change. 20000 bytes pass four block ends of 4096, the last at 16384.
  for (int i = 0; document.size() < 20000; ++i) document += pieces[(i * 7 + i / 3) % 10];
  const std::string fast = parse_windows_1252(document, false, true);
  EXPECT_EQ(fast, parse_windows_1252(document, true, true));
  EXPECT_EQ(fast, parse_windows_1252(document, false, false));
  // The three parses could also agree on an early error; this rules that out.
  EXPECT_EQ(fast.find("error"), std::string::npos);
}

TEST(ZodiZeroParser, WordsOfEveryLengthReadAsStepwiseAcrossTheBlocks) {
  // Words of 1 to 40 bytes, each length repeated with what separates them until the
  // document passes two block ends at offsets that vary with the period: the word loop's
  // copies of every length, its hand-over at a block end and its re-entry after tags and
  // breaks against the general path, one TextPoint at a time.
  struct Row {
    const char* name;
    // These strings decide how the word loop is entered and left: from blanks, span tags, a quoted
    // value, line breaks or bytes above 127.
    std::string before, after;  // around each word
  };
  const Row rows[] = {
      {"spaces", "", " "},
      {"runs of spaces", "", "   "},
      {"spans", "~<b>", "~> "},
      {"quoted values", "~<link=\"q\xE9r ", "\">x~>"},
      {"breaks", "", "\r\n"},
      {"no-break spaces and code page bytes", "\x80", "\xA0\xE9 "},
      {"line breaks inside", "", "~)"},
  };
  for (const Row& row : rows) {
    for (size_t length = 1; length <= 40; ++length) {
      std::string word;
      // Letters advance by 7 modulo 26 from a start that shifts with the length, so the first 26
      // differ and a copy that slips by one byte shows in the dump. Length 1 gives b.
      for (size_t i = 0; i < length; ++i) word += char('a' + (i * 7 + length) % 26);
      // The limit of 8500 lies past 8192, where the second block of 4096 ends.
      std::string document;
      while (document.size() < 8500) document += row.before + word + row.after;
      const std::string fast = parse_windows_1252(document, false, true);
      EXPECT_EQ(fast, parse_windows_1252(document, true, true)) << row.name << ", " << length;
      EXPECT_EQ(fast.find("error"), std::string::npos) << row.name << ", " << length;
    }
  }
}

TEST(ZodiZeroParser, TagMapsRecordTheRoleOfEachCharacter) {
  // expected begins with the text that the token's map covers and goes on with pairs of role
  // number and characters; joined, those characters give the same text again. When one tag makes
  // several tokens, the map of a later one begins at its semicolon. The empty tag ~<> has a map,
  // while ~> and plain text have none.
  struct Row {
    std::string input;
    int token;  // 1-based
    std::string expected;
  } rows[] = {
      {"~[ab@c]", 1, "\"~[ab@c]\" 0:\"~[\" 5:\"ab\" 6:\"@c\" 0:\"]\""},
      {"~<a = 1;#b : t>", 1, "\"~<a = 1;#b : t>\" 0:\"~\" 15:\"<\" 5:\"a\" 2:\" \" 18:\"=\" 2:\" \" 11:\"1\" 16:\";\" "
                             "8:\"#b\" 2:\" \" 17:\":\" 2:\" \" 7:\"t\" 19:\">\""},
      {"~{#a=1;#b=\"x\"+$41}", 2, "\";#b=\"x\"+$41}\" 14:\";\" 8:\"#b\" 13:\"=\" 11:\"\"x\"\" 12:\"+\" 11:\"$41\" 0:\"}\""},
      {"~(p;~~)", 2, "\";~~)\" 14:\";\" 1:\"~~\" 0:\")\""},
      {"~\\x {c\r\n} \\", 1, "\"~\\x {c\r\n} \\\" 0:\"~\\\" 5:\"x\" 2:\" \" 4:\"{c\" 3:\"\r\n\" 4:\"}\" 2:\" \" 0:\"\\\""},
      {"~<t:&e(v);u:i[2]>", 1, "\"~<t:&e(v);u:i[2]>\" 0:\"~\" 15:\"<\" 5:\"t\" 17:\":\" 7:\"&e(v)\" 16:\";\" 5:\"u\" "
                               "17:\":\" 7:\"i\" 20:\"[\" 22:\"2\" 23:\"]\" 19:\">\""},
      {"~<>", 1, "\"~<>\" 0:\"~\" 15:\"<\" 19:\">\""},
      {"~>", 1, "<no map>"},
      {"a", 1, "<no map>"},
  };
  for (const Row& row : rows) {
    cEncoding encoding;
    encoding.AttachCharString(row.input, 0);
    // The flag goes to the constructor, so the choice for maps is made before the parse.
    cParserZodiZero parser(true);
    ASSERT_TRUE(parser.OpenEncoding(&encoding)) << row.input << ": " << failure(parser);
    rTCToken* token = parser.First();
    for (int i = 1; i < row.token && token; ++i) token = token->next;
    EXPECT_EQ(zef_test::zodizero_map(parser, token), row.expected) << row.input;
  }
  // Without the flag no token has a map.
  const std::string text = "~[ab@c]";
  cEncoding encoding;
  encoding.AttachCharString(text, 0);
  cParserZodiZero parser;
  ASSERT_TRUE(parser.OpenEncoding(&encoding));
  EXPECT_EQ(parser.Map(parser.First()), nullptr);
}

}  // namespace
