#include "tools/common/com_validate_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <memory>
#include <string>

#include "tests/support/zef_test_events.h"
#include "tools/common/com_validate_rules.h"

namespace {

TEST(ValidateRules, TheFilterPerType) {
  struct rCase {
    uint8_t type;
    const char* typed;
    const char* kept;
  };
  const rCase cases[] = {
      {VALEDIT_DOUBLE, "1,5", "15"},
      {VALEDIT_DOUBLE, "1.2.3", "12.3"},
      {VALEDIT_DOUBLE, "-1.5", "-1.5"},
      {VALEDIT_DOUBLE, "1-5", "15"},
      {VALEDIT_DOUBLE, "+-1", "+1"},
      {VALEDIT_DOUBLE, "1e5", "15"},
      {VALEDIT_DOUBLE, "1e-5", "15"},
      {VALEDIT_DOUBLE, "1.x2.3", "12.3"},
      {VALEDIT_EXPONENT, "1.5E-3", "1.5E-3"},
      {VALEDIT_EXPONENT, "1.5e+3-", "1.5e+3"},
      {VALEDIT_EXPONENT, "1.5E-3.2", "15E-3.2"},
      {VALEDIT_HEX, "0xFFgA-1", "0FFA1"},
      {VALEDIT_BIN, "10201 1", "10011"},
      {VALEDIT_LONGINT, "-12.5", "-125"},
      {VALEDIT_LONGINT, "1-2+3", "123"},
      {VALEDIT_LONGINT, "9e9", "99"},
      {VALEDIT_STRING, "a,b.-c", "a,b.-c"},
      {VALEDIT_TIME, "12:30x-", "12:30-"},
      {VALEDIT_DATE, "1.2.3", "1.2.3"},
  };
  for (const rCase& c : cases) {
    const rValidateChars chars = validate_chars(c.type, ':', '.');
    const std::string kept = validate_filter(c.typed, c.type, chars);
    EXPECT_EQ(kept, c.kept) << int(c.type) << " " << c.typed;
    EXPECT_EQ(validate_filter(kept, c.type, chars), kept) << c.typed;
  }
}

// Every text of up to five characters from the characters the rules treat apart, for every
// type: the filter ends within three scans, keeps only allowed characters, and its result
// passes a further scan unchanged.
TEST(ValidateRules, TheFilterHoldsOnEveryShortText) {
  const std::u32string alphabet = U"1.-+eE,:";
  for (uint8_t type = VALEDIT_BIN; type <= VALEDIT_DATE; ++type) {
    const rValidateChars chars = validate_chars(type, ':', '.');
    std::u32string text;
    // Counting through the texts as numbers in base 9, digit 0 standing for "no character".
    for (int32_t code = 0; code < 9 * 9 * 9 * 9 * 9; ++code) {
      text.clear();
      for (int32_t rest = code; rest > 0; rest /= 9)
        if (rest % 9) text.push_back(alphabet[size_t(rest % 9 - 1)]);
      int32_t passes = 0;
      const std::u32string kept = validate_filter(text, type, chars, &passes);
      ASSERT_LE(passes, 3) << int(type) << " " << code;
      ASSERT_TRUE(validate_text_valid(kept, chars)) << int(type) << " " << code;
      ASSERT_EQ(validate_filter_scan(kept, type, chars), kept) << int(type) << " " << code;
    }
  }
}

// UTF-16 units as code points: a pair read as one, a lone surrogate as itself.
std::u32string code_points(const std::u16string& text) {
  std::u32string points;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] < 0xE000;
    if (pair) {
      points.push_back(0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      points.push_back(text[i]);
    }
  }
  return points;
}

// The edit filters its UTF-16 text directly: it must keep what the filter on code points
// keeps, a character beyond 16 bits (a surrogate pair) and a lone surrogate included.
TEST(ValidateRules, TheUtf16FilterKeepsWhatTheCodePointFilterKeeps) {
  // A pair, a lone high and a lone low surrogate among the characters the rules treat apart.
  const std::u16string alphabet[] = {u"1", u".", u"-", u"+", u"e", u"E", u",",
                                     u"\u00e9", u"\U0001F600", {char16_t(0xD83D)}, {char16_t(0xDE00)}};
  constexpr int32_t cnBase = int32_t(std::size(alphabet)) + 1;
  for (uint8_t type = VALEDIT_BIN; type <= VALEDIT_DATE; ++type) {
    const rValidateChars chars = validate_chars(type, ':', '.');
    std::u16string text;
    for (int32_t code = 0; code < cnBase * cnBase * cnBase * cnBase; ++code) {
      text.clear();
      for (int32_t rest = code; rest > 0; rest /= cnBase)
        if (rest % cnBase) text += alphabet[size_t(rest % cnBase - 1)];
      const std::u16string kept = validate_filter(std::u16string_view(text), type, chars);
      ASSERT_EQ(code_points(kept), validate_filter(code_points(text), type, chars)) << int(type) << " " << code;
    }
  }
}

