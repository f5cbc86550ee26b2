// TEditObjBase: the base of every element property page. A page is a borderless widget the
// designer docks into its edit pane when the user selects the element's node in the tree.
// It edits the element in place (no copy, no undo, no page-wide Apply): a typed value
// applies on Enter or on leaving its field, check boxes and lists at once, and spin edits
// and sliders after a pause (cDelayedApply). The base links the page to its element, applies
// values under the root's lock, tells the designer afterwards, and holds the rules every
// page shares: value fields with their indicator colours, element names, reference names
// and the lists reference fields choose from, and the outline hook of "Convert To Curves".
//
// The contract with the designer:
//   auto page = property_page_create(entry, list, host);   // hidden, no parent yet
//   pane->setWidget(page.get());                             // docked, coloured gUIColorPanel
//   page->Attach(node, root, list, entry, changed, redraw);
//   page->show();                                            // the page fills its controls once
//   ...
//   page->FlushPending();          // before a save, before freeing an entry or the root
//   property_page_close(page);     // closing applies what is pending, then the page goes
//
// The contract with the element's other users: every change of the element, and every walk
// of the list, runs under the root's lock (the canvas draws on its own threads), released
// also when an exception passes; OnElementChanged is called after the lock is released.
//
// A page, in short:
//
//   class TEditObjThing : public TEditObjBase {
//   public:
//     explicit TEditObjThing(iPageHost& host) : TEditObjBase(host, PAGE_THING) {
//       resize(286, 120);
//       mName = &AddNameField(this, "thName");
//       mX = &AddValueField(this, "valX1", "okX1");
//       mX->Place(96, 40, 150);
//       mX->value = [this] { return mThing ? &mThing->x : nullptr; };
//     }
//   protected:
//     void FormShow() override {                          // once, after Attach
//       mThing = thing_of_entry(Entry());
//       if (!mThing) return;
//       cPageUpdating updating(UpdatingCount());
//       mName->ShowText(Entry()->name);
//       ShowValue(*mX);
//     }
//   private:
//     rObjThing* mThing = nullptr;
//     TPageNameField* mName = nullptr;
//     TPageValueField* mX = nullptr;
//   };
//
// Fields made with AddValueField apply through ApplyValueEdit by default; a page that
// applies a field its own way sets the field's OnApply after adding it.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/widgets/qln_button.h"
#include "designer/pages/edit_obj_kit.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QResizeEvent;
class QShowEvent;
class QTimer;
class cAnimation;
class cDrawEntries;
class cFontWinTT;
class cPath;
class cRendererSurface;
class rSkinObject;
struct rAValue;
struct rDrawEntry;
struct rObjRefByName;
class rElementRoutines;
class rPlaceBox;

// ---- the rules, without widgets ----

// The character rule of names typed into name and reference fields: empty, or "A".."Z",
// "a".."z" or "_" followed by those and "0".."9". Applied to the text as typed, so a
// trailing blank is refused too.
bool reference_name_allowed(std::string_view name);
// Whether another entry of the list than self has the name, both compared under
// upper_trimmed (ASCII case and trailing blanks ignored); an empty name never is taken.
// The caller holds the root's lock.
bool element_name_taken(const cDrawEntries* list, const rDrawEntry* self, std::string_view name);
// The entry's hidden and conditional flags from its name's first 7 characters, ASCII case
// ignored: "hidden_" sets hidden; else "iftrue_" sets conditional; any other name clears
// hidden. The other flag stays as it was.
void name_prefix_flags_apply(rDrawEntry& entry);
// A number held to its bounds: only when neither is -1 (float_equal), first a number above
// maximum becomes maximum, then one below minimum becomes minimum.
double value_number_clamped(double number, double minimum, double maximum);
// A number as a value field shows it: the decimals it needs, at most 4.
std::string value_number_text(double number);
// The indicator colour of a value: CLR_GRAY while it was never set (the document gave no
// such key; it reads as 0); CLR_RED when it is not valid; CLR_BLUE when the field is
// animatable and an animation that is on drives it; else CLR_GREEN.
TColorIndex value_indicator_color(const rAValue& value, bool animatable, const cAnimation* animation);

// A reference as it is kept, for telling whether an apply changed it: none; the entry it
// resolves to (itself, not followed further); or, while it does not resolve, the kept name.
struct rReferenceState {
  bool exists = false;
  const rDrawEntry* entry = nullptr;
  std::string name;
  bool operator==(const rReferenceState&) const = default;
};
rReferenceState reference_state(const rObjRefByName* reference);

