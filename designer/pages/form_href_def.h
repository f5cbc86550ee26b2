// TFormHRefDef: "Text Hyperlink", the small dialog of a string element's hyperlink: whether
// the text links ("Use Hyperlink") and to what (the target, as typed). The string page opens
// it from its text button on working copies of the element's two fields.
//
//   std::string href = element->href;
//   uint8_t use = element->use_href;
//   if (form_href_def_run(owner, x, y, href, use)) ...   // "Apply": both written
//
// "Apply" writes the switch and the target into what it was given and closes with
// Accepted; "Cancel", Escape and the window's close button change nothing. Enter presses
// the focused button and does nothing else (dialog_enter_pressed without a default): it never
// closes the dialog from the edit. The dialog stores the target and opens nothing; where a
// link is opened, link_open lets only http, https and mailto through.
//
// Layout (client 334 x 153, a tool window captioned gAppTitle): the heading "Text
// Hyperlink"; "Use Hyperlink" (useHRef); the target's edit (href); "Apply" and "Cancel" at
// the bottom right. Placed at the point it is given, kept on the screen.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TQLNHeading;

class TFormHRefDef : public QDialog {
public:
  // Owned by owner; placed at (x, y) on show; reads and, on Apply, writes href and use_href.
  TFormHRefDef(QWidget* owner, int32_t x, int32_t y, std::string& href, uint8_t& use_href);
  ~TFormHRefDef() override;

  TQLNHeading* Heading() const { return mHeading; }
  QCheckBox* UseHRef() const { return mUseHRef; }
  QLineEdit* HRef() const { return mHRef; }
  QPushButton* BtnApply() const { return mApply; }
  QPushButton* BtnCancel() const { return mCancel; }

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void ApplyClicked();

  int32_t mX = 0, mY = 0;
  std::string& mTarget;
  uint8_t& mUse;
  bool mPlaced = false;
  TQLNHeading* mHeading = nullptr;
  QWidget* mBody = nullptr;
  QCheckBox* mUseHRef = nullptr;
  QLineEdit* mHRef = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
};

// The dialog over owner, modal: true after "Apply".
bool form_href_def_run(QWidget* owner, int32_t x, int32_t y, std::string& href, uint8_t& use_href);
