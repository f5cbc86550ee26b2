/*
 * Edits the operations of a matrix through the list base: the base decides which row is focused
 * and when entries are inserted, moved or freed, and the hooks here carry that out on the
 * element's operations. CurrentChanged sets the current operation, from which the argument fields
 * look up their value each time they are used. An edit goes from a field through ApplyField to
 * ReparseAll, which parses the values again and repaints the row. Copy and Paste pass through one
 * clipboard shared by the pages, whose expressions are plain text until Paste parses them in the
 * receiving tree.
 */
#include "designer/pages/edit_obj_matrix.h"

#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QToolButton>

#include <array>
#include <memory>
#include <vector>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_matrix.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_matrix_create(iPageHost& host) {
  return std::make_unique<TEditObjMatrix>(host);
}

// ---- the rules ----

namespace {

constexpr std::array<std::string_view, 5> cnMatrixCaptions = {"", "Translate", "Rotate", "Scale", "Skew"};

// A value whose text is 10, under the name x, becomes x{10}.
std::string braced_value(std::string_view name, const rAValue& value) {
  std::string text;
  value.AsText(text);
  return std::string(name) + "{" + text + "}";
}

// The clipboard of the unit, freed when the program ends.
std::unique_ptr<cMatrixOps>& clipboard() {
  static std::unique_ptr<cMatrixOps> held;
  return held;
}

// The operations' expressions kept as their document text, bound to no tree: an
// expression's names point at variables of the tree it was parsed in, which may go before
// the clipboard does.
void unbind(cMatrixOps& ops) {
  // The three places are visited whatever the operation's kind, so an expression left in a place
  // the kind does not show is unbound too.
  for (rMatrixOp* op = ops.FirstItem(); op; op = op->Next())
    for (ePlace place : {PLACE_X, PLACE_Y, PLACE_ANGLE}) {
      rAValue& value = op->box.Value(place);
      if (value.kind != VALUE_EXPRESSION) continue;
      // The text is taken out first, because SetExpression then replaces the expression it comes
      // from; the null root and list are what leave the new one bound to nothing.
      std::string text;
      value.DocumentText(text);
      value.SetExpression(text, nullptr, nullptr);
    }
}

}  // namespace

// The kind is the index into the captions, so their order must follow the kind numbers. Kind 0
// gives the empty first caption, and 5 or more fails the size test.
std::string_view matrix_op_caption(uint8_t kind) { return kind < cnMatrixCaptions.size() ? cnMatrixCaptions[kind] : ""; }

std::string matrix_op_parameters(const rMatrixOp& op) {
  switch (op.kind) {
    case MATRIX_ROTATE:
      return braced_value("angle", op.box.Value(PLACE_ANGLE));
    case MATRIX_TRANSLATE:
    case MATRIX_SCALE:
    case MATRIX_SKEW:
      return braced_value("x", op.box.Value(PLACE_X)) + ", " + braced_value("y", op.box.Value(PLACE_Y));
    default:
      return {};
  }
}

const cMatrixOps* matrix_page_clipboard() { return clipboard().get(); }

void matrix_page_clipboard_clear() { clipboard().reset(); }

// ---- the page ----

namespace {

constexpr int32_t cnMatrixPageWidth = 286, cnMatrixPageHeight = 228;
constexpr int32_t cnMatrixListTop = 36;
constexpr int32_t cnArgumentPitch = 32, cnArgumentsHeight = 2 * cnArgumentPitch + 4;

}  // namespace

TEditObjMatrix::TEditObjMatrix(iPageHost& host) : TEditObjListBase(host, PAGE_MATRIX, 5) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjMatrix");
  resize(cnMatrixPageWidth, cnMatrixPageHeight);

  auto* label = new QLabel("Matrix Name", this);
  label->setGeometry(8, 11, 86, 18);
  mName = &AddNameField(this, "mtxName");
  mName->Edit()->setGeometry(96, 8, 182, mName->Edit()->sizeHint().height());

  TPageEntryList& list = MakeList("List of Transformations is currently empty ...", {{"Translate", MATRIX_TRANSLATE},
                                                                                      {"Rotate", MATRIX_ROTATE},
                                                                                      {"Scale", MATRIX_SCALE},
                                                                                      {"Skew", MATRIX_SKEW}});
  list.OnMenuItem = [this](int32_t id, bool append) { AddOp(uint8_t(id), append); };
  QObject::connect(list.ToolDel(), &QToolButton::clicked, this, [this] { DeleteOp(); });
  QObject::connect(list.ToolClear(), &QToolButton::clicked, this, [this] { ClearAll(); });
  list.AddToolWidget(new QLabel(" ", list.ToolBar()));
  mCopy = page_tool_button(list.ToolBar(), "doCopy", "Copy", "Copy");
  mPaste = page_tool_button(list.ToolBar(), "doPaste", "Paste", "Paste");
  list.AddToolWidget(mCopy);
  list.AddToolWidget(mPaste);
  QObject::connect(mCopy, &QToolButton::clicked, this, [this] { Copy(); });
  QObject::connect(mPaste, &QToolButton::clicked, this, [this] { Paste(); });

  mLabelX = new QLabel("x", this);
  mLabelX->setObjectName("lbX1");
  mX = &AddValueField(this, "valX1", "okX1");
  // The field keeps this lookup rather than a pointer to a value: the current operation changes
  // with the selection and may be freed, and a lookup without one gives null.
  mX->value = [this] { return ArgumentValue(false); };
  mX->OnApply = [this](TPageValueField& field) { ApplyField(field); };
  mLabelY = new QLabel("y", this);
  mLabelY->setObjectName("lbY1");
  mY = &AddValueField(this, "valY1", "okY1");
  mY->value = [this] { return ArgumentValue(true); };
  mY->OnApply = [this](TPageValueField& field) { ApplyField(field); };
  for (QLabel* caption : {mLabelX, mLabelY}) caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Needed here because Qt sends no resize event to a widget that is still hidden, so the resize
  // above has placed nothing. It must come after the labels, fields and list exist, since Layout
  // uses them all.
  Layout();
  HideArguments();
}

