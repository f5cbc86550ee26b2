// The text editor of a placed plain annotation or text object, and the base of the text
// editors of placed tools (form_edit_tool_text.h): a heading, a memo that holds the
// single-line text as one line per "|"-separated part (every line, however many), and
// "Apply (F2)" and "Cancel". Texts come and go in their stored form, in the code page of
// their locale with character references for what it lacks (zef_stored_text.h); the memo
// shows the characters.
//
//   std::string text = object.text;
//   TFormEditText editor(canvas, x, y, &text, false, cStoredTextPage::ForLocale("ru", "RU", ""));
//   if (editor.exec() == 1) object.text = text;          // 1 after Apply, 2 otherwise
//
// Keys (the window sees them before its controls): Escape cancels, also from the memo; F2
// applies; Return and Enter in the memo insert a line break (with Shift the tool editors
// store the text instead), elsewhere they reach no control but a focused button, which
// they press.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class TQLNHeading;
class cStoredTextPage;

class TFormEditTextBase : public QDialog {
public:
  ~TFormEditTextBase() override;

  TQLNHeading* Heading() const { return mHeading; }
  QTextEdit* Memo() const { return mMemo; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }

  // The memo's lines joined with "|", in the stored form of the text page.
  std::string MemoText() const;
  // The memo filled with the lines of a stored text, the cursor at its start.
  void FillMemo(const std::string& text);
  // The page texts are stored in (the text's locale's); the system page until set.
  const cStoredTextPage& TextPage() const { return *mPage; }
  void SetTextPage(const cStoredTextPage& page) { mPage = &page; }
  // Apply (F2): what the editor does, then the result 1 when it carried something over.
  virtual void ApplyClicked() = 0;
  // Closing, Escape and Cancel answer 2.
  void reject() override;

protected:
  // x, y: the point the window is placed at (its top-left corner or its centre).
  TFormEditTextBase(QWidget* owner, int32_t x, int32_t y, bool centred, bool keep_on_top);
  // Builds the heading, the body with the memo and the buttons; subclasses add their
  // controls to the body above the memo and below it.
  void Build();
  virtual void AddAboveMemo(QVBoxLayout*) {}
  virtual void AddBelowMemo(QVBoxLayout*) {}
  // Shift with Return or Enter in the memo: a line break here.
  virtual void ShiftEnterInMemo();
  // The memo lost the focus.
  virtual void MemoLeft() {}

  void showEvent(class QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, class QEvent* event) override;

  int32_t mX, mY;
  bool mCentred;
  // F2 applies, as "Apply (F2)" says; a window whose button says otherwise turns it off.
  bool mApplyOnF2 = true;

private:
  bool HandleKey(QObject* watched, QKeyEvent* key);

  TQLNHeading* mHeading = nullptr;
  QFrame* mBody = nullptr;
  QVBoxLayout* mBodyLayout = nullptr;
  QFrame* mBottom = nullptr;
  QTextEdit* mMemo = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
  const cStoredTextPage* mPage;
};

class TFormEditText : public TFormEditTextBase {
public:
  // The window's top-left goes to (x, y), kept on its monitor; the variable (or none) stays
  // the caller's, and with keep_on_top the window stays above other windows. The text is
  // stored in the page given (the object's locale's).
  TFormEditText(QWidget* owner, int32_t x, int32_t y, std::string* text, bool keep_on_top,
                const cStoredTextPage& page);
  ~TFormEditText() override;

  // Fills the variable with the memo's text and answers 1; without a variable nothing.
  void ApplyClicked() override;

private:
  std::string* mText;
  std::string mInitial;
};

// The windows' caption: the application title, and the suffix after ", " when there is one.
std::string edit_text_caption();
