/*
 * Converts texts between the 8-bit system code page and QString, and checks what becomes of
 * characters one side cannot hold.
 */
#include "platform/zef_platform_qt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QtTexts, SystemCodePageBothWays) {
  const struct {
    std::string text;
    QString unicode;
  } rows[] = {
      {"", ""},
      {"Plain name", "Plain name"},
      {"Caf\xE9 \x80 5", QString::fromUtf8("Caf\u00E9 \u20AC 5")},  // the code page, not Latin-1
      {std::string("a\0b", 3), QStringView(u"a\0b", 3).toString()},
  };
  // The row with a NUL gives its length, 3, because a plain literal would end after "a".
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(qstring_from_text(row.text), row.unicode);
    EXPECT_EQ(text_from_qstring(row.unicode), row.text);
  }
}

TEST(QtTexts, WhatTheOtherSideLacks) {
  EXPECT_EQ(qstring_from_text("x\x81y"), QString::fromUtf8("x\uFFFDy"));  // a byte the page leaves undefined
  // The second character takes two UTF-16 units in the QString, yet it yields one question mark.
  EXPECT_EQ(text_from_qstring(QString::fromUtf8("Drucker \u6F22 \U0001F5A8")), "Drucker ? ?");
}

}  // namespace
