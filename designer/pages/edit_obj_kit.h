// The kit the element property pages are built from: what a page reaches of the designer
// (iPageHost), its value fields with their indicator buttons, its name fields and reference
// combo boxes, the guard of its own control updates, its preview, the delayed apply of
// controls that change many times a second, and the hook of the value-animation dialog.
// The page base (edit_obj_base.h) wires these to the element; a page only places them.
//
// Indicator colours of a field's button (TColorIndex):
//   CLR_GREEN  the text gives a valid value, or the reference resolves
//   CLR_RED    the text gives no valid value, or the reference does not resolve
//   CLR_ORANGE the text was edited and is not applied yet (pending)
//   CLR_BLUE   valid, and an animation that is on drives the value (animatable fields)
//   CLR_GRAY   an optional value or reference left empty, or a field that takes no text
//
// Pending edits. A field whose text the user edited is pending until it is applied (Enter,
// leaving it, or FlushPending of the page); a change of the delayed apply is pending until
// its fifth 50 ms tick, Enter or Flush. Nothing pending is ever dropped: the page applies
// everything pending when it closes, and each field and each delayed slot keeps its own.
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/settings/com_canvas_patterns.h"
#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "controls/widgets/qln_button.h"

class QCheckBox;
class QComboBox;
class QIcon;
class QDialog;
class QLabel;
class QLineEdit;
class QString;
class TQLNHeading;
class cAnimation;
class cDrawEntries;
class cRendererSurface;
class cStoredTextPage;
struct rAValue;
struct rAppCommons;
struct rFileQuestion;
struct rMessageBoxOptions;

// ---- texts ----

// The texts of a tool that have no locale of their own (names and references, values,
// links, variables' texts) cross to the pages' widgets in their stored form on
// Windows-1252 (framework/text/zef_stored_text.h): a character the page lacks is kept as
// its reference and shown as the character again, and a text shown and not edited is given
// back as it was. Names keep their rules: a reference is no name character, so a name in
// another script is refused, with the characters shown as typed (page_name_markup).
QString page_qstring(std::string_view text);
std::string page_text(const QString& text);
// Mark-up that shows a text of page_text's form exactly as typed, for a message.
std::string page_name_markup(std::string_view text);

// ---- page classes ----

// Every property page class, one per form: the designer keeps the page shown while the
// selected node wants the same class (property_pages.h says which class shows which node).
enum ePageClass : uint8_t {
  PAGE_NONE = 0,
  PAGE_LINE,           // TEditObjLine
  PAGE_CIRCLE,         // TEditObjCircle
  PAGE_RECTANGLE,      // TEditObjRect
  PAGE_PATH,           // TEditObjPath
  PAGE_STRING,         // TEditObjText
  PAGE_IMAGE,          // TEditObjImage
  PAGE_SVG,            // TEditObjSVG
  PAGE_COLOR,          // TEditObjColor
  PAGE_GRADIENT_REF,   // TEditObjGRef
  PAGE_STYLE_NUMBER,   // TEditObjDVal
  PAGE_STYLE_CHOICE,   // TEditObjRule
  PAGE_DASH,           // TEditObjDash
  PAGE_ARROWS,         // TEditObjArrows
  PAGE_TEXT_ALIGN,     // TEditObjTextAlign
  PAGE_COMPOSITION,    // TEditObjMaCo
  PAGE_FONT,           // TEditObjFont
  PAGE_SHADOW,         // TEditObjShadow
  PAGE_ORIGIN,         // TEditObjOrigin
  PAGE_GRADIENT,       // TEditObjGradient
  PAGE_MATRIX,         // TEditObjMatrix
  PAGE_VARIABLE,       // TEditObjVar
  PAGE_ENDPOINT,       // TEditObjEndP
  PAGE_GROUP,          // TEditEach: groups and branches
  PAGE_GROUP_INEX,     // TEditEachInEx: the dial sections
  PAGE_OBJECT_XYMASK,  // TEditObjectXYMask
  PAGE_OBJECT_TEXT,    // TEditObjectText
  PAGE_OBJECT_DIGITS,  // TEditObjectDigits
  PAGE_OBJECT_BOX,     // TEditObjectBBox
  PAGE_OBJECT_ROUTER,  // TEditObjectRouter
  PAGE_EMBEDDED,       // TEditObjEmbedd
  PAGE_EVENT,          // TEditObjEvent
  PAGE_SVG_DIGITS,     // TEditObjDigits
  PAGE_SHAPE_MERGE,    // TEditObjShapeMerge
};
constexpr uint8_t cnPageClassCount = PAGE_SHAPE_MERGE + 1;

