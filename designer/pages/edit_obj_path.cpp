/*
 * Edits a path element as a list of drawing commands, together with its name, transformation and
 * internal flag. The base class runs the list and reaches the commands through hooks such as
 * InsertEntry and CurrentChanged; the latter sets mCurrent, the command that the six value fields
 * and two arc flags show. Edits of a command or the transformation drop the element's built
 * outlines, bring the row texts up to date and notify the host. The conversions rewrite the
 * commands themselves. Rows and entry indexes count from 1, and 0 stands for no command.
 */
#include "designer/pages/edit_obj_path.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>
#include <QTreeView>

#include <array>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_menus.h"
#include "designer/pages/form_svg_path_text.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/geometry/zef_path.h"
#include "platform/zef_platform_clipboard.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_path_create(iPageHost& host) { return std::make_unique<TEditObjPath>(host); }

// ---- the rules ----

namespace {

// Indexed by a command's kind, so the order must follow the PATH_ values.
constexpr std::array<std::string_view, 6> cnPathCaptions = {"Move To",       "Line To",        "Arc To",
                                                        "QuadBezier To", "CubicBezier To", "Close Segment"};

std::string value_text(const rAValue* value) {
  std::string text;
  if (value) value->AsText(text);
  return text;
}

std::string braced(std::string_view name, const rAValue* value) {
  return std::string(name) + "{" + value_text(value) + "}";
}

std::string number6(double value) { return float_to_text(6, 0, 0, value); }

double read(std::unique_ptr<rAValue>& value) { return value ? value->Value() : 0; }

}  // namespace

// Kinds past the table get an empty caption instead of a read beyond its end.
std::string_view path_entry_caption(uint8_t kind) { return kind < cnPathCaptions.size() ? cnPathCaptions[kind] : ""; }

std::string path_entry_parameters(const rPathEntry& e) {
  // The end point is shared by all kinds but Close. A cubic command has no members of its own for
  // the second control point: it lies in rx and ry, which an arc uses for its radii.
  const std::string end = braced("x", &e.x) + ", " + braced("y", &e.y);
  switch (e.type) {
    case PATH_MOVETO:
    case PATH_LINETO:
      return end;
    case PATH_ARCTO:
      return braced("rx", e.rx.get()) + ", " + braced("ry", e.ry.get()) + ", " + end + ", large{" +
             bool_to_text(e.large != 0, BOOL_YES_NO) + "}, sweep{" + bool_to_text(e.sweep != 0, BOOL_YES_NO) + "}";
    case PATH_QUADTO:
      return braced("cx", e.cx.get()) + ", " + braced("cy", e.cy.get()) + ", " + end;
    case PATH_CUBICTO:
      return braced("cx1", e.cx.get()) + ", " + braced("cy1", e.cy.get()) + ", " + braced("cx2", e.rx.get()) +
             ", " + braced("cy2", e.ry.get()) + ", " + end;
    default:
      return {};
  }
}

// Writes the computed numbers, not the expressions behind them: a move, a line and a close give "M
// x,y L x,y z " with a space at the end. An empty path gives an empty text, which differs from the
// nullopt of a path that cannot be written.
std::optional<std::string> path_svg_text(cPathEntries& entries) {
  std::string text;
  auto point = [&text](double x, double y) { text += number6(x) + "," + number6(y) + " "; };
  for (rPathEntry* e = entries.FirstEntry(); e; e = e->Next()) {
    switch (e->type) {
      case PATH_MOVETO:
      case PATH_LINETO:
        text += e->type == PATH_MOVETO ? "M " : "L ";
        point(e->x.Value(), e->y.Value());
        break;
      case PATH_QUADTO:
        text += "Q ";
        point(read(e->cx), read(e->cy));
        point(e->x.Value(), e->y.Value());
        break;
      case PATH_CUBICTO:
        text += "C ";
        point(read(e->cx), read(e->cy));
        point(read(e->rx), read(e->ry));
        point(e->x.Value(), e->y.Value());
        break;
      case PATH_CLOSE:
        text += "z ";
        break;
      default:
        // An arc has no form here: convert it first.
        return std::nullopt;
    }
  }
  return text;
}

// ---- the page ----

