// The program's own tool bar: icon entries in numbered columns, drawn by its scene, with radio
// groups, alternatives, disabled entries and menu triangles (see qln_toolbar.h for the state).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "controls/widgets/qln_toolbar.h"

class cFontWinTT;
class cGradientLinearY;
class cHitTest;
class TQLNToolbar;

class TToolbarScene : public TRenderingSceneDirect {
public:
  explicit TToolbarScene(TQLNToolbar* bar);
  ~TToolbarScene() override;

  void Render(int32_t width, int32_t height) override;
  // Every 10 ms: follows the cursor (leaving clears the hover) and pulses the glow.
  void Tick() override;

  cToolbarState state;
  bool master_color = true;
  bool layout_valid = false;
  rToolbarLayout layout;
  double last_column_width = 0;
  // The background: a vertical edge-middle-edge gradient when use_gradient is on, built at
  // the first render after SetGradientColors.
  bool use_gradient = false;
  uint32_t gradient_edge = 0xFFFFFFFFu;
  uint32_t gradient_middle = 0xFF000000u;
  std::unique_ptr<cGradientLinearY> gradient;
  // The hit records of each entry and of its menu triangle, by entry.
  cHitTest* EntryHit(const rToolbarEntry* entry);
  cHitTest* TriangleHit(const rToolbarEntry* entry);

private:
  struct rHits;
  rHits& HitsOf(const rToolbarEntry* entry);
  TQLNToolbar* mBar;
  std::unique_ptr<cFontWinTT> mFont;  // for the labels
  std::vector<std::unique_ptr<rHits>> mHits;
};

class TQLNToolbar : public TQLNCustomControl {
public:
  explicit TQLNToolbar(QWidget* parent = nullptr, int32_t spacing = 10, int32_t row_gap = 10);
  ~TQLNToolbar() override;

  rToolbarEntry* AddEntry(const std::string& hint, int32_t column, cImage* image, bool owns_images,
                          tToolbarHandler on_click, int32_t group, bool down) {
    return mScene->state.AddEntry(hint, column, image, owns_images, std::move(on_click), group, down);
  }
  void AddAlternative(const std::string& hint, cImage* image, bool owns_image, int32_t key) {
    mScene->state.AddAlternative(hint, image, owns_image, key);
  }
  void SetEntryAlternative(rToolbarEntry* e, int32_t key) { mScene->state.SetEntryAlternative(e, key); }
  void SetEntryEnabled(rToolbarEntry* e, bool on) { mScene->state.SetEntryEnabled(e, on); }
  void SetEntryDown(rToolbarEntry* e, bool on) { mScene->state.SetEntryDown(e, on); }
  void ReleaseGroup(int32_t group) { mScene->state.ReleaseGroup(group); }
  void BeginUpdate() { mScene->state.BeginUpdate(); }
  void EndUpdate() { mScene->state.EndUpdate(); }
  void SetMasterColor(bool on);
  void SetGradientColors(bool use, uint32_t edge, uint32_t middle, bool redraw);
  bool MasterColor() const { return mScene->master_color; }
  int32_t Spacing() const { return mSpacing; }
  int32_t RowGap() const { return mRowGap; }
  TToolbarScene& ToolbarScene() { return *mScene; }

  // Finds the entry (and triangle) under the client point; sets the hint and redraws on a
  // change, answering true then.
  bool UpdateHover(int32_t x, int32_t y);

  // The keyboard. The bar is one Tab stop whose current entry (the down one when it gets the
  // focus, else the first) looks hovered and shows its hint: Left and Right, Up and Down
  // move over the placed enabled entries, Home and End to the first and last; Space and
  // Return act as a click released on it; Shift+F10 or the Menu key call its menu handler.
  bool ReturnKey() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  void EndPress();
  // The current entry drawn anew and its hint shown beside it.
  void KeyChanged();
  void ShowKeyedHint();
  int32_t mSpacing;
  int32_t mRowGap;
  std::unique_ptr<TToolbarScene> mScene;
};