// What the name lists of reference fields offer: entries before self in the list (its own
// entry ends the walk), with their element and a name, of the list's kind, not named except
// (nothing excluded when except is empty).
enum ePageNames : uint8_t {
  PAGE_NAMES_PATHS = 0,            // kind 5
  PAGE_NAMES_GRADIENTS = 1,        // kind 37
  PAGE_NAMES_MATRICES = 2,         // kind 38
  PAGE_NAMES_VALUE_VARIABLES = 3,  // kind 39 whose value is a constant number
  PAGE_NAMES_SVG_RESOURCES = 4,    // kind 8 with its own picture: give the root's list "0"
};
std::vector<std::string> page_names(const cDrawEntries* list, const rDrawEntry* self, ePageNames which,
                                    std::string_view except = {});

// ---- the page ----

// One value field of an element's placement box (rPlaceBox) as a page places it: the box's
// field (ePlace), the caption, the system names of the edit and its button, and the edit's
// place (x, y, width); the caption stands left of the edit.
struct rPageBoxField {
  uint8_t place = 0;
  const char* label = "";
  const char* edit = "";
  const char* button = "";
  int32_t x = 0, y = 0, width = 0;
};

class TEditObjBase : public QWidget {
public:
  // The designer's element-changed and canvas-redraw routines.
  using tElementEvent = std::function<void(rSkinObject* root, cDrawEntries* list, rDrawEntry* entry)>;

  TEditObjBase(iPageHost& host, ePageClass page_class, QWidget* parent = nullptr);
  ~TEditObjBase() override;
  TEditObjBase(const TEditObjBase&) = delete;
  TEditObjBase& operator=(const TEditObjBase&) = delete;

  // ---- the designer's side ----

  // Links the page to its element: the tree node it shows (the designer compares it to
  // decide whether a new page is needed), the root, the list that holds the entry (the scope
  // of names), the entry, and the two routines. None is owned. The next show fills the
  // page's controls (at once when the page shows already); anything still pending for an
  // element attached before is applied to it first.
  void Attach(const void* node, rSkinObject* root, cDrawEntries* list, rDrawEntry* entry,
              tElementEvent on_element_changed, tElementEvent on_redraw);
  const void* Node() const { return mNode; }
  rSkinObject* Root() const { return mRoot; }
  cDrawEntries* List() const { return mList; }
  rDrawEntry* Entry() const { return mEntry; }
  const tElementEvent& OnElementChanged() const { return mOnElementChanged; }
  const tElementEvent& OnRedraw() const { return mOnRedraw; }
  ePageClass PageClass() const { return mPageClass; }
  iPageHost& Host() const { return mHost; }