namespace {

constexpr int32_t cnPathPageWidth = 286, cnPathPageHeight = 409;
constexpr int32_t cnPathListTop = 140;
// The three rows of fields at the bottom, 32 pixels apart.
constexpr int32_t cnFieldRowPitch = 32, cnFieldsHeight = 3 * cnFieldRowPitch + 4;

// The optional values a command's kind uses, made (unset, so the document does not change)
// where a command read from a file lacks them.
void make_kind_values(rPathEntry& e) {
  // A cubic command passes both tests, since it needs rx and ry as well as cx and cy. x and y are
  // plain members and need no making.
  if (e.type == PATH_ARCTO || e.type == PATH_CUBICTO) {
    optional_value(e.rx);
    optional_value(e.ry);
  }
  if (e.type == PATH_QUADTO || e.type == PATH_CUBICTO) {
    optional_value(e.cx);
    optional_value(e.cy);
  }
}

// A new command: the kind, its values empty expressions (written, so the command reads
// back with them), flags off.
void init_new_entry(rPathEntry& e, uint8_t kind, rSkinObject* root, const cDrawEntries* list) {
  cPathEntries::InitEntry(e);
  e.type = kind;
  if (kind == PATH_CLOSE) return;
  make_kind_values(e);
  for (auto* value : {&e.rx, &e.ry, &e.cx, &e.cy})
    if (*value) (*value)->SetExpression("", root, list);
  e.x.SetExpression("", root, list);
  e.y.SetExpression("", root, list);
}

// The field rows' captions by kind: row 1, 2, 3 (empty: hidden).
struct rFieldCaptions {
  const char* x[3];
  const char* y[3];
};
// Must agree with FieldValue: a row with a caption here is shown, and FieldValue has to give its
// value. An arc leaves row 2 empty, as its place belongs to the two flags.
rFieldCaptions field_captions(uint8_t kind) {
  switch (kind) {
    case PATH_MOVETO:
    case PATH_LINETO: return {{"x", "", ""}, {"y", "", ""}};
    case PATH_ARCTO: return {{"rx", "", "x"}, {"ry", "", "y"}};
    case PATH_QUADTO: return {{"cx", "x", ""}, {"cy", "y", ""}};
    case PATH_CUBICTO: return {{"c1x", "c2x", "x"}, {"c1y", "c2y", "y"}};
    default: return {{"", "", ""}, {"", "", ""}};
  }
}

}  // namespace

