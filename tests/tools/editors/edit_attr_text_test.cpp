// The text page of the tool pane offscreen, over the callout and text tools of the view
// fixtures: how a stored text becomes memo lines and back, the locale list and what it
// writes, the alignment, "New Text", and the Enter keys.
#include "tools/editors/edit_attr_text.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "framework/text/zef_stored_text.h"
#include "tests/views/zef_test_views.h"

namespace {

using zef_test::full_callout;
using zef_test::tool_fixture;

// Fixture holding two tools, since the callout supplies the box texts and the text tool the plain
// string. Pages are opened by the tests themselves, often several in a row over the same attribute
// to see what was really stored.
struct TextPage : ::testing::Test {
  TextPage() {
    callout = full_callout();
    text_tool = tool_fixture("text_tool.txt", TOOL_TYPE, TYPE_TOOL_TEXT);
    if (callout) callout_attrs.Collect(callout.get());
    if (text_tool) text_attrs.Collect(text_tool.get());
  }
  // Looks in the text tool for ATTR_TEXT and in the callout for other kinds. A missing attribute
  // is only a non-fatal failure here, because the fatal macros need a void function; callers that
  // go on to use the pointer assert on it.
  rToolAttr* Attr(uint8_t kind) {
    rToolAttr* a = cToolAttrs::FindKind(kind == ATTR_TEXT ? &text_attrs : &callout_attrs, kind);
    EXPECT_NE(a, nullptr) << int(kind);
    return a;
  }
  // A page bound to the attribute, loaded.
  std::unique_ptr<TEditAttrText> Open(rToolAttr* attr) {
    // Bind must come before Load, which reads from the bound attribute. The handler captures the
    // fixture, so a page must not outlive the test.
    auto page = std::make_unique<TEditAttrText>(nullptr);
    page->Bind(attr, attr, [this](rToolAttr* a) { changes.push_back(a); });
    page->Load();
    return page;
  }
  static rObject* Box(rToolAttr* attr) { return object_of_entry(attr->mEntry); }
  static void Key(QWidget* to, int key, Qt::KeyboardModifiers mods) {
    // The event can live on the stack: sendEvent delivers it at once and takes no ownership. It
    // also reaches the widget without focus, which an offscreen page may not have.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(to, &press);
  }