// ---- the page host ----

// What a page reaches of the designer's window besides the callbacks it is attached with.
// The window implements it; tests give a recording one.
class iPageHost {
public:
  virtual ~iPageHost() = default;

  // Appends a new element of that kind and role, with the kind's defaults, at the end of
  // the list, as the tree's own add command does, and refreshes the tree and the canvas
  // (the add menus of the group pages).
  virtual void InsertElement(cDrawEntries* list, uint8_t kind, uint8_t role) = 0;
  // The window the pages' dialogs and messages are owned by and placed against; null for
  // none (they then centre on the screen).
  virtual QWidget* DialogOwner() = 0;
  // The designer's settings: the folders last used (path_embe, path_grad ...) and the
  // places of dialogs. They live as long as the host.
  virtual rAppCommons& Settings() = 0;
  // Shows "Wait please ..." (text, mark-up) in a balloon pointing at a screen point from its
  // left while the caller works on the UI thread; the caller frees what it answers to take
  // it down. The wait window over the owner unless the window has a balloon of its own; null
  // when nothing could be shown.
  virtual std::unique_ptr<QWidget> WaitBalloon(int32_t screen_x, int32_t screen_y, std::string_view text);
  // The wait window (text) over the owner while the caller works on the UI thread (a page's
  // "Load"); freed by the caller. Null when nothing could be shown.
  virtual std::unique_ptr<QWidget> WaitWindow(std::string_view text);
  // A message of a page (refused names, failures): message_box over DialogOwner, centred on
  // it unless the options place it at a point (position 6); the box's result.
  virtual int32_t Message(const rMessageBoxOptions& options);
  // A file chosen by the user (the pages' "Load"): ask_file_name over DialogOwner; the
  // full name, empty when the user cancelled.
  virtual std::string AskFileName(const rFileQuestion& question);
  // The picture of an element kind as the element tree shows it, for the group pages' add
  // menus: the tree's image of the kind ("..\tree_kind_N.png", registered at the
  // designer's start), drawn by the menus' painter; an empty icon for a kind without one.
  virtual QIcon KindIcon(uint8_t kind);
};

// ---- the updating guard ----

// Counts the page's own control updates while it lives: the pages' change handlers of
// check boxes, lists and spin edits return at once while the page is updating, so filling
// a control never reads as a user's change. Nests; restores the count also when an
// exception passes.
class cPageUpdating {
public:
  explicit cPageUpdating(int32_t& count) : mCount(count) { ++mCount; }
  ~cPageUpdating() { --mCount; }
  cPageUpdating(const cPageUpdating&) = delete;
  cPageUpdating& operator=(const cPageUpdating&) = delete;

private:
  int32_t& mCount;
};

// ---- fields ----

// The indicator button of a field: 28 x 30, the candy face without text, its hover shown
// also while the designer is not the active window, never in the tab order; a left click on
// it runs its OnClick all the same.
TQLNButton* page_indicator_button(QWidget* parent, std::string_view system_name);

// A value field: a one-line edit with its system name ("valX1") and its indicator button
// ("okX1"), both children of the parent the page gives; the field itself is the page's.
//
//   TPageValueField& x = AddValueField(panelGBox, "valX1", "okX1");   // in the page's create
//   x.Place(70, 20, 150);                                           // edit at 70,20; button after
//   x.value = [this] { return element ? &element->box.Value(PLACE_X) : nullptr; };
//
// The user's typing marks it pending (orange); Enter and leaving the edit apply it
// (OnApply); a click on the button of an animatable field runs OnButton.
class TPageValueField {
public:
  TPageValueField(QWidget* parent, std::string_view edit_name, std::string_view button_name);
  ~TPageValueField();
  TPageValueField(const TPageValueField&) = delete;
  TPageValueField& operator=(const TPageValueField&) = delete;