TEditObjPath::TEditObjPath(iPageHost& host) : TEditObjListBase(host, PAGE_PATH, 1) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjPath");
  resize(cnPathPageWidth, cnPathPageHeight);

  auto* label = new QLabel("Path Name", this);
  label->setGeometry(8, 11, 94, 18);
  mName = &AddNameField(this, "pathName");
  mName->Edit()->setGeometry(104, 8, 174, mName->Edit()->sizeHint().height());

  label = new QLabel("Transformations", this);
  label->setGeometry(8, 43, 94, 18);
  mTrans = &AddReferenceCombo(this, "pathTrans", "okTrans");
  mTrans->Place(104, 40, 142);
  mTrans->OnApply = [this](TPageReferenceCombo& field) { ApplyTransform(field); };

  label = new QLabel("Rotation", this);
  label->setGeometry(8, 75, 94, 18);
  mRotation = &AddValueField(this, "valAn", "okAn");
  mRotation->Place(104, 72, 142);
  // No value stands behind this field on this page; the null and the disabled edit keep it an
  // empty gray row.
  mRotation->value = [] { return nullptr; };
  mRotation->Edit()->setEnabled(false);
  mRotation->SetColor(CLR_GRAY);

  // The caption on two lines: on one it does not fit the pane.
  mLeading = new QCheckBox("This path is Internal\n(for reuse in other objects)", this);
  mLeading->setObjectName("pathLeading");
  mLeading->setGeometry(8, 102, 274, 34);
  // The clicked signal comes from the user only, so setChecked in FormShow does not run
  // LeadingClicked.
  QObject::connect(mLeading, &QCheckBox::clicked, this, [this] { LeadingClicked(); });

  TPageEntryList& list = MakeList("List of Path entries is currently empty ...", {{"Move To", PATH_MOVETO},
                                                                                   {"Line To", PATH_LINETO},
                                                                                   {"Arc To", PATH_ARCTO},
                                                                                   {"QuadBezier To", PATH_QUADTO},
                                                                                   {"CubicBezier To", PATH_CUBICTO},
                                                                                   {"Close Segment", PATH_CLOSE},
                                                                                   {"", -1},
                                                                                   {"SVG Path", cnMenuSvgPath}});
  list.OnMenuItem = [this](int32_t id, bool append) {
    // The other commands of the menu use their path kind as id; this one is tested before the id
    // is cut to uint8_t.
    if (id == cnMenuSvgPath)
      AddSvgPath(append);
    else
      AddEntry(uint8_t(id), append);
  };
  QObject::connect(list.ToolDel(), &QToolButton::clicked, this, [this] { DeleteEntry(); });
  QObject::connect(list.ToolClear(), &QToolButton::clicked, this, [this] { ClearAll(); });
  mAskDel = new QCheckBox("Confirms", list.ToolBar());
  mAskDel->setObjectName("askDel");
  mAskDel->setChecked(true);
  list.AddToolWidget(mAskDel);
  mMore = page_tool_button(list.ToolBar(), "toolMore", "...", "More Functions");
  auto* more = new QMenu(mMore);
  more->setObjectName("moreMenu");
  menu_popup_track(more);
  mToolA2B = more->addAction("Convert Arcs to Bezier Curves");
  mToolA2B->setObjectName("toolA2B");
  mApplyT = more->addAction("Apply Transformations");
  mApplyT->setObjectName("applyT");
  mCopyAsSVG = more->addAction("Copy to clipboard as a SVG path");
  mCopyAsSVG->setObjectName("copyAsSVG");
  QObject::connect(mToolA2B, &QAction::triggered, this, [this] { ConvertArcsToCurves(); });
  QObject::connect(mApplyT, &QAction::triggered, this, [this] { ApplyTransformations(); });
  QObject::connect(mCopyAsSVG, &QAction::triggered, this, [this] { CopyAsSvg(); });
  // Opened as the add menu is, under the button, without a modal loop of its own.
  QObject::connect(mMore, &QToolButton::clicked, this,
                   [this, more] { more->popup(mMore->mapToGlobal(QPoint(0, mMore->height()))); });
  list.AddToolWidget(mMore);

  static constexpr const char* cnNames[3][2][2] = {{{"lbX1", "valX1"}, {"lbY1", "valY1"}},
                                                   {{"lbX2", "valX2"}, {"lbY2", "valY2"}},
                                                   {{"lbX3", "valX3"}, {"lbY3", "valY3"}}};
  for (int32_t row = 1; row <= 3; ++row) {
    // The flags sit in the second row's place, which an arc does not use; they come in the
    // tab order where they stand.
    if (row == 3) {
      mFlagLarge = new QCheckBox("Large Arc", this);
      mFlagLarge->setObjectName("flagLarge");
      mFlagSweep = new QCheckBox("Sweep Arc", this);
      mFlagSweep->setObjectName("flagSweep");
      for (QCheckBox* box : {mFlagLarge, mFlagSweep})
        QObject::connect(box, &QCheckBox::clicked, this, [this, box] { FlagClicked(box); });
    }
    for (bool y : {false, true}) {
      QLabel*& caption = mLabels[row - 1][y];
      caption = new QLabel(this);
      caption->setObjectName(cnNames[row - 1][y][0]);
      caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      std::string button = cnNames[row - 1][y][1];
      // The button's name comes from the edit's: "valX1" becomes "okX1".
      button.replace(0, 3, "ok");
      TPageValueField& field = AddValueField(this, cnNames[row - 1][y][1], button);
      // Looked up at each use instead of bound to one value, since the same six fields serve
      // whichever command is current and commands can be deleted.
      field.value = [this, row, y] { return FieldValue(row, y); };
      field.OnApply = [this](TPageValueField& f) { ApplyField(f); };
      mFields[row - 1][y] = &field;
    }
  }
  // Places both flags and all six fields, so it can run only after the loop has made them.
  Layout();
  HideFields();
}

TEditObjPath::~TEditObjPath() = default;

void TEditObjPath::resizeEvent(QResizeEvent* event) {
  TEditObjBase::resizeEvent(event);
  Layout();
}

