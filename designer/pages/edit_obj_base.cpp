/*
 * Supplies what the property pages share: checking names, applying typed values and references to
 * the attached element, telling the designer about changes, and building an element's outline as a
 * path. Attach sets the root, list and entry that the handlers work on; the page is filled at once
 * when visible, else at its next show event. An edit generally changes the element under the
 * root's lock, shows the stored result again, and notifies after the lock is released if something
 * changed. Delayed changes take the same route through ChangeElement, and FlushPending writes
 * whatever still waits before the page moves to another element or closes.
 */
#include "designer/pages/edit_obj_base.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include <cmath>
#include <utility>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_placebox.h"
#include "elements/model/com_skins_variable.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_tool.h"

// ---- the rules ----

namespace {

// Plain ASCII ranges, independent of the locale, so accented letters are refused.
bool name_start_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_char(char c) { return name_start_char(c) || (c >= '0' && c <= '9'); }

// Folds only the name to lower case, so the prefix must be given in lower case: "Hidden_Box"
// matches "hidden_".
bool prefix_is(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool names_kind(const rDrawEntry& entry, ePageNames which) {
  switch (which) {
    case PAGE_NAMES_PATHS: return entry.kind == DK_PATH;
    case PAGE_NAMES_GRADIENTS: return entry.kind == DK_GRADIENT;
    case PAGE_NAMES_MATRICES: return entry.kind == DK_MATRIX;
    case PAGE_NAMES_VALUE_VARIABLES: {
      const rObjVariable* variable = variable_of_entry(&entry);
      return variable && variable->HoldsConstant();
    }
    case PAGE_NAMES_SVG_RESOURCES: {
      const rObjSVG* svg = entry.kind == DK_SVG ? svg_of_entry(&entry) : nullptr;
      // An SVG that itself uses a resource is not offered as one.
      return svg && !svg->use_resource;
    }
  }
  return false;
}

// The mark-up of a message that shows a name exactly as typed.
std::string shown_name(std::string_view name) { return page_name_markup(name); }

}  // namespace

// "_a1" passes; "1a" and "a b" do not. Empty passes too, which is how a name or a reference is
// cleared.
bool reference_name_allowed(std::string_view name) {
  if (name.empty()) return true;
  if (!name_start_char(name.front())) return false;
  for (char c : name.substr(1))
    if (!name_char(c)) return false;
  return true;
}

// Case and outer blanks do not tell names apart, so "Box" clashes with "BOX". The element itself
// is skipped, so it can keep its name or change its case, and an empty name is never taken, so
// many elements may go unnamed. Nested lists are not searched.
bool element_name_taken(const cDrawEntries* list, const rDrawEntry* self, std::string_view name) {
  if (!list || name.empty()) return false;
  const std::string wanted = upper_trimmed(name);
  for (const rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next())
    if (entry != self && upper_trimmed(entry->name) == wanted) return true;
  return false;
}

void name_prefix_flags_apply(rDrawEntry& entry) {
  if (prefix_is(entry.name, "hidden_"))
    entry.hidden = 1;
  else if (prefix_is(entry.name, "iftrue_"))
    entry.conditional = 1;
  else
    entry.hidden = 0;
}

// A bound of -1 on either side switches off both: 120 in 0 to 100 gives 100, but in 0 to -1 it
// stays 120. A range cannot therefore begin or end at a real -1. The minimum is applied last and
// wins if the bounds cross.
double value_number_clamped(double number, double minimum, double maximum) {
  if (float_equal(minimum, -1) || float_equal(maximum, -1)) return number;
  if (number > maximum) number = maximum;
  if (number < minimum) number = minimum;
  return number;
}

std::string value_number_text(double number) { return float_to_text(4, 0x80, 0, number); }

// The order of the tests matters: an unset value is gray before its validity is asked, and an
// invalid one is red even when it is animated. Blue needs a valid value in an animatable field
// whose animation is in use.
TColorIndex value_indicator_color(const rAValue& value, bool animatable, const cAnimation* animation) {
  // Never set: the document gave no such key and it reads as 0, which is no fault.
  if (value.kind == VALUE_NONE) return CLR_GRAY;
  if (!value.valid) return CLR_RED;
  return animatable && animation && animation->used ? CLR_BLUE : CLR_GREEN;
}

// A resolved reference is reported by its entry with no name, an unresolved one by the name it
// looks for; null gives the default state.
rReferenceState reference_state(const rObjRefByName* reference) {
  if (!reference) return {};
  if (reference->entry) return {true, reference->entry, {}};
  return {true, nullptr, reference->name};
}

// The walk stops at self, so an element is offered only names that stand before it in the list. If
// self is null or belongs to another list, the whole list is walked. Entries without an element or
// a name are skipped.
std::vector<std::string> page_names(const cDrawEntries* list, const rDrawEntry* self, ePageNames which,
                                    std::string_view except) {
  std::vector<std::string> names;
  if (!list) return names;
  for (const rDrawEntry* entry = list->FirstEntry(); entry && entry != self; entry = entry->Next()) {
    if (!entry->Element() || entry->name.empty() || !names_kind(*entry, which)) continue;
    if (!except.empty() && entry->name == except) continue;
    names.push_back(entry->name);
  }
  return names;
}

// ---- the page ----

TEditObjBase::TEditObjBase(iPageHost& host, ePageClass page_class, QWidget* parent)
    : QWidget(parent), mHost(host), mPageClass(page_class) {
  setAutoFillBackground(true);
  // The pages place their controls at fixed points of a pane 286 pixels wide, made for an
  // 8-point face: the application's face at that size, so that every caption fits.
  QFont face = font();
  face.setPointSizeF(8);
  setFont(face);
  // Delayed changes run through ChangeElement, so they get the same locking and notification as
  // direct ones.
  mDelayed = std::make_unique<cDelayedApply>([this](const cDelayedApply::tChange& change) { ChangeElement(change); });
  mDelayedTimer = new QTimer(this);
  mDelayedTimer->setInterval(cDelayedApply::cnTickMs);
  QObject::connect(mDelayedTimer, &QTimer::timeout, this, [this] { mDelayed->Tick(); });
  // Lets the delayed apply start and stop the page's timer itself; the timer only passes on ticks.
  mDelayed->SetClock([this](bool run) {
    if (run)
      mDelayedTimer->start();
    else
      mDelayedTimer->stop();
  });
}

// The clock is taken away first, since its function uses this page and its timer, which must not
// be reached while the members are destroyed. Nothing is flushed here, so pending edits need
// FlushPending or a close beforehand.
TEditObjBase::~TEditObjBase() {
  mDelayedTimer->stop();
  mDelayed->SetClock(nullptr);
}

void TEditObjBase::Attach(const void* node, rSkinObject* root, cDrawEntries* list, rDrawEntry* entry,
                          tElementEvent on_element_changed, tElementEvent on_redraw) {
  // What was typed for the element before belongs to it; the designer flushes before it
  // frees anything, so whatever is left here is still alive.
  if (mRoot) FlushPending();
  mNode = node;
  mRoot = root;
  mList = list;
  mEntry = entry;
  mOnElementChanged = std::move(on_element_changed);
  mOnRedraw = std::move(on_redraw);
  // A hidden page only notes that it is due and showEvent fills it. A visible page gets no show
  // event from being attached, so it is filled here; the mark is cleared before FormShow so that a
  // show event arriving meanwhile does not fill it again.
  mFillDue = true;
  if (isVisible()) {
    mFillDue = false;
    FormShow();
  }
}

// The default for a page without an offset; the outputs are zeroed too, so they can be read
// whatever the result.
bool TEditObjBase::OutlineOffset(double& dx, double& dy) const {
  dx = 0;
  dy = 0;
  return false;
}

void TEditObjBase::DrawOutline(cRendererSurface&, cFontWinTT&, cDrawEntries*, rDrawEntry*) {}

TPageValueField* TEditObjBase::ValueField(std::string_view name) const {
  for (const auto& field : mValueFields)
    if (field->Name() == name) return field.get();
  return nullptr;
}

// Delayed changes go last, so any that the fields queue while applying are written as well. Attach
// calls this while the members still name the previous element, which is where the edits belong.
void TEditObjBase::FlushPending() {
  FlushPagePending();
  if (mNameField) mNameField->ApplyPending();
  for (const auto& field : mValueFields) field->ApplyPending();
  for (const auto& combo : mReferenceCombos) combo->ApplyPending();
  mDelayed->Flush();
}

// Has to ask the same sources that FlushPending writes; a new kind of field belongs in both.
bool TEditObjBase::HasPending() const {
  if (PagePending()) return true;
  if (mNameField && mNameField->Pending()) return true;
  for (const auto& field : mValueFields)
    if (field->Pending()) return true;
  for (const auto& combo : mReferenceCombos)
    if (combo->Pending()) return true;
  return mDelayed->Pending();
}

// ---- the value-field protocol ----

void TEditObjBase::ApplyValueEdit(TPageValueField& field, rAValue& value, const std::function<void()>& after_apply,
                                  cAnimation* animation) {
  // Kept to tell afterwards whether the edit changed anything.
  std::string old_text;
  value.AsText(old_text);
  {
    cToolRootLock lock(mRoot);
    SetFieldText(field, value, field.Text());
    // The text is read back from the value, so the field shows what was stored and not what was
    // typed.
    std::string text;
    value.AsText(text);
    field.ShowText(text);
    field.SetColor(value_indicator_color(value, field.animatable, animation));
  }
  // Retyping "5" over "5" ends here without a notification. Otherwise after_apply runs first, so
  // listeners already find its results, and both run outside the lock.
  if (field.Text() == old_text) return;
  if (after_apply) after_apply();
  NotifyChanged();
}

void TEditObjBase::ApplyOptionalValueEdit(TPageValueField& field, std::unique_ptr<rAValue>& value,
                                          const std::function<void()>& after_apply) {
  std::string old_text;
  if (value) value->AsText(old_text);
  {
    cToolRootLock lock(mRoot);
    const std::string typed = field.Text();
    // An empty text removes the value altogether, which differs from storing 0; a value is made
    // again at the next text that is not empty. An expression that does not read is kept and shown
    // red, so it can be corrected.
    if (typed.empty()) {
      value.reset();
      field.ShowText("");
      field.SetColor(CLR_GRAY);
    } else {
      if (!value) value = std::make_unique<rAValue>();
      value->SetExpression(typed, mRoot, mList);
      std::string text;
      value->AsText(text);
      field.ShowText(text);
      field.SetColor(value->valid ? CLR_GREEN : CLR_RED);
    }
  }
  // A missing value counts as empty text, so leaving an empty field empty notifies nobody.
  if (field.Text() == old_text) return;
  if (after_apply) after_apply();
  NotifyChanged();
}

bool TEditObjBase::SetValueFromNumber(TPageValueField& field, rAValue& value, double number, double minimum,
                                      double maximum, cAnimation* animation) {
  // Infinity and NaN are refused before anything is touched.
  if (!std::isfinite(number)) return false;
  std::string old_text;
  value.AsText(old_text);
  {
    cToolRootLock lock(mRoot);
    SetFieldText(field, value, value_number_text(value_number_clamped(number, minimum, maximum)));
    std::string text;
    value.AsText(text);
    field.ShowText(text);
    field.SetColor(value_indicator_color(value, field.animatable, animation));
  }
  // Tells whether the shown text changed but does not notify; that is left to the caller, which
  // may set several fields for one notification.
  return field.Text() != old_text;
}

bool TEditObjBase::SetValueFromNumber(TPageValueField& field, double number, double minimum, double maximum) {
  rAValue* value = field.value ? field.value() : nullptr;
  if (!value) return false;
  // The animation is asked for with make false, as it is needed here only for the colour.
  return SetValueFromNumber(field, *value, number, minimum, maximum, field.animation ? field.animation(false) : nullptr);
}

// A field with its own set function stores the text itself; otherwise it becomes the value's
// expression. Both callers here already hold the root's lock.
void TEditObjBase::SetFieldText(TPageValueField& field, rAValue& value, const std::string& text) {
  if (field.set)
    field.set(text);
  else
    value.SetExpression(text, mRoot, mList);
}

// No value shows as an empty gray field, the same look an optional value gets when it is cleared.
void TEditObjBase::ShowValue(TPageValueField& field) {
  cToolRootLock lock(mRoot);
  rAValue* value = field.value ? field.value() : nullptr;
  if (!value) {
    field.ShowText("");
    field.SetColor(CLR_GRAY);
    return;
  }
  std::string text;
  value->AsText(text);
  field.ShowText(text);
  field.SetColor(value_indicator_color(*value, field.animatable, field.animation ? field.animation(false) : nullptr));
}

// ---- names and references ----

void TEditObjBase::Message(uint8_t kind, const std::string& title, const std::string& text, int32_t width,
                           int32_t height) {
  mHost.Message({.kind = kind, .title = title, .text = text, .buttons = DLG_BIT_OK, .width = width, .height = height});
}

int32_t TEditObjBase::AskYesNo(uint8_t kind, const std::string& title, const std::string& text, int32_t width,
                               int32_t height) {
  return mHost.Message({.kind = kind,
                        .title = title,
                        .text = text,
                        .buttons = DLG_BIT_YES | DLG_BIT_NO,
                        .width = width,
                        .height = height,
                        .default_result = DLG_RESULT_NO});
}

bool TEditObjBase::Confirm(const std::string& title, const std::string& text, int32_t width, int32_t height) {
  // Any answer other than Yes counts as a refusal.
  return AskYesNo(3, title, text, width, height) == DLG_RESULT_YES;
}

// Tells the user itself, so callers just return on false and leave the typed text in place for
// correction. The name goes through shown_name because the message text is mark-up.
bool TEditObjBase::CheckReferenceName(std::string_view name) {
  if (reference_name_allowed(name)) return true;
  Message(1, "Can't Use Reference Name",
          "The reference name ~<ct=green;b>" + shown_name(name) +
              "~> contains characters not allowed in names.~(p) You can use characters \"A\"..\"Z\", "
              "\"a\"..\"z\", \"0\"..\"9\" ,\"_\" and name cannot start with a number.~(p)Please, define the name "
              "only with allowed characters.",
          430, 280);
  return false;
}

void TEditObjBase::ApplyElementName(TPageNameField& field, bool with_prefix_flags) {
  const std::string typed = field.Text();
  if (!CheckReferenceName(typed) || !mList || !mEntry) return;
  const std::string name = trim_right(typed);
  bool taken = false;
  {
    // The lock covers only the search and is released before the message, so the dialog does not
    // hold it while it waits for the user.
    cToolRootLock lock(mRoot);
    taken = element_name_taken(mList, mEntry, name);
  }
  if (taken) {
    Message(1, "Can't change",
            "The name ~<ct=green;b>" + shown_name(name) +
                "~> is already used in the current scope.~(p) Please, pick a different name.",
            380, 230);
    // Unlike a name with wrong characters, a taken one is replaced in the field by the name the
    // element still has.
    field.ShowText(mEntry->name);
    return;
  }
  bool changed = false;
  {
    cToolRootLock lock(mRoot);
    // Compared exactly, so changing "box" to "Box" is a change although the clash test ignores
    // case. The flags follow the prefix only then; leaving the field with the same name keeps them
    // as they are.
    changed = mEntry->name != name;
    mEntry->name = name;
    if (changed && with_prefix_flags) name_prefix_flags_apply(*mEntry);
  }
  if (changed) NotifyChanged();
}

// Sets the flags from the present name without notifying, which is up to the caller.
void TEditObjBase::ApplyNamePrefixFlags() {
  if (!mEntry) return;
  cToolRootLock lock(mRoot);
  name_prefix_flags_apply(*mEntry);
}

void TEditObjBase::ApplyReferenceEdit(TPageReferenceCombo& field,
                                      const std::function<const rObjRefByName*()>& reference,
                                      const std::function<void(const std::string&)>& set) {
  const std::string typed = field.Text();
  if (!CheckReferenceName(typed)) return;
  std::string before;
  {
    cToolRootLock lock(mRoot);
    // The name before is that of the target found; it stays empty when there is no reference or it
    // does not resolve.
    const rObjRefByName* current = reference();
    const rDrawEntry* target = current ? current->Target() : nullptr;
    if (target) before = target->name;
    set(trim_right(typed));
  }
  // The reference is asked for again because the set function may have replaced or removed it. The
  // comparison then uses what the field shows after resolving, so going from "path1" to "path2"
  // notifies.
  ShowReference(reference(), field);
  if (field.Text() != before) NotifyChanged();
}

void TEditObjBase::ShowReference(const rObjRefByName* reference, TPageReferenceCombo& field) {
  cPageUpdating updating(mUpdating);
  if (!reference) {
    field.ShowText("");
    field.SetColor(CLR_GRAY);
    return;
  }
  cToolRootLock lock(mRoot);
  // A resolved reference shows its target's present name, so it follows a rename; an unresolved
  // one shows in red the name it looks for.
  if (const rDrawEntry* target = reference->Target()) {
    field.ShowText(target->name);
    field.SetColor(CLR_GREEN);
  } else {
    field.ShowText(reference->name);
    field.SetColor(CLR_RED);
  }
}

// The combo must be filled first. A name that is not among its items, such as one of an element
// standing after this one, clears the selection and returns -1; the match is exact.
int32_t TEditObjBase::SelectReference(const rObjRefByName* reference, QComboBox* combo) {
  cPageUpdating updating(mUpdating);
  int32_t index = -1;
  if (reference) {
    const QString name = page_qstring(reference->CurrentName());
    for (int32_t i = 0; i < combo->count(); ++i)
      if (combo->itemText(i) == name) {
        index = i;
        break;
      }
  }
  combo->setCurrentIndex(index);
  return index;
}

void TEditObjBase::FillNames(QComboBox* combo, const cDrawEntries* list, ePageNames which, std::string_view except) {
  cPageUpdating updating(mUpdating);
  // Cleared before the list is checked, so a page without a list shows no names left over from an
  // earlier element.
  combo->clear();
  if (!mList) return;
  std::vector<std::string> names;
  {
    // The names are copied under the lock and put into the combo after it.
    cToolRootLock lock(mRoot);
    names = page_names(list, mEntry, which, except);
  }
  for (const std::string& name : names) combo->addItem(page_qstring(name));
}

void TEditObjBase::FillPathNames(QComboBox* combo, std::string_view except_name) {
  FillNames(combo, mList, PAGE_NAMES_PATHS, except_name);
}

void TEditObjBase::FillGradientNames(QComboBox* combo, std::string_view except_name) {
  FillNames(combo, mList, PAGE_NAMES_GRADIENTS, except_name);
}

void TEditObjBase::FillMatrixNames(QComboBox* combo) { FillNames(combo, mList, PAGE_NAMES_MATRICES, {}); }

void TEditObjBase::FillValueVariableNames(QComboBox* combo) {
  FillNames(combo, mList, PAGE_NAMES_VALUE_VARIABLES, {});
}

// An element outside that list never meets its own entry there, so all matching resources are
// offered, not just earlier ones.
void TEditObjBase::FillSvgResourceNames(QComboBox* combo) {
  // The resources are the root's list "0"; the tool roots have none.
  FillNames(combo, mRoot && mList ? mRoot->ListById('0') : nullptr, PAGE_NAMES_SVG_RESOURCES, {});
}

std::vector<std::string> TEditObjBase::PathNames() {
  if (!mList) return {};
  cToolRootLock lock(mRoot);
  return page_names(mList, mEntry, PAGE_NAMES_PATHS);
}

// ---- changes ----

void TEditObjBase::ChangeElement(const std::function<bool()>& change) {
  // The change runs under the lock and returns whether it altered anything; false means no
  // notification.
  bool changed = false;
  {
    cToolRootLock lock(mRoot);
    changed = change();
  }
  if (changed) NotifyChanged();
}

// Passes the root, list and entry attached now, so a pending edit has to be applied before Attach
// replaces them.
void TEditObjBase::NotifyChanged() {
  if (mOnElementChanged) mOnElementChanged(mRoot, mList, mEntry);
}

void TEditObjBase::NotifyRedraw() {
  if (mOnRedraw) mOnRedraw(mRoot, mList, mEntry);
}

void TEditObjBase::RunAnimationDialog(TPageValueField& field) {
  if (!field.animation) return;
  // Capturing the field by reference works because the function is called before
  // RunAnimationDialog returns.
  RunAnimationDialog(field.Button(), field.animation, [&field](cAnimation& animation) {
    if (rAValue* value = field.value ? field.value() : nullptr)
      field.SetColor(value_indicator_color(*value, field.animatable, &animation));
  });
}

bool TEditObjBase::RunAnimationDialog(QWidget* button, const std::function<cAnimation*(bool make)>& animation,
                                      const std::function<void(cAnimation& animation)>& shown) {
  if (!gPageAnimationDialog || !animation) return false;
  // The dialog works on a copy, so refusing it leaves the element's settings alone and the lock
  // need not be held while it is open.
  cAnimation working;
  {
    cToolRootLock lock(mRoot);
    cAnimation* held = animation(true);
    if (!held) return false;
    working.Assign(*held);
  }
  rAnimationDialogArgs args;
  args.owner = mHost.DialogOwner();
  args.animation = &working;
  args.path_names = PathNames();
  const QPoint corner = button ? button->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  // Puts the dialog 90 pixels left of and 250 above the button's corner: a button at (500, 400)
  // gives (410, 150).
  args.x = corner.x() - 90;
  args.y = corner.y() - 250;
  if (!gPageAnimationDialog(args)) return false;
  {
    cToolRootLock lock(mRoot);
    // Fetched again and not kept from before the dialog, because the lock was released in between
    // and the earlier pointer may no longer hold.
    cAnimation* held = animation(true);
    if (!held) return false;
    held->Assign(working);
    // After the copy, the path is resolved again in the page's list; the shown function then runs
    // still under the lock, so it sees the finished animation.
    held->ResolvePath(mList);
    if (shown) shown(*held);
  }
  NotifyChanged();
  return true;
}

// ---- fields ----

TPageValueField& TEditObjBase::AddValueField(QWidget* parent, std::string_view edit_name,
                                             std::string_view button_name) {
  auto field = std::make_unique<TPageValueField>(parent, edit_name, button_name);
  // Default handlers, which a page may replace. They ask for the value at each call, and a field
  // without one ignores the edit.
  field->OnApply = [this](TPageValueField& f) {
    rAValue* value = f.value ? f.value() : nullptr;
    if (value) ApplyValueEdit(f, *value, {}, f.animation ? f.animation(false) : nullptr);
  };
  field->OnButton = [this](TPageValueField& f) {
    if (f.animatable) RunAnimationDialog(f);
  };
  mValueFields.push_back(std::move(field));
  // The vector holds pointers to the fields, so this reference stays valid when more fields are
  // added.
  return *mValueFields.back();
}

TPageValueField& TEditObjBase::AddOptionalValueField(QWidget* parent, std::string_view edit_name,
                                                     std::string_view button_name,
                                                     std::function<std::unique_ptr<rAValue>*()> slot) {
  TPageValueField& field = AddValueField(parent, edit_name, button_name);
  field.value = [slot] {
    std::unique_ptr<rAValue>* held = slot ? slot() : nullptr;
    return held ? held->get() : nullptr;
  };
  // Replaces the default handler, which would drop an edit when no value exists yet; this one gets
  // the holder itself and can create or remove the value.
  field.OnApply = [this, slot](TPageValueField& f) {
    if (std::unique_ptr<rAValue>* held = slot ? slot() : nullptr) ApplyOptionalValueEdit(f, *held);
  };
  return field;
}

TPageNameField& TEditObjBase::AddNameField(QWidget* parent, std::string_view edit_name, bool with_prefix_flags) {
  // A page has one name field; a second call would destroy the first and leave references to it
  // dangling.
  mNameField = std::make_unique<TPageNameField>(parent, edit_name);
  mNameField->OnApply = [this, with_prefix_flags](TPageNameField& f) { ApplyElementName(f, with_prefix_flags); };
  return *mNameField;
}

TPageReferenceCombo& TEditObjBase::AddReferenceCombo(QWidget* parent, std::string_view combo_name,
                                                     std::string_view button_name) {
  // Being in this vector is what lets FlushPending and HasPending reach the combo.
  mReferenceCombos.push_back(std::make_unique<TPageReferenceCombo>(parent, combo_name, button_name));
  return *mReferenceCombos.back();
}

TPageValueField& TEditObjBase::AddBoxField(QWidget* parent, const rPageBoxField& row, int32_t label_x,
                                           std::function<rPlaceBox*()> box, QLabel** label) {
  // The caption ends 2 pixels before the edit: with label_x 8 and row.x 72 it is 62 wide.
  QLabel* caption = page_label(parent, row.label, label_x, row.y, row.x - label_x - 2);
  if (label) *label = caption;
  TPageValueField& field = AddValueField(parent, row.edit, row.button);
  field.Place(row.x, row.y, row.width);
  // The box is looked up at each use, so the field follows the attached element; no box means no
  // value and an empty gray field.
  field.value = [box = std::move(box), place = ePlace(row.place)]() -> rAValue* {
    rPlaceBox* held = box();
    return held ? &held->Value(place) : nullptr;
  };
  mAnchors.Stretch(field);
  return field;
}

TEditObjBase::rTextPathPanel TEditObjBase::AddTextPathPanel(QWidget* parent, QPoint switch_at, QRect panel,
                                                         std::function<std::unique_ptr<rAValue>*()> length_slot) {
  rTextPathPanel made;
  made.panel = new QGroupBox(parent);
  made.panel->setObjectName("pathPanel");
  made.panel->setGeometry(panel);
  // Starts hidden until the page shows it. The switch is the panel's sibling and not its child, so
  // it stays visible meanwhile.
  made.panel->hide();
  mAnchors.Stretch(made.panel);
  // The switch sits on the group's top edge, where its caption would be, over the frame.
  made.on_path = page_switch(parent, "Text on Path", "useOnPath", switch_at.x(), switch_at.y(), 100);
  made.on_path->setBackgroundRole(QPalette::Window);
  made.on_path->setAutoFillBackground(true);
  made.on_path->raise();

  page_label(made.panel, "Path", 4, 18, 50);
  made.path = &AddReferenceCombo(made.panel, "pathRef1", "okPath1");
  made.path->Place(56, 18, 174);
  mAnchors.Stretch(*made.path);
  made.xscale = page_switch(made.panel, "Use Proportional Widths of Letters", "isXScale", 12, 52, 250);
  made.lcut = page_switch(made.panel, "Cut Text at Base Length", "isLCut", 12, 74, 250);
  made.fixed = page_switch(made.panel, "Adjust text to Base Length", "isFixed", 12, 96, 250);
  page_label(made.panel, "Base Length", 4, 122, 70);
  made.length = &AddOptionalValueField(made.panel, "valMaxL", "okMaxL", std::move(length_slot));
  made.length->Place(76, 122, 154);
  mAnchors.Stretch(*made.length);
  return made;
}

void TEditObjBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  mAnchors.Apply();
}

void TEditObjBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A page comes into a window that showed its focus marks before the page was made.
  controls_show_focus_marks(this);
  // Fills only when Attach found the page hidden; showing it again later keeps the controls as
  // they are.
  if (!mFillDue) return;
  mFillDue = false;
  FormShow();
}

void TEditObjBase::closeEvent(QCloseEvent* event) {
  // Flushed before the close is accepted, so an edit not yet applied reaches the element.
  FlushPending();
  event->accept();
}

// ---- the outline ----

namespace {

// The root's drawing set-up as an outline needs it while it lives: the recording surface
// and font, and the document's own places (no canvas translation, rotation or perspective).
class cOutlineDrawing {
public:
  // The root's values are saved in the initialiser list before the body clears them, so the
  // outline comes out in the document's own coordinates. The caller holds the root's lock for this
  // object's whole life, as the root is altered meanwhile.
  cOutlineDrawing(rSkinObject& root, cRendererSurface& surface, cFontWinTT& font)
      : mRoot(root),
        mDrawing(&root, &surface, &font),
        mRotation(root.rotation),
        mTranslationX(root.translation_x),
        mTranslationY(root.translation_y),
        mState(root.transform_state),
        mPerspective(root.perspective_valid) {
    root.rotation = 0;
    root.translation_x = root.translation_y = 0;
    root.transform_state = 0;
    root.perspective_valid = 0;
  }
  // Runs before mDrawing is destroyed, so the transformation is back in place when the drawing
  // scope ends.
  ~cOutlineDrawing() {
    mRoot.rotation = mRotation;
    mRoot.translation_x = mTranslationX;
    mRoot.translation_y = mTranslationY;
    mRoot.transform_state = mState;
    mRoot.perspective_valid = mPerspective;
  }
  // A copy would put the saved values back a second time.
  cOutlineDrawing(const cOutlineDrawing&) = delete;
  cOutlineDrawing& operator=(const cOutlineDrawing&) = delete;

private:
  rSkinObject& mRoot;
  cViewDrawingScope mDrawing;
  double mRotation, mTranslationX, mTranslationY;
  uint8_t mState, mPerspective;
};

}  // namespace