  // The edit at (x, y), width wide, and the button right after it, both on the parent.
  void Place(int32_t x, int32_t y, int32_t width);

  QLineEdit* Edit() const { return mEdit; }
  TQLNButton* Button() const { return mButton; }
  // The edit's system name ("valX1"), by which the canvas finds the field.
  const std::string& Name() const { return mName; }

  // What the field edits, asked at every use: the value, null while the element has none.
  std::function<rAValue*()> value;
  // The animation that may drive the value: null when there is none; make asks to create it
  // (the animation button). Empty for a value that cannot be animated.
  std::function<cAnimation*(bool make)> animation;
  // An animation that is on turns the valid button blue: set by the page for the fields
  // whose value can be animated.
  bool animatable = false;
  // Whether the element takes a typed text now; empty: always. While it answers false,
  // typing marks nothing and the field is not pending (a variable that refers to another).
  std::function<bool()> takes_text;
  // How an applied text (a typed one, or a number's) reaches the element, under the root's
  // lock; empty: the value's own SetExpression. A kind whose setter does more gives it (an
  // end point's setters clear its computed flag); value then serves only to read.
  std::function<void(std::string_view text)> set;

  // The page the field's text is stored in: a text of the element's locale gives its
  // locale's (element_text_page); empty: Windows-1252, as page_text has it.
  std::function<const cStoredTextPage&()> text_page;

  // Wired by the page base: applying the typed text, and the button's click.
  std::function<void(TPageValueField& field)> OnApply;
  std::function<void(TPageValueField& field)> OnButton;

  // What the edit's change handler does: the button orange, the field pending (unless the
  // element takes no text now). The canvas calls it while the user drags the element's
  // handles.
  void MarkPending();
  bool Pending() const { return mPending; }
  // Applies the text when it is pending (OnApply); false when nothing was pending.
  bool ApplyPending();

  // Shows a text (not pending) and a colour: what show handlers and the apply do. The texts
  // are the element's, in their stored form on the field's page.
  void ShowText(std::string_view text);
  std::string Text() const;
  void SetColor(TColorIndex color);
  TColorIndex Color() const;

private:
  const cStoredTextPage& Page() const;
  void Edited();
  void Finished();

  std::string mName;
  QLineEdit* mEdit;
  TQLNButton* mButton;
  bool mPending = false;
  std::vector<QMetaObject::Connection> mConnections;
};

// A name field: the element's name ("grName", "varName") applied by the element-name rule
// on Enter and on leaving; the user's typing makes it pending until then.
class TPageNameField {
public:
  TPageNameField(QWidget* parent, std::string_view edit_name);
  ~TPageNameField();
  TPageNameField(const TPageNameField&) = delete;
  TPageNameField& operator=(const TPageNameField&) = delete;

  QLineEdit* Edit() const { return mEdit; }
  std::function<void(TPageNameField& field)> OnApply;
  bool Pending() const { return mPending; }
  bool ApplyPending();
  void ShowText(std::string_view text);
  std::string Text() const;

private:
  QLineEdit* mEdit;
  bool mPending = false;
  std::vector<QMetaObject::Connection> mConnections;
};

// A reference field: an editable combo box ("cbPath") of the names the page lists, with its
// indicator button ("okPath"). Typing marks it pending (orange); Enter and leaving apply the
// text; a pick from the list applies at once and leaves the button as the apply colours
// it, green or red, never orange: the text then came from the list ("picked"), and leaving
// the field applies nothing more until the user types again.
class TPageReferenceCombo {
public:
  TPageReferenceCombo(QWidget* parent, std::string_view combo_name, std::string_view button_name);
  ~TPageReferenceCombo();
  TPageReferenceCombo(const TPageReferenceCombo&) = delete;
  TPageReferenceCombo& operator=(const TPageReferenceCombo&) = delete;