void TEditObjPath::Layout() {
  // The list takes what the page has beyond its fixed rows; the fields stay at the bottom.
  const int32_t fields_top = std::max(height(), cnPathPageHeight) - cnFieldsHeight;
  EntryList().setGeometry(0, cnPathListTop, width(), fields_top - cnPathListTop - 2);
  for (int32_t row = 1; row <= 3; ++row) {
    const int32_t y = fields_top + (row - 1) * cnFieldRowPitch + 2;
    mLabels[row - 1][0]->setGeometry(2, y + 3, 30, 18);
    mFields[row - 1][0]->Place(34, y, 78);
    mLabels[row - 1][1]->setGeometry(146, y + 3, 30, 18);
    mFields[row - 1][1]->Place(178, y, 70);
  }
  const int32_t flags_y = fields_top + cnFieldRowPitch + 6;
  mFlagLarge->setGeometry(16, flags_y, 120, 20);
  mFlagSweep->setGeometry(154, flags_y, 120, 20);
}

void TEditObjPath::FormShow() {
  rDrawEntry* entry = Entry();
  // Cleared before ForgetEntries, so hooks such as EntryCountNow answer for an empty page
  // meanwhile.
  mElement = nullptr;
  ForgetEntries();
  mElement = entry && entry->kind == DK_PATH ? path_of_entry(entry) : nullptr;
  if (!mElement) return;
  {
    cPageUpdating updating(UpdatingCount());
    mName->ShowText(entry->name);
    FillMatrixNames(mTrans->Combo());
    ShowReference(mElement->Transform(), *mTrans);
    // The name as shown is the base that ApplyTransform compares with to tell a real change.
    mTransName = mTrans->Text();
    mApplyT->setEnabled(!mTrans->Text().empty());
    mRotation->ShowText("");
    mRotation->SetColor(CLR_GRAY);
    mLeading->setChecked(mElement->internal);
    // Confirmation is switched on again at each showing, even if the user had turned it off
    // before.
    mAskDel->setChecked(true);
  }
  // Listed a little later, so that the page shows before a long path fills the list.
  ScheduleListing();
}

// ---- the list's hooks ----

int32_t TEditObjPath::EntryCountNow() const { return mElement ? mElement->Entries().Count() : 0; }

cPageEntryListModel::rRow TEditObjPath::EntryTexts(int32_t index) {
  const rPathEntry* e = mElement ? mElement->Entries().EntryAt(index) : nullptr;
  if (!e) return {};
  return {std::string(path_entry_caption(e->type)), path_entry_parameters(*e)};
}

// Index 0 clears mCurrent. For a real command the optional values are made at once, so that
// FieldValue has a value for each captioned row even if the file left it out.
void TEditObjPath::CurrentChanged(int32_t index) {
  mCurrent = mElement && index > 0 ? mElement->Entries().EntryAt(index) : nullptr;
  if (mCurrent) make_kind_values(*mCurrent);
}

bool TEditObjPath::InsertEntry(int32_t index, uint8_t kind) {
  auto* entry = static_cast<rPathEntry*>(mElement->Entries().Insert(index, 1));
  if (!entry) return false;
  init_new_entry(*entry, kind, Root(), List());
  return true;
}

void TEditObjPath::SwapEntries(int32_t a, int32_t b) {
  rPathEntry* first = mElement->Entries().EntryAt(a);
  rPathEntry* second = mElement->Entries().EntryAt(b);
  if (first && second) cPathEntries::SwapEntries(*first, *second);
}

void TEditObjPath::DeleteEntryAt(int32_t index) { mElement->Entries().Delete(index, 1); }

void TEditObjPath::ClearEntries() { mElement->Entries().Clear(); }

// Gives the value behind a field of row 1 to 3, or null where the kind has no such field or no
// command is current. For a cubic command row 1 is cx and cy, row 2 rx and ry, row 3 the end
// point.
rAValue* TEditObjPath::FieldValue(int32_t row, bool y) const {
  rPathEntry* e = mCurrent;
  if (!e) return nullptr;
  switch (e->type) {
    case PATH_MOVETO:
    case PATH_LINETO:
      return row == 1 ? (y ? &e->y : &e->x) : nullptr;
    case PATH_ARCTO:
      if (row == 1) return y ? e->ry.get() : e->rx.get();
      return row == 3 ? (y ? &e->y : &e->x) : nullptr;
    case PATH_QUADTO:
      if (row == 1) return y ? e->cy.get() : e->cx.get();
      return row == 2 ? (y ? &e->y : &e->x) : nullptr;
    case PATH_CUBICTO:
      if (row == 1) return y ? e->cy.get() : e->cx.get();
      if (row == 2) return y ? e->ry.get() : e->rx.get();
      return y ? &e->y : &e->x;
    default:
      return nullptr;
  }
}