void TEditObjBase::DrawElementOutline(rElementRoutines* element, cRendererSurface& surface, cFontWinTT& font) {
  DrawElementOutline(element, surface, font, {});
}

void TEditObjBase::DrawElementOutline(rElementRoutines* element, cRendererSurface& surface, cFontWinTT& font,
                                      const std::function<void()>& prepare) {
  if (!element) return;
  // Without a root there is nothing to lock or set up, and prepare is not called.
  if (!mRoot) {
    element->Draw(&surface, nullptr);
    return;
  }
  // Declared before the drawing set-up, so it is released after the root has its values back.
  cToolRootLock lock(mRoot);
  cOutlineDrawing drawing(*mRoot, surface, font);
  // Runs inside the set-up and just before the element draws, so what it changes applies to this
  // outline.
  if (prepare) prepare();
  element->Draw(&surface, mRoot);
}

std::unique_ptr<cPath> build_outline_path(TEditObjBase& page, rDrawEntry* entry, cDrawEntries* list) {
  // Null means the page has no outline at all; a failure further down returns an empty path
  // instead.
  if (!page.CanOutline()) return nullptr;
  auto path = std::make_unique<cPath>();
  // The renderer needs a surface to draw on, but the result is taken from the recorded group and
  // the pixels are not read, so a tiny bitmap will do.
  cBitmap bitmap(10, 10, bmf_32BGRA);
  if (!bitmap.Allocate(10, 10)) return path;
  cSurfaceBitmap surface;
  if (!surface.Bind(&bitmap, true)) return path;
  cRendererSurface renderer;
  if (!renderer.Attach(&surface)) return path;
  cFontWinTT font;
  renderer.SetFont(&font);
  cPathGroup group;
  {
    // The inner scope ends the recording before the renderer is detached and the group is read.
    cViewRecording recording(&renderer, &group);
    page.DrawOutline(renderer, font, list, entry);
  }
  renderer.Detach();
  // Reading every path through the transformations it was drawn with puts it where the
  // element stands, moved by the page's offset when it gives one.
  double dx = 0, dy = 0;
  rAffineMatrix move;
  matrix_identity(move);
  // Without an offset the matrix stays the identity and the paths keep their places.
  if (page.OutlineOffset(dx, dy)) matrix_translate(move, dx, dy);
  group.Transform(move);
  // The group's paths are counted from 1, so the last index is Count() itself; an index that
  // yields no path is skipped.
  for (int32_t i = 1; i <= group.Count(); ++i)
    if (std::unique_ptr<cPath> part = group.GetPath(i)) path->Append(part.get());
  return path;
}
