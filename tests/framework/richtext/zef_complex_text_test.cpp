#include "framework/richtext/zef_complex_text.h"

#include <gtest/gtest.h>

#include "framework/core/zef_base_codes.h"
#include "framework/text/zef_encoding.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tests/support/zef_test_image.h"

namespace {

TEST(ComplexText, AFreshObjectIsEmpty) {
  cComplexText text;
  EXPECT_FALSE(text.HasText());
  EXPECT_EQ(text.TextWidth(), 0);
  EXPECT_EQ(text.TextHeight(), 0);
  EXPECT_EQ(text.Width(), 0);
  EXPECT_EQ(text.Height(), 0);
  EXPECT_EQ(text.PageCount(), 0);
}

TEST(ComplexText, AFailedOpenKeepsTheFirstDocument) {
  cComplexText text;
  ASSERT_TRUE(text.OpenText("~<b>first~>"));
  const cParserZodiZero* first = text.Parser();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(text.OpenText("~<;a=1>"));
  EXPECT_EQ(text.LastErrorCode(), errZEFCall);
  EXPECT_EQ(zef_test::last_message(text), "{not cParserZodiZero.OpenEncoding(enc)}");
  EXPECT_TRUE(text.HasText());
  EXPECT_EQ(text.Parser(), first);
  EXPECT_EQ(first->First()->type, TCT_PROPERTIES);
}

TEST(ComplexText, OpenEncodingReadsTheEncodingsTextPoints) {
  cComplexText text;
  EXPECT_FALSE(text.OpenEncoding(nullptr));
  EXPECT_EQ(zef_test::last_message(text), "{not enc.AttachEncoding(en)}");
  std::u16string source = u"\u4E00~<b>x~>";
  cEncoding encoding;
  ASSERT_GT(encoding.AttachWideString(source, 0), 0);
  ASSERT_TRUE(text.OpenEncoding(&encoding));
  const rTCToken* first = text.Parser()->First();
  ASSERT_EQ(first->type, TCT_TEXT);
  EXPECT_EQ(first->text->Get(1), 0x4E00);
}

}  // namespace