void TEditObjPath::HideFields() {
  cPageUpdating updating(UpdatingCount());
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t axis = 0; axis < 2; ++axis) {
      mLabels[row][axis]->hide();
      mFields[row][axis]->Edit()->hide();
      mFields[row][axis]->Button()->hide();
    }
  mFlagLarge->hide();
  mFlagSweep->hide();
}

void TEditObjPath::ShowCurrent() {
  cPageUpdating updating(UpdatingCount());
  // The previous kind's rows are hidden first, and the loop then shows only those with a caption.
  // A cubic followed by a line would otherwise leave rows 2 and 3 on the page.
  HideFields();
  if (!mCurrent) return;
  const rFieldCaptions captions = field_captions(mCurrent->type);
  for (int32_t row = 1; row <= 3; ++row)
    for (bool y : {false, true}) {
      const char* caption = y ? captions.y[row - 1] : captions.x[row - 1];
      if (!*caption) continue;
      mLabels[row - 1][y]->setText(caption);
      mLabels[row - 1][y]->show();
      TPageValueField& field = *mFields[row - 1][y];
      field.Edit()->show();
      field.Button()->show();
      ShowValue(field);
    }
  if (mCurrent->type == PATH_ARCTO) {
    mFlagLarge->setChecked(mCurrent->large != 0);
    mFlagSweep->setChecked(mCurrent->sweep != 0);
    mFlagLarge->show();
    mFlagSweep->show();
  }
}

void TEditObjPath::ApplyField(TPageValueField& field) {
  if (Updating()) return;
  rAValue* value = field.value ? field.value() : nullptr;
  if (value) ApplyValueEdit(field, *value, [this] { RefreshAfterEdit(); });
}

void TEditObjPath::FlagClicked(QCheckBox* box) {
  if (Updating() || !mCurrent || mCurrent->type != PATH_ARCTO) return;
  {
    // The lock ends before RefreshAfterEdit, which takes it itself in DropOutlines.
    cToolRootLock lock(Root());
    (box == mFlagLarge ? mCurrent->large : mCurrent->sweep) = box->isChecked() ? 1 : 0;
  }
  RefreshAfterEdit();
  NotifyChanged();
}

// ---- for the canvas ----

void TEditObjPath::DropOutlines() {
  // Needs an element, which the callers check. What was built from the commands is dropped, or the
  // old shape could still be used after an edit.
  cToolRootLock lock(Root());
  mElement->DropDrawingPath();
  mElement->FreePath();
}

// The light refresh for a change to the current command alone: its row is repainted and the others
// stay.
void TEditObjPath::RefreshAfterEdit() {
  if (!mElement) return;
  DropOutlines();
  if (mCurrent) RepaintRow(mElement->Entries().IndexOf(mCurrent));
}

// For changes to many commands that leave their number and order alone: the texts are replaced in
// place and the fields shown anew.
void TEditObjPath::RefreshCurrent() {
  if (!mElement) return;
  DropOutlines();
  const std::vector<cPageEntryListModel::rRow> rows = EntryRows();
  // Stops at the shorter of the two, since the delayed listing may not have filled the list yet.
  // The vector counts from 0, the rows from 1.
  for (size_t i = 0; i < rows.size() && int32_t(i) < EntryList().EntryCount(); ++i)
    EntryList().SetRow(int32_t(i) + 1, rows[i]);
  ShowCurrent();
}

// For changes to the number of commands, where the list must be built again.
void TEditObjPath::ReloadAll() {
  if (!mElement) return;
  RebuildList();
  DropOutlines();
}

bool TEditObjPath::SelectEntry(rPathEntry* entry) {
  if (!mElement || !entry) return false;
  // The listing runs delayed after FormShow, so it is completed here before a row can be selected.
  EnsureListed();
  int32_t row = 0;
  {
    cToolRootLock lock(Root());
    row = mElement->Entries().IndexOf(entry);
  }
  if (row < 1 || row > EntryList().EntryCount()) return false;
  EntryList().SelectRow(row);
  return true;
}

