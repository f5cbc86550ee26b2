// The variable page offscreen over the recording host: what it shows for each kind of
// variable, the value and text it applies, the three options, and its name.
#include "designer/pages/edit_obj_var.h"

#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "elements/model/com_skins_variable.h"
#include "tests/designer/pages/com_recording_page_host.h"

namespace {

using page_test::entry_named;
using page_test::leave;
using page_test::press_key;
using page_test::tool_from;
using page_test::type_text;

// Each test opens a tool from mark-up, shows the page on the entry "v" and checks three places:
// the page's fields, the variable itself and the host's record. Calls() gives what was recorded
// since it was last read, so a check also clears the record for the step that follows it.
struct VariablePage : ::testing::Test {
  // A tool whose variable "v" is given by the mark-up, after "w", a value 2.
  void Open(const std::string& variable) {
    // The entries around "v" give it neighbours on both sides, and "w" gives expressions something
    // to read: "w+1" computes 2 + 1 = 3.
    tool = tool_from("~<#w=2>" + variable + "~<#after=1>");
    ASSERT_TRUE(tool);
    page = std::make_unique<TEditObjVar>(host);
    host.Attach(*page, *tool, entry_named(tool->List(), "v"));
    page->show();
    ASSERT_NE(page->Element(), nullptr);
  }
  // The option checked: "value", "text", "container" or "none".
  std::string Option() const {
    // "none" is a real outcome and not an error: a reference and a flag leave the three buttons
    // unchecked.
    if (page->OptValue()->isChecked()) return "value";
    if (page->OptText()->isChecked()) return "text";
    if (page->OptCont()->isChecked()) return "container";
    return "none";
  }
  // Read through the page at each call, so a check made after an option was clicked sees the
  // element the page holds by then.
  const rObjVariable& Variable() const { return *page->Element(); }

