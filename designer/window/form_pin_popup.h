// The designer's rich pop-ups: a frameless, stay-on-top balloon whose pin points at a screen
// point, showing a column of rich-text entries (designer/model/com_popup_lists.h). Two kinds:
// the import's modal choice, and the "Wait please ..." balloon a command keeps up while it
// works on the UI thread.
//
//   cPopupStyles styles;                       // the modal choice: the caller keeps the lists
//   cPopupEntries entries;
//   popup_import_choice(styles, entries, {.insert = [&](QWidget*) { mode = 1; }, ...});
//   TFormPinPopup* form = nullptr;
//   show_pin_popup({.owner = window, .x = x, .y = y, .modal = true,
//                   .side = import_choice_side_in(monitors_current(), x, y)}, form, &styles, &entries);
//   // back once the user chose (or closed it with its close button: no choice)
//
//   TFormPinPopup* wait = nullptr;             // the balloon: the pop-up owns its lists
//   show_pin_balloon(wait, window, color_rgb(255, 233, 155), PIN_RIGHT, y, x, "~<b>Wait please ...~>");
//   ... the work ...
//   if (wait) { wait->Detach(); wait->Release(); wait = nullptr; }
//
// The window has per-pixel alpha where a compositing manager runs; without one it is cut to
// the balloon's outline (setMask) and drawn without its shadow. A 25 ms tick finds the part
// under the mouse (the close button, an entry that takes the mouse, the body), highlights it
// and shows the close button while the mouse is over the balloon. A press grabs the mouse;
// a release over the part pressed runs it: the close button closes, an entry runs its click
// action and closes the pop-up. A press on the body drags the window. Enter and Escape are
// swallowed: no key closes a pop-up. The non-modal balloon takes neither the focus nor
// activation.
//
// UI thread only. The styles' lock is held while the view draws and the control hit-tests.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string_view>

#include "controls/scenes/qln_canvas.h"
#include "controls/scenes/qln_scene.h"
#include "designer/model/com_popup_lists.h"
#include "designer/window/com_pin_layout.h"

class QEventLoop;
class QTimer;
class TFormPinPopup;
class TPinPopupControl;

// Parts of the pop-up.
enum ePinPart : uint8_t { PIN_PART_NONE = 0, PIN_PART_BODY = 1, PIN_PART_CLOSE = 2, PIN_PART_ENTRY = 3 };

// Draws the pop-up: the background (shadow, frame, caption, separators) made once and kept,
// the entries in their states, and the close button while the mouse is over the pop-up.
class TPinPopupView : public TRenderingSceneDirect {
public:
  explicit TPinPopupView(TFormPinPopup& form);
  ~TPinPopupView() override;
  void Render(int32_t width, int32_t height) override;
  bool HasBackground() const { return mBackground != nullptr; }

private:
  void RenderBackground(cRendererSurface& rs);
  void RenderEntry(cRendererSurface& rs, rPopupEntry& entry, ePopupState state, bool first, bool last);
  void RenderCloseButton(cRendererSurface& rs, uint8_t look);

  TFormPinPopup& mForm;
  tPlatformBitmap mBackground;
};

class TPinPopupControl : public TQLNCompositeCustomControl {
public:
  static constexpr int32_t cnHoverMs = 25;

  explicit TPinPopupControl(TFormPinPopup& form);
  ~TPinPopupControl() override;

  // What the tick and the mouse events do, at points of the control: tests call them too.
  void HoverAt(int32_t x, int32_t y);
  void PressAt(int32_t x, int32_t y);
  void MoveAt(int32_t x, int32_t y);
  void ReleaseAt(int32_t x, int32_t y);
  // The grab of a press was lost: the pressed part is let go.
  void CaptureChanged();
  // The part at the point, and the entry when it is an entry's area; under the styles' lock.
  ePinPart PartAt(int32_t x, int32_t y, rPopupEntry** entry) const;