void TEditObjPath::SelectNext() {
  const int32_t row = EntryList().FocusedRow();
  if (row >= 1 && row < EntryList().EntryCount()) EntryList().SelectRow(row + 1);
}

void TEditObjPath::SelectPrevious() {
  const int32_t row = EntryList().FocusedRow();
  // The focus may also stand one row past the last command, from which this steps back onto it:
  // with 5 commands, row 6 goes to 5.
  if (row > 1 && row <= EntryList().EntryCount() + 1) EntryList().SelectRow(row - 1);
}

// ---- adding and deleting ----

void TEditObjPath::AddEntry(uint8_t kind, bool append) {
  if (kind > PATH_CLOSE) return;
  // Each kind except Close has a first row, so its left field takes the focus for typing at once.
  if (InsertRow(kind, append) > 0 && kind != PATH_CLOSE) mFields[0][0]->Edit()->setFocus(Qt::OtherFocusReason);
}

void TEditObjPath::InsertEntries(const cPathEntries& entries, bool append) {
  if (!mElement || entries.Count() == 0) return;
  EnsureListed();
  const int32_t position = entry_insert_position(append, EntryList().FocusedRow(), EntryCountNow());
  int32_t inserted = 0;
  {
    cToolRootLock lock(Root());
    for (const rPathEntry* parsed = entries.FirstEntry(); parsed; parsed = parsed->Next()) {
      // The offset keeps the order of the new commands: three at position 4 land on 4, 5 and 6,
      // and row 7 is selected afterwards. If an insert fails, the ones before it stay.
      auto* entry = static_cast<rPathEntry*>(mElement->Entries().Insert(position + inserted, 1));
      if (!entry) break;
      cPathEntries::CopyEntry(*entry, *parsed);
      ++inserted;
    }
  }
  RebuildList();
  EntryList().SelectRow(position + inserted);
  RefreshAfterEdit();
  NotifyChanged();
}

void TEditObjPath::DeleteEntry() {
  DeleteFocusedRow(mAskDel->isChecked(), "Do you wish to delete the Current path entry ?");
}

void TEditObjPath::ClearAll() { ClearRows(mAskDel->isChecked(), "Do you wish to delete all path entries ?"); }

void TEditObjPath::AddSvgPath(bool append) {
  if (!mElement) return;
  // The form fills this separate list, so the element is untouched unless the user accepts.
  cPathEntries parsed;
  TFormSvgPathText form(Host().DialogOwner(), List(), Root(), &parsed, -1, -1);
  form.message = [this](const rMessageBoxOptions& options) { return Host().Message(options); };
  if (form.exec() != TFormSvgPathText::cnResultOk) return;
  InsertEntries(parsed, append);
}

// ---- name, transformation, internal ----

void TEditObjPath::ApplyTransform(TPageReferenceCombo& field) {
  if (!mElement) return;
  const std::string typed = field.Text();
  if (!CheckReferenceName(typed)) return;
  const std::string name = trim_right(typed);
  {
    cToolRootLock lock(Root());
    // A name that finds no matrix leaves the path without one; the field keeps it, red.
    if (mElement->SetTransform(name, List())) {
      ShowReference(mElement->Transform(), field);
    } else {
      field.ShowText(name);
      field.SetColor(CLR_RED);
    }
    // Goes by the text, so the item is enabled for a red name as well; ApplyTransformations checks
    // itself whether the name finds a matrix.
    mApplyT->setEnabled(!field.Text().empty());
  }
  // Applying the same name again (the field reports Enter twice) changes nothing.
  if (field.Text() == mTransName) return;
  mTransName = field.Text();
  RefreshAfterEdit();
  NotifyChanged();
}

void TEditObjPath::LeadingClicked() {
  if (Updating() || !mElement) return;
  ChangeElement([this] {
    mElement->internal = mLeading->isChecked();
    return true;
  });
}

// ---- conversions ----

bool TEditObjPath::HasArcs() {
  if (!mElement) return false;
  cToolRootLock lock(Root());
  for (const rPathEntry* e = mElement->Entries().FirstEntry(); e; e = e->Next())
    if (e->type == PATH_ARCTO) return true;
  return false;
}

