#include "designer/pages/edit_obj_matrix.h"

#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <memory>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_matrix.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_matrix_create(iPageHost& host) {
  return std::make_unique<TEditObjMatrix>(host);
}

// ---- the rules ----

namespace {

constexpr std::array<std::string_view, 5> cnMatrixCaptions = {"", "Translate", "Rotate", "Scale", "Skew"};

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
  for (rMatrixOp* op = ops.FirstItem(); op; op = op->Next())
    for (ePlace place : {PLACE_X, PLACE_Y, PLACE_ANGLE}) {
      rAValue& value = op->box.Value(place);
      if (value.kind != VALUE_EXPRESSION) continue;
      std::string text;
      value.DocumentText(text);
      value.SetExpression(text, nullptr, nullptr);
    }
}

}  // namespace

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

TEditObjMatrix::TEditObjMatrix(iPageHost& host) : TEditObjBase(host, PAGE_MATRIX) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjMatrix");
  resize(cnMatrixPageWidth, cnMatrixPageHeight);

  auto* label = new QLabel("Matrix Name", this);
  label->setGeometry(8, 11, 86, 18);
  mName = &AddNameField(this, "mtxName");
  mName->Edit()->setGeometry(96, 8, 182, mName->Edit()->sizeHint().height());

  mList = new TPageEntryList(this, "List of Transformations is currently empty ...",
                             {{"Translate", MATRIX_TRANSLATE},
                              {"Rotate", MATRIX_ROTATE},
                              {"Scale", MATRIX_SCALE},
                              {"Skew", MATRIX_SKEW}});
  mList->OnRowChanged = [this](int32_t row) { ShowRow(row); };
  mList->OnMenuItem = [this](int32_t id, bool append) { AddOp(uint8_t(id), append); };
  QObject::connect(mList->ToolUp(), &QToolButton::clicked, this, [this] { MoveUp(); });
  QObject::connect(mList->ToolDown(), &QToolButton::clicked, this, [this] { MoveDown(); });
  QObject::connect(mList->ToolDel(), &QToolButton::clicked, this, [this] { DeleteOp(); });
  QObject::connect(mList->ToolClear(), &QToolButton::clicked, this, [this] { ClearAll(); });
  auto* gap = new QLabel(" ", mList->ToolBar());
  mList->AddToolWidget(gap);
  mCopy = page_tool_button(mList->ToolBar(), "doCopy", "Copy", "Copy");
  mPaste = page_tool_button(mList->ToolBar(), "doPaste", "Paste", "Paste");
  mList->AddToolWidget(mCopy);
  mList->AddToolWidget(mPaste);
  QObject::connect(mCopy, &QToolButton::clicked, this, [this] { Copy(); });
  QObject::connect(mPaste, &QToolButton::clicked, this, [this] { Paste(); });

  mLabelX = new QLabel("x", this);
  mLabelX->setObjectName("lbX1");
  mX = &AddValueField(this, "valX1", "okX1");
  mX->value = [this] { return ArgumentValue(false); };
  mX->OnApply = [this](TPageValueField& field) { ApplyField(field); };
  mLabelY = new QLabel("y", this);
  mLabelY->setObjectName("lbY1");
  mY = &AddValueField(this, "valY1", "okY1");
  mY->value = [this] { return ArgumentValue(true); };
  mY->OnApply = [this](TPageValueField& field) { ApplyField(field); };
  for (QLabel* caption : {mLabelX, mLabelY}) caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  mRedrawTimer = new QTimer(this);
  mRedrawTimer->setInterval(cRowRedraw::cnTickMs);
  QObject::connect(mRedrawTimer, &QTimer::timeout, this, [this] { RedrawTick(); });
  mRedraw.SetClock([this](bool run) {
    if (run)
      mRedrawTimer->start();
    else
      mRedrawTimer->stop();
  });
  Layout();
  HideArguments();
}

TEditObjMatrix::~TEditObjMatrix() {
  if (mPendingBuild) mPendingBuild->Cancel();
  mRedraw.SetClock(nullptr);
  mRedrawTimer->stop();
}

void TEditObjMatrix::RedrawTick() {
  if (mRedraw.Tick()) NotifyRedraw();
}

