/*
 * Implements the property page of a group or branch, together with the add panel and the page base
 * it is built on. ShowGroup picks the list being edited and keeps it in mGroupList; the panel then
 * offers what that list allows, and a picked item goes to the host as kind and role. The link and
 * info fields take the other path: their handlers go through ApplyToGroup, which writes under the
 * root's lock and notifies after releasing it. Showing the page runs with the updating count held,
 * so filling the controls is not taken for user input.
 */
#include "designer/pages/edit_each.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "controls/dialogs/qln_form_color.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_menus.h"
#include "designer/model/com_element_tree_rules.h"
#include "designer/model/com_insert_items.h"
#include "designer/pages/property_pages.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_each_create(iPageHost& host) { return std::make_unique<TEditEach>(host); }

namespace {

// Indexed by eInsertSubmenu, so the names must keep the enum's order.
constexpr const char* cnSubmenuNames[INSERT_SUBMENU_COUNT] = {"menuObject", "menuDraw",   "menuPen",  "menuFill",
                                                               "menuShadow", "menuText", "menuOther"};
constexpr const char* cnDefaultAddCaption = " Add to the End of list of this Group ";

}  // namespace

// ---- the add panel ----

TPageAddPanel::TPageAddPanel(QWidget* parent, iPageHost& host, const QRect& place)
    : mHost(host), mPanel(new QGroupBox(qstring_from_text(cnDefaultAddCaption), parent)) {
  mPanel->setObjectName("panelAdds");
  mPanel->setGeometry(place);
  // Two rows, so that the seven submenus fit the pane's width in the page's face, none
  // behind an extension button.
  const int32_t row_height = (place.height() - 22) / 2;
  for (int32_t row = 0; row < 2; ++row) {
    mBars[row] = new QToolBar(mPanel);
    mBars[row]->setObjectName(row == 0 ? "tbAdds" : "tbAdds2");
    // With a place 80 high a row is (80 - 22) / 2 = 29, so the bars start at 18 and 47 and the
    // second ends at 76, inside the box.
    mBars[row]->setGeometry(4, 18 + row * row_height, place.width() - 8, row_height);
    mBars[row]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mBars[row]->setMovable(false);
  }
  for (uint8_t submenu = 0; submenu < INSERT_SUBMENU_COUNT; ++submenu) {
    // Object, Draw, Pen and Fill go to the first row; Shadow, Text and Other to the second.
    QToolBar* bar = mBars[submenu < INSERT_SHADOW ? 0 : 1];
    auto* menu = new QMenu(bar);
    menu->setObjectName(QString::fromLatin1(cnSubmenuNames[submenu]));
    menu_popup_track(menu);
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(cnSubmenuNames[submenu]) + "Button");
    button->setText(qstring_from_text(std::string(insert_submenu_caption(submenu))));
    // Popped up, not run: the page's caller keeps its event loop.
    QObject::connect(button, &QToolButton::clicked, menu,
                     [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    mButtonActions[submenu] = bar->addWidget(button);
    mMenus[submenu] = menu;
    mButtons[submenu] = button;
  }
}

TPageAddPanel::~TPageAddPanel() = default;

void TPageAddPanel::SetCaption(const std::string& caption) {
  mPanel->setTitle(qstring_from_text(caption.empty() ? std::string(cnDefaultAddCaption) : caption));
}

// Can be called again for another list: each menu is cleared and refilled, while menus, buttons
// and bars are kept. A null list offers nothing, which hides the whole panel and returns false.
bool TPageAddPanel::Build(const cDrawEntries* list) {
  const rInsertMenu offered = insert_menu_items(list);
  const std::span<const rInsertItem> table = insert_item_table();
  for (uint8_t submenu = 0; submenu < INSERT_SUBMENU_COUNT; ++submenu) {
    QMenu* menu = mMenus[submenu];
    menu->clear();
    for (const rInsertItem* item : offered.items) {
      if (item->submenu != submenu) continue;
      QAction* action = menu->addAction(mHost.KindIcon(item->kind), qstring_from_text(item->caption));
      // The pointer difference is a valid index only because the offered items point into the
      // static table itself. The index is also stored in the action, where ItemAction reads it
      // back.
      const size_t row = size_t(item - table.data());
      action->setData(int(row));
      QObject::connect(action, &QAction::triggered, menu, [this, row] {
        // OnPick is looked up when the action fires, so it may be assigned after the menus were
        // built.
        if (OnPick && row < insert_item_table().size()) OnPick(insert_item_table()[row]);
      });
    }
    if (submenu == INSERT_OBJECT) mButtons[submenu]->setText(qstring_from_text(offered.first_caption));
    // A tool bar shows its widgets through their actions.
    mButtonActions[submenu]->setVisible(offered.SubmenuShown(submenu));
  }
  mPanel->setVisible(!offered.Empty());
  return !offered.Empty();
}

bool TPageAddPanel::SubmenuShown(uint8_t submenu) const {
  return submenu < INSERT_SUBMENU_COUNT && mButtonActions[submenu]->isVisible();
}

// Searches the menus as the last Build left them, so an item the list did not offer then gives
// null even though the table has it.
QAction* TPageAddPanel::ItemAction(uint8_t kind, uint8_t role) const {
  for (QMenu* menu : mMenus)
    for (QAction* action : menu->actions()) {
      const int row = action->data().toInt();
      if (row < 0 || size_t(row) >= insert_item_table().size()) continue;
      const rInsertItem& item = insert_item_table()[size_t(row)];
      if (item.kind == kind && item.role == role) return action;
    }
  return nullptr;
}

// ---- the pages' base ----

TEditEachBase::TEditEachBase(iPageHost& host, ePageClass page_class, int32_t height)
    : TEditObjBase(host, page_class) {
  resize(286, height);
  mAdd = std::make_unique<TPageAddPanel>(this, host, QRect(4, 2, 278, 80));
  Anchors().Stretch(mAdd->Panel());
  // Reads mGroupList at the time of the pick, so the one handler serves whichever list ShowGroup
  // chose last and does nothing when there is none.
  mAdd->OnPick = [this](const rInsertItem& item) {
    if (mGroupList) Host().InsertElement(mGroupList, item.kind, item.role);
  };
}

TEditEachBase::~TEditEachBase() = default;

// Forgets the previous list first, so a false return leaves no stale target for the add panel. A
// group entry supplies its own list, and with dial_only only roles from ROLE_H360 to ROLE_M360
// pass. Without an entry the page's list is taken as a branch, but not for dial_only. An entry of
// another kind is refused.
bool TEditEachBase::ShowGroup(bool dial_only) {
  mGroupList = nullptr;
  mCaption.clear();
  const rDrawEntry* entry = Entry();
  if (entry && entry->kind == DK_GROUP) {
    if (dial_only && (entry->role < ROLE_H360 || entry->role > ROLE_M360)) return false;
    mGroupList = entry->Group();
    mCaption = group_add_caption(entry->role);
  } else if (!entry && !dial_only && List()) {
    // A branch: the page is attached with the branch's own list and no entry.
    mGroupList = List();
    if (Root()) mCaption = Root()->BranchCaptions(List()->list_id).add_hint;
  }
  if (!mGroupList) return false;
  mAdd->SetCaption(mCaption);
  // Held while Build reads the group's entries to decide what can still be added.
  cToolRootLock lock(Root());
  mAdd->Build(mGroupList);
  return true;
}

// ---- TEditEach ----

TEditEach::TEditEach(iPageHost& host) : TEditEachBase(host, PAGE_GROUP, 261) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditEach");
  mLbName = page_label(this, "Name", 8, 90, 60);
  mName = &AddNameField(this, "chName");
  mName->Edit()->setGeometry(72, 90, 206, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());

  mUseURL = page_switch(this, "Use Hyperlink", "useURL", 8, 126, 200);
  mLink = std::make_unique<TPageNameField>(this, "urlLink");
  mLink->Edit()->setGeometry(8, 148, 270, mLink->Edit()->sizeHint().height());
  Anchors().Stretch(mLink->Edit());
  page_label(this, "Link Color", 8, 182, 80);
  mColor = new TQLNColorButton(this);
  mColor->setObjectName("urlColor");
  mColor->SetButtonAlpha(true);
  mColor->SetButtonText("");
  mColor->setGeometry(92, 178, 64, 26);
  mUseInfo = page_switch(this, "Info Text", "useInfo", 8, 210, 200);
  mInfo = std::make_unique<TPageNameField>(this, "infoText");
  mInfo->Edit()->setGeometry(8, 232, 270, mInfo->Edit()->sizeHint().height());
  Anchors().Stretch(mInfo->Edit());

  QObject::connect(mUseURL, &QCheckBox::toggled, this, [this](bool on) {
    ApplyToGroup([on](cDrawEntries& group) { group.link = on ? 1 : 0; });
  });
  QObject::connect(mUseInfo, &QCheckBox::toggled, this, [this](bool on) {
    ApplyToGroup([on](cDrawEntries& group) { group.info = on ? 1 : 0; });
  });
  mLink->OnApply = [this](TPageNameField& field) {
    // The text is copied out of the field before ApplyToGroup takes the lock, so no widget is read
    // while it is held.
    ApplyToGroup([text = field.Text()](cDrawEntries& group) { group.link_target = text; });
  };
  mInfo->OnApply = [this](TPageNameField& field) {
    ApplyToGroup([text = field.Text()](cDrawEntries& group) { group.info_text = text; });
  };
  mColor->OnClick = [this](TQLNColorButton*) { ColorClicked(); };
}

