// The preview of a tool's settings dialog: a scene that draws the tool's sample with the
// dialog's working record (com_tool_preview.h) on the checker pattern, and the control that
// shows it filling the dialog's preview panel.
//
//   class TFormToolText : public QDialog, public cToolPreviewSubject { ... };
//   mScene = std::make_unique<TViewScene>(this);          // the dialog frees both,
//   mView = new TViewControl(preview_panel, this, mScene.get());   // the control first
//   ... after every change of a setting:
//   mScene->Invalidate(false, 0, 0);                    // renders at once
//
// UI thread only: the scene renders on the thread that asks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"

class cFontWinTT;
struct rTAnnotAttr;
struct rTTextAttr;
struct rTMagnAttr;
struct rTLineAttr;
struct rTShapeAttr;
class cBitmap;
struct rMagnifierSlots;

// What the preview shows, as the owning dialog holds it: its working record (one of the two
// kinds), and the sample and number texts whoever opened the dialog handed it.
class cToolPreviewSubject {
public:
  virtual const rTAnnotAttr* PreviewAnnotation() const { return nullptr; }
  virtual const rTTextAttr* PreviewText() const { return nullptr; }
  virtual const rTMagnAttr* PreviewMagnifier() const { return nullptr; }
  virtual const rTLineAttr* PreviewLine() const { return nullptr; }
  virtual const rTShapeAttr* PreviewShape() const { return nullptr; }
  // The picture under the magnifier's lens: none for the generated checker.
  virtual cBitmap* PreviewPicture() const { return nullptr; }
  virtual std::string PreviewSample() const = 0;
  virtual std::string PreviewNumber() const = 0;

protected:
  ~cToolPreviewSubject() = default;
};

class TViewScene : public TRenderingSceneDirect {
public:
  // The scene's font: "Arial", no style, 12 points.
  explicit TViewScene(cToolPreviewSubject* dialog);
  ~TViewScene() override;

  // The annotation sample for an annotation record, else the text sample for a text
  // record, else the magnifier's lens, else the line or the shape, on the checker pattern;
  // the pattern alone without any.
  void Render(int32_t width, int32_t height) override;

  cFontWinTT* Font() const { return mFont.get(); }
  // The magnifier's lens and picture, kept from render to render.
  rMagnifierSlots& MagnifierSlots() const { return *mMagnifier; }

private:
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<rMagnifierSlots> mMagnifier;
  cToolPreviewSubject* mDialog;
};

// Fills the panel and shows the scene (TQLNPanelControl), for the dialog.
class TViewControl : public TQLNPanelControl {
public:
  TViewControl(QWidget* panel, cToolPreviewSubject* dialog, TViewScene* scene)
      : TQLNPanelControl(panel, scene), mDialog(dialog) {}

  cToolPreviewSubject* Dialog() const { return mDialog; }

private:
  cToolPreviewSubject* mDialog;
};
