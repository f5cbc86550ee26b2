// TEditAttrFont: the page of the composer's tool pane that edits a font attribute of the
// current tool: the face from the installed families (fontconfig's, sorted, each once), the
// size (whole points 0..999) and the bold and italic switches (Ctrl+B, Ctrl+I while the page
// has the focus). A face that is no family of its own shows the family it draws with ("Arial"
// shows its metric-compatible alias); a size outside the spin edit's range shows held to it.
// Showing writes nothing: the element keeps its values until the user changes one. Every
// change is written under the tool root's lock and reported to the handler bound with the
// attribute.
//
//   auto* page = new TEditAttrFont(pane);
//   page->Bind(node, attr, [this](rToolAttr* a) { ToolAttrChanged(a); }, root);
//   page->show();                    // shows the attribute's font
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

#include "views/com_tool_attrs.h"

class QAction;
class QComboBox;
class QSpinBox;
class QToolBar;
class rObjFont;

// What the font pages share: the face list (the installed families, sorted, each once,
// 15 rows when dropped down), the row a face shows (the family it draws with: an alias's
// family, none when the face is not installed), and a style switch of the page's toolbar
// whose keys work while the focus is in the page.
QComboBox* font_face_box(QWidget* parent);
void font_face_select(QComboBox* box, const std::string& face);
QAction* font_style_item(QToolBar* bar, QWidget* page, const char* name, const char* caption, QKeyCombination keys);
// The toolbar of Bold and Italic (bold and italic captions); the two items.
QToolBar* font_style_bar(QWidget* page, QAction*& bold, QAction*& italic);

class TEditAttrFont : public QWidget, public TEditAttrBase {
public:
  explicit TEditAttrFont(QWidget* parent);

  // Fills the controls from the attribute (the pane calls it when it shows the page).
  void ShowFont();
  // The handlers: the face of the list row, the spin edit's size, a style switch flipped.
  void FaceChange(int row);
  void SizeChange(int size);
  void BoldClick();
  void ItalicClick();

  // The element whose font the page edits; null for an attribute of another kind.
  rObjFont* FontElement() const;

  QComboBox* FaceBox() const { return mFace; }
  QSpinBox* SizeBox() const { return mSize; }
  QAction* BoldAction() const { return mBold; }
  QAction* ItalicAction() const { return mItalic; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void ToggleStyle(uint8_t bit, QAction* item);

  bool mUpdating = true;  // set while the controls are filled: their change events are ours
  QComboBox* mFace = nullptr;
  QSpinBox* mSize = nullptr;
  QToolBar* mBar = nullptr;
  QAction* mBold = nullptr;
  QAction* mItalic = nullptr;
};