TEditObjMatrix::~TEditObjMatrix() = default;

void TEditObjMatrix::resizeEvent(QResizeEvent* event) {
  TEditObjBase::resizeEvent(event);
  Layout();
}

void TEditObjMatrix::Layout() {
  // The argument rows take 2 * 32 + 4 = 68 pixels at the bottom. At height 228 they start at 160
  // and the list gets 160 - 36 - 2 = 122; at height 300 they start at 232 and the list gets 194.
  // Below 228 the layout stays as at 228, so the list keeps its height.
  const int32_t arguments_top = std::max(height(), cnMatrixPageHeight) - cnArgumentsHeight;
  EntryList().setGeometry(0, cnMatrixListTop, width(), arguments_top - cnMatrixListTop - 2);
  mLabelX->setGeometry(8, arguments_top + 5, 52, 18);
  mX->Place(64, arguments_top + 2, 178);
  mLabelY->setGeometry(8, arguments_top + cnArgumentPitch + 5, 52, 18);
  mY->Place(64, arguments_top + cnArgumentPitch + 2, 178);
}

void TEditObjMatrix::FormShow() {
  rDrawEntry* entry = Entry();
  // Cleared before ForgetEntries, so that a hook called from there finds no element and does not
  // reach into the one shown before.
  mElement = nullptr;
  ForgetEntries();
  mElement = entry && entry->kind == DK_MATRIX ? matrix_of_entry(entry) : nullptr;
  if (!mElement) return;
  {
    cPageUpdating updating(UpdatingCount());
    mName->ShowText(entry->name);
    mPaste->setEnabled(clipboard() != nullptr);
  }
  ScheduleListing();
}

// ---- the list's hooks ----

int32_t TEditObjMatrix::EntryCountNow() const { return mElement ? mElement->Ops().Count() : 0; }

cPageEntryListModel::rRow TEditObjMatrix::EntryTexts(int32_t index) {
  const rMatrixOp* op = mElement ? mElement->Ops().ItemAt(index) : nullptr;
  if (!op) return {};
  return {std::string(matrix_op_caption(op->kind)), matrix_op_parameters(*op)};
}

void TEditObjMatrix::CurrentChanged(int32_t index) {
  mCurrent = mElement && index > 0 ? mElement->Ops().ItemAt(index) : nullptr;
}

bool TEditObjMatrix::InsertEntry(int32_t index, uint8_t kind) {
  // The base calls this only with an element, hence no test of mElement. On failure the false ends
  // up as a 0 from InsertRow, and AddOp then leaves the focus alone.
  auto* op = static_cast<rMatrixOp*>(mElement->Ops().Insert(index, 1));
  if (!op) return false;
  // The new item is initialised before its kind and expressions are set, so that these are not
  // overwritten.
  cMatrixOps::InitItem(*op);
  op->kind = kind;
  // Empty expressions, written with the operation so that it reads back; a scale starts
  // at 1.
  const char* start = kind == MATRIX_SCALE ? "1" : "";
  if (kind == MATRIX_ROTATE) {
    op->box.Value(PLACE_ANGLE).SetExpression(start, Root(), List());
  } else {
    op->box.Value(PLACE_X).SetExpression(start, Root(), List());
    op->box.Value(PLACE_Y).SetExpression(start, Root(), List());
  }
  return true;
}

// The contents trade places, not the items: a pointer to the first item afterwards sees the
// second's operation. The current operation therefore has to be set again by index to follow the
// move.
void TEditObjMatrix::SwapEntries(int32_t a, int32_t b) {
  rMatrixOp* first = mElement->Ops().ItemAt(a);
  rMatrixOp* second = mElement->Ops().ItemAt(b);
  if (first && second) cMatrixOps::SwapItems(*first, *second);
}

// This leaves mCurrent as it is, so the caller must move it off the operation with CurrentChanged
// under the same lock, or the canvas could read a freed one.
void TEditObjMatrix::DeleteEntryAt(int32_t index) { mElement->Ops().Delete(index, 1); }

void TEditObjMatrix::ClearEntries() { mElement->Ops().Clear(); }