  void Place(int32_t x, int32_t y, int32_t width);
  QComboBox* Combo() const { return mCombo; }
  TQLNButton* Button() const { return mButton; }

  std::function<void(TPageReferenceCombo& field)> OnApply;
  bool Pending() const { return mPending; }
  bool Picked() const { return mPicked; }
  bool ApplyPending();
  // The item at the index picked, as a pick from the drop-down list does.
  void Pick(int32_t index);

  void ShowText(std::string_view text);
  std::string Text() const;
  void SetColor(TColorIndex color);
  TColorIndex Color() const;

private:
  QComboBox* mCombo;
  TQLNButton* mButton;
  bool mPending = false;
  bool mPicked = false;
  std::vector<QMetaObject::Connection> mConnections;
};

// ---- layout ----

// The caption of a field whose edit stands at y: at (x, y + 3), width wide, 18 high;
// right-aligned where the form right-aligns it ("Starting Angle").
QLabel* page_label(QWidget* parent, const char* text, int32_t x, int32_t y, int32_t width, bool right = false);

// A check box of a page: the caption at (x, y), width wide, 20 high.
QCheckBox* page_switch(QWidget* parent, const char* caption, const char* name, int32_t x, int32_t y, int32_t width);

// The frame of the pages' dialogs: a tool window with only a close button, captioned with
// the program's title and named name, its controls in the pages' 8-point face.
void page_dialog_frame(QDialog& dialog, const char* name);
// The heading of the pages' dialogs: the caption in bold Verdana 11 on the yellow heading
// with the orange button, filling its height.
TQLNHeading* page_dialog_heading(QWidget* parent, const char* caption);

// The right-hand anchors of a page's controls: while the page is wider than it was made (a
// wider pane), edits and group boxes anchored left and right grow with it and indicator
// buttons anchored right move with it; narrower, everything stays as made (the pane
// scrolls). Each widget's geometry and its parent's width when it is added are the made
// ones, so a page adds them once placed, parents before their children, and calls Apply
// from its resizeEvent.
class cPageAnchors {
public:
  void Stretch(QWidget* widget);
  void Keep(QWidget* widget);
  // The field's edit stretches and its button moves.
  void Stretch(TPageValueField& field);
  void Stretch(TPageReferenceCombo& field);
  void Apply() const;

private:
  struct rAnchor {
    QWidget* widget;
    QRect made;
    int32_t parent_width;
    bool stretch;
  };
  void Add(QWidget* widget, bool stretch);
  std::vector<rAnchor> mAnchors;
};

// ---- previews ----

// The preview scene of a page: the checker, the page's content and the frame
// (paint_checker_preview, which tests call on a canvas of their own), rendered on the UI
// thread when its control repaints after an Invalidate.
class TPageViewScene : public TRenderingSceneDirect {
public:
  explicit TPageViewScene(tPreviewContent content);
  ~TPageViewScene() override;
  void Render(int32_t width, int32_t height) override;

private:
  tPreviewContent mContent;
};

// Shows a page's preview scene filling its panel (TQLNPanelControl); never owns the scene,
// which the page frees after the control. A double click is no click.
class TPageViewControl : public TQLNPanelControl {
public:
  TPageViewControl(QWidget* panel, TPageViewScene* scene) : TQLNPanelControl(panel, scene) {}
};

// The side of the square previews of the pages.
inline constexpr int32_t cnPagePreviewSide = 145;

// A page's preview as the forms place one: the panel ("Panel1") at its place on the page,
// the scene that draws the content on the checker with its frame, and the control that
// fills the panel. The control lets go of the scene before the scene goes.
//
//   mPreview = std::make_unique<TPagePreview>(this, QRect(131, 40, 145, 145),
//       [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });
//   Anchors().Keep(mPreview->Panel());   // anchored top-right
//   mPreview->Invalidate();              // after every change it shows
class TPagePreview {
public:
  TPagePreview(QWidget* parent, const QRect& place, tPreviewContent content);
  ~TPagePreview();
  TPagePreview(const TPagePreview&) = delete;
  TPagePreview& operator=(const TPagePreview&) = delete;

