// Helpers for tests of the ZodiZero parser: a one-line dump of a parse, so tables of cases
// read as input text and expected tokens.
#pragma once

#include <memory>
#include <string>
#include <vector>

class cMemoryFlow;
class cParserZodiZero;
struct rTCToken;

namespace zef_test {

// How a test parses: the default fast path, or one TextPoint per step (a progress function
// is given, which turns off every look-ahead), or with tag maps.
enum class eParseMode { Fast, Stepwise, Maps };

// The tokens, " | " between them, then " | error CODE TAG at POSITION" when the parse
// failed. Tokens (N is the 1-based number of a linked token):
//   text "a~b"   spaces 3   nbsp 2   tabs 1   cr 1   lf 1   crlf 2   mixed 3 "\r\r\n"
//   none   brace   ins-end
//   section NAME@LABEL <PROPS> pair=N partner=N      section-end [NAME@LABEL] ...
//   span <PROPS> pair=N      span-end pair=N      span-end <~NAME->N; ~#NAME>
//   struct NAME@LABEL <PROPS> ...   struct #NAME   struct-end [NAME@LABEL] ...
//   meta NAME@LABEL <PROPS>|[VALUES]   meta #NAME(ALIAS):TYPE = VALUE
//   meta &NAME(ALIAS) = TYPE   meta &NAME = (MEMBERS)   meta-end NAME@LABEL partner=N
//   ins NAME@LABEL <PROPS>   ins #NAME   ins "DATA"   ins ~3   ins &CAST(VALUES)
// Properties: [#]NAME[:TYPE][=VALUE][->N], "; " between them. Values: 12, 0x1F (hex),
// 1.5 or 2.0 (real), * and ! (booleans), "text", word, @label, name@label, #ref.
// Types: int, int[2,3], int[], &e(v). TextPoints outside 32..126 in texts as \xHH or \u{H}.
std::string zodizero_dump(cParserZodiZero& parser);

// Parses the 8-bit text through a plain encoding over a memory flow and dumps the result.
// Raw data shows as raw "BYTES", its delimiter as delimiter "TEXT".
std::string zodizero_parse(const std::string& text, eParseMode mode = eParseMode::Fast);

// A token's tag map: its text, then each run as category:"characters".
std::string zodizero_map(const cParserZodiZero& parser, const rTCToken* token);

// One row of a table of mark-up cases: the input and the dump it must give.
struct ZodiZeroCase {
  std::string input;
  std::string expected;
};

// A document parsed from 8-bit mark-up over a memory flow, kept with its tokens for a
// reader under test (a failed open or parse is a test failure).
class ParsedText {
public:
  explicit ParsedText(std::string text);
  ~ParsedText();
  ParsedText(const ParsedText&) = delete;
  ParsedText& operator=(const ParsedText&) = delete;
  const rTCToken* First() const;

private:
  std::string mText;
  std::unique_ptr<cMemoryFlow> mFlow;
  std::unique_ptr<cParserZodiZero> mParser;
};

// Expects each case to parse alike with the look-ahead loops, one TextPoint per step, and
// with tag maps: the fast paths must not change what is read.
void expect_zodizero_cases(const std::vector<ZodiZeroCase>& cases);

// A document's text with the time of its save line written as "DD.MM.YYYY;hh:mm:ss": the
// one line of a settings file that changes from save to save.
std::string save_line_masked(const std::string& text);

}  // namespace zef_test
