// The group pages (element kind 41, a nested display list) and what they share: the add
// panel, whose menus append a new element to the end of the group's list, and the group's
// list with the caption of that panel.
//
// TEditEach edits a group of any role but the dial sections (and a branch of the root, a
// top-level list, which the designer attaches with the branch as the list and no entry):
// the add panel, the group's name, its hyperlink with the link colour and its info text.
// The dial sections have TEditEachInEx (edit_each_inex.h).
//
// The add menu is what insert_menu_items offers for the group's list now (the element
// tree's "Insert" menu offers the same): an element a group may hold once drops out of the
// menu the next time the page shows after it was added. A pick asks the host to append the
// item's kind and role to the group's list (iPageHost::InsertElement).
//
// Layout (286 x 261): the group box panelAdds (" Add to the end of ... Section ") holding two
// tool bars of the submenus menuObject ("Object" or "Section"), menuDraw, menuPen, menuFill,
// then menuShadow, menuText and menuOther; "Name" chName; useURL ("Use Hyperlink") with urlLink;
// "Link Color" urlColor (with alpha); useInfo ("Info Text") with infoText.
#pragma once

#include <cstdint>
#include <string>

#include "designer/pages/edit_obj_base.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TQLNColorButton;
struct rInsertItem;

// The add panel: a group box with tool bars of the seven submenus. Build fills them from
// what the list offers; a pick runs OnPick with the item's row.
class TPageAddPanel {
public:
  TPageAddPanel(QWidget* parent, iPageHost& host, const QRect& place);
  ~TPageAddPanel();
  TPageAddPanel(const TPageAddPanel&) = delete;
  TPageAddPanel& operator=(const TPageAddPanel&) = delete;

  // The submenus from what the list offers now (the caller holds the root's lock); the
  // panel is hidden when nothing is offered. Whether anything is.
  bool Build(const cDrawEntries* list);
  void SetCaption(const std::string& caption);

  QGroupBox* Panel() const { return mPanel; }
  QToolButton* SubmenuButton(uint8_t submenu) const { return mButtons[submenu]; }
  // Whether the tool bar shows the submenu.
  bool SubmenuShown(uint8_t submenu) const;
  QMenu* Submenu(uint8_t submenu) const { return mMenus[submenu]; }
  // The shown action that inserts the kind and role; null when none is shown.
  QAction* ItemAction(uint8_t kind, uint8_t role) const;

  std::function<void(const rInsertItem& item)> OnPick;

private:
  iPageHost& mHost;
  QGroupBox* mPanel;
  QToolBar* mBars[2] = {};
  QToolButton* mButtons[7] = {};
  QMenu* mMenus[7] = {};
  QAction* mButtonActions[7] = {};
};

// What both group pages share: the add panel, the group's list and the panel's caption.
class TEditEachBase : public TEditObjBase {
public:
  TEditEachBase(iPageHost& host, ePageClass page_class, int32_t height);
  ~TEditEachBase() override;

  // The list the add menu appends to: the group's (of a kind-41 entry), else, for a branch,
  // the list the page is attached with; null when neither.
  cDrawEntries* GroupList() const { return mGroupList; }
  TPageAddPanel& AddPanel() const { return *mAdd; }
  // The panel's caption: by the group's role, or the branch's.
  const std::string& AddPanelCaption() const { return mCaption; }

protected:
  // Takes the group's list and the caption and builds the add menu; false when there is
  // no group to edit.
  bool ShowGroup(bool dial_only);

private:
  std::unique_ptr<TPageAddPanel> mAdd;
  cDrawEntries* mGroupList = nullptr;
  std::string mCaption;
};

class TEditEach : public TEditEachBase {
public:
  explicit TEditEach(iPageHost& host);
  ~TEditEach() override;

  TPageNameField& ChName() const { return *mName; }
  QLabel* LbName() const { return mLbName; }
  QCheckBox* UseURL() const { return mUseURL; }
  TPageNameField& UrlLink() const { return *mLink; }
  TQLNColorButton* UrlColor() const { return mColor; }
  QCheckBox* UseInfo() const { return mUseInfo; }
  TPageNameField& InfoText() const { return *mInfo; }

  // "Link Color": the colour dialog (TFormColor, alpha editable) at the pointer, moved 250
  // pixels left and 180 up; a colour other than the group's is stored and notified with
  // the root only. Cancel changes nothing and notifies nobody.
  void ColorClicked();

protected:
  void FormShow() override;
  void FlushPagePending() override;
  bool PagePending() const override;

private:
  // A control's state written into the group under the root's lock, then told with the
  // root only (nothing is drawn from it).
  void ApplyToGroup(const std::function<void(cDrawEntries& group)>& write);
  void NotifyRootOnly();

  QLabel* mLbName = nullptr;
  TPageNameField* mName = nullptr;
  QCheckBox* mUseURL = nullptr;
  std::unique_ptr<TPageNameField> mLink;
  TQLNColorButton* mColor = nullptr;
  QCheckBox* mUseInfo = nullptr;
  std::unique_ptr<TPageNameField> mInfo;
};