  QWidget* Panel() const { return mPanel; }
  TPageViewScene& Scene() const { return *mScene; }
  TPageViewControl* Control() const { return mView; }
  // Renders again when the control next paints.
  void Invalidate();

private:
  QWidget* mPanel;
  std::unique_ptr<TPageViewScene> mScene;
  TPageViewControl* mView;
};

// ---- delayed apply ----

// A change of the element a page applies once the control has been still for a while: a
// spin edit, slider or list that changes many times a second marks its slot changed, and
// the slot applies on the fifth tick of 50 ms after its last change, or at once on Enter.
//
//   int32_t size = mDelayed.AddSlot([this] { return element->SetSize(mShownSize); });
//   mDelayed.Changed(size);           // at every move of the slider
//   mDelayed.ApplyNow(size);          // Enter in the spin edit
//
// Each slot keeps its own count, so changes of two controls never wait for or overwrite each
// other. Flush applies every pending slot once, at once: the page runs it when it closes,
// and the designer before it frees an entry or the root and before a save.
//
// The clock: the page runs its 50 ms timer while the clock is asked to run (SetClock) and
// calls Tick at each timeout; a test steps Tick itself. A slot's change runs through the
// runner the page gives: under the root's lock, with the element-changed notification
// after it when the change answers true.
class cDelayedApply {
public:
  static constexpr int32_t cnTickMs = 50;
  static constexpr int32_t cnTicksToApply = 5;

  // A slot's change: runs under the root's lock; true when it changed the element.
  using tChange = std::function<bool()>;
  // Runs a change: lock, change, unlock, notify when it answered true.
  using tRunner = std::function<void(const tChange& change)>;

  explicit cDelayedApply(tRunner runner);
  cDelayedApply(const cDelayedApply&) = delete;
  cDelayedApply& operator=(const cDelayedApply&) = delete;

  // A new slot; its index.
  int32_t AddSlot(tChange change);
  // The slot's control changed: pending, its count starts again.
  void Changed(int32_t slot);
  // Applies the slot now (Enter), pending or not; nothing waits for it any more.
  void ApplyNow(int32_t slot);
  // One tick: each pending slot counts it, and a slot at its fifth applies.
  void Tick();
  // Applies every pending slot once, in slot order; afterwards nothing is pending.
  void Flush();
  // Drops what is pending without applying it (the element is gone).
  void Forget();

  bool Pending() const;
  bool Pending(int32_t slot) const;
  // Ticks counted since the slot's last change; -1 when it is not pending.
  int32_t Ticks(int32_t slot) const;

  // Told true when something becomes pending (the timer must run) and false when nothing
  // is pending any more.
  void SetClock(std::function<void(bool run)> clock) { mClock = std::move(clock); }

private:
  struct rSlot {
    tChange change;
    int32_t ticks = -1;  // -1: not pending
  };
  void Run(rSlot& slot);
  void UpdateClock();

  tRunner mRunner;
  std::vector<rSlot> mSlots;
  std::function<void(bool run)> mClock;
  bool mClockRunning = false;
};

// ---- the value-animation dialog ----

// What the animation button of a field hands the dialog: a working copy of the animation's
// settings, the names of the path elements defined before the edited element, the window
// that owns the dialog and the screen point of its top left corner (the button's corner
// moved 90 pixels left and 250 up; the dialog keeps itself on the screen).
struct rAnimationDialogArgs {
  QWidget* owner = nullptr;
  cAnimation* animation = nullptr;
  std::vector<std::string> path_names;
  int32_t x = 0, y = 0;
};
// The dialog, installed by the unit that has it (form_anim_def: "Value Animation"): true
// when it ended with OK, the settings in the working copy. Empty: the animation buttons do
// nothing.
using tAnimationDialog = std::function<bool(rAnimationDialogArgs& args)>;
extern tAnimationDialog gPageAnimationDialog;
