// The three text editors offscreen, typed into as the keyboard would: what the memo gives
// back, what the tool editors show and store in their copy, and that the placed tool
// changes on Apply only.
#include "tools/editors/form_edit_tool_text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/widgets/qln_heading.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_stored_text.h"
#include "support/zef_test_env.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/views/zef_test_views.h"
#include "tools/editors/com_placed_text_edit.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

using zef_test::fixture_edited;
using zef_test::tool_from_text;

// sendEvent delivers straight to the widget given, whichever one has the focus, and returns after
// the handlers have run, so a test can check the result on its next line. A text edit inserts the
// event's text, not its code: letters need the text argument, while Return, Escape and F2 work by
// code alone.
void editor_key(QWidget* widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, code, modifiers, text);
  QApplication::sendEvent(widget, &down);
  QKeyEvent up(QEvent::KeyRelease, code, modifiers, text);
  QApplication::sendEvent(widget, &up);
}

// Types the text into the widget; "\n" is Return.
void editor_type(QWidget* widget, const std::string& text) {
  // Qt's key codes for letters are those of the capitals, so 'b' goes out as code 0x42 with the
  // text "b". This takes the string byte by byte and suits ASCII; editor_type_text below handles
  // other scripts.
  for (char c : text) {
    if (c == '\n')
      editor_key(widget, Qt::Key_Return);
    else
      editor_key(widget, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
  }
}

// Stored text joins its lines with "|", and an empty line counts wherever it stands: "a\n" is two
// lines and comes back as "a|". F2 pressed in the memo applies and leaves the result 1.
TEST(EditTextForms, TheMemoGivesBackEveryLineTyped) {
  struct rCase {
    std::string typed, text;
  } cases[] = {{"a\nb", "a|b"}, {"", ""}, {"a\n\nb", "a||b"}, {"a\n", "a|"}};
  for (const rCase& c : cases) {
    std::string text;
    // The form keeps the address of the variable and writes to it on Apply, so the variable is
    // declared first and outlives the form.
    TFormEditText form(nullptr, 10, 10, &text, false, cStoredTextPage::System());
    form.show();
    editor_type(form.Memo(), c.typed);
    editor_key(form.Memo(), Qt::Key_F2);
    EXPECT_EQ(form.result(), 1) << c.typed;
    EXPECT_EQ(text, c.text) << c.typed;
  }
  // Ctrl+Return breaks the line too.
  std::string text = "x";
  TFormEditText form(nullptr, 10, 10, &text, false, cStoredTextPage::System());
  form.show();
  // The cursor starts at the beginning of the memo. Without Ctrl+End the break and the "y" would
  // land before the "x" and give "|yx".
  editor_key(form.Memo(), Qt::Key_End, Qt::ControlModifier);
  editor_key(form.Memo(), Qt::Key_Return, Qt::ControlModifier);
  editor_type(form.Memo(), "y");
  form.ApplyClicked();
  EXPECT_EQ(text, "x|y");
}

// Forty lines open as forty and come back whole, in each editor.
TEST(EditTextForms, FortyLinesComeBackAsForty) {
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= 40; ++i) lines.push_back("line " + std::to_string(i));
  const std::string forty = text_lines_join(lines);

  std::string text = forty;
  TFormEditText plain(nullptr, 10, 10, &text, false, cStoredTextPage::System());
  EXPECT_EQ(plain.Memo()->document()->blockCount(), 40);
  // The memo has taken its lines by now. Emptying the variable makes the comparison below prove
  // that Apply wrote the text, since otherwise it would still hold the forty lines it started
  // with.
  text.clear();
  plain.ApplyClicked();
  EXPECT_EQ(text, forty);

  auto callout = tool_from_text(zef_test::read_file(zef_test::views_fixture("callout_full.txt")), TOOL_TEXT);
  cViewCallout placed(callout.get());
  // The opening text comes from the caller, apart from the tool, whose own text is "Hello|world".
  // Finding the forty lines in the tool afterwards therefore means that Apply stored them, though
  // nothing was typed.
  TFormEditCallout annotation(nullptr, 300, 300, &placed, PLACED_EDIT_ANNOTATION, forty);
  EXPECT_EQ(annotation.Memo()->document()->blockCount(), 40);
  annotation.ApplyClicked();
  EXPECT_EQ(object_of_entry(find_tool_entry(callout.get(), DK_OBJECT, ROLE_TEXTBOX, false))->mask, forty);

  auto tool = tool_from_text(zef_test::read_file(zef_test::views_fixture("text_tool.txt")), TOOL_TYPE, TYPE_TOOL_TEXT);
  cViewText placed_text(tool.get());
  TFormEditTText text_tool(nullptr, 300, 300, &placed_text, forty);
  text_tool.ApplyClicked();
  // A callout keeps its text in the mask of its text box object, a text tool in the text of its
  // string entry, hence the different lookups for the same check.
  EXPECT_EQ(string_of_entry(find_tool_entry(tool.get(), DK_STRING, ROLE_NONE, false))->text, forty);
}

