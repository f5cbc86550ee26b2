// The text editors of placed tools: TFormEditCallout for the annotation text (mode 0) or the
// custom numbering text (mode 1) of a placed callout, TFormEditTText for the text of a
// placed text tool. Each edits a private copy of the tool (com_placed_text_edit.h) and shows
// it live in a preview while the user types, aligns, picks a locale or changes the spacing.
//
//   TFormEditCallout editor(canvas, x, y, view, PLACED_EDIT_ANNOTATION, text);
//   if (editor.exec() == 1) ... re-measure the placed view, render the composition ...
//
// The window is centred on (x, y), kept on its monitor, and answers 1 after Apply (F2),
// 2 after Cancel, Escape or closing; the caller owns it, and the placed tool is untouched
// unless Apply ran. Shift+Enter, leaving the memo and the hidden item "Apply changes
// (Shift+ENTER)" store the memo's text, as every change of it does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "tools/editors/form_edit_text.h"
#include "tools/kit/com_tool_dialog_rules.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class cFontWinTT;
class cPlacedToolEdit;
class cViewCallout;
class cViewText;

// The preview's scene: the editor's copy as cPlacedToolEdit::RenderPreview draws it, with a
// font of its own.
class TCOScene : public TRenderingSceneDirect {
public:
  explicit TCOScene(cPlacedToolEdit* edit);
  ~TCOScene() override;
  void Render(int32_t width, int32_t height) override;
  // Whether the last picture's layout succeeded.
  bool LastLaidOut() const { return mLaidOut; }

private:
  cPlacedToolEdit* mEdit;
  std::unique_ptr<cFontWinTT> mFont;
  bool mLaidOut = false;
};

// Fills its panel and shows the scene, which it never owns (TQLNPanelControl).
class TCOControl : public TQLNPanelControl {
public:
  TCOControl(QWidget* panel, TCOScene* scene) : TQLNPanelControl(panel, scene) {}
};

class TFormEditToolText : public TFormEditTextBase {
public:
  ~TFormEditToolText() override;

  cPlacedToolEdit* Edit() const { return mEdit.get(); }
  TCOScene* Scene() const { return mScene.get(); }
  TCOControl* Preview() const { return mPreview; }
  QPushButton* NewTextButton() const { return mNewText; }
  QPushButton* AlignButton(int32_t index) const { return mAlign[index]; }  // 0 left, 1 centre, 2 right
  QComboBox* LocaleBox() const { return mLocale; }
  QLabel* SpacingLabel() const { return mSpacingLabel; }
  QDoubleSpinBox* SpacingSpin() const { return mSpacing; }
  QAction* ApplyChangesItem() const { return mApplyChanges; }

  // Runs the writes into the placed tool: the canvas holds the composition's lock around
  // them, as render threads read the placed tools under it. Unset, Apply writes directly.
  std::function<void(const std::function<void()>& write)> ApplyGuard;

  // The memo's text stored into the copy and the preview drawn again (nothing while the
  // window fills its controls).
  void StoreMemo();
  void ApplyClicked() override;

protected:
  TFormEditToolText(QWidget* owner, int32_t x, int32_t y, std::unique_ptr<cPlacedToolEdit> edit,
                    const std::string& caption, const std::string& text);
  void AddAboveMemo(QVBoxLayout* body) override;
  void AddBelowMemo(QVBoxLayout* body) override;
  void ShiftEnterInMemo() override;
  void MemoLeft() override;

private:
  void Fill(const std::string& caption, const std::string& text);
  void ShowAlignment(uint8_t align);
  void AlignClicked(uint8_t align);
  void LocaleChosen(int32_t index);
  void SpacingChanged(double value);
  void Rerender();

  std::unique_ptr<cPlacedToolEdit> mEdit;
  std::unique_ptr<TCOScene> mScene;
  std::vector<rLocaleChoice> mLocales;
  bool mUpdating = false;
  QPushButton* mNewText = nullptr;
  QPushButton* mAlign[3] = {};
  QComboBox* mLocale = nullptr;
  QLabel* mSpacingLabel = nullptr;
  QDoubleSpinBox* mSpacing = nullptr;
  QFrame* mViewTool = nullptr;
  TCOControl* mPreview = nullptr;
  QAction* mApplyChanges = nullptr;
};

class TFormEditCallout : public TFormEditToolText {
public:
  // mode: PLACED_EDIT_NUMBERING or PLACED_EDIT_ANNOTATION; the view stays the caller's.
  TFormEditCallout(QWidget* owner, int32_t x, int32_t y, cViewCallout* view, int32_t mode, const std::string& text);
};

class TFormEditTText : public TFormEditToolText {
public:
  TFormEditTText(QWidget* owner, int32_t x, int32_t y, cViewText* view, const std::string& text);
};