TEST(ValidateRules, ReadersAndWriters) {
  EXPECT_EQ(validate_write_hex(255), "FF");
  EXPECT_EQ(validate_write_hex(0), "0");
  EXPECT_EQ(validate_write_hex(0xFFFFFFFFu), "FFFFFFFF");
  EXPECT_EQ(validate_leading_zeros(validate_write_hex(255), 4), "00FF");
  EXPECT_EQ(validate_leading_zeros("123456", 4), "1234");
  EXPECT_EQ(validate_leading_zeros("12", 0), "12");
  EXPECT_EQ(validate_write_binary(5), "101");
  EXPECT_EQ(validate_write_binary(0), "");
  EXPECT_EQ(validate_read_binary("101"), 5u);
  EXPECT_EQ(validate_read_binary("1x1"), 5u);

  const struct {
    const char* text;
    double value;
  } doubles[] = {
      {"1.5", 1.5}, {"+1.5", 1.5}, {"-2", -2}, {"1.5E-3", 1.5e-3}, {".5", 0.5}, {"", 0},
      {"1E999", 0}, {"-", 0},      {"+", 0},   {"1.2.3", 0},       {"abc", 0},  {"1e", 0},
  };
  for (const auto& c : doubles) EXPECT_DOUBLE_EQ(validate_read_double(c.text), c.value) << c.text;

  const struct {
    const char* text;
    uint32_t value;
  } hexes[] = {{"FF", 255}, {"ff", 255}, {"123456789", 0x12345678}, {"", 0}, {"1G", 16}};
  for (const auto& c : hexes) EXPECT_EQ(validate_read_hex(c.text), c.value) << c.text;

  const struct {
    const char* text;
    int32_t value;
  } integers[] = {{"42", 42}, {"+42", 42}, {"-7", -7}, {"99999999999", 0}, {"1-", 0}, {"", 0}};
  for (const auto& c : integers) EXPECT_EQ(validate_read_integer(c.text), c.value) << c.text;

  const struct {
    double value;
    int32_t decimals;
    const char* fixed;
    const char* exponent;
  } writes[] = {
      {1.5, 2, "1.50", "1.50E+00"},
      {-0.001, 2, "0.00", "-1.00E-03"},
      {12345.678, 1, "12345.7", "1.2E+04"},
      {1.23456789012345, 14, "1.23456789000000", "1.23456789012345E+00"},
      {0, 0, "0", "0E+00"},
  };
  for (const auto& c : writes) {
    EXPECT_EQ(validate_write_double(c.value, c.decimals), c.fixed) << c.value;
    EXPECT_EQ(validate_write_exponent(c.value, c.decimals), c.exponent) << c.value;
  }
}

TEST(ValidateRules, TheDecisionOnLeaving) {
  struct rCase {
    const char* name;
    rValidateExitInput input;
    bool accept;
    bool zero;
  };
  rValidateExitInput base;
  base.type = VALEDIT_DOUBLE;
  base.min_value = 0.01;
  base.max_value = 10;
  const auto with = [&](auto change) {
    rValidateExitInput input = base;
    change(input);
    return input;
  };
  const rCase cases[] = {
      {"in range", with([](auto& i) { i.value = 5; }), true, false},
      {"out of range", with([](auto& i) { i.value = 12; }), false, false},
      {"out of range unchecked", with([](auto& i) { i.value = 12, i.validate = false; }), true, false},
      {"blank below the range", with([](auto& i) { i.blank = true; }), false, true},
      {"blank in the range", with([](auto& i) { i.blank = true, i.min_value = 0; }), true, true},
      {"a filter item", with([](auto& i) { i.value = 12, i.show_filter = true, i.filter_item = true; }), true,
       false},
      {"no filter item", with([](auto& i) { i.value = 12, i.show_filter = true; }), false, false},
      {"invalid", with([](auto& i) { i.value = 5, i.valid = false; }), false, false},
      {"invalid without message",
       with([](auto& i) { i.value = 5, i.valid = false, i.validate_message = false; }), true, false},
      {"a string", with([](auto& i) { i.type = VALEDIT_STRING, i.value = 12, i.blank = true; }), true, false},
  };
  for (const rCase& c : cases) {
    const rValidateExit exit = validate_exit(c.input);
    EXPECT_EQ(exit.accept, c.accept) << c.name;
    EXPECT_EQ(exit.write_zero, c.zero) << c.name;
  }
}

