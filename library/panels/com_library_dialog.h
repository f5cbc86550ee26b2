// What the three library dialogs share: a modal tool window with the common caption, a
// heading on the theme's two heading colours over a body on the theme's panel colour, and
// the keys: Escape closes with Cancel wherever the focus is, Enter presses a focused button
// (a dialog may take Enter in a control of its own first), and neither reaches a control.
//
//   class TMyDialog : public TLibraryDialog {
//     TMyDialog(QWidget* owner) : TLibraryDialog(owner, "..\\edit_add.png", "Caption") {
//       auto* layout = new QVBoxLayout(Body());
//       ...
//       WatchKeys();           // once every control is made
//     }
//   };
#pragma once

#include <QDialog>

#include <string>

class QFrame;
class TQLNHeading;

class TLibraryDialog : public QDialog {
public:
  TLibraryDialog(QWidget* owner, const std::string& icon, const std::string& caption);
  ~TLibraryDialog() override;

  TQLNHeading* Heading() const { return mHeading; }
  QFrame* Body() const { return mBody; }

protected:
  // The row of the apply button and "Cancel" (which closes with Cancel), right-aligned,
  // for the body's layout; neither button presses itself on Enter.
  class QHBoxLayout* ButtonRow(const char* apply_caption, class QPushButton*& apply, class QPushButton*& cancel);
  // Every control made so far sends its keys through eventFilter.
  void WatchKeys();
  // Enter in a control; true when the dialog took it. None by default.
  virtual bool EnterIn(QObject* watched);
  // Another key in a control; true when the dialog took it. None by default.
  virtual bool KeyIn(QObject* watched, class QKeyEvent* key);

  void showEvent(class QShowEvent* event) override;
  void keyPressEvent(class QKeyEvent* event) override;
  bool eventFilter(QObject* watched, class QEvent* event) override;

private:
  TQLNHeading* mHeading = nullptr;
  QFrame* mBody = nullptr;
};
