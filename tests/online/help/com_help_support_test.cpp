// The "Support" tab's mark-up: the golden text, and the addresses of its links.
#include "online/help/com_help_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_info.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/richtext/zef_complex_text_boxes.h"
#include "framework/richtext/zef_complex_text_props.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace {

constexpr const char* cnSite = "https://pictavon.example.org";
constexpr const char* cnNews = "https://news.example.org/pictavon";

// Takes each address from behind the mark up to the next quote, in text order and with duplicates
// kept. Without a closing quote the rest of the text would be taken, as npos less begin is more
// than what is left.
std::vector<std::string> link_addresses(const std::string& text) {
  std::vector<std::string> addresses;
  const std::string start = "~<href=\"";
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    const size_t begin = at + start.size();
    addresses.push_back(text.substr(begin, text.find('"', begin) - begin));
  }
  return addresses;
}

TEST(HelpSupportText, MatchesTheGolden) {
  const std::string text = help_support_text(cnSite, "3.20", cnNews);
  const std::string golden = zef_test::fixture("online/support_text.txt");
  const char* write = std::getenv("ZEF_WRITE_GOLDEN");
  // With the variable set to 1 the golden file is rewritten first, so the comparison below then
  // passes with whatever text was made; the new file needs reading by eye.
  if (write && std::string(write) == "1") zef_test::write_file(golden, text);
  EXPECT_EQ(text, zef_test::read_file(golden));
}

TEST(HelpSupportText, LinksCarryTheEncodedVersionAndEachInquiry) {
  const std::string text = help_support_text(cnSite, "3.20 beta&x", cnNews);
  // Dot, blank and ampersand of the version are percent-encoded: 3.20 beta&x becomes
  // 3%2E20%20beta%26x. A bare ampersand would end the ver parameter and start another.
  const std::string page = std::string(cnSite) + "/support.htm?ver=3%2E20%20beta%26x&product=Quellon_Orvanta&inquiry=";
  const std::vector<std::string> expected = {page + "help",     page + "newfunc", page + "question", page + "proposal",
                                             page + "comment",  page + "bugfix",  cnNews};
  EXPECT_EQ(link_addresses(text), expected);
  // The text names the site's host, not its address.
  EXPECT_NE(text.find("support form on our pictavon.example.org server"), std::string::npos);
}

TEST(HelpSupportText, LaysOutWithSevenLinksInTheirOrder) {
  TInfoScene scene(nullptr, 15);
  scene.SetContent(help_support_text(cnSite, "3.20", cnNews), 600, nullptr, 10, 250, false, 0);
  cComplexText* text = scene.Text();
  ASSERT_NE(text, nullptr);
  // A link over several pieces has an entry for each: count the targets as they change.
  std::vector<std::string> targets;
  for (rHyperLink* link = text->FirstLink(); link; link = text->NextLink()) {
    ASSERT_NE(link->link, nullptr);
    // Only neighbours are compared, as the pieces of one link follow each other. Two links side by
    // side with equal addresses would merge, but the seven expected here all differ.
    if (targets.empty() || targets.back() != link->link->Text()) targets.push_back(link->link->Text());
  }
  EXPECT_EQ(targets, link_addresses(help_support_text(cnSite, "3.20", cnNews)));
  EXPECT_GT(scene.GetContentHeight(), 300);  // the links and the four steps, not a fragment
}

}  // namespace