  // The tools are declared before the collections gathered from them, so the collections are
  // destroyed first.
  std::unique_ptr<rSkinSingleRoot> callout, text_tool;
  cToolAttrs callout_attrs{"", ""}, text_attrs{"", ""};
  std::vector<rToolAttr*> changes;
};

TEST_F(TextPage, BarsSplitTheStoredTextIntoLinesAndTheLinesJoinBack) {
  ASSERT_TRUE(callout && text_tool);
  struct rCase {
    uint8_t kind;
    const char* stored;
    int lines;
    const char* typed;   // the memo's new content
    const char* stored_after;
  };
  // A bar at the end makes an empty last line, so "trailing|" is two lines, and a lone line break
  // is stored as "|". A typed bar is stored as it is and comes back as a line break on the next
  // load.
  const rCase cases[] = {
      {ATTR_CO_TEXT, "Hello|world", 2, "one\ntwo\nthree", "one|two|three"},
      {ATTR_CO_TEXT, "", 1, "x", "x"},
      {ATTR_CO_TEXT, "trailing|", 2, "\n", "|"},
      {ATTR_TEXT, "a|b|c", 3, "", ""},
      {ATTR_CO_CUSTNUMB, "No. #[number]", 1, "#[number]|", "#[number]|"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.stored);
    rToolAttr* attr = Attr(c.kind);
    ASSERT_NE(attr, nullptr);
    // The three kinds keep their text in different places: the string element, the box's mask, or
    // the attribute itself.
    if (c.kind == ATTR_TEXT)
      string_of_entry(attr->mEntry)->SetText(c.stored);
    else if (c.kind == ATTR_CO_TEXT)
      Box(attr)->mask = c.stored;
    else
      attr->mText = c.stored;
    // Noted in the cases of other kinds as well: typing a callout text writes another box's mask
    // and must not reach the numbering box.
    const std::string numbering_mask = Box(Attr(ATTR_CO_CUSTNUMB))->mask;
    changes.clear();
    auto page = Open(attr);
    EXPECT_EQ(page->Memo()->blockCount(), c.lines);
    EXPECT_EQ(page->Memo()->toPlainText().toStdString(), QString(c.stored).replace('|', '\n').toStdString());
    // The cursor stands at the start after loading, not at the end of the inserted text.
    EXPECT_EQ(page->Memo()->textCursor().position(), 0);
    EXPECT_FALSE(page->Apply()->isEnabled());
    EXPECT_TRUE(changes.empty());
    // Setting the text fires the memo's change signal, and the text is stored at once without a
    // press of Apply.
    page->Memo()->setPlainText(c.typed);
    EXPECT_EQ(page->StoredText(), c.stored_after);
    // One side is made a std::string because comparing two char pointers would compare addresses
    // and not the texts.
    EXPECT_EQ(changes.size(), std::string(c.stored) == c.stored_after ? 0u : 1u);
    // The custom numbering text is the attribute's own: the box's mask stays.
    EXPECT_EQ(Box(Attr(ATTR_CO_CUSTNUMB))->mask, numbering_mask);
    // Loading again shows the lines stored.
    page->Load();
    EXPECT_EQ(page->Memo()->toPlainText().toStdString(), QString(c.stored_after).replace('|', '\n').toStdString());
  }
  // A long text shows every line and is left as it is until edited.
  std::string long_text;
  // Gives "0|1|...|9999": 9999 bars, hence 10000 lines.
  for (int i = 0; i < 10000; ++i) long_text += (i ? "|" : "") + std::to_string(i);
  rToolAttr* attr = Attr(ATTR_CO_TEXT);
  Box(attr)->mask = long_text;
  changes.clear();
  auto page = Open(attr);
  EXPECT_EQ(page->Memo()->blockCount(), 10000);
  EXPECT_EQ(Box(attr)->mask, long_text);
  EXPECT_TRUE(changes.empty());
}

TEST_F(TextPage, TheLocaleListSelectsTheElementsCodesAndWritesWhatItShows) {
  ASSERT_TRUE(callout);
  rToolAttr* attr = Attr(ATTR_CO_TEXT);
  ASSERT_NE(attr, nullptr);
  rObject* box = Box(attr);
  const char* saved = std::getenv("LC_ALL");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string was = saved ? saved : "";
  // LC_ALL outranks the other locale variables, so the system's locale is the same on every
  // machine that runs the test.
  setenv("LC_ALL", "de_AT.UTF-8", 1);
  struct rCase {
    const char* what;
    const char* lang;
    const char* cntr;
    const char* shown;  // start of the selected row
    const char* lang_after;
    const char* cntr_after;
  };
  // Opening a page may settle the codes without reporting a change: empty ones become the system's
  // de and AT, and unknown ones become xxx, the code of "No Encoding".
  const rCase cases[] = {
      {"table entry", "en", "US", "English (United States) en-US", "en", "US"},
      {"no language: the system's", "", "", "German (Austria) de-AT", "de", "AT"},
      {"unknown codes", "qq", "ZZ", "No Encoding", "xxx", "xxx"},
      {"no encoding", "xxx", "xxx", "No Encoding", "xxx", "xxx"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    box->SetLocale(c.lang, c.cntr, "");
    changes.clear();
    auto page = Open(attr);
    EXPECT_EQ(page->Locales()->itemText(0).toStdString(), "No Encoding");
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(page->Locales()->currentText().toStdString().rfind(c.shown, 0), 0u)
        << page->Locales()->currentText().toStdString();
    EXPECT_EQ(box->lang, c.lang_after);
    EXPECT_EQ(box->cntr, c.cntr_after);
    EXPECT_EQ(box->vrnt, "");
    EXPECT_TRUE(changes.empty());
  }
  // The environment belongs to the whole process, so later tests would see the Austrian locale. A
  // variable that was not set is removed again, since an empty one is not the same.
  if (saved)
    setenv("LC_ALL", was.c_str(), 1);
  else
    unsetenv("LC_ALL");

  // Choosing "No Encoding" stores it, and reopening selects it again; a row of the table
  // stores its codes. Either is reported.
  box->SetLocale("en", "US", "");
  auto page = Open(attr);
  changes.clear();
  page->LocaleChange(0);
  EXPECT_EQ(box->lang, "xxx");
  EXPECT_EQ(box->cntr, "xxx");
  EXPECT_EQ(box->vrnt, "");
  EXPECT_EQ(changes.size(), 1u);
  // A second page is opened because the first one's list was not moved by the direct call; the new
  // page selects its row from the stored codes alone.
  EXPECT_EQ(Open(attr)->Locales()->currentIndex(), 0);
  const int de = page->Locales()->findText("German (Germany) de-DE");
  // findText gives -1 for a missing row and row 0 is "No Encoding", so a table row must be above
  // 0.
  ASSERT_GT(de, 0);
  page->LocaleChange(de);
  EXPECT_EQ(box->lang, "de");
  EXPECT_EQ(box->cntr, "DE");
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(TextPage, AlignmentButtonsStoreTheirCodeAndReportOnlyChanges) {
  ASSERT_TRUE(text_tool);
  rToolAttr* attr = Attr(ATTR_TEXT);
  ASSERT_NE(attr, nullptr);
  rObjString* string = string_of_entry(attr->mEntry);
  // 0 is none of the three codes the buttons store, so even the later click on the centre button,
  // already shown checked at first, has something to write.
  string->align = 0;
  auto page = Open(attr);
  EXPECT_TRUE(page->AlignCenter()->isChecked()) << "any other code shows centred";
  struct rCase {
    QAction* button;
    uint8_t code;
    size_t changes;
  };
  // The second click on centre stores the same code 3: the button stays checked and the count
  // stays at 3.
  const rCase cases[] = {
      {page->AlignLeft(), 1, 1}, {page->AlignRight(), 2, 2}, {page->AlignCenter(), 3, 3}, {page->AlignCenter(), 3, 3}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.code));
    c.button->trigger();
    EXPECT_EQ(string->align, c.code);
    EXPECT_TRUE(c.button->isChecked());
    EXPECT_EQ(changes.size(), c.changes);
  }
}

TEST_F(TextPage, EnterBreaksTheLineItselfShiftEnterStoresAndNewTextClears) {
  ASSERT_TRUE(callout);
  rToolAttr* attr = Attr(ATTR_CO_TEXT);
  ASSERT_NE(attr, nullptr);
  Box(attr)->mask = "ab";
  auto page = Open(attr);
  // Loading leaves the cursor at the start, where Enter would give a line break before "ab" and
  // not after it.
  page->Memo()->moveCursor(QTextCursor::End);
  changes.clear();
  struct rCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    const char* memo;
    size_t changes;
  };
  // Enter is stored at once through the memo's change, so by the time Shift+Enter comes the mask
  // already equals the memo and nothing is reported.
  const rCase cases[] = {
      {"plain Enter adds a line", Qt::Key_Return, Qt::NoModifier, "ab\n", 1},
      {"keypad Enter too", Qt::Key_Enter, Qt::KeypadModifier, "ab\n\n", 2},
      {"Shift+Enter only stores", Qt::Key_Return, Qt::ShiftModifier, "ab\n\n", 2},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    Key(page->Memo(), c.key, c.mods);
    EXPECT_EQ(page->Memo()->toPlainText().toStdString(), c.memo);
    EXPECT_EQ(Box(attr)->mask, QString(c.memo).replace('\n', '|').toStdString());
    EXPECT_EQ(changes.size(), c.changes);
  }
  page->NewText()->trigger();
  EXPECT_TRUE(page->Memo()->toPlainText().isEmpty());
  EXPECT_EQ(Box(attr)->mask, "");
  EXPECT_EQ(changes.size(), 3u);
}

}  // namespace

