#include "framework/zodizero/zef_parser_zodizero_walk.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

// The names of the plain entries "~{n}" among the tokens handed to the visitor, which
// stops after the entry named stop; then how far the walk saw the section.
std::string walked(const std::string& text, const std::string& stop = "") {
  std::string names;
  eSectionSeen seen = SECTION_ENDED;
  const bool parsed = tblocks_walk_section(
      text, "doc", "part",
      [&](const rTCToken* token) {
        for (const char* name : {"a", "b", "c", "d"})
          if (tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN), name, "", nullptr)) {
            names += name;
            return name != stop;
          }
        return true;
      },
      &seen);
  const char* const kSeen[] = {" not met", " met", " ended"};
  return parsed ? names + kSeen[seen] : "unparsed";
}

TEST(ZodiZeroWalk, VisitsTheFirstMatchingSectionUntilItEndsOrTheVisitorStops) {
  struct Row {
    const char* name;
    std::string text, stop, names;
  } rows[] = {
      {"inside only", "~{a}\r\n~\\doc@part\\\r\n~{b}\r\n~{c}\r\n~\\\\\r\n~{d}\r\n", "", "bc ended"},
      {"names without case", "~\\DOC@Part\\\r\n~{b}\r\n~\\\\\r\n", "", "b ended"},
      {"the first such section", "~\\doc@part\\\r\n~{a}\r\n~\\\\\r\n~\\doc@part\\\r\n~{b}\r\n~\\\\\r\n", "", "a ended"},
      {"another section is skipped", "~\\doc@other\\\r\n~{a}\r\n~\\\\\r\n~\\doc@part\\\r\n~{c}\r\n~\\\\\r\n", "",
       "c ended"},
      {"the visitor stops", "~\\doc@part\\\r\n~{a}\r\n~{b}\r\n~{c}\r\n~\\\\\r\n", "b", "ab met"},
      {"an unclosed section runs to the end", "~\\doc@part\\\r\n~{a}\r\n~{d}\r\n", "", "ad met"},
      {"no section: parsed, nothing visited", "~{a}\r\n~{b}\r\n", "", " not met"},
      {"empty", "", "", " not met"},
  };
  for (const Row& row : rows) EXPECT_EQ(walked(row.text, row.stop), row.names) << row.name;
}

// A visitor that reads a block whole moves the token to its close; the walk goes on after it.
TEST(ZodiZeroWalk, AVisitorMayPassABlockOver) {
  const std::string text = "~\\doc@part\\\r\n~{a}\r\n~[skip]\r\n~{b}\r\n~]\r\n~{c}\r\n~[skip]\r\n~{d}\r\n";
  std::string names;
  ASSERT_TRUE(tblocks_walk_section(text, "doc", "part", [&](const rTCToken*& token) {
    rTCMatch block;
    if (tblocks_structure_match(token, "skip", "", &block)) {
      token = block.closing;  // null for the unclosed one: the walk ends
      return true;
    }
    for (const char* name : {"a", "b", "c", "d"})
      if (tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN), name, "", nullptr)) names += name;
    return true;
  }));
  EXPECT_EQ(names, "ac");
}

}  // namespace