  // The outline of "Convert To Curves (Path)" (build_outline_path): whether the page can
  // draw it (false), the offset to move it by (none: false), and the drawing onto a
  // recording surface with the given font (nothing).
  virtual bool CanOutline() const { return false; }
  virtual bool OutlineOffset(double& dx, double& dy) const;
  virtual void DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries* list, rDrawEntry* entry);

  // The value field whose edit has that system name ("valX1"); null when the page has none.
  TPageValueField* ValueField(std::string_view name) const;
  const std::vector<std::unique_ptr<TPageValueField>>& ValueFields() const { return mValueFields; }
  TPageNameField* NameField() const { return mNameField.get(); }

  // Applies every edit that is pending, each once, with its notification: the fields the
  // user typed into and did not leave, and the delayed changes. The page's close runs it.
  void FlushPending();
  // Anything pending: a field or a delayed change.
  bool HasPending() const;
  cDelayedApply& Delayed() { return *mDelayed; }

  // ---- the value-field protocol ----

  // Applies the field's text to the value under the root's lock and puts the value's text
  // form back into the edit, coloured (value_indicator_color); when that text differs from
  // the value's text before, calls after_apply, then OnElementChanged. A text that does not
  // parse stays as typed, red; nothing is refused.
  void ApplyValueEdit(TPageValueField& field, rAValue& value, const std::function<void()>& after_apply = {},
                      cAnimation* animation = nullptr);
  // The same for a value that may be absent: an empty text frees it (gray); another text
  // makes it on first use; green or red, never blue.
  void ApplyOptionalValueEdit(TPageValueField& field, std::unique_ptr<rAValue>& value,
                              const std::function<void()>& after_apply = {});
  // Writes a number into the value (value_number_clamped, then value_number_text) under
  // the root's lock, shows and colours the field; whether the field's text changed. Notifies
  // nobody: the caller does. A number that is not finite changes nothing (false).
  bool SetValueFromNumber(TPageValueField& field, rAValue& value, double number, double minimum, double maximum,
                          cAnimation* animation = nullptr);
  // The same on the field's own value and animation (the canvas's commits); false when the
  // field has no value now.
  bool SetValueFromNumber(TPageValueField& field, double number, double minimum = -1, double maximum = -1);
  // Shows the field's value as it is (its text, coloured; an absent value empty and gray).
  void ShowValue(TPageValueField& field);

  // ---- names and references ----

  // The character rule with its message; true when the name may be used.
  bool CheckReferenceName(std::string_view name);
  // The element-name rule for the name field's text: refused characters and names another
  // entry of the list has are refused with their messages (the entry's name shown again);
  // otherwise the name is stored (without trailing blanks) and, when it changed, the prefix
  // flags applied (with_prefix_flags) and OnElementChanged called.
  void ApplyElementName(TPageNameField& field, bool with_prefix_flags);
  // name_prefix_flags_apply on the entry, under the root's lock.
  void ApplyNamePrefixFlags();
  // A reference in a reference field: none empty and gray; resolved: the target's name,
  // green; unresolved: the kept name, red.
  void ShowReference(const rObjRefByName* reference, TPageReferenceCombo& field);
  // A name typed into a reference field: checked, handed to `set` under the root's lock,
  // shown, and reported when the shown name differs from the target's before.
  void ApplyReferenceEdit(TPageReferenceCombo& field, const std::function<const rObjRefByName*()>& reference,
                          const std::function<void(const std::string&)>& set);
  // The item of the list whose text is the reference's name exactly, selected; -1 (none
  // selected) for none.
  int32_t SelectReference(const rObjRefByName* reference, QComboBox* combo);
  // The name lists (page_names over the page's list, under the root's lock), filling the
  // combo box; each leaves it empty when the page has no list.
  void FillPathNames(QComboBox* combo, std::string_view except_name = {});
  void FillGradientNames(QComboBox* combo, std::string_view except_name = {});
  void FillMatrixNames(QComboBox* combo);
  void FillValueVariableNames(QComboBox* combo);
  void FillSvgResourceNames(QComboBox* combo);
  std::vector<std::string> PathNames();

  // ---- changes ----

  // Locks the root, runs the change, unlocks (also when it raises, which goes on to the
  // caller), then notifies when the change answered true.
  void ChangeElement(const std::function<bool()>& change);
  // OnElementChanged with Root, List and Entry, when assigned. A page whose changes the
  // designer takes without an element (nothing of the element's to rebuild) overrides it.
  virtual void NotifyChanged();
  // OnRedraw with Root, List and Entry, when assigned.
  void NotifyRedraw();

  // Runs the animation dialog for the field (gPageAnimationDialog): the animation made when
  // there is none, the dialog on a working copy; OK copies its settings, resolves the
  // path, colours the button and notifies. Nothing without a dialog or an animation slot.
  void RunAnimationDialog(TPageValueField& field);
  // The same for an animation slot of another control (a spin edit's), placed at its
  // button: after OK, shown runs under the root's lock with the animation (to colour the
  // button), then the notification. False when the dialog did not end with OK.
  bool RunAnimationDialog(QWidget* button, const std::function<cAnimation*(bool make)>& animation,
                          const std::function<void(cAnimation& animation)>& shown);