void TEditObjMatrix::resizeEvent(QResizeEvent* event) {
  TEditObjBase::resizeEvent(event);
  Layout();
}

void TEditObjMatrix::Layout() {
  const int32_t arguments_top = std::max(height(), cnMatrixPageHeight) - cnArgumentsHeight;
  mList->setGeometry(0, cnMatrixListTop, width(), arguments_top - cnMatrixListTop - 2);
  mLabelX->setGeometry(8, arguments_top + 5, 52, 18);
  mX->Place(64, arguments_top + 2, 178);
  mLabelY->setGeometry(8, arguments_top + cnArgumentPitch + 5, 52, 18);
  mY->Place(64, arguments_top + cnArgumentPitch + 2, 178);
}

void TEditObjMatrix::FormShow() {
  rDrawEntry* entry = Entry();
  mElement = entry && entry->kind == DK_MATRIX ? matrix_of_entry(entry) : nullptr;
  if (!mElement) return;
  {
    cPageUpdating updating(UpdatingCount());
    mName->ShowText(entry->name);
    mPaste->setEnabled(clipboard() != nullptr);
  }
  if (mPendingBuild) mPendingBuild->Cancel();
  mPendingBuild = TDelayed::Create(50, [this](cBase*) { RebuildList(); }, &mPendingBuild);
}

// ---- the list ----

cPageEntryListModel::rRow TEditObjMatrix::RowText(int32_t row) {
  const rMatrixOp* op = mElement ? mElement->Ops().ItemAt(row) : nullptr;
  if (!op) return {};
  return {std::string(matrix_op_caption(op->kind)), matrix_op_parameters(*op)};
}

std::vector<cPageEntryListModel::rRow> TEditObjMatrix::RowTexts() {
  std::vector<cPageEntryListModel::rRow> rows;
  if (!mElement) return rows;
  cToolRootLock lock(Root());
  const int32_t count = mElement->Ops().Count();
  rows.reserve(size_t(count));
  for (int32_t row = 1; row <= count; ++row) rows.push_back(RowText(row));
  return rows;
}

void TEditObjMatrix::RebuildList() {
  if (mPendingBuild) mPendingBuild->Cancel();
  if (!mElement) return;
  {
    cToolRootLock lock(Root());
    mCurrent = nullptr;
  }
  mList->SetRows(RowTexts());
  if (mList->EntryCount() > 0) {
    mList->SelectRow(1);
  } else {
    HideArguments();
    mList->ApplyTools(entry_list_tools(0, 0));
  }
}

void TEditObjMatrix::EnsureListed() {
  if (mPendingBuild) RebuildList();
}

void TEditObjMatrix::ShowRow(int32_t row) {
  if (!mElement) return;
  // What was typed belongs to the operation shown so far; hiding a field while it is
  // switched to another operation applies nothing.
  mX->ApplyPending();
  mY->ApplyPending();
  cPageUpdating updating(UpdatingCount());
  rMatrixOp* op = nullptr;
  {
    cToolRootLock lock(Root());
    op = row >= 1 ? mElement->Ops().ItemAt(row) : nullptr;
    mCurrent = op;
  }
  mList->Model().SetCurrentRow(op ? row : 0);
  mList->ApplyTools(entry_list_tools(op ? row : 0, mList->EntryCount()));
  ShowArguments();
  mRedraw.Request();
}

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

void TEditObjMatrix::ShowArguments() {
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
  rAValue* value = field.value ? field.value() : nullptr;
  if (value) ApplyValueEdit(field, *value, [this] { ReparseAll(); });
}

void TEditObjMatrix::ReparseAll() {
  if (!mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->Reparse(Root(), List());
  }
  RefreshCurrentRow();
}

void TEditObjMatrix::RefreshCurrentRow() {
  if (!mElement || !mCurrent) return;
  // The current operation's row: while the selection moves on, a text typed for the
  // operation before is applied to it, and its row is the one to repaint.
  const int32_t row = mElement->Ops().IndexOf(mCurrent);
  if (row < 1 || row > mList->EntryCount()) return;
  cToolRootLock lock(Root());
  mList->SetRow(row, RowText(row));
}

// ---- adding, moving, deleting ----

