// The font panel: one tool bar (close, font face, size, bold, italic) shared by the windows
// that edit a font of their own, dropped down from their "Font" buttons. It edits the caller's
// rFontState through cFontPanelBinding (qln_font_panel.h) while it is dropped down.
//
//   rFontState state{"Arial", 12, 0};
//   panel->AttachFont(&state, false, [this](TFormPanelFont*) { FontChanged(); });
//   panel->PopupBelow(font_button);        // closing the pop-up detaches the panel
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "controls/widgets/qln_font_panel.h"

class QAction;
class QFontComboBox;
class QMenu;
class QSpinBox;
class QToolBar;
class QWidget;

class TFormPanelFont : public QObject {
public:
  using tOnChange = std::function<void(TFormPanelFont* sender)>;

  explicit TFormPanelFont(QObject* parent = nullptr);
  ~TFormPanelFont() override;

  // Binds the panel to the caller's record and handler; with notify_on_close the handler is
  // called once, when the panel is detached, instead of after every change.
  void AttachFont(rFontState* state, bool notify_on_close, tOnChange on_change);
  void DetachFont();
  bool Attached() const { return mBinding.Attached(); }

  // Drops the panel down 5 pixels below the button.
  void PopupBelow(QWidget* button);
  bool IsShown() const;
  // "Close": a size typed but not yet confirmed takes effect, then the panel detaches and
  // its pop-up closes. The main window calls it too when it must close everything.
  void closePopupClick();

  // The pop-up that hosts the tool bar, and its controls.
  QMenu* HostPopup() { return mMenu.get(); }
  QToolBar* ToolBar() { return mBar; }
  QFontComboBox* FontBox() { return mFont; }
  QSpinBox* SizeBox() { return mSize; }
  QAction* BoldAction() { return mBold; }
  QAction* ItalicAction() { return mItalic; }
  QAction* CloseAction() { return mClose; }

private:
  // The controls take the bound state (as the panel drops down).
  void FormShow();

  cFontPanelBinding mBinding;
  tOnChange mOnChange;
  std::unique_ptr<QMenu> mMenu;
  QToolBar* mBar = nullptr;
  QAction* mClose = nullptr;
  QFontComboBox* mFont = nullptr;
  QSpinBox* mSize = nullptr;
  QAction* mBold = nullptr;
  QAction* mItalic = nullptr;
  bool mUpdating = false;  // the controls are being written, not edited
};
