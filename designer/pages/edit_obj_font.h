// TEditObjFont: the page of a text font command (element kind 34, rObjFont, "Text Font"):
// the entry's name, the face from the installed families, the size (whole points, written
// a quarter second after the last change or at once on Enter) and the Bold and Italic
// switches (Ctrl+B, Ctrl+I while the focus is in the page). A face and a switch apply at
// once. A face that is not a family of its own shows the family it draws with and stays
// stored until another is picked; a size of 10.5 shows rounded and stays until changed.
//
// Layout (286 x 131): "Name" valName; "Font Face" over fontFace; "Font Size" fontSize and
// the toolbar with fontBold and fontItalics.
#pragma once

#include "designer/pages/edit_obj_base.h"

class QAction;
class QComboBox;
class QToolBar;
class TPageNumberRow;
class rObjFont;

class TEditObjFont : public TEditObjBase {
public:
  explicit TEditObjFont(iPageHost& host);
  ~TEditObjFont() override;

  rObjFont* Element() const { return mElement; }
  TPageNameField& ValName() const { return *mName; }
  QComboBox* FontFace() const { return mFace; }
  TPageNumberRow& FontSize() const { return *mSize; }
  QAction* FontBold() const { return mBold; }
  QAction* FontItalics() const { return mItalics; }

protected:
  void FormShow() override;

private:
  void FaceChanged(int row);
  void ToggleStyle(uint8_t bit, QAction* item);

  rObjFont* mElement = nullptr;
  TPageNameField* mName = nullptr;
  QComboBox* mFace = nullptr;
  TPageNumberRow* mSize = nullptr;
  QToolBar* mBar = nullptr;
  QAction* mBold = nullptr;
  QAction* mItalics = nullptr;
};