// A text of 10,000 lines opens, shows in the preview and comes back whole.
TEST(EditTextForms, TenThousandLinesOpenShowAndApply) {
  std::vector<std::string> lines(10000, "a line of the text");
  const std::string text = text_lines_join(lines);
  auto tool = tool_from_text(zef_test::read_file(zef_test::views_fixture("text_tool.txt")), TOOL_TYPE, TYPE_TOOL_TEXT);
  cViewText placed(tool.get());
  TFormEditTText form(nullptr, 400, 300, &placed, text);
  form.show();
  EXPECT_EQ(form.Memo()->document()->blockCount(), 10000);
  // One key at the start of the memo makes the text differ from what was handed in, so both the
  // preview and Apply work on an edited text of full length.
  editor_type(form.Memo(), "x");
  form.Scene()->Invalidate(true, 0, 0);
  ASSERT_NE(form.Scene()->GetBitmap(), nullptr);
  EXPECT_TRUE(form.Scene()->LastLaidOut());
  form.ApplyClicked();
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(string_of_entry(find_tool_entry(tool.get(), DK_STRING, ROLE_NONE, false))->text, "x" + text);
}

TEST(EditTextForms, PlainEditorWithoutVariableKeepOnTopAndKeys) {
  // With no variable there is nowhere to write to: Apply must leave the window open and the result
  // at 0, neither applied (1) nor cancelled (2).
  TFormEditText none(nullptr, 10, 10, nullptr, false, cStoredTextPage::System());
  none.show();
  editor_type(none.Memo(), "typed");
  none.ApplyClicked();
  EXPECT_TRUE(none.isVisible()) << "Apply without a variable does nothing";
  EXPECT_EQ(none.result(), 0);

  for (bool on_top : {false, true}) {
    std::string text = "kept";
    TFormEditText form(nullptr, 10, 10, &text, on_top, cStoredTextPage::System());
    EXPECT_EQ(bool(form.windowFlags() & Qt::WindowStaysOnTopHint), on_top);
    form.show();
    // Outside the memo Return reaches no control; Escape cancels, also from the memo.
    editor_key(form.Memo(), Qt::Key_A, Qt::NoModifier, "a");
    // The key is sent to the heading itself, as if it had the focus. A Return handled there as a
    // default button would close the window and fail the next check.
    editor_key(form.Heading(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    editor_key(form.Memo(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), 2);
    EXPECT_EQ(text, "kept");
  }
}

// A placed callout laid out as the canvas leaves it.
struct Placed {
  // The view is built on the raw pointer of the root, and the body lays it out with canvas and
  // font, which are ready because members are initialised before the constructor body runs.
  explicit Placed(const std::string& document) : root(tool_from_text(document, TOOL_TEXT)), view(root.get()) {
    // An ASSERT_ macro returns from its function and cannot be used in a constructor, so a failed
    // layout is reported here and the test goes on.
    EXPECT_TRUE(view.Layout(&canvas.rs, &font, 1));
  }
  rObject* Object(rSkinObject* of, uint8_t role) const {
    return object_of_entry(find_tool_entry(of, DK_OBJECT, role, false));
  }
  // Keep this before the view: members are initialised in the order of declaration and destroyed
  // in reverse, so the root exists when the view takes its pointer and outlives the view.
  std::unique_ptr<rSkinSingleRoot> root;
  cViewCallout view;
  zef_test::Canvas canvas{300, 200};
  cFontWinTT font;
};

// Gives the document's text and not a parsed tool, so each Placed parses a root of its own and
// what one case applies cannot reach the next.
std::string full_callout_text() { return zef_test::read_file(zef_test::views_fixture("callout_full.txt")); }

// Runs both modes with both endings, four windows in all. Typing must reach the copy alone; F2
// then carries it to the field of the mode in hand, and Escape drops it.
TEST(EditTextForms, CalloutEditorTypesIntoTheCopyUntilApply) {
  struct rCase {
    int32_t mode;
    const char* caption;
    bool spacing;  // the fixture's text shape has a spacing entry, its numbering none
  } cases[] = {{PLACED_EDIT_ANNOTATION, "Annotation Text", true}, {PLACED_EDIT_NUMBERING, "Custom Numbering Text", false}};
  for (const rCase& c : cases) {
    for (int ending : {Qt::Key_Escape, Qt::Key_F2}) {
      Placed placed(full_callout_text());
      // Set in both modes, so that the annotation runs also show that the numbering text is left
      // alone.
      placed.view.mCustomText = "9";
      const std::string before = c.mode == PLACED_EDIT_NUMBERING ? "9" : "Hello|world";
      TFormEditCallout form(nullptr, 400, 300, &placed.view, c.mode, before);
      EXPECT_EQ(form.Heading()->HeadingScene().caption_text, c.caption);
      // The form is not shown yet, so isVisible would be false for its children in any case.
      // isVisibleTo tells whether the control would appear once the form does.
      EXPECT_EQ(form.SpacingSpin()->isVisibleTo(&form), c.spacing) << c.mode;
      EXPECT_EQ(form.SpacingLabel()->isVisibleTo(&form), c.spacing) << c.mode;
      if (c.spacing) {
        EXPECT_EQ(form.SpacingSpin()->value(), 1.25);
      }
      form.show();
      ASSERT_EQ(form.focusWidget(), form.Memo());
      editor_key(form.Memo(), Qt::Key_End, Qt::ControlModifier);
      editor_type(form.Memo(), "\nmore");
      EXPECT_FALSE(form.ApplyChangesItem()->isEnabled());
      // The cast is unchecked and relies on this form being a callout editor; the text-tool
      // editor's Edit() is a cPlacedTextToolEdit.
      auto* edit = static_cast<cPlacedCalloutEdit*>(form.Edit());
      EXPECT_EQ(edit->EditedText(), before + "|more") << c.mode;
      EXPECT_EQ(placed.view.mCustomText, "9");
      EXPECT_EQ(placed.Object(placed.root.get(), ROLE_TEXTBOX)->mask, "Hello|world");
      editor_key(form.Memo(), ending);
      EXPECT_FALSE(form.isVisible());
      // For F2 the annotation run ends with "Hello|world|more" and "9", the numbering run with
      // "Hello|world" and "9|more". After Escape both fields hold what they held before.
      const bool applied = ending == Qt::Key_F2;
      EXPECT_EQ(form.result(), applied ? 1 : 2);
      const bool numbering = c.mode == PLACED_EDIT_NUMBERING;
      EXPECT_EQ(placed.view.mCustomText, applied && numbering ? "9|more" : "9");
      EXPECT_EQ(placed.Object(placed.root.get(), ROLE_TEXTBOX)->mask,
                applied && !numbering ? "Hello|world|more" : "Hello|world");
    }
  }
}

// Changes alignment, spacing and text in one window and then cancels: each change shows in the
// copy at once, and the placed tool keeps its centred text and its spacing of 1.25.
TEST(EditTextForms, CalloutEditorAlignmentSpacingAndCancel) {
  Placed placed(full_callout_text());
  TFormEditCallout form(nullptr, 400, 300, &placed.view, PLACED_EDIT_ANNOTATION, "Hello|world");
  form.show();
  // The fixture's text is centred.
  EXPECT_TRUE(form.AlignButton(1)->isChecked());
  form.AlignButton(0)->click();
  EXPECT_TRUE(form.AlignButton(0)->isChecked());
  EXPECT_EQ(form.Edit()->Alignment(), ALIGN_LEFT);
  // The alignment goes to the memo's document as well as to the copy, so the text being typed
  // lines up as the preview does.
  EXPECT_EQ(form.Memo()->document()->defaultTextOption().alignment(), Qt::AlignLeft);
  form.SpacingSpin()->setValue(4.5);
  EXPECT_EQ(form.Edit()->Spacing(), 4.5);
  // Return in the spin box changes nothing and leaves the window open.
  editor_key(form.SpacingSpin(), Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  // "New Text" empties the memo and the copy's text, and gives the memo the focus.
  form.SpacingSpin()->setFocus();
  form.NewTextButton()->click();
  EXPECT_TRUE(form.Memo()->toPlainText().isEmpty());
  EXPECT_EQ(form.Edit()->EditedText(), "");
  EXPECT_EQ(form.focusWidget(), form.Memo());
  form.CancelButton()->click();
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(placed.Object(placed.root.get(), ROLE_TEXTBOX)->align, ALIGN_CENTER);
  // PlacedSpacing reads the entry of the placed tool, not of the copy: the copy took 4.5 above,
  // while this one must still say 1.25.
  EXPECT_EQ(form.Edit()->PlacedSpacing()->value.number, 1.25);
}

// The bare callout gives the annotation editor nothing to write to. Typing goes into the memo, but
// the copy's text stays empty and the preview keeps its pixels.
TEST(EditTextForms, CopyWithoutTheElementIgnoresTyping) {
  Placed bare(zef_test::read_file(zef_test::views_fixture("callout_bare.txt")));
  TFormEditCallout form(nullptr, 400, 300, &bare.view, PLACED_EDIT_ANNOTATION, "");
  form.show();
  EXPECT_FALSE(form.SpacingSpin()->isVisibleTo(&form));
  form.Scene()->Invalidate(true, 0, 0);
  cBitmap* shown = form.Scene()->GetBitmap();
  ASSERT_NE(shown, nullptr);
  // The pixels are copied out, Stride() * Height() bytes from the first row on, because the bitmap
  // is fetched again after typing. Holding on to the pointer could end up comparing one buffer
  // with itself.
  const std::vector<uint8_t> before(shown->ScanLine(0), shown->ScanLine(0) + shown->Stride() * shown->Height());
  editor_type(form.Memo(), "typed\ntext");
  shown = form.Scene()->GetBitmap();
  ASSERT_NE(shown, nullptr);
  const std::vector<uint8_t> after(shown->ScanLine(0), shown->ScanLine(0) + shown->Stride() * shown->Height());
  EXPECT_EQ(before, after);
  EXPECT_EQ(form.Edit()->EditedText(), "");
}

TEST(EditTextForms, LocaleBoxTakesTheSystemLocaleForAnElementWithoutOne) {
  // Language and country are blanked in the fixture, so the editor has to fall back on the
  // system's locale.
  const std::string document = fixture_edited("callout_full.txt", {{"lang=\"en\";cntr=\"US\"", "lang=\"\";cntr=\"\""}});
  struct rCase {
    const char* system;
    const char* chosen;  // the box's caption starts so
    const char* stored;
  } cases[] = {{"de_AT.UTF-8", "German", "de-AT-"}, {"zz_ZZ.UTF-8", "No Encoding", "xxx-xxx-"}};
  for (const rCase& c : cases) {
    zef_test::ScopedEnv env;
    // Must come before the form is built, as the box already shows its choice right after
    // construction.
    env.Set("LC_ALL", c.system);
    Placed placed(document);
    TFormEditCallout form(nullptr, 400, 300, &placed.view, PLACED_EDIT_ANNOTATION, "Hello|world");
    EXPECT_TRUE(form.LocaleBox()->currentText().startsWith(QString::fromLatin1(c.chosen)))
        << form.LocaleBox()->currentText().toStdString();
    std::string language, country, variant;
    form.Edit()->Locale(language, country, variant);
    // One string checks the three parts together; an empty variant leaves the trailing dash, as in
    // "de-AT-". A system locale that the box does not know is stored as "xxx-xxx-".
    EXPECT_EQ(language + "-" + country + "-" + variant, c.stored) << c.system;
    // Written into the copy at once; the placed tool keeps its own.
    EXPECT_EQ(placed.Object(placed.root.get(), ROLE_TEXTBOX)->lang, "");
  }
  // Choosing "No Encoding" stores it.
  Placed placed(full_callout_text());
  TFormEditCallout form(nullptr, 400, 300, &placed.view, PLACED_EDIT_ANNOTATION, "Hello|world");
  // Entry 0 is "No Encoding". The box has to stand elsewhere first, because a combo box signals no
  // change when it is set to the index it already has.
  EXPECT_GT(form.LocaleBox()->currentIndex(), 0);
  form.LocaleBox()->setCurrentIndex(0);
  // Starts non-empty so that the check below sees Locale clear it; a variant left untouched would
  // give "xxx-xxx-v".
  std::string language, country, variant = "v";
  form.Edit()->Locale(language, country, variant);
  EXPECT_EQ(language + "-" + country + "-" + variant, "xxx-xxx-");
}

TEST(EditTextForms, TextToolEditorShowsAndAppliesItsString) {
  // Puts a spacing entry of 3 in front of the string entry, which gives the spacing box a value to
  // show and Apply a place to store the new one.
  auto tool = tool_from_text(fixture_edited("text_tool.txt", {{"    ~{draw_string <entry;x=10",
                                                               "    ~<textspacing=3>\n    ~{draw_string <entry;x=10"}}),
                             TOOL_TYPE, TYPE_TOOL_TEXT);
  cViewText placed(tool.get());
  TFormEditTText form(nullptr, 400, 300, &placed, "Sample");
  form.show();
  EXPECT_EQ(form.Heading()->HeadingScene().caption_text, "Annotation Text");
  EXPECT_TRUE(form.SpacingSpin()->isVisibleTo(&form));
  EXPECT_EQ(form.SpacingSpin()->value(), 3);
  EXPECT_TRUE(form.LocaleBox()->currentText().endsWith(QStringLiteral("en-GB")));
  editor_type(form.Memo(), "New ");
  EXPECT_EQ(form.Edit()->EditedText(), "New Sample");
  form.AlignButton(2)->click();
  form.SpacingSpin()->setValue(6);
  int32_t guarded = 0;
  // Apply hands its writes to the guard as one function, and the guard has to call it or nothing
  // is stored. The string still reads "Sample" on entry, and a count of 1 shows that text,
  // alignment and spacing went through in a single call.
  form.ApplyGuard = [&](const std::function<void()>& write) {
    ++guarded;
    EXPECT_EQ(string_of_entry(find_tool_entry(tool.get(), DK_STRING, ROLE_NONE, false))->text, "Sample");
    write();
  };
  form.Scene()->Invalidate(true, 0, 0);
  ASSERT_NE(form.Scene()->GetBitmap(), nullptr);
  EXPECT_TRUE(form.Scene()->LastLaidOut());
  // Sent to the locale box and not to the memo: F2 applies from the other controls too.
  editor_key(form.LocaleBox(), Qt::Key_F2);
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(guarded, 1) << "the writes ran inside the caller's guard";
  rObjString* string = string_of_entry(find_tool_entry(tool.get(), DK_STRING, ROLE_NONE, false));
  EXPECT_EQ(string->text, "New Sample");
  EXPECT_EQ(string->align, ALIGN_RIGHT);
  EXPECT_EQ(form.Edit()->PlacedSpacing()->value.number, 6);
  // After Apply the placed view must measure as wide as the copy's view, so the new text and
  // spacing count in its size and not just in its entries.
  EXPECT_EQ(placed.Width(), static_cast<cPlacedTextToolEdit*>(form.Edit())->View()->Width());
}

}  // namespace

namespace {

// Types every character of the text as the keyboard does; "\n" is Return.
void editor_type_text(QWidget* widget, const QString& text) {
  // Goes by code points and not by UTF-16 units: U+1F600 takes two units in a QString but is sent
  // as one key event carrying both. Key_unknown will do as the code, since the memo inserts the
  // text.
  for (const char32_t c : text.toUcs4()) {
    if (c == '\n')
      editor_key(widget, Qt::Key_Return);
    else
      editor_key(widget, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
  }
}

// One text in one locale: "typed" is what the memo takes and must show again, "stored" is the
// exact bytes expected in the tool, and "name" labels a failure.
struct rScriptCase {
  const char* name;
  const char* language;
  const char* country;
  QString typed;
  std::string stored;
};

std::vector<rScriptCase> script_cases() {
  QString thirty;
  std::string thirty_stored;
  for (int32_t i = 1; i <= 30; ++i) {
    thirty += QString("line %1").arg(i) + (i < 30 ? "\n" : "");
    thirty_stored += "line " + std::to_string(i) + (i < 30 ? "|" : "");
  }
  // A character in the locale's page is stored as its byte, so under en-US é is E9 and € is 80. A
  // run outside the page becomes one reference with a hex code for each character; the space in
  // "漢字 ✓" is in the page and splits it in two. A plain "~" stays as it is. The literal "\x80" "5"
  // is split because the hex escape would otherwise swallow the 5.
  return {
      {"café €5", "en", "US", QString::fromUtf8("café €5"), "caf\xE9 \x80" "5"},
      {"Привет in ru-RU", "ru", "RU", QString::fromUtf8("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"Привет in en-US", "en", "US", QString::fromUtf8("Привет"), "~($41F$440$438$432$435$442)"},
      {"漢字 ✓", "en", "US", QString::fromUtf8("漢字 ✓"), "~($6F22$5B57) ~($2713)"},
      {"😀", "en", "US", QString::fromUtf8("😀"), "~($1F600)"},
      {"a~b", "en", "US", QStringLiteral("a~b"), "a~b"},
      {"thirty lines", "en", "US", thirty, thirty_stored},
  };
}

// The tool editors' locale box set to the case's locale, as a user picks it.
void pick_locale(TFormEditToolText& form, const rScriptCase& c) {
  // Index 0 is "No Encoding", so a locale that was found lies above it. A failed ASSERT returns
  // from this helper alone and the calling test carries on. Only language and country of the case
  // are used, so a caller may leave the rest empty.
  const int32_t index = locale_box_index(locale_box_entries(), c.language, c.country, "");
  ASSERT_GT(index, 0) << c.language << "-" << c.country;
  form.LocaleBox()->setCurrentIndex(index);
}

}  // namespace

// Text in any script, typed into each editor, is stored in its locale's page with references
// for the rest, and the next editor over the stored text shows what was typed.
TEST(EditTextForms, TextInAnyScriptIsStoredInItsLocaleAndComesBackAsTyped) {
  for (const rScriptCase& c : script_cases()) {
    SCOPED_TRACE(c.name);
    // The plain editor is handed this page directly; the tool editors get theirs through the
    // locale box.
    const cStoredTextPage& page = cStoredTextPage::ForLocale(c.language, c.country, "");
    {
      std::string text;
      TFormEditText typed(nullptr, 10, 10, &text, false, page);
      typed.show();
      editor_type_text(typed.Memo(), c.typed);
      typed.ApplyClicked();
      EXPECT_EQ(text, c.stored) << "plain editor";
      TFormEditText reopened(nullptr, 10, 10, &text, false, page);
      EXPECT_EQ(reopened.Memo()->toPlainText(), c.typed) << "plain editor";
    }
    auto callout = tool_from_text(zef_test::read_file(zef_test::views_fixture("callout_full.txt")), TOOL_TEXT);
    cViewCallout placed_callout(callout.get());
    auto tool = tool_from_text(zef_test::read_file(zef_test::views_fixture("text_tool.txt")), TOOL_TYPE, TYPE_TOOL_TEXT);
    cViewText placed_text(tool.get());
    const auto placed_text_of = [&](bool is_callout) {
      return is_callout ? object_of_entry(find_tool_entry(callout.get(), DK_OBJECT, ROLE_TEXTBOX, false))->mask
                        : string_of_entry(find_tool_entry(tool.get(), DK_STRING, ROLE_NONE, false))->text;
    };
    for (const bool is_callout : {true, false}) {
      SCOPED_TRACE(is_callout ? "callout editor" : "text tool editor");
      // Builds either editor behind their common base, so that the steps below are written once
      // for both.
      auto make = [&](const std::string& text) -> std::unique_ptr<TFormEditToolText> {
        if (is_callout)
          return std::make_unique<TFormEditCallout>(nullptr, 300, 300, &placed_callout, PLACED_EDIT_ANNOTATION, text);
        return std::make_unique<TFormEditTText>(nullptr, 300, 300, &placed_text, text);
      };
      auto typed = make("");
      typed->show();
      // Picked while the memo is still empty, so each character typed is stored in the page of the
      // case from the start.
      pick_locale(*typed, c);
      editor_type_text(typed->Memo(), c.typed);
      EXPECT_EQ(typed->Edit()->EditedText(), c.stored) << "the preview's copy";
      typed->ApplyClicked();
      EXPECT_EQ(placed_text_of(is_callout), c.stored);
      // No locale is picked for this one. It can show the stored bytes as typed only because Apply
      // stored the locale with them; CF F0 read in the en-US page would not be "Пр".
      auto reopened = make(placed_text_of(is_callout));
      EXPECT_EQ(reopened->Memo()->toPlainText(), c.typed);
    }
  }
}

// Choosing another locale stores what the memo shows in that locale's page.
TEST(EditTextForms, AnotherLocaleStoresTheShownTextInItsPage) {
  auto tool = tool_from_text(zef_test::read_file(zef_test::views_fixture("text_tool.txt")), TOOL_TYPE, TYPE_TOOL_TEXT);
  cViewText placed(tool.get());
  TFormEditTText form(nullptr, 300, 300, &placed, "");
  form.show();
  pick_locale(form, {"", "ru", "RU", {}, {}});
  editor_type_text(form.Memo(), QString::fromUtf8("Привет"));
  EXPECT_EQ(form.Edit()->EditedText(), "\xCF\xF0\xE8\xE2\xE5\xF2");
  // Nothing is typed after this. The same six letters go from one byte each to a single reference,
  // as the en-US page has no Cyrillic, while the memo goes on showing them unchanged.
  pick_locale(form, {"", "en", "US", {}, {}});
  EXPECT_EQ(form.Edit()->EditedText(), "~($41F$440$438$432$435$442)");
  EXPECT_EQ(form.Memo()->toPlainText(), QString::fromUtf8("Привет"));
}