  ePinPart HoveredPinPart() const { return mHovered; }
  rPopupEntry* HoveredEntry() const { return mHoveredEntry; }
  ePinPart PressedPinPart() const { return mPressed; }
  bool PressedOver() const { return mPressedOver; }
  // The mouse is over the pop-up: the close button shows.
  bool MouseOver() const { return mOver; }
  QTimer* HoverTimer() const { return mTimer; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  void PopupTick();
  void Redraw();

  TFormPinPopup& mForm;
  QTimer* mTimer = nullptr;  // a child of the control, started at the first paint
  ePinPart mHovered = PIN_PART_NONE;
  rPopupEntry* mHoveredEntry = nullptr;
  ePinPart mPressed = PIN_PART_NONE;
  rPopupEntry* mPressedEntry = nullptr;
  bool mPressedOver = false;
  bool mOver = false;
  int32_t mDragX = 0, mDragY = 0;
};

class TFormPinPopup : public QWidget {
public:
  // The window at the layout's place and size over the owner (may be null). With owns the
  // pop-up frees the lists when it goes. variable, when given, is set to null when the
  // window is destroyed (unless detached).
  TFormPinPopup(QWidget* owner, rPinLayout layout, const rPinLayoutInput& input, cPopupStyles* styles,
                cPopupEntries* entries, bool owns, TFormPinPopup** variable);
  ~TFormPinPopup() override;
  TFormPinPopup(const TFormPinPopup&) = delete;
  TFormPinPopup& operator=(const TFormPinPopup&) = delete;

  // Forgets the caller's variable: destroying the window no longer writes null into it.
  void Detach() { mVariable = nullptr; }
  // Closes and frees the window once the events pending are handled.
  void Release();

  cPopupStyles& Styles() const { return *mStyles; }
  cPopupEntries& Entries() const { return *mEntries; }
  const rPinLayout& Layout() const { return mLayout; }
  const rPinShapes& Shapes() const { return mShapes; }
  TPinPopupView* View() const { return mView.get(); }
  TPinPopupControl* Control() const { return mControl; }
  // Whether the window has per-pixel alpha (else it is cut to its outline).
  bool Composited() const { return mComposited; }
  // The window's shape without a compositor: the outline, with the close button while it
  // shows; empty when composited.
  void UpdateMask(bool close_button);
  // The modal loop the window ends when it closes; null for none.
  void SetLoop(QEventLoop* loop) { mLoop = loop; }

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  rPinLayout mLayout;
  rPinShapes mShapes;
  cPopupStyles* mStyles;
  cPopupEntries* mEntries;
  bool mOwns;
  TFormPinPopup** mVariable;
  bool mComposited = true;
  QEventLoop* mLoop = nullptr;
  std::unique_ptr<TPinPopupView> mView;
  TPinPopupControl* mControl = nullptr;  // a child of the window
};

struct rPinPopupOptions {
  QWidget* owner = nullptr;
  int32_t x = 0, y = 0;      // the pin's tip on the desktop
  bool owns_lists = false;   // the pop-up frees styles and entries (also when nothing shows)
  bool modal = false;        // returns once the pop-up has closed, the window freed
  uint8_t side = PIN_BOTTOM;  // ePinSide
};

// Lays the entries out and shows the pop-up with its pin on (x, y). form is null
// afterwards when nothing could be shown (no lists, no visible entry, a failure), and after
// a modal pop-up; else it holds the non-modal window, shown without activation and
// painted before the call returns (the caller may block next). A choice reaches the caller
// only through the click action of its entry.
void show_pin_popup(const rPinPopupOptions& options, TFormPinPopup*& form, cPopupStyles* styles,
                    cPopupEntries* entries);
// The message balloon (popup_message) in the colour's shades, not modal, owning its lists;
// nothing without a message. form stays null when it could not be shown.
void show_pin_balloon(TFormPinPopup*& form, QWidget* owner, uint32_t color, uint8_t side, int32_t y, int32_t x,
                      std::string_view message);

// The balloon as an object that takes it down when freed (detached and released), for
// callers that hold a QWidget while they work (iPageHost::WaitBalloon); null when form is.
std::unique_ptr<QWidget> pin_balloon_holder(TFormPinPopup* form);