// Typed into the edit as the keyboard would, one character at a time.
void type_into(TValidateEdit& edit, const QString& text) {
  for (QChar c : text) edit.Edit()->insert(QString(c));
}

TEST(ValidateEdit, FiltersTypingAndKeepsTheCaret) {
  TValidateEdit edit;
  edit.SetValEditTyp(VALEDIT_DOUBLE);
  int changes = 0;
  edit.on_change = [&] { ++changes; };
  type_into(edit, "1,5");
  EXPECT_EQ(edit.Text(), "15");
  EXPECT_EQ(edit.Edit()->cursorPosition(), 2);
  // The caret stays where the change left it, inside the shorter text.
  edit.Edit()->setCursorPosition(0);
  edit.Edit()->insert("x");
  EXPECT_EQ(edit.Text(), "15");
  EXPECT_EQ(edit.Edit()->cursorPosition(), 1);
  EXPECT_GT(changes, 0);
  edit.Edit()->setCursorPosition(1);
  edit.Edit()->insert("-");
  EXPECT_EQ(edit.Text(), "15");
  edit.Edit()->setCursorPosition(0);
  edit.Edit()->insert("-");
  EXPECT_EQ(edit.Text(), "-15");

  TValidateEdit text;
  text.SetText("abc");
  text.SetValEditTyp(VALEDIT_LONGINT);
  EXPECT_EQ(text.Text(), "0");
}

// A comma locale must not change what is written or read: the text was once written with
// the locale's comma, which the filter then dropped ("1,50" became 150).
TEST(ValidateEdit, DoublesUseThePointOnEveryLocale) {
  const QLocale kept;
  for (const char* name : {"de_DE", "en_US"}) {
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    TValidateEdit edit;
    edit.SetValEditTyp(VALEDIT_DOUBLE);
    edit.SetDouble(1.5);
    EXPECT_EQ(edit.Text(), "1.50") << name;
    EXPECT_DOUBLE_EQ(edit.AsDouble(), 1.5) << name;
    edit.SetValEditTyp(VALEDIT_EXPONENT);
    edit.SetExponent(1.5);
    EXPECT_EQ(edit.Text(), "1.50E+00") << name;
    EXPECT_DOUBLE_EQ(edit.AsExponent(), 1.5) << name;
    EXPECT_DOUBLE_EQ(edit.AsDouble(), 0) << name;  // not its type
  }
  QLocale::setDefault(kept);
}

TEST(ValidateEdit, HexAndBinaryWithLeadingZeros) {
  TValidateEdit edit;
  edit.SetValEditTyp(VALEDIT_HEX);
  edit.SetHex(255);
  EXPECT_EQ(edit.Text(), "FF");
  edit.SetMaxLength(4);
  edit.SetLeadingZeros(true);
  EXPECT_EQ(edit.Text(), "00FF");
  edit.SetHex(255);
  EXPECT_EQ(edit.Text(), "00FF");
  EXPECT_EQ(edit.AsHex(), 255u);
  TValidateEdit bits;
  bits.SetValEditTyp(VALEDIT_BIN);
  bits.SetBinary(5);
  EXPECT_EQ(bits.Text(), "101");
  EXPECT_EQ(bits.AsBinary(), 5u);
}

