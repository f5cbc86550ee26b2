// TThumbControl: the thumbnail browser's widget. It owns the browser (com_thumb_browser.h),
// forwards keys, the mouse, the wheel and its size to it, repaints the scene when they
// change something, and starts the drag of a held thumbnail.
//
//   auto* scene = new TThumbScene;                 // the form frees it after the control
//   auto* browser = new TThumbControl(panel, scene);
//   browser->AddView(folder + "*.tool", signature, THUMB_KIND_FILE);
//   browser->Reload();
//   browser->SetOnDoubleClick([&](TThumbControl*) { open(browser->Current()); });
//
// It takes the focus by Tab and by a click and shows it with the focus frame; the arrow
// keys, Home, End, the page keys, Space and the keypad's *, + and - navigate. A 25 ms timer
// runs from creation: a held scroll arrow repeats, and while the window is active the
// scroll bar part under the cursor lights up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "controls/scenes/qln_control.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_drag.h"

class QTimer;
class TThumbScene;

// The navigation code of a key, 0 for a key the browser does not take. keypad: the key
// came from the numeric keypad (only its *, + and - mark items).
int32_t thumb_key_code(int32_t qt_key, bool keypad);

class TThumbControl : public TQLNCustomControl {
public:
  TThumbControl(QWidget* parent, TThumbScene* scene);
  ~TThumbControl() override;

  cThumbBrowser& Browser() { return *mBrowser; }
  void ClearViews();
  void AddView(std::string_view mask, std::string_view signature, uint8_t kind, tThumbPainter painter = nullptr);
  void Reload();
  void SetThumbSize(int32_t pixels);
  bool SelectByName(std::string_view file_name);
  rThumbItem* Current() const { return mBrowser->Current(); }
  void SetCurrent(rThumbItem* item);
  rThumbItem* FirstItem() const { return mBrowser->FirstItem(); }
  rThumbItem* NextOfCurrent() const { return mBrowser->NextOfCurrent(); }
  rThumbItem* PriorOfCurrent() const { return mBrowser->PriorOfCurrent(); }
  void SetMultiSelect(bool on) { mBrowser->SetMultiSelect(on); }
  void SetEmptyText(std::string_view text);
  // One navigation code (eThumbKey); repaints on a change.
  void KeyDown(int32_t code);
  // Repaints after the forms changed marks or the current item.
  void Refresh();

  void SetOnDoubleClick(std::function<void(TThumbControl*)> handler) { mOnDoubleClick = std::move(handler); }
  void SetOnDrag(tThumbDragHandler handler) { mOnDrag = std::move(handler); }
  // Stands in for run_thumbnail_drag (tests watch the drag start without a modal loop).
  using tDragRunner = std::function<void(const QRect& cell_on_screen, const QRect& box, const QPoint& cursor_offset)>;
  void SetDragRunner(tDragRunner runner) { mDragRunner = std::move(runner); }

  QTimer* HoverTimer() const { return mHoverTimer; }
  // One tick of the hover timer (the timer calls it every 25 ms).
  void HoverTick();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Changed(bool changed);
  void StartDrag(const QPoint& cursor);

  std::shared_ptr<cThumbBrowser> mBrowser;
  QTimer* mHoverTimer;
  std::function<void(TThumbControl*)> mOnDoubleClick;
  tThumbDragHandler mOnDrag;
  tDragRunner mDragRunner;
};