// Text in any script is stored in the element's locale's page, with references for the rest,
// stored anew when another locale is chosen, and shown as typed when the page loads again.
TEST_F(TextPage, TextInAnyScriptIsStoredInTheLocalesPage) {
  ASSERT_TRUE(callout && text_tool);
  // Characters the locale's page has are stored as its bytes; a run of others becomes one
  // reference group of hex code points, so П (U+041F) is $41F under en-US. A space is in the page
  // and ends the run, which is why the en-US numbering text has two groups.
  struct rCase {
    uint8_t kind;
    const char* locale;  // the list's caption ends with it
    const char* typed;   // UTF-8
    std::string stored;
  } const cases[] = {
      {ATTR_TEXT, " ru-RU", "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {ATTR_CO_TEXT, " en-US", "Привет", "~($41F$440$438$432$435$442)"},
      {ATTR_CO_CUSTNUMB, " en-US", "漢字 ✓", "~($6F22$5B57) ~($2713)"},
      {ATTR_TEXT, " ja-JP", "漢字 ✓", "\x8A\xBF\x8E\x9A ~($2713)"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.locale);
    rToolAttr* attr = Attr(c.kind);
    ASSERT_NE(attr, nullptr);
    auto page = Open(attr);
    // The leading space ties the match to the whole code at the end of the caption.
    const int row = page->Locales()->findText(QString::fromUtf8(c.locale), Qt::MatchEndsWith);
    ASSERT_GT(row, 0);
    page->Locales()->setCurrentIndex(row);
    page->LocaleChange(row);
    // Typed after the locale is chosen, so the first store already uses that locale's page.
    page->Memo()->setPlainText(QString::fromUtf8(c.typed));
    EXPECT_EQ(page->StoredText(), c.stored);
    auto again = Open(attr);
    EXPECT_EQ(again->Memo()->toPlainText(), QString::fromUtf8(c.typed));
    // Another locale: what the memo shows is stored in its page.
    const int latin = again->Locales()->findText(" en-US", Qt::MatchEndsWith);
    again->LocaleChange(latin);
    // Compared as code points and not as bytes, because the same text is stored differently in
    // another page: the ru-RU case goes from single bytes to references and must still read back
    // as typed.
    EXPECT_EQ(cStoredTextPage::System().Read(again->StoredText()), QString::fromUtf8(c.typed).toStdU32String());
  }
}