  // Members are destroyed in reverse order: at the end of a test the page goes first, then the
  // tool it is attached to, then the host it was constructed with.
  page_test::cRecordingPageHost host;
  std::unique_ptr<page_test::cCountingTool> tool;
  std::unique_ptr<TEditObjVar> page;
};

// The option and the field's state are checked apart because neither follows from the other: a
// reference has no option checked, yet its field is enabled and green, while a flag, also without
// an option, has its field off and grey.
TEST_F(VariablePage, ShowsEachKindOfVariable) {
  const struct {
    const char* name;
    const char* variable;
    const char* option;
    bool enabled;
    // A value that parses is shown normalised, "w+1" as "w + 1"; one that does not parse is shown
    // as stored, "w$", in red.
    const char* text;
    TColorIndex color;
  } rows[] = {
      {"an expression", "~<#v=\"w+1\">", "value", true, "w + 1", CLR_GREEN},
      {"an expression that does not parse", "~<#v=\"w$\">", "value", true, "w$", CLR_RED},
      {"a text", "~<#v:text=\"hello\">", "text", true, "hello", CLR_GREEN},
      {"a constant: the container", "~<#v=5>", "container", false, "", CLR_GRAY},
      {"a reference", "~<#v=#w>", "none", true, "", CLR_GREEN},
      {"a flag", "~<#v=fillrule>", "none", false, "", CLR_GRAY},
  };
  for (const auto& row : rows) {
    Open(row.variable);
    EXPECT_EQ(Option(), row.option) << row.name;
    EXPECT_EQ(page->ValY1().Edit()->isEnabled(), row.enabled) << row.name;
    EXPECT_EQ(page->ValY1().Text(), row.text) << row.name;
    EXPECT_EQ(page->ValY1().Color(), row.color) << row.name;
    EXPECT_EQ(page->VarName().Text(), "v") << row.name;
    // Showing a variable is no change, so the host must hear nothing, even where the text shown is
    // spaced differently from the mark-up.
    EXPECT_EQ(host.Calls(), "") << row.name;
  }
}

TEST_F(VariablePage, ValuesAndTextsApplyAndNoticeOnlyChanges) {
  const struct {
    const char* name;
    const char* variable;
    const char* typed;
    const char* shown;
    TColorIndex color;
    // Empty where what was typed comes to what is stored already. "w+1" typed over "w + 1"
    // normalises to the same expression, so Return takes the orange away and tells nobody.
    const char* calls;
  } rows[] = {
      {"a plain number stays an expression", "~<#v=\"w+1\">", "12", "12", CLR_GREEN, "changed v"},
      {"normalised to the same", "~<#v=\"w+1\">", "w+1", "w + 1", CLR_GREEN, ""},
      {"an invalid expression", "~<#v=\"w+1\">", "w$", "w$", CLR_RED, "changed v"},
      {"a new text", "~<#v:text=\"hello\">", "bye", "bye", CLR_GREEN, "changed v"},
      {"the same text", "~<#v:text=\"hello\">", "hello", "hello", CLR_GREEN, ""},
      {"a text that reads as a number", "~<#v:text=\"hello\">", "1+", "1+", CLR_GREEN, "changed v"},
  };
  for (const auto& row : rows) {
    Open(row.variable);
    // Taken before the typing, since it chooses the check below: a text is compared as text,
    // anything else must still hold an expression.
    const bool text = Variable().StoredKind() == VARIABLE_TEXT;
    type_text(page->ValY1().Edit(), row.typed);
    // Orange marks a field typed in but not yet applied; Return then replaces it with the colour
    // of the result.
    EXPECT_EQ(page->ValY1().Color(), CLR_ORANGE) << row.name;
    press_key(page->ValY1().Edit(), Qt::Key_Return);
    EXPECT_EQ(page->ValY1().Text(), row.shown) << row.name;
    EXPECT_EQ(page->ValY1().Color(), row.color) << row.name;
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
    if (text) {
      EXPECT_EQ(Variable().Text(), row.shown) << row.name;
    } else {
      ASSERT_NE(Variable().StoredValue(), nullptr);
      // Holds for "12" as well: a plain number typed here stays an expression and does not turn
      // the variable into a constant, which would check the container option.
      EXPECT_EQ(Variable().StoredValue()->kind, VALUE_EXPRESSION) << row.name;
      EXPECT_EQ(Option(), "value") << row.name;
    }
  }
  // The value computes: 12 read through the expression.
  Open("~<#v=\"w+1\">");
  // "w" is 2, so the expression gives 3.
  EXPECT_EQ(Variable().Value(), 3);
}

// Kind and colour are taken first and compared after each way an edit could be applied: leaving
// the field, and a flush on request.
TEST_F(VariablePage, AReferenceOrFlagTakesNothingTyped) {
  for (const char* variable : {"~<#v=#w>", "~<#v=fillrule>"}) {
    Open(variable);
    const uint8_t kind = Variable().StoredKind();
    const TColorIndex color = page->ValY1().Color();
    type_text(page->ValY1().Edit(), "7");
    EXPECT_EQ(page->ValY1().Color(), color) << variable;
    EXPECT_FALSE(page->HasPending()) << variable;
    leave(page->ValY1().Edit());
    // The typing left nothing pending, so the mark is set by hand. The flush then has a field to
    // apply, and the variable must still keep its kind.
    page->ValY1().MarkPending();
    page->FlushPending();
    EXPECT_EQ(Variable().StoredKind(), kind) << variable;
    EXPECT_EQ(host.Calls(), "") << variable;
  }
}

// One page goes through the whole chain, container, text, value, text, value, and each click
// starts from what the one before left in the field. The order of the steps is therefore part of
// the test.
TEST_F(VariablePage, TheOptionsRemakeTheVariable) {
  Open("~<#v=\"w+1\">");
  // The container: the field off and grey, its text kept.
  page->OptCont()->click();
  // The new constant starts at 0 and takes nothing from the expression; the old text lives on in
  // the disabled field, where the next option finds it.
  EXPECT_TRUE(Variable().HoldsConstant());
  EXPECT_EQ(Variable().Value(), 0);
  EXPECT_FALSE(page->ValY1().Edit()->isEnabled());
  EXPECT_EQ(page->ValY1().Color(), CLR_GRAY);
  EXPECT_EQ(page->ValY1().Text(), "w + 1");
  EXPECT_EQ(host.Calls(), "changed v");
  // A text with the field's text, green, selected and focused.
  page->OptText()->click();
  EXPECT_EQ(Variable().StoredKind(), VARIABLE_TEXT);
  EXPECT_EQ(Variable().Text(), "w + 1");
  EXPECT_EQ(page->ValY1().Color(), CLR_GREEN);
  EXPECT_TRUE(page->ValY1().Edit()->isEnabled());
  EXPECT_EQ(page->ValY1().Edit()->selectedText(), "w + 1");
  EXPECT_EQ(page->focusWidget(), page->ValY1().Edit());
  EXPECT_EQ(host.Calls(), "changed v");
  // Back to a value: the text parsed as an expression.
  page->OptValue()->click();
  ASSERT_NE(Variable().StoredValue(), nullptr);
  EXPECT_EQ(Variable().StoredValue()->kind, VALUE_EXPRESSION);
  // The text "w + 1" went through the parser again, so it computes 2 + 1 = 3 as it did at the
  // start.
  EXPECT_EQ(Variable().Value(), 3);
  EXPECT_EQ(page->ValY1().Color(), CLR_GREEN);
  EXPECT_EQ(Option(), "value");
  EXPECT_EQ(host.Calls(), "changed v");
  // An empty or unparsable text gives an invalid value, shown red.
  page->OptText()->click();
  page->ValY1().Edit()->clear();
  page->OptValue()->click();
  EXPECT_EQ(page->ValY1().Color(), CLR_RED);
  // One notice for each of the two clicks; clearing the field between them adds none.
  EXPECT_EQ(host.Calls(), "changed v; changed v");
  EXPECT_EQ(tool->depth, 0);
}

// Typing over a reference is not pending by itself, but the option reads the field when it is
// clicked: "w*3" becomes a value of its own, 2 * 3 = 6, and the link to "w" is gone.
TEST_F(VariablePage, AReferenceBecomesWhatAnOptionMakesIt) {
  Open("~<#v=#w>");
  type_text(page->ValY1().Edit(), "w*3");
  page->OptValue()->click();
  EXPECT_EQ(Variable().StoredKind(), VARIABLE_VALUE);
  EXPECT_EQ(Variable().StoredReference(), nullptr);
  EXPECT_EQ(Variable().Value(), 6);
  EXPECT_EQ(page->ValY1().Text(), "w * 3");
  EXPECT_EQ(host.Calls(), "changed v");
}

TEST_F(VariablePage, TheNameFollowsTheNameRule) {
  Open("~<#v=1>");
  // "W" differs from the existing "w" in case alone and is refused; the field goes back to "v".
  type_text(page->VarName().Edit(), "W");
  press_key(page->VarName().Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "message Can't change");
  EXPECT_EQ(page->VarName().Text(), "v");
  type_text(page->VarName().Edit(), "size");
  // Leaving the field applies the name just as Return does, and the notice already carries the new
  // name.
  leave(page->VarName().Edit());
  EXPECT_EQ(page->Entry()->name, "size");
  EXPECT_EQ(host.Calls(), "changed size");
  // No prefix flags on this page.
  type_text(page->VarName().Edit(), "hidden_v");
  press_key(page->VarName().Edit(), Qt::Key_Return);
  EXPECT_EQ(page->Entry()->hidden, 0);
}

// With a gradient there is no variable to edit, so Element() is null. A click, typed text and
// closing with that text in the field must all pass without a notice.
TEST_F(VariablePage, AnEntryOfAnotherKindLeavesThePageInert) {
  tool = tool_from("~[gradient <name=g>]~]");
  ASSERT_TRUE(tool);
  page = std::make_unique<TEditObjVar>(host);
  host.Attach(*page, *tool, tool->List()->FirstEntry());
  page->show();
  EXPECT_EQ(page->Element(), nullptr);
  page->OptText()->click();
  type_text(page->ValY1().Edit(), "x");
  page->close();
  EXPECT_EQ(host.Calls(), "");
}

}  // namespace