// The button is a child widget and is deleted only later, by the QWidget base, so its callback
// into this page is cut first.
TEditEach::~TEditEach() { mColor->OnClick = nullptr; }

void TEditEach::FormShow() {
  if (!ShowGroup(false)) return;
  // setChecked fires toggled whenever the state changes. ApplyToGroup returns early while
  // Updating() is true, so loading a group does not write its values back or send notifications.
  cPageUpdating updating(UpdatingCount());
  // A branch has no entry of its own to name.
  const bool named = Entry() != nullptr;
  mLbName->setVisible(named);
  mName->Edit()->setVisible(named);
  if (named) mName->ShowText(Entry()->name);
  cDrawEntries* group = GroupList();
  mUseURL->setChecked(group->link != 0);
  mLink->ShowText(group->link_target);
  mUseInfo->setChecked(group->info != 0);
  mInfo->ShowText(group->info_text);
  mColor->SetButtonColor(group->link_color);
}

// Only the two text fields can hold unapplied input here; the switches and the colour write at
// once.
void TEditEach::FlushPagePending() {
  mLink->ApplyPending();
  mInfo->ApplyPending();
}

bool TEditEach::PagePending() const { return mLink->Pending() || mInfo->Pending(); }

void TEditEach::NotifyRootOnly() {
  if (OnElementChanged()) OnElementChanged()(Root(), nullptr, nullptr);
}

// The inner block ends before the notification, so listeners run without this lock held. A new
// group setting should be written through here to keep that order.
void TEditEach::ApplyToGroup(const std::function<void(cDrawEntries& group)>& write) {
  if (Updating() || !GroupList()) return;
  {
    cToolRootLock lock(Root());
    write(*GroupList());
  }
  NotifyRootOnly();
}

void TEditEach::ColorClicked() {
  if (Updating() || !GroupList()) return;
  TFormColor dialog(Host().DialogOwner());
  dialog.SetColor(GroupList()->link_color);
  // Places the dialog 250 left of and 180 above the cursor: a click at (900, 600) opens it at
  // (650, 420).
  const QPoint at = QCursor::pos() - QPoint(250, 180);
  if (!dialog.Execute("", true, at.x(), at.y())) return;
  const uint32_t chosen = dialog.GetColor();
  // Choosing the same colour again counts as no change: nothing is written and no listener is
  // called.
  if (chosen == GroupList()->link_color) return;
  {
    // The lock covers just the write; it is not held while the dialog is open, which would block
    // other users of the root for as long as the user decides.
    cToolRootLock lock(Root());
    GroupList()->link_color = chosen;
  }
  mColor->SetButtonColor(chosen);
  NotifyRootOnly();
}
