// The lower layers of the design canvas, bottom to top: the canvas background and the design
// (the edit overlay above them is com_design_edit_scene.h). The design renders on its own thread; each pass copies the view the canvas
// control published and takes the open document from the slot when it starts, drops it when
// it ends, so a document the UI thread closes or replaces is never freed while it is drawn.
// Without a document the same layers show the start page: the start background, the welcome
// panel (design) and the start tiles (overlay), in design coordinates.
//
//   TDesignCanvasScene canvas;                 // pattern 4 without a document, else scn_canv
//   TDrawScene design(&window.Document());
//   design.SetWelcomePicture(gDesignerStartBackground);
//   design.SetView(view);                      // UI thread, whenever the view changes
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "controls/scenes/qln_scene.h"
#include "designer/model/com_design_view.h"

class cBitmap;
class cDocumentSlot;
class cFontWinTT;
class cRendererSurface;

// The background pattern a canvas without a document shows.
inline constexpr uint8_t cnStartPagePattern = 4;

// The view rotation in degrees: written by the UI thread, read by render passes.
extern std::atomic<double> gCanvasRotation;

class TDesignCanvasScene : public TRenderingSceneThread {
public:
  TDesignCanvasScene() = default;
  ~TDesignCanvasScene() override { EndThread(); }
  // The eCanvasPattern code painted from the next pass on.
  void SetPattern(uint8_t pattern) { mPattern.store(pattern); }
  uint8_t Pattern() const { return mPattern.load(); }
  void Render(int32_t width, int32_t height) override;

private:
  std::atomic<uint8_t> mPattern{cnStartPagePattern};
};

class TDrawScene : public TRenderingSceneThread {
public:
  explicit TDrawScene(const cDocumentSlot* document);
  ~TDrawScene() override;

  // Publishes the view the next passes draw with (under the picture lock). UI thread.
  void SetView(const rDesignView& view);
  // A consistent copy of the published view. Any thread.
  rDesignView View();

  void Render(int32_t width, int32_t height) override;
  // One design pass onto an attached context: the document fitted or one to one, nothing
  // but transparency for a root of another kind, the welcome panel without a document.
  void Draw(cRendererSurface& rs, const rDesignView& view);
  // The welcome panel's picture, stretched over the design (null: none). The caller's; it
  // outlives the scene.
  void SetWelcomePicture(cBitmap* picture) { mWelcome.store(picture); }

private:
  void DrawWelcome(cRendererSurface& rs, const rDesignView& view);

  const cDocumentSlot* mDocument;
  std::unique_ptr<cFontWinTT> mFont;
  rDesignView mView;  // under the picture lock
  std::atomic<cBitmap*> mWelcome{nullptr};
};