// The two items exclude each other: converting needs an arc, while path_svg_text gives nothing for
// a path with one.
void TEditObjPath::UpdateConversionItems() {
  const bool arcs = HasArcs();
  mToolA2B->setEnabled(arcs);
  mCopyAsSVG->setEnabled(!arcs);
}

bool TEditObjPath::ConvertArcs(int32_t& answer, const rAffineMatrix& matrix) {
  // Asked before the lock is taken, so it is not held here while the dialog waits. The function
  // returns true on each path; the caller learns the user's choice from answer.
  answer = AskYesNo(3, "Convert Arcs ?",
                    "Current path contains Arcs. By applying this transformation, Arcs will be converted to Bezier "
                    "Curves (the shape of path will stay the same).~(p) ~<ct=Green>Do You want to convert Arcs to "
                    "Bezier Curves ?~>",
                    420, 240);
  // Looked at again, because the page may have lost its element while the dialog was open.
  if (!mElement) return true;
  cToolRootLock lock(Root());
  if (answer != DLG_RESULT_YES) {
    mElement->FreePath();
    return true;
  }
  cPath* built = mElement->BuildPath(true);
  mElement->TransformPath(matrix);
  // Collected in a separate list, so that if the build or the conversion fails the element's
  // commands stay as they were.
  cPathEntries converted;
  if (!built || !path_entries_append_vertices(converted, *built, nullptr, Root(), List())) return true;
  // mCurrent points into the list about to be cleared, so it is let go first.
  CurrentChanged(0);
  cPathEntries& entries = mElement->Entries();
  entries.Clear();
  for (const rPathEntry* e = converted.FirstEntry(); e; e = e->Next())
    if (rPathEntry* copy = entries.AppendEntry()) cPathEntries::CopyEntry(*copy, *e);
  mElement->DropDrawingPath();
  return true;
}

void TEditObjPath::ConvertArcsToCurves() {
  if (!mElement) return;
  int32_t answer = 0;
  ConvertArcs(answer, affine_identity());
  if (answer != DLG_RESULT_YES) return;
  // One arc can become several curves, so the rows are built anew rather than refreshed.
  ReloadAll();
  NotifyChanged();
}

void TEditObjPath::ApplyTransformations() {
  if (!mElement) return;
  bool resolves = false;
  {
    cToolRootLock lock(Root());
    const rObjRefByName* transform = mElement->Transform();
    // Only finds out whether there is a matrix; the lock is released for the message and the
    // balloon below, and the matrix is looked up again when it is used.
    resolves = transform && matrix_of_entry(transform->entry);
  }
  if (!resolves) return;
  // An arc's fields hold two radii but no angle of its axes, so a rotated or skewed arc could not
  // be written back.
  if (HasArcs()) {
    Host().Message({.kind = 1,
                    .title = "Can't Transform",
                    .text = "Path contains Arcs.~) Convert Arcs to Beziers first.",
                    .buttons = DLG_BIT_OK,
                    .width = 320,
                    .height = 180});
    return;
  }
  QWidget* view = EntryList().View();
  const QPoint place = view->mapToGlobal(QPoint(0, view->height() / 2));
  std::unique_ptr<QWidget> balloon = Host().WaitBalloon(place.x(), place.y(), "~<b>Wait please ...~>");
  {
    cToolRootLock lock(Root());
    const rObjRefByName* transform = mElement->Transform();
    if (rObjMatrix* matrix = transform ? matrix_of_entry(transform->entry) : nullptr) {
      rAffineMatrix m;
      matrix->Compute(m);
      mElement->TransformPoints(m, Root(), List());
    }
    // The points now contain the matrix, so the reference has to go; left in place it would
    // transform the path a second time.
    mElement->SetTransform("", List());
    ShowReference(nullptr, *mTrans);
    // Kept equal to the emptied field, so that choosing the same name later counts as a change.
    mTransName.clear();
    mApplyT->setEnabled(false);
  }
  // The number of commands is unchanged, so the rows only need new texts.
  RefreshCurrent();
  NotifyChanged();
  balloon.reset();
}

bool TEditObjPath::CopyAsSvg() {
  if (!mElement) return false;
  std::optional<std::string> text;
  {
    cToolRootLock lock(Root());
    text = path_svg_text(mElement->Entries());
  }
  // False for a path with arcs, where there is no text, and when the clipboard does not take it.
  // The clipboard is used after the lock is released.
  return text && clipboard_set_text(*text);
}