// A paste is filtered before the inner edit shows or announces it: whoever listens sees
// the kept text alone, once, with the caret behind it.
TEST(ValidateEdit, APasteIsFilteredBeforeItIsShown) {
  TValidateEdit edit;
  edit.SetValEditTyp(VALEDIT_DOUBLE);
  QStringList seen;
  QObject::connect(edit.Edit(), &QLineEdit::textChanged, [&](const QString& text) { seen << text; });
  int changes = 0;
  edit.on_change = [&] { ++changes; };
  QString pasted;
  for (int i = 0; i < 2000; ++i) pasted += QStringLiteral("12,5-3.4e+7abc 9.");
  edit.Edit()->insert(pasted);
  QString kept;
  for (int i = 0; i < 2000; ++i) kept += QStringLiteral("1253479");
  kept += '.';
  EXPECT_EQ(edit.Edit()->text(), kept);
  EXPECT_EQ(seen, QStringList{kept});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.Edit()->cursorPosition(), kept.size());
  EXPECT_EQ(edit.Edit()->displayText(), kept);
  // Pasted in the middle, the caret stays behind what was kept of the paste.
  edit.SetText("15");
  edit.Edit()->setCursorPosition(1);
  edit.Edit()->insert("x2,3y");
  EXPECT_EQ(edit.Text(), "1235");
  EXPECT_EQ(edit.Edit()->cursorPosition(), 4);
  // A string edit passes everything, a character beyond 16 bits too.
  TValidateEdit text;
  text.Edit()->insert(QString::fromUtf8("a,b \xf0\x9f\x98\x80"));
  EXPECT_EQ(text.Text(), "a,b \xf0\x9f\x98\x80");
}

// The combo box filters its edit text too, also after a read-only spell gave it a new inner
// edit; an item of the filter list stays as it is.
TEST(ValidateEdit, TheComboBoxFiltersButKeepsItsItems) {
  TValidateEdit edit;
  edit.SetValEditTyp(VALEDIT_DOUBLE);
  edit.SetFilter({"auto", "2.5"});
  edit.SetShowFilter(true);
  edit.Combo()->setCurrentIndex(int(edit.Combo()->findText("auto")));
  EXPECT_EQ(edit.Text(), "auto");
  edit.Combo()->setEditText("1,5x");
  EXPECT_EQ(edit.Text(), "15");
  edit.SetReadOnly(true);
  edit.SetReadOnly(false);
  edit.Combo()->setEditText("7,5y");
  EXPECT_EQ(edit.Text(), "75");
}

// Leaving the control, through a real focus change in a shown window.
class ValidateEditExit : public ::testing::Test {
protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    first = new TValidateEdit(window.get());
    second = new TValidateEdit(window.get());
    other = new QLineEdit(window.get());
    first->move(0, 0);
    second->move(0, 30);
    other->move(0, 60);
    window->resize(200, 100);
    window->show();
    QApplication::setActiveWindow(window.get());
    for (TValidateEdit* edit : {first, second}) {
      edit->SetValEditTyp(VALEDIT_DOUBLE);
      edit->SetRange(0.01, 10);
    }
  }
  void Leave(QWidget* to) {
    to->setFocus(Qt::TabFocusReason);
    zef_test::run_events(30);
  }
  std::unique_ptr<QWidget> window;
  TValidateEdit* first = nullptr;
  TValidateEdit* second = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(ValidateEditExit, OutOfRangeKeepsTheFocusAndABlankBecomesZero) {
  int valid_exits = 0;
  first->on_valid_exit = [&] { ++valid_exits; };
  first->SetText("12");
  first->SetFocusInside();
  Leave(other);
  EXPECT_TRUE(first->Edit()->hasFocus());
  EXPECT_EQ(valid_exits, 0);
  first->SetText("5");
  Leave(other);
  EXPECT_TRUE(other->hasFocus());
  EXPECT_EQ(valid_exits, 1);

  first->SetRange(0, 1);
  first->SetText("");
  first->SetFocusInside();
  Leave(other);
  EXPECT_EQ(first->Text(), "0");
  EXPECT_TRUE(other->hasFocus());
}

TEST_F(ValidateEditExit, TwoRejectingEditsDoNotPassTheFocusToAndFro) {
  first->SetText("12");
  second->SetText("13");
  first->SetFocusInside();
  Leave(second);
  zef_test::run_events(50);
  EXPECT_TRUE(first->Edit()->hasFocus());
  EXPECT_FALSE(second->Edit()->hasFocus());
}

TEST_F(ValidateEditExit, AFilterItemOutOfRangeIsAccepted) {
  first->SetFilter({"25", "50"});
  first->SetShowFilter(true);
  first->Combo()->setCurrentIndex(0);
  EXPECT_EQ(first->Text(), "25");
  int valid_exits = 0;
  first->on_valid_exit = [&] { ++valid_exits; };
  first->SetFocusInside();
  Leave(other);
  EXPECT_EQ(valid_exits, 1);
  EXPECT_TRUE(other->hasFocus());
}

}  // namespace