protected:
  // A Yes and No question of the page through its host (the box's kind and size as given),
  // No the answer to Return: what a Yes starts is not undone. The box's answer
  // (DLG_RESULT_YES for Yes); Confirm, a question box's, true for Yes.
  int32_t AskYesNo(uint8_t kind, const std::string& title, const std::string& text, int32_t width, int32_t height);
  bool Confirm(const std::string& title, const std::string& text, int32_t width, int32_t height);

  // The page's show handler: called once after each Attach, when the page is first shown,
  // with the entry possibly missing or of another kind (the page then stays inert).
  virtual void FormShow() {}
  // An edit of the page's own controls (a memo) that FlushPending applies first, and whether
  // one is pending.
  virtual void FlushPagePending() {}
  virtual bool PagePending() const { return false; }

  // Fields on the parent (the page or one of its panels), owned by the page. A value field
  // applies through ApplyValueEdit (ApplyOptionalValueEdit with optional, given the
  // optional value's slot); an animatable one opens the animation dialog from its button.
  TPageValueField& AddValueField(QWidget* parent, std::string_view edit_name, std::string_view button_name);
  TPageValueField& AddOptionalValueField(QWidget* parent, std::string_view edit_name, std::string_view button_name,
                                         std::function<std::unique_ptr<rAValue>*()> slot);
  // The element's name field, applied by ApplyElementName.
  TPageNameField& AddNameField(QWidget* parent, std::string_view edit_name, bool with_prefix_flags = false);
  // A reference field; its OnApply is the page's.
  TPageReferenceCombo& AddReferenceCombo(QWidget* parent, std::string_view combo_name, std::string_view button_name);
  // A value field of the element's placement box (box(): null while there is no element)
  // with its caption from label_x up to 2 pixels before the edit (rPageBoxField), anchored
  // at the right; the caption into label when given (a page that disables the row).
  TPageValueField& AddBoxField(QWidget* parent, const rPageBoxField& row, int32_t label_x,
                               std::function<rPlaceBox*()> box, QLabel** label = nullptr);

  // The text-on-path panel of the string and object pages: the switch "Text on Path"
  // (useOnPath) at switch_at over the frame of the group box pathPanel (hidden) at panel,
  // which holds "Path" pathRef1 with okPath1, the switches isXScale, isLCut and isFixed, and
  // "Base Length" valMaxL with okMaxL over the optional length. The page wires the rest.
  struct rTextPathPanel {
    QCheckBox* on_path = nullptr;
    QGroupBox* panel = nullptr;
    TPageReferenceCombo* path = nullptr;
    QCheckBox *xscale = nullptr, *lcut = nullptr, *fixed = nullptr;
    TPageValueField* length = nullptr;
  };
  rTextPathPanel AddTextPathPanel(QWidget* parent, QPoint switch_at, QRect panel,
                                  std::function<std::unique_ptr<rAValue>*()> length_slot);

  // The right-hand anchors of the page's controls, applied at every resize of the page.
  cPageAnchors& Anchors() { return mAnchors; }

  // Draws the element onto a recording surface as the document places it, for DrawOutline:
  // under the root's lock, the root drawing onto that surface and font with none of the
  // canvas's translation, rotation and perspective (an element's own turn is recorded with
  // its path), all given back afterwards, also when the drawing raises. Nothing without an
  // element.
  void DrawElementOutline(rElementRoutines* element, cRendererSurface& surface, cFontWinTT& font);
  // The same, with prepare run first inside that set-up (the root then draws onto the
  // recording surface and font), for the state commands the element follows.
  void DrawElementOutline(rElementRoutines* element, cRendererSurface& surface, cFontWinTT& font,
                          const std::function<void()>& prepare);

  // The count the updating guard (cPageUpdating) raises; the page's change handlers return
  // at once while Updating().
  int32_t& UpdatingCount() { return mUpdating; }
  bool Updating() const { return mUpdating > 0; }

  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Applies what is pending (FlushPending) before the page goes.
  void closeEvent(QCloseEvent* event) override;

private:
  void Message(uint8_t kind, const std::string& title, const std::string& text, int32_t width, int32_t height);
  // The text into the value: through the field's own set when it has one.
  void SetFieldText(TPageValueField& field, rAValue& value, const std::string& text);
  void FillNames(QComboBox* combo, const cDrawEntries* list, ePageNames which, std::string_view except);

  iPageHost& mHost;
  ePageClass mPageClass;
  const void* mNode = nullptr;
  rSkinObject* mRoot = nullptr;
  cDrawEntries* mList = nullptr;
  rDrawEntry* mEntry = nullptr;
  tElementEvent mOnElementChanged;
  tElementEvent mOnRedraw;
  bool mFillDue = false;
  int32_t mUpdating = 0;
  std::vector<std::unique_ptr<TPageValueField>> mValueFields;
  std::unique_ptr<TPageNameField> mNameField;
  std::vector<std::unique_ptr<TPageReferenceCombo>> mReferenceCombos;
  std::unique_ptr<cDelayedApply> mDelayed;
  QTimer* mDelayedTimer = nullptr;
  cPageAnchors mAnchors;
};

// The element's outline for "Convert To Curves (Path)": null when the page cannot outline
// it; else the paths the page's DrawOutline records on a 10 x 10 surface with a font of its
// own, each read through the transformations it was drawn with and moved by OutlineOffset,
// joined in their order into one new path (empty when the surface could not be made).
std::unique_ptr<cPath> build_outline_path(TEditObjBase& page, rDrawEntry* entry, cDrawEntries* list);
