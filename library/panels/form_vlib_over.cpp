/*
 * Shows the caller's clash entries as checkable lines and writes each change of a tick straight
 * back into the entry, so closing with OK has nothing left to collect. Each line stores the index
 * of its entry, and both the preview and the change handler reach the entry through that index.
 * The widgets are built once in the constructor, while the lines are made anew whenever the window
 * is shown. The entries must therefore outlive the window, and their number and order must not
 * change while it is open.
 */
#include "library/panels/form_vlib_over.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_control.h"
#include "platform/zef_platform_qt.h"

namespace {

constexpr int32_t cnOverFormWidth = 560, cnOverFormHeight = 440;
const QColor cnOverChecked(0, 128, 0), cnOverUnchecked(0, 0, 0);

QColor qcolor_of(uint32_t argb) { return QColor::fromRgba(argb); }

// A selected line keeps its green or black: the style would draw it in the highlight's text
// colour.
class cClashLineDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  // The base class fills the option first, then the line's own ink replaces the highlight's text
  // colour. A cell without an ink, such as the one with the check box, keeps the palette's colour.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant ink = index.data(Qt::ForegroundRole);
    if (ink.canConvert<QBrush>()) option->palette.setBrush(QPalette::HighlightedText, ink.value<QBrush>());
  }
};

}  // namespace

TFormVLibOver::TFormVLibOver(QWidget* owner, int32_t left, int32_t top, std::vector<rClashEntry>* clashes)
    : TLibraryDialog(owner, "..\\menu_snedit1.png", "Items Already in the Library"),
      mClashes(clashes),
      mLeft(left),
      mTop(top),
      mScene(std::make_unique<TClashPreviewScene>()) {
  resize(cnOverFormWidth, cnOverFormHeight);
  mScene->SetSource([this] { return Focused(); });
  Build();
}

// Members are destroyed before the base class deletes the child widgets, so left to itself the
// preview would outlive mScene. Deleting a widget also takes it out of its parent, so it is not
// deleted twice.
TFormVLibOver::~TFormVLibOver() {
  delete mPreview;  // before the scene it shows
  mPreview = nullptr;
}

void TFormVLibOver::Build() {
  QFrame* panel_body = Body();
  auto* body = new QVBoxLayout(panel_body);
  body->setContentsMargins(8, 6, 8, 8);
  body->setSpacing(6);
  auto* tools = new QToolBar(panel_body);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  mCheckAll = tools->addAction("Select All (overwrite all)");
  mClearAll = tools->addAction("Clear All (overwrite none)");
  body->addWidget(tools);

  auto* middle = new QHBoxLayout();
  mList = new QTreeWidget(panel_body);
  mList->setColumnCount(2);
  mList->setHeaderHidden(true);
  mList->setRootIsDecorated(false);
  mList->setSelectionMode(QAbstractItemView::SingleSelection);
  // A view does not own its delegate, so the list is made its parent to have it deleted.
  mList->setItemDelegate(new cClashLineDelegate(mList));
  mList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  mList->header()->setStretchLastSection(true);
  middle->addWidget(mList, 1);
  auto* panel = new QFrame(panel_body);
  panel->setFixedWidth(230);
  auto* panel_layout = new QVBoxLayout(panel);
  panel_layout->setContentsMargins(0, 0, 0, 0);
  mPreview = new TQLNCustomControl(panel);
  panel_layout->addWidget(mPreview);
  mPreview->SetScene(mScene.get());
  middle->addWidget(panel);
  body->addLayout(middle, 1);

  // "&&" shows as one ampersand.
  body->addLayout(ButtonRow("Continue  && Overwrite Selected Items", mApply, mCancel));
  mApply->setFixedWidth(240);

  connect(mCheckAll, &QAction::triggered, this, [this] { CheckEvery(true); });
  connect(mClearAll, &QAction::triggered, this, [this] { CheckEvery(false); });
  // itemChanged also fires when a line's colour is set, not just its tick, which is why Fill and
  // LineChanged block the list's signals.
  connect(mList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* line, int) { LineChanged(line); });
  connect(mList, &QTreeWidget::currentItemChanged, this, [this] { mScene->Invalidate(true, 0, 0); });
  connect(mApply, &QPushButton::clicked, this, [this] { done(DLG_RESULT_OK); });
  WatchKeys();
}

void TFormVLibOver::Fill() {
  // Without the blocker, setting up a line would run LineChanged on it halfway. It also silences
  // currentItemChanged, so showEvent has to refresh the preview itself.
  const QSignalBlocker quiet(mList);
  mList->clear();
  if (!mClashes) return;
  for (size_t i = 0; i < mClashes->size(); ++i) {
    const rClashEntry& entry = (*mClashes)[i];
    auto* line = new QTreeWidgetItem(mList);
    // The index, not a pointer, ties the line to its entry, and the readers check it against the
    // vector's size.
    line->setData(0, Qt::UserRole, qulonglong(i));
    line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
    line->setCheckState(0, entry.overwrite ? Qt::Checked : Qt::Unchecked);
    line->setText(1, qstring_from_file_name(std::filesystem::path(entry.added).filename().string()));
    line->setForeground(1, entry.overwrite ? cnOverChecked : cnOverUnchecked);
  }
  if (mList->topLevelItemCount() > 0) mList->setCurrentItem(mList->topLevelItem(0));
}

rClashEntry* TFormVLibOver::Focused() const {
  QTreeWidgetItem* line = mList ? mList->currentItem() : nullptr;
  if (!line || !mClashes) return nullptr;
  const size_t index = size_t(line->data(0, Qt::UserRole).toULongLong());
  return index < mClashes->size() ? &(*mClashes)[index] : nullptr;
}

void TFormVLibOver::LineChanged(QTreeWidgetItem* line) {
  if (!line || !mClashes) return;
  const size_t index = size_t(line->data(0, Qt::UserRole).toULongLong());
  if (index >= mClashes->size()) return;
  const bool on = line->checkState(0) == Qt::Checked;
  (*mClashes)[index].overwrite = on;
  // Setting the colour would raise itemChanged again and call this method from within itself.
  const QSignalBlocker quiet(mList);
  line->setForeground(1, on ? cnOverChecked : cnOverUnchecked);
}

// Signals stay on here on purpose: the change of a tick reaches LineChanged, which sets the
// entry's flag and the line's colour.
void TFormVLibOver::CheckEvery(bool on) {
  for (int32_t i = 0; i < mList->topLevelItemCount(); ++i)
    mList->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void TFormVLibOver::showEvent(QShowEvent* event) {
  // The colours are read at each show, so a changed interface colour takes effect the next time
  // the window opens.
  QPalette palette = mList->palette();
  palette.setColor(QPalette::Base, qcolor_of(gUIColorPanel));
  palette.setColor(QPalette::Highlight, qcolor_of(gUIColorSelection));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  mList->setPalette(palette);
  Fill();
  TLibraryDialog::showEvent(event);
  window_move_onscreen(this, mLeft, mTop);
  mList->setFocus(Qt::OtherFocusReason);
  mScene->Invalidate(true, 0, 0);
}