void TEditObjMatrix::AddOp(uint8_t kind, bool append) {
  if (!mElement || kind < MATRIX_TRANSLATE || kind > MATRIX_SKEW) return;
  EnsureListed();
  const int32_t position = entry_insert_position(append, mList->FocusedRow(), mElement->Ops().Count());
  {
    cToolRootLock lock(Root());
    auto* op = static_cast<rMatrixOp*>(mElement->Ops().Insert(position, 1));
    if (!op) return;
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
  }
  mList->SetRows(RowTexts());
  mList->SelectRow(position);
  ReparseAll();
  NotifyChanged();
  mX->Edit()->setFocus(Qt::OtherFocusReason);
}

void TEditObjMatrix::MoveUp() {
  const int32_t row = mList->FocusedRow();
  if (!mElement || !mCurrent || row <= 1 || row > mList->EntryCount()) return;
  {
    cToolRootLock lock(Root());
    rMatrixOp* above = mElement->Ops().ItemAt(row - 1);
    rMatrixOp* here = mElement->Ops().ItemAt(row);
    if (!above || !here) return;
    cMatrixOps::SwapItems(*above, *here);
    mList->SetRow(row - 1, RowText(row - 1));
    mList->SetRow(row, RowText(row));
  }
  mList->SelectRow(row - 1);
  ReparseAll();
  NotifyChanged();
}

void TEditObjMatrix::MoveDown() {
  const int32_t row = mList->FocusedRow();
  if (!mElement || !mCurrent || row < 1 || row >= mList->EntryCount()) return;
  {
    cToolRootLock lock(Root());
    rMatrixOp* below = mElement->Ops().ItemAt(row + 1);
    rMatrixOp* here = mElement->Ops().ItemAt(row);
    if (!below || !here) return;
    cMatrixOps::SwapItems(*here, *below);
    mList->SetRow(row, RowText(row));
    mList->SetRow(row + 1, RowText(row + 1));
  }
  mList->SelectRow(row + 1);
  ReparseAll();
  NotifyChanged();
}

bool TEditObjMatrix::Confirm(const std::string& title, const std::string& text, int32_t width, int32_t height) {
  return Host().Message({.kind = 3,
                         .title = title,
                         .text = text,
                         .buttons = DLG_BIT_YES | DLG_BIT_NO,
                         .width = width,
                         .height = height,
                         .default_result = DLG_RESULT_NO}) == DLG_RESULT_YES;
}

void TEditObjMatrix::DeleteOp() {
  const int32_t row = mList->FocusedRow();
  if (!mElement || row < 1 || row > mList->EntryCount()) return;
  cPageEntryListModel::rRow texts;
  {
    cToolRootLock lock(Root());
    texts = RowText(row);
  }
  if (!Confirm("Delete Entry ?",
               "Do you wish to delete the Current matrix entry ?~(p)~<ct=Green>" + texts.type + " : " +
                   texts.parameters + "~>",
               380, 230))
    return;
  int32_t left = 0;
  {
    cToolRootLock lock(Root());
    mCurrent = nullptr;
    mElement->Ops().Delete(row, 1);
    left = mElement->Ops().Count();
  }
  if (left > 0) {
    mList->SetRows(RowTexts());
    mList->SelectRow(entry_row_after_delete(row, left));
  } else {
    RebuildList();
  }
  ReparseAll();
  NotifyChanged();
}

void TEditObjMatrix::ClearAll() {
  if (!mElement || mElement->Ops().Count() == 0) return;
  if (!Confirm("Clear All ?", "Do you wish to delete all matrix entries ?", 360, 210)) return;
  {
    cToolRootLock lock(Root());
    mCurrent = nullptr;
    mElement->Ops().Clear();
  }
  RebuildList();
  ReparseAll();
  NotifyChanged();
}

// ---- the clipboard ----

void TEditObjMatrix::Copy() {
  if (!mElement) return;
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
  const cMatrixOps* source = clipboard().get();
  if (!mElement || !source) return;
  {
    cToolRootLock lock(Root());
    mCurrent = nullptr;
    mElement->Ops().CopyFrom(source);
    mElement->Reparse(Root(), List());
  }
  RebuildList();
  ReparseAll();
  NotifyChanged();
}