// Null means that the current operation has no such argument, as for y of a rotation. Otherwise
// the pointer leads into the operation itself and is good only while that operation exists.
rAValue* TEditObjMatrix::ArgumentValue(bool y) const {
  rMatrixOp* op = mCurrent;
  if (!op) return nullptr;
  switch (op->kind) {
    case MATRIX_ROTATE:
      return y ? nullptr : &op->box.Value(PLACE_ANGLE);
    case MATRIX_TRANSLATE:
    case MATRIX_SCALE:
    case MATRIX_SKEW:
      return &op->box.Value(y ? PLACE_Y : PLACE_X);
    default:
      return nullptr;
  }
}

void TEditObjMatrix::HideArguments() {
  cPageUpdating updating(UpdatingCount());
  for (QWidget* widget : {static_cast<QWidget*>(mLabelX), static_cast<QWidget*>(mX->Edit()),
                          static_cast<QWidget*>(mX->Button()), static_cast<QWidget*>(mLabelY),
                          static_cast<QWidget*>(mY->Edit()), static_cast<QWidget*>(mY->Button())})
    widget->hide();
}

void TEditObjMatrix::ShowCurrent() {
  cPageUpdating updating(UpdatingCount());
  if (!mCurrent) {
    HideArguments();
    return;
  }
  const bool rotation = mCurrent->kind == MATRIX_ROTATE;
  // Operations of no known kind leave the rows as they are.
  if (!rotation && !ArgumentValue(false)) return;
  mLabelX->setText(rotation ? "angle" : "x");
  mLabelY->setText(rotation ? "" : "y");
  for (QWidget* widget : {static_cast<QWidget*>(mLabelX), static_cast<QWidget*>(mX->Edit()),
                          static_cast<QWidget*>(mX->Button())})
    widget->show();
  for (QWidget* widget : {static_cast<QWidget*>(mLabelY), static_cast<QWidget*>(mY->Edit()),
                          static_cast<QWidget*>(mY->Button())})
    widget->setVisible(!rotation);
  ShowValue(*mX);
  if (!rotation) ShowValue(*mY);
}

void TEditObjMatrix::ApplyField(TPageValueField& field) {
  if (Updating()) return;
  // Looked up at the moment of applying, so the edit goes to the operation that is current now,
  // and is dropped when there is none.
  rAValue* value = field.value ? field.value() : nullptr;
  if (value) ApplyValueEdit(field, *value, [this] { ReparseAll(); });
}

void TEditObjMatrix::ReparseAll() {
  if (!mElement) return;
  {
    // The lock covers the parsing only; RepaintRow, reached through RefreshCurrentRow, takes it
    // again for itself.
    cToolRootLock lock(Root());
    mElement->Reparse(Root(), List());
  }
  RefreshCurrentRow();
}

void TEditObjMatrix::RefreshCurrentRow() {
  // The current operation's row: while the selection moves on, a text typed for the
  // operation before is applied to it, and its row is the one to repaint.
  if (mElement && mCurrent) RepaintRow(mElement->Ops().IndexOf(mCurrent));
}

// ---- adding and deleting ----

void TEditObjMatrix::AddOp(uint8_t kind, bool append) {
  // The menu id was narrowed to a byte on the way here, so an id of -1 arrives as 255 and is
  // refused.
  if (kind < MATRIX_TRANSLATE || kind > MATRIX_SKEW) return;
  if (InsertRow(kind, append) > 0) mX->Edit()->setFocus(Qt::OtherFocusReason);
}

void TEditObjMatrix::DeleteOp() { DeleteFocusedRow(true, "Do you wish to delete the Current matrix entry ?"); }

void TEditObjMatrix::ClearAll() { ClearRows(true, "Do you wish to delete all matrix entries ?"); }

// ---- the clipboard ----

void TEditObjMatrix::Copy() {
  if (!mElement) return;
  // The copy is built and unbound on its own and moved into the clipboard last, so the clipboard
  // does not hold an expression still tied to this tree. The move frees the previous copy.
  auto copy = std::make_unique<cMatrixOps>();
  {
    cToolRootLock lock(Root());
    copy->CopyFrom(&mElement->Ops());
  }
  unbind(*copy);
  clipboard() = std::move(copy);
  mPaste->setEnabled(true);
}

void TEditObjMatrix::Paste() {
  // Tested again although the button may be enabled, since matrix_page_clipboard_clear touches no
  // button. A clipboard holding no operations is not null: pasting it empties the element.
  const cMatrixOps* source = clipboard().get();
  if (!mElement || !source) return;
  {
    cToolRootLock lock(Root());
    // CopyFrom replaces the operations mCurrent points at, so it is cleared first, under the same
    // lock, and the canvas cannot see it dangling. RebuildList selects row 1 afterwards.
    CurrentChanged(0);
    mElement->Ops().CopyFrom(source);
    // The copied expressions are bound to no tree; this parse ties their names to the variables of
    // this one.
    mElement->Reparse(Root(), List());
  }
  RebuildList();
  ReparseAll();
  NotifyChanged();
}
