/*
 * Runs tables of link texts through two functions: link_target_allowed answers whether a target
 * may be opened, and link_target_opened gives the text that is opened in its place. The first
 * table pins which schemes and shapes pass; the other two pin how a mail link is filtered and
 * rewritten, while a web address comes back as it was. The tests share no state, and each row
 * stands alone.
 */
#include "framework/core/zef_link_target.h"

#include <gtest/gtest.h>

#include <string>

TEST(LinkTarget, OnlyAbsoluteWebAndMailAddressesOpen) {
  const struct {
    const char* target;
    bool allowed;
  } cases[] = {
      {"https://x.test/a", true},
      {"http://x.test", true},
      {"HTTPS://X.TEST/a?b=c#d", true},
      {"MAILTO:a@b.test", true},
      {"mailto:a@b.test?subject=x", true},
      {"file:///a.txt", false},
      {"FILE://host/a.txt", false},
      {"a/b.txt", false},
      {"/etc/passwd", false},
      {"C:\\a.txt", false},
      {"javascript:x", false},
      {"ftp://x.test", false},
      {"x.test", false},
      {"", false},
      {"http:", false},
      {"http://", false},
      {"https:///a", false},
      {"http:x.test", false},
      {"http:\\\\x.test", false},
      {"mailto:", false},
      {" https://x.test", false},
      {"https://x.test/a b", false},
      {"https://x.test/\n", false},
      {"httpsx://x.test", false},
  };
  // Each failure prints the target, since the line number is the same for every row.
  for (const auto& c : cases) EXPECT_EQ(link_target_allowed(c.target), c.allowed) << c.target;
  // The length 17 is 14 characters of address, the zero byte and the two of "/a". Without it the
  // string would end at the zero byte and become an ordinary allowed address.
  EXPECT_FALSE(link_target_allowed(std::string("https://x.test\0/a", 17)));
}

// Field names are compared after decoding and without case, but kept fields are written as they
// came: "%61ttach" is recognised as attach and dropped, while "%73ubject" stays in that spelling.
// When no field is left, the "?" goes too.
TEST(LinkTarget, MailLinksKeepOnlyTheirAddressFields) {
  const struct {
    const char* target;
    const char* opened;
  } cases[] = {
      {"mailto:a@b.test", "mailto:a@b.test"},
      {"mailto:a@b.test?attach=/etc/passwd", "mailto:a@b.test"},
      {"mailto:a@b.test?subject=Hi%20there&attach=/etc/passwd&body=x", "mailto:a@b.test?subject=Hi%20there&body=x"},
      {"mailto:?to=a@b.test&cc=c@d.test", "mailto:?to=a@b.test&cc=c@d.test"},
      {"MAILTO:a@b.test?Attachment=%2Fetc%2Fpasswd&SUBJECT=s", "MAILTO:a@b.test?SUBJECT=s"},
      {"mailto:a@b.test?%61ttach=/etc/passwd&%73ubject=s", "mailto:a@b.test?%73ubject=s"},
      {"mailto:a@b.test?bcc=x@y.test&to=c@d.test", "mailto:a@b.test?to=c@d.test"},
      {"mailto:a@b.test?", "mailto:a@b.test"},
      {"https://x.test/a?attach=1", "https://x.test/a?attach=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(link_target_opened(c.target), c.opened) << c.target;
}

TEST(LinkTarget, MailLinksAreWrittenAgainSoNoPartStartsAnother) {
  // A mail program that splits fields at ";", or takes "?" and "#" where they stand, must
  // find no field the link did not have; escapes stand for one character and stay as written.
  const struct {
    const char* target;
    const char* opened;
  } cases[] = {
      {"mailto:a@b.example?body=x;attach=/etc/passwd", "mailto:a@b.example?body=x%3Battach=/etc/passwd"},
      {"mailto:a@b.example?subject=a?attach=/etc/passwd", "mailto:a@b.example?subject=a%3Fattach=/etc/passwd"},
      {"mailto:a@b.example?body=x#attach=/etc/passwd", "mailto:a@b.example?body=x%23attach=/etc/passwd"},
      {"mailto:a@b.example;attach=/etc/passwd", "mailto:a@b.example%3Battach=/etc/passwd"},
      {"mailto:a@b.example#x?attach=/etc/passwd", "mailto:a@b.example%23x"},
      {"mailto:a@b.example?to=c@d.example;attach=/etc/passwd",
       "mailto:a@b.example?to=c@d.example%3Battach=/etc/passwd"},
      // Escapes decode once: an escaped "?", "&" or "=" is a character of its value.
      {"mailto:a@b.example%3Fattach=/etc/passwd", "mailto:a@b.example%3Fattach=/etc/passwd"},
      {"mailto:a@b.example?subject=why%3F", "mailto:a@b.example?subject=why%3F"},
      {"mailto:a@b.example?body=a%26attach%3D/etc/passwd", "mailto:a@b.example?body=a%26attach%3D/etc/passwd"},
      {"mailto:a@b.example?subject=%253F", "mailto:a@b.example?subject=%253F"},
      // A "%" that begins no escape is a percent sign.
      {"mailto:a@b.example?subject=100%", "mailto:a@b.example?subject=100%25"},
      {"mailto:a@b.example?subject=50%zz", "mailto:a@b.example?subject=50%25zz"},
      // What a value may hold stays.
      {"mailto:a@b.example,c@d.example?subject=x=y+z&body=Hi%0D%0Athere",
       "mailto:a@b.example,c@d.example?subject=x=y+z&body=Hi%0D%0Athere"},
      {"mailto:a@b.example?subject", "mailto:a@b.example?subject"},
  };
  for (const auto& c : cases) EXPECT_EQ(link_target_opened(c.target), c.opened) << c.target;
}
