// The profile name form ("Add or Update Profile"): asked by every settings dialog with a
// profile box for the name of a new profile, or for the existing profile to overwrite and
// the name it is to have.
//
//   int32_t position = box.Position();     // the caller's selected entry, 0 or less for none
//   std::string name;
//   TFormAddProfile form(nullptr, x, y, gAnnotationProfiles.get(), &position, &name);
//   if (form.exec() == 1) box.Store(position, name, working);   // -1: a new profile
//
// It always opens for a new name. "Save into an existing profile " lists the entries from
// position 3 on (the user's profiles), and is off while there are none; Save takes a name
// that is not empty once trailing blanks are cut and is neither "<Default>" nor "<Last>"
// in any letter case. On Save the answer is 1 with the position (-1, or the chosen
// entry's) and the trimmed name; Cancel, Escape and closing answer 2 and change neither.
// Return presses only a button that has the focus, never Save by itself.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TQLNHeading;
class cCustomDraw;
class cProfiles;

// Whether a profile may take the name: not empty once trailing blanks and NULs are cut, and
// neither "<default>" nor "<last>" in any letter case (leading blanks count).
bool profile_name_acceptable(std::string_view name);

class TFormAddProfile : public QDialog {
public:
  // x, y: the screen point of the form's top-left corner (kept on its monitor). The list,
  // position and name stay the caller's.
  TFormAddProfile(QWidget* owner, int32_t x, int32_t y, const cProfiles* list, int32_t* position, std::string* name);
  ~TFormAddProfile() override;

  // The parts, for the callers' tests.
  QRadioButton* ExistingChoice() const { return mExisting; }
  QRadioButton* NewChoice() const { return mNew; }
  QListWidget* Grid() const { return mGrid; }
  QLineEdit* RenameField() const { return mRename; }
  QLineEdit* NewNameField() const { return mNewName; }
  QPushButton* SaveButton() const { return mSave; }
  QPushButton* CancelButton() const { return mCancel; }
  // How many user profiles the grid lists (its single row says the list is empty when 0).
  int32_t ProfileRows() const;

  // Draws the grid's row (its width x height) as the grid shows it.
  void PaintRow(class QPainter& painter, int32_t row, int32_t x, int32_t y, int32_t width, int32_t height,
                bool selected, bool focused);

protected:
  void showEvent(class QShowEvent* event) override;
  void keyPressEvent(class QKeyEvent* event) override;
  bool eventFilter(QObject* watched, class QEvent* event) override;

private:
  void Build();
  void Fill();
  void SetMode(bool existing);
  void UpdateSave();
  void RowClicked(int32_t row);
  void SaveClicked();
  std::string RowName(int32_t row) const;

  const cProfiles* mList;
  int32_t* mPosition;
  std::string* mName;
  int32_t mX, mY;
  TQLNHeading* mHeading = nullptr;
  QFrame* mBody = nullptr;
  QFrame* mBottom = nullptr;
  QRadioButton* mExisting = nullptr;
  QRadioButton* mNew = nullptr;
  QListWidget* mGrid = nullptr;
  QLabel* mRenameLabel = nullptr;
  QLineEdit* mRename = nullptr;
  QLineEdit* mNewName = nullptr;
  QPushButton* mSave = nullptr;
  QPushButton* mCancel = nullptr;
  std::unique_ptr<cCustomDraw> mDraw;
  std::unique_ptr<class cFontWinTT> mFont;
};
