// TFormDesigner: the tools designer's one main window, with the caption gAppTitle
// ("Pictavon Tools Designer 1.10"): the File, Configuration and Help menus, four tool bars
// ("File Toolbar", "Drawing Tools", "Rendering Zoom", "Canvas Rotation"), the document tab
// over the canvas panel, the two panes docked at the left ("Browse Tools" and "Tools
// Editor", taking turns), and the status bar with its "Skins" and "Canvas" menus.
//
//   app_commons_unit_start();           // the settings record exists first
//   auto form = std::make_unique<TFormDesigner>();
//   form->ListenForRequests(instance_folder());   // another program of ours may ask it to close
//   form->show();                       // the placement form_main applied
//   ... form->close();                  // asks about unsaved work, then writes the settings
//
// The window reads the settings file when it is made and keeps the recently used documents
// and library folders it stores, so that every later save writes them back. It writes the
// settings in its close query and again when it hides (after taking its placement, canvas
// size and panel heights), and the tool-bar and pane layout ("Pictavon-Tools-Designer.ini")
// when it closes (or is destroyed while shown); a save that fails keeps the old file. It closes only when the
// unsaved-changes question (ConfirmDiscard) is not cancelled.
//
// The commands exist under their system names (Command("actionOpen")); the document
// commands get their handlers when the window is made (BindCommand), and SetCommandEnabled
// records the state a command should have, which it takes once bound.
//
// UI thread only.
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_add_lib_entries.h"
#include "designer/model/com_designer_import.h"
#include "designer/model/com_designer_rules.h"
#include "designer/model/com_document_slot.h"
#include "designer/model/com_edit_context.h"
#include "designer/model/com_element_tree_rules.h"
#include "designer/pages/edit_obj_kit.h"
#include "designer/window/com_designer_documents.h"
#include "library/panels/com_listed_items.h"

class QAction;
class QCloseEvent;
class QDockWidget;
class QHideEvent;
class QIcon;
class QKeyEvent;
class QLabel;
class QMenu;
class QPoint;
class QShowEvent;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;
class TDelayed;
class TDesignerBrowsePanel;
class TFormInfo;
class TFormPinPopup;
class TQLNHeading;
class TQLNToolbar;
class TThumbControl;
class TThumbScene;
class TThumbSizeMenu;
class cLibraryTreeModel;
struct rThumbItem;
class cCustomDraw;
class cInstanceMessages;
class cMenuImages;
class cElementTreeModel;
class TEditObjBase;
struct rDrawEntry;
struct rInsertItem;
struct rMessageBoxOptions;
struct rLibraryAddOptions;
struct rLibraryNameOptions;
struct rSaveSkinOptions;
struct rTreeNodeData;
struct rFileQuestion;
struct rToolbarEntry;
struct rToolItem;

// The close request other programs of ours send over the designer's socket.
inline constexpr uint32_t cnDesignerCloseMessage = 1123;
// The tool-bar and pane layout file in the data folder, and the version written with it.
inline constexpr const char* cnDesignerLayoutFile = "Pictavon-Tools-Designer.ini";
inline constexpr int32_t cnDesignerLayoutVersion = 1;
// The smallest client area.
inline constexpr int32_t cnDesignerMinWidth = 670;
inline constexpr int32_t cnDesignerMinHeight = 550;

// The four tool bars, in the order of the "Toolbars" menu.
enum eDesignerBar : uint8_t { BAR_QUICK = 0, BAR_TOOLS, BAR_ZOOM, BAR_ROTATE, BAR_COUNT };
// The panels whose heights the settings keep: the property page panel (item_h), the
// library's and the browse pane's thumbnails (libr_h, file_h).
enum eDesignerPanel : uint8_t { PANEL_ITEM = 0, PANEL_LIBRARY, PANEL_FILES, PANEL_HEIGHT_COUNT };
// The heights the form gives them while the settings name none (-1).
inline constexpr std::array<int32_t, PANEL_HEIGHT_COUNT> cnDesignedPanelHeights = {250, 180, 200};

class TDesignCanvasScene;
class TDesignEditScene;
class TDrawScene;

class TFormDesigner : public QMainWindow, public iDesignWindow, public iPageHost, public iDocumentWindow {
public:
  TFormDesigner();
  ~TFormDesigner() override;
  TFormDesigner(const TFormDesigner&) = delete;
  TFormDesigner& operator=(const TFormDesigner&) = delete;

  // ---- the document and its state ----
  // The open document; empty while the start page shows.
  cDocumentSlot& Document() override { return mDocument; }
  rEditContext& EditContext() { return mEditContext; }
  cAddLibEntries& AddLibOffers() { return mAddLibOffers; }
  // The kind of the open or new document: '5' callout, '6' magnifier, '7' type tool with
  // its subtype 1 to 5 (com_tool_kinds.h).
  uint8_t Kind() const override { return mKind; }
  uint8_t Subtype() const override { return mSubtype; }
  void SetKind(uint8_t kind, uint8_t subtype) override { mKind = kind, mSubtype = subtype; }
  // The document's file (empty for a new one), the file "Revert to Last Saved" reloads, and
  // whether there are unsaved changes; UpdateDocumentState shows them.
  const std::string& FileName() const override { return mFileName; }
  void SetFileName(std::string name) override { mFileName = std::move(name); }
  const std::string& RevertName() const override { return mRevertName; }
  void SetRevertName(std::string name) override { mRevertName = std::move(name); }
  bool Modified() const override { return mModified; }
  // The tab and the window's title show the state at once.
  void SetModified(bool on) override;
  // The updating guard: set while the window changes its controls itself; the menu and
  // option handlers do nothing then.
  bool Updating() const { return mUpdating; }
  void SetUpdating(bool on) override { mUpdating = on; }

  // ---- the design canvas (iDesignWindow) ----
  TDrawControl* Canvas() const { return mCanvas; }
  cDocumentSlot& DesignDocument() override { return mDocument; }
  void ShowZoom(const std::string& label, int32_t track) override;
  bool AutoFit() const override;
  void SetAutoFit(bool on) override;
  // The canvas background: the start page's without a document, else scn_canv; the layers
  // render again.
  void ShowCanvasBackground();

  // ---- the canvas rotation ("Canvas Rotation" bar) ----
  int32_t Rotation() const override { return mRotation; }
  rRotationDeferral& RotationDeferral() override { return mRotationDeferral; }
  // Turns the view to angle (0 .. 359); deferred, the turned picture shows at once and the
  // design renders on the canvas's second tick.
  void SetRotation(int32_t angle, bool deferred) override;
  void ShowHint(const std::string& text) override;
  // The kind of the entry the element tree has selected; 0 for none or a branch.
  uint8_t SelectedElementKind() override;
  // The entry of the element tree's focused node when that is an entry node; null for none
  // or a list node ("Save As Image ..." cuts the picture to the thumbnail box when it is
  // focused).
  virtual const rDrawEntry* FocusedTreeEntry();
  // ---- the "Rendering Zoom" bar (form_designer_zoom.cpp) ----
  // "+" and "-" (and Ctrl with the wheel): one step (zoom_step within cnDesignZoomSteps)
  // from the scale the design is drawn at now (also fitted or one to one), about the view
  // centre; the track bar follows, held to its range.
  void ZoomStep(bool in) override;
  void ZoomMinusClick() { ZoomStep(false); }
  void ZoomPlusClick() { ZoomStep(true); }
  // The track bar moved by the user: its position is the new scale, the zoom history goes.
  void TrackZoom1Change(int32_t value);
  // "Fit": auto_fit toggled, then the design fitted to the canvas, labelled "Fit" (only the
  // buttons change when it shows fitted already). ZoomFit (below) fits without the toggle: at
  // the first show, after an open, when the canvas resizes while auto_fit is on. Nothing
  // before the window was shown once.
  void ZoomFitClick();
  // "1:1": the design one to one inside its margin, centred; only the focus when it is
  // shown so already.
  void Zoom11Click();
  // "Pixels" (hidden): the design size a square of valSzPx pixels (at least 16), shown one to
  // one.
  void btSzPixClick();
  // "Fit" checked, bold and in the highlight colour while auto_fit is on, "1:1" while the
  // canvas shows one to one; each touched only when it differs.
  void UpdateZoomButtons();
  void CanvasResized() override;
  // What the canvas's left button asks: the selection, a tool (not toggled), and the change
  // notification after a commit (DocumentChanged).
  rEditContext* SelectionContext() override { return &mEditContext; }
  void ChooseTool(uint8_t tool) override { SelectTool(tool, false); }
  void ElementChanged(rSkinObject* root, cDrawEntries* list, rDrawEntry* entry) override {
    DocumentChanged(root, list, entry);
  }
  // The path page shown selects its next or previous point.
  void StepPathPoint(bool next) override;
  void PopupToolsMenu(const QPoint& global) override;
  // Merges the help centre's newer list into the designer's own, then opens the centre
  // again on its new items.
  void MergeHelpUpdates() override;
  // The canvas's tick: the deferred insertion steps on.
  void InsertTick() override;
  // The bar's handlers; they do nothing while the window is updating.
  void SpinRotateChange(int32_t value);
  void TrackRotateChange(int32_t value);
  void RotateTo0Click();
  void RotatePlus90Click();   // "-90°"
  void RotateMinus90Click();  // "+90°"
  // The canvas zoom is above 150 %: slow changes are deferred.
  bool IsDetailedZoom() const;

  // Commands, document tab and editor pane for the document state: without a document
  // (or with the flag) "Save", "Save As ...", "Close" and "New" are disabled, the tab is
  // "  Start Menu  " without a close button and the editor's tabs are hidden; with one
  // "Save As ..." and "Close" are enabled, "Save" while modified, the tab names the file or
  // the new document's kind and has a close button. The "Library" tab is always hidden.
  void UpdateDocumentState(bool no_document) override;
  // "Revert to Last Saved" with its separator: shown and enabled exactly while lastf_is is
  // on and mRevertName is not empty.
  void UpdateRevertItems() override;
  // Closes the property page shown in the editor pane, which applies its pending edit once,
  // frees it and scrolls the pane to its top. Whatever frees or replaces an entry or the
  // root calls it first.
  void ClearPropertyPage();
  // Applies the page's pending edit and keeps the page: before every save.
  void FlushPropertyPage() override;
  // The page shown in the editor pane; null for none.
  TEditObjBase* PropertyPage() const;
  // The element tree emptied and the "Tools Editor" pane, its menu item and switch hidden;
  // or shown again, the tree made for the open document (its branch expanded when it is
  // the only one).
  void HideElementTree() override;
  void ShowElementTree() override;
  // The tree's captions, ticks and images shown again.
  virtual void RepaintElementTree();

  // ---- the element tree (form_designer_tree.cpp) ----
  QTreeView* ElementTree() const { return mTree; }
  cElementTreeModel* TreeModel() const { return mTreeModel; }
  // The focused node, and focusing (and selecting) one.
  rTreeNodeData* FocusedNode() const;
  void FocusNode(rTreeNodeData* node);
  // The selection handler: the page for the node (kept while the same node wants the same
  // class, unless the force-rebuild flag is set), the heading buttons, the edit context.
  void TreeSelectionChange(rTreeNodeData* node);
  void SetForceRebuild(bool on) { mForceRebuild = on; }
  // Ticking: a list's active flag or an entry's enabled flag; with Shift on a group every
  // entry below it enabled too. An entry's flag that changed is an edit of the document (the
  // saved tool carries it); a list's flag alone only redraws.
  void TreeChecked(rTreeNodeData& node, bool on, bool shift);
  // Selects the node of the entry (in the editor pane's "Tree" tab); false when the list
  // has no branch or the entry is not in it.
  bool SelectElementNode(cDrawEntries* list, rDrawEntry* entry) override;
  // After every change of the document (nils: redraw; the root alone: only modified).
  void DocumentChanged(rSkinObject* root, cDrawEntries* list, rDrawEntry* entry);
  // A page's live preview: the edit overlay again in the edit, pan and zoom modes.
  void PreviewChanged(rSkinObject* root, cDrawEntries* list, rDrawEntry* entry);
  // The heading tools.
  void MoveItemUpClick();
  void MoveItemDownClick();
  void RemoveItemClick();
  void AddItemClick();
  void ItemModifiersClick();
  void ConvertToCurvesClick();
  void ModShapeClick();
  // The tree's context menu at a point of its viewport.
  void TreeContextPopup(const QPoint& at);
  // The insert menu filled for the list (hidden items for none).
  void PrepareInsertMenu(cDrawEntries* list);
  // An insert item chosen (rclickAdd).
  void InsertItemClick(const rInsertItem& item);
  // The insert routine: mode 0 appends to the list, 1 inserts before the anchor, 2 after
  // it; a null node is the focused one. Deferred while the node is a collapsed branch
  // whose list is not empty (the branch opens first).
  void InsertElement(rTreeNodeData* node, rDrawEntry* anchor, const std::string& value, const std::string& name,
                     uint8_t role, uint8_t kind, uint8_t mode, cDrawEntries* list);
  // iPageHost: appends to the list of a group page.
  void InsertElement(cDrawEntries* list, uint8_t kind, uint8_t role) override;
  QWidget* DialogOwner() override { return this; }
  // A box of the window's commands: message_box centred on the window.
  int32_t Message(const rMessageBoxOptions& options) override;
  rAppCommons& Settings() override;
  // The questions of "Remove Item": message_box centred on the cursor.
  virtual int32_t Question(const rMessageBoxOptions& options);
  QMenu* TreeMenu() const { return mPopupRClk; }
  QMenu* InsertMenu() const { return mInsertMenu; }
  QMenu* ModifiersMenu() const { return mPopupModifs; }
  cDeferredInsert& PendingInsert() { return mPendingInsert; }
  uint8_t InsertMode() const { return mInsertMode; }
  bool DontAskDelete() const { return mDontAskDelete; }
  // The add-to-library offers (AddLibOffers) rebuilt: with exactly one display list active,
  // one offer of each library type of the document whose id is that list's (a tool has one,
  // without sections); else none. The heading's "Add to the Library" is refreshed. Without a
  // document the offers are emptied.
  void UpdateAddToLibraryOffers() override;
  // "Add to the Library" enabled exactly when there are offers and the document is a callout
  // tool or a magnifier (AddToLibraryOffered); refreshed also on every selection and change.
  void UpdateAddToLibraryTool();
  bool AddToLibraryOffered() const;
  // The heading tool of that hint ("Move Item Up"); null when the heading has none.
  rToolItem* HeadingTool(const std::string& hint) const;
  // Under the edit context's lock: no selection, root or page.
  void ResetSelection();

  // ---- the canvas tools (DESIGN_TOOL_*) ----
  // With toggle, choosing the tool the canvas has gives it none; every choice but none is
  // remembered for Escape.
  void SelectNoTool();
  void SelectEditTool(bool toggle);
  void SelectPanTool(bool toggle);
  void SelectZoomTool(bool toggle);
  int32_t Tool() const { return mTool; }
  int32_t LastTool() const { return mLastTool; }
  // Asks the edit overlay to redraw 200 to 250 ms from now (cOverlayCountdown).
  void RequestOverlayRefresh();
  bool OverlayRefreshPending() const { return mOverlay.Active(); }
  // The overlay (the selected element's marks) drawn again now.
  virtual void RedrawOverlay();

  // ---- the document commands ----
  QAction* Command(const char* name) const;
  // The command's handler; from then on it takes the state SetCommandEnabled gives it.
  void BindCommand(const char* name, std::function<void()> handler);
  void SetCommandEnabled(const char* name, bool on);
  // The unsaved-changes question before the action ("Exit application"): true when the
  // user cancelled, or answered Yes and the save failed. Nothing to ask: false.
  virtual bool ConfirmDiscard(const std::string& action);
  // A new document of Kind() (and Subtype()).
  virtual void NewDocument();
  // Opens a document of the Reopen list (asking about unsaved changes first).
  virtual void ReopenDocument(const std::string& file);
  // ---- saving and the window around a document (form_designer_save.cpp) ----
  // Writes the open document into the file (trailing blanks and NULs of the name dropped),
  // every list and entry, hidden ones too, under the progress box, after the property
  // page's pending edit has been applied. The file is replaced only once
  // the new one is whole; a failure shows "Save Failure" and keeps the old file; a cancel
  // shows nothing. True when the file was put in place; no document, an empty name or a
  // kind the kind table lacks answer false without a box. The job's thread holds the root's
  // lock while it reads the root (the caller holds none), also when a job that does not stop
  // in time is let go: then false, nothing shown, and its temporary file goes when it ends.
  bool SaveToolDocument(const std::string& file_name) override;
  // "Add to the Library" on the element tree's heading: nothing unless offered, then the
  // only offer saved at once, else popupAddLib with one "Add To " item per offer, 20 pixels
  // left of the cursor below the heading.
  void AddToLibraryClick();
  // The design saved as a new item of the offer at that position (from 1): the name asked
  // (proposed by library_proposed_name) with "Branch" or "Elements" and the selected
  // sub-folder, written like a document (only the active list) under the progress box, the
  // library's thumbnails listed again and the file named in the status bar. "Library Not
  // Found" when the library folder is missing; a failure keeps an item of that name as it
  // was. True when the item was saved.
  bool SaveLibraryItem(int32_t position);
  // The window set up for a document just opened (Open, Reopen): the canvas's design size,
  // the document state, the element tree with its first node selected, the library, the
  // offers, the rotation back to 0, the web-picture question, "New" offered and Zoom Fit
  // 100 ms later. Nothing without a document.
  void ShowOpenedDocument() override;
  // After an import into the open document: the element tree again with its first node
  // selected, the offers, and the web-picture question.
  void RefreshAfterImport();
  // The vector library folder: path_vlib when it names an existing folder, else
  // "VectorLib/" in the data folder.
  std::string GetLibraryFolder() const;
  // The library pane's tree rebuilt for the document (com_designer_library.cpp).
  virtual void RebuildLibraryTree();
  // The design fitted without toggling auto_fit (form_designer_zoom.cpp; tests override it).
  virtual void ZoomFit();
  bool ZoomFitPending() const { return mZoomFitDelay != nullptr; }

  // ---- the document commands' window (com_designer_documents.h) ----
  void ReopenAdd(const std::string& file) override;
  void ShowDesignCanvas(double width, double height) override;
  void FocusFirstTreeNode() override;
  // The editor pane chosen (when a pane shows), on its Tree tab for 0 or 1; 2 and 3 leave
  // the tab.
  void ShowEditorTab(int32_t tab) override;
  // The Browse pane chosen when one of the panes shows.
  void ShowBrowsePanel() override;
  void ReloadBrowseFolder() override;
  // "Save As Image ..." of the canvas's tools menu (com_designer_image.h), over the design's
  // rectangle on the canvas at its zoom. Nothing without a document.
  void imgSaveAsClick();
  // The help centre (F1, the Help menu, and at start when sshow_hc is on): show_help_centre
  // (com_designer_help.h) over this window.
  virtual void ShowHelpCentre();

  // ---- the import of library items (designer/window/com_designer_import.h) ----
  rImportItem& ImportItem() { return mImportItem; }
  uint8_t ImportMode() const { return mImportMode; }
  bool ImportPending() const { return mImportDelay != nullptr; }
  // The import of ImportItem() into the open document; the current library thumbnail's
  // (a double click); the drag of a library thumbnail (over: the point lies on the canvas
  // panel; dropped there, the import runs 100 ms later).
  void ImportLibraryItem();
  void ImportCurrentLibraryItem();
  void DropLibraryItem(int32_t x, int32_t y, rThumbItem* item, bool dropped, bool& over);
  // The choice pop-up's entries.
  void SetImportModeInsert() { mImportMode = IMPORT_INSERT; }
  void SetImportModeReplace() { mImportMode = IMPORT_REPLACE; }
  void SetImportModeAppend() { mImportMode = IMPORT_APPEND; }
  // The choice pop-up at the screen point, modal; a choice sets the import mode.
  virtual void AskImportMode(int32_t x, int32_t y);

  // ---- the library pane (designer/window/com_designer_library.h) ----
  QTreeView* LibraryTree() const { return mLibTree; }
  cLibraryTreeModel* LibraryModel() const { return mLibModel; }
  // The list id of each library type the tree shows, in its order.
  const std::vector<uint8_t>& LibraryListIds() const { return mLibListIds; }
  void ClearLibraryTree();
  // The tree rebuilt over the library folder, its first node selected.
  void ReloadLibraryFolders();
  // vtLibChange: the selected node's items in the thumbnails, the item tools by them.
  void LibraryChange();
  // vtLibContextPopup at a point of the tree's viewport: "Add "name"" for each empty sub-folder.
  void LibraryContextPopup(const QPoint& at);
  // The sub-folder at the position (from 1) of the selected node's list shown as holding items.
  void ShowEmptySubfolderClick(int32_t position);
  // "Set Library Folder" and the items of popupLibF.
  void LibraryFolderMenuClick();
  void BrowseLibraryFolderClick();
  void RecentLibraryFolderClick(const std::string& folder);
  void OpenLibraryFolderClick();
  // "Set Size of Thumbnails" of the library's heading and of the Browse pane's: popupThSize
  // bound to the pane's pair (thkn_vlib and thsz_vlib, thkn_brow and thsz_brow).
  void LibraryThumbSizeMenuClick();
  void BrowseThumbSizeMenuClick();
  // A size chosen for a pane: the pair stored, the size applied, the current item again.
  void ThumbSizeChosen(bool library, uint8_t size_class, std::optional<int32_t> size);
  // The pane's thumbnails at the size of its pair (64, 110, 160 or the custom size).
  virtual void ApplyLibraryThumbSize();
  virtual void ApplyBrowseThumbSize();
  TThumbSizeMenu* ThumbSizeMenu() const { return mThumbSizeMenu; }
  QMenu* LibraryFolderMenu() const { return mLibFolderMenu; }
  QMenu* AddLibMenu() const { return mPopupAddLib; }
  // "Add Library Items": the files of the document's library types chosen in the add dialog
  // copied into the selected sub-folder or the library folder under the progress box
  // ("Copy Failure" unless cancelled); the thumbnails listed again either way.
  void AddLibraryItemsClick();
  // "Rename Item" and "Delete Item(s)" of the thumbnails' heading (com_listed_items.h): a
  // rename never replaces another item unasked, the questions sit at the heading's corner.
  void RenameLibraryItemClick();
  void DeleteLibraryItemsClick();
  // Stand in for the name dialog and the add dialog (tests): true for OK.
  static void SetNameAnswer(std::function<bool(const rLibraryNameOptions& options, std::string& name)> answer);
  static void SetAddItemsAnswer(
      std::function<bool(const rLibraryAddOptions& options, std::vector<std::string>& files)> answer);
  // The name dialog (or its stand-in) over this window.
  bool AskLibraryName(const rLibraryNameOptions& options, std::string& name);
  // The boxes of the panes' item commands: Message, placed where the options say.
  rListedBoxes ListedBoxes();
  // "Tools Type Filter" of the Browse pane: popupAddLib with the filter rows, the one of
  // curr_filt checked ("All Tools" for any value outside 1 to 7), centred on the cursor below
  // the heading; a choice is TypeFilterItemClick.
  void TypeFilterMenuClick();
  // curr_filt set to the row (1 to 7; -1 for "All Tools", position 8), the folder listed again.
  void TypeFilterItemClick(int32_t position);
  // Stands in for the folder dialog (tests): the chosen folder, empty when cancelled.
  static void SetFolderAnswer(std::function<std::string(const std::string& title, const std::string& start)> answer);

  // ---- the tree's show, copy and paste commands (designer/window/com_designer_tree_commands.h) ----
  void ShowOneClick();      // "Select Just This"
  void JustThisClick();     // "Show Just This"
  void ThisSectClick();     // "Show This Section"
  void ThisBranchClick();   // "Show This Branch"
  void ShowAllClick();      // "Show All"
  void CopyThisClick();     // "Copy Just This"
  void CopySelClick();      // "Copy Selected"
  void PasteClick();        // "Paste"

  // ---- the new documents of the start page ----
  // "New Callout Tool" and "New Magnifier": "New" enabled, the kind set, the "Library" tab
  // hidden, then NewDocument.
  void NewCalloutToolClick();
  void NewMagnifierToolClick();
  // "New Type Tool": the type-tool menu of its five kinds, at the cursor.
  void ShowNewTypeToolMenu();
  // An item of that menu: the type tool of the subtype, when the kind table knows it.
  void NewTypeToolItemClick(uint8_t subtype);
  QMenu* TypeToolMenu() const { return mPopupAddLib; }

  // ---- closing ----
  // Listens for the close request of our other programs on "Pictavon-Tools-Designer.socket"
  // in the folder (peers of our own user alone); false when the socket cannot be made.
  bool ListenForRequests(std::string_view folder);
  // The program ends when this window has closed (the program's own window sets it; tests
  // leave it off). Qt's own end on the last window closed did not always come once a new
  // type tool had been made.
  void EndProgramOnClose(bool on) { mEndProgramOnClose = on; }
  const cInstanceMessages* Requests() const { return mRequests.get(); }
  // The close request (the socket, a session's end): the close question, then closing.
  void CloseRequest();
  // Successful writes of the settings file so far.
  int32_t SettingsWrites() const { return mSettingsWrites; }

  // ---- the menus' commands ----
  void AboutClick();
  void LicenceClick();
  // "Check for Updates", "Show Help Centre", "Reopen last Opened File": the setting flipped,
  // the item checked as it now is.
  void ToggleStartOption(const char* item);
  // "Load Skin", and a skin of the list chosen (by its index in skin_list()).
  void LoadSkinClick();
  void SkinChange(int32_t index);
  // The shared colours from the current skin onto the window; with redraw, the canvas too.
  void ApplySkinColors(bool redraw);
  // A "Canvas" item: scn_canv stored, that item alone checked, the canvas redrawn.
  void CanvasPatternClick(uint8_t value);
  // Checks the item of scn_canv; a value without an item leaves the marks.
  void ShowCanvasPattern();
  // The panes' switch: the browse pane or the editor pane shown, the other hidden; and the
  // browse pane when one of them shows.
  void SelectBrowseClick();
  void SelectEditorClick();
  // The switch item of the pane shown alone bold and blue, the other plain.
  void UpdatePanelSwitch();
  // The Tab order again once a pane moved, showed or floats (from the first show on).
  void OrderTabStops();
  void OrderFloatingPanes();

  // ---- keys ----
  // The key preview (before the focused control): true when the key was used up.
  bool PreviewKey(QKeyEvent* event);

  // ---- what tests and later parts look at ----
  QDockWidget* PanelBrowse() const { return mPanelBrowse; }
  QDockWidget* PanelEditor() const { return mPanelEditor; }
  QToolBar* Bar(eDesignerBar bar) const { return mBars[bar]; }
  TQLNToolbar* ToolsBar() const { return mToolsBar; }
  rToolbarEntry* ToolsEntry(int32_t tool) const { return tool >= 1 && tool <= 3 ? mToolEntries[size_t(tool - 1)] : nullptr; }
  QTabBar* DocumentTabs() const { return mDocTabs; }
  QTabWidget* EditorTabs() const { return mEditorTabs; }
  // The canvas's parent panel ("Panel1").
  QWidget* CanvasPanel() const { return mPanel1; }
  TThumbControl* LibThumbs() const { return mLibThumbs; }
  TThumbControl* FileThumbs() const { return mFileThumbs; }
  TDesignerBrowsePanel* BrowsePanel() const { return mBrowse; }
  TQLNHeading* Heading(const char* name) const;
  QLabel* RenderingInfo() const { return mRenderingInfo; }
  QLabel* HintLabel() const { return mHint; }
  QMenu* SkinMenu() const { return mSkinMenu; }
  QMenu* CanvasMenu() const { return mCanvasMenu; }
  QMenu* ToolsMenu() const { return mMenuTools; }
  QTimer* FirstRunTimer() const { return mFirstRun; }
  QTimer* RenderingTimer() const { return mRenderingTimer; }
  bool ReopenPending() const { return mReopenDelay != nullptr; }
  // The panel's height now (its stored or designed height while it has not been shown).
  int32_t PanelHeight(eDesignerPanel panel) const;
  // The recently used documents and library folders, first on top, as the settings gave
  // them.
  const std::vector<std::string>& ReopenList() const { return mReopen; }
  const std::vector<std::string>& LibraryList() const { return mLibraries; }
  static std::string LayoutFileName();

  // Places the window (form_main) before it is first shown, then shows or hides it.
  void setVisible(bool visible) override;

  // Stand-ins for the user (tests): the info windows (About, Licence), the file question of
  // "Load Skin" and the choice of a pop-up menu.
  static void SetInfoRunner(std::function<void(TFormInfo&)> runner);
  static void SetFileAnswer(std::function<std::string(const rFileQuestion&)> answer);
  static void SetMenuRunner(std::function<QAction*(QMenu&, const QPoint&)> runner);

  // ---- the rich pop-ups (form_designer_popups.cpp) ----
  // iPageHost: "Wait please ..." as the designer's balloon (show_pin_balloon) in light yellow
  // (255, 233, 155), its pin on the right touching the point; the wait window when no
  // balloon can be shown.
  std::unique_ptr<QWidget> WaitBalloon(int32_t screen_x, int32_t screen_y, std::string_view text) override;

protected:
  // A command under its system name, into the menu (none: kept for tool bars and keys); a
  // null handler leaves it disabled until BindCommand gives it one.
  QAction* AddCommand(QMenu* menu, const char* name, const char* caption, std::function<void()> handler,
                      int32_t image = -1);
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The document tab's caption and the window's title, with the unsaved mark.
  void ShowDocumentCaption(bool no_document);
  // form_designer.cpp
  void FormCreate();
  void FormShow();
  void FormHide();
  bool FormCloseQuery();
  bool SaveSettings();
  void SaveLayout();
  void LoadLayout();
  void BindStartTiles(bool bind);
  void ReopenLastAndStart();
  void StartFirstRun();
  void FirstRunTick();
  void RefreshTick();
  void RenderingTimerTick();
  // form_designer_documents.cpp
  void BindDocumentCommands();
  // form_designer_menus.cpp
  void RegisterMenuImages();
  void ApplyCommandState(QAction* action);
  void BuildMenus();
  void BuildToolBars();
  void BuildStatusBar();
  void BuildPopups();
  void FillReopenMenu();
  void UpdateReopenMenu();
  QAction* RunMenu(QMenu& menu, const QPoint& at);
  std::string AskFileName(const rFileQuestion& question) override;
  void ShowInfo(int32_t image, const std::string& caption, const std::string& text);
  void SyncConfigurationMenu();
  // form_designer_panes.cpp
  void BuildCentral();
  void BuildPanes();
  QWidget* BuildBrowsePane();
  QWidget* BuildEditorPane();
  void BuildHeadingTools();
  void ApplyPanelHeights();
  void TakePanelHeights();
  void SelectTool(int32_t tool, bool toggle);
  void ShowBrowseFolder();
  // The Browse pane's heading tools bound to their commands.
  void BindBrowseTools();
  // form_designer_tree.cpp
  void BuildTreeMenus();
  void BindTree();
  void ShowHeadingButtons(rTreeNodeData* node);
  // popupRClk at the point, and the insert item chosen inserted.
  void RunInsertMenu(const QPoint& at);
  void ForgetNode(const rTreeNodeData& node);
  void SwapWithNeighbour(bool down);
  QIcon NodeIcon(const rTreeNodeData& node) const;
  // form_designer_skins.cpp
  void RestoreSkins();
  void FillSkinMenu();
  void BuildCanvasMenu();
  // com_designer_import.cpp
  void ShowImportNote();
  void CloseImportNote();
  void TakeImportItem(const rThumbItem& item);
  void ImportFailure(const std::string& title, const std::string& text, int32_t width, int32_t height);
  // form_designer_save.cpp: a tool file of the root written under the progress box (its
  // text and height), "Save Failure" unless cancelled; true when the file was put in place.
  bool SaveRootUnderBox(const std::shared_ptr<rSkinSingleRoot>& root, const std::string& target,
                        const std::string& header, const rSaveSkinOptions& options, const std::string& progress,
                        int32_t height);
  // com_designer_library.cpp
  void BuildLibraryPane();
  // The lower left corner of a heading on the screen, moved by (dx, dy).
  QPoint BelowHeading(const char* heading, int32_t dx, int32_t dy) const;
  void FillLibraryFolderMenu();
  // com_designer_tree_commands.cpp
  void BindTreeCommands();
  // A show command (eShowCommand) on the focused node, then the tree, offers and scenes; an
  // entry's show flag that changed is an edit of the document.
  void RunShowCommand(uint8_t command);
  // After ticks or a show command changed what the canvas shows: the scenes redrawn, and the
  // document notified as changed when an entry's flag changed (edited).
  void ShowFlagsChanged(bool edited);
  // form_designer_zoom.cpp
  void BindZoom();
  void ZoomAboutCentre(int32_t zoom, bool clear_history);
  void FitView(bool from_button);
  void OneToOneView(bool from_button, int32_t square);
  void ZoomTrackTo(int32_t zoom);
  // form_designer_rotation.cpp
  void InitialZoom();
  bool CanvasSizeStored() const;
  void BindRotation();
  void ShowRotation(int32_t angle, bool input_was_minus_180);

  // A command's handler (none: not bound yet) and the state it takes once bound.
  struct rCommandState {
    std::function<void()> handler;
    bool wanted = true;
  };
  std::map<std::string, rCommandState> mCommands;
  cDocumentSlot mDocument;
  // The canvas's scenes, after the document so they stop before it goes; the canvas control
  // is a child of Panel1 and unlinks them first (the destructor deletes it).
  std::unique_ptr<TDesignCanvasScene> mCanvasScene;
  std::unique_ptr<TDrawScene> mDesignScene;
  std::unique_ptr<TDesignEditScene> mEditScene;
  TDrawControl* mCanvas = nullptr;
  int32_t mRotation = 0;
  rRotationDeferral mRotationDeferral;
  rEditContext mEditContext;
  // The element tree.
  QTreeView* mTree = nullptr;
  cElementTreeModel* mTreeModel = nullptr;
  bool mForceRebuild = false;
  bool mDontAskDelete = false;
  uint8_t mInsertMode = 0;
  cDeferredInsert mPendingInsert;
  std::map<std::string, rToolItem*> mHeadingTools;
  QMenu* mPopupRClk = nullptr;
  QMenu* mInsertMenu = nullptr;
  QMenu* mPopupModifs = nullptr;
  QAction* mModShape = nullptr;
  cAddLibEntries mAddLibOffers;
  uint8_t mKind = 0;
  uint8_t mSubtype = 0;
  std::string mFileName;
  std::string mRevertName;
  bool mModified = false;
  bool mUpdating = false;
  bool mShownOnce = false;
  bool mFirstShowDone = false;
  bool mEndProgramOnClose = false;
  bool mCloseConfirmed = false;
  int32_t mTool = DESIGN_TOOL_NONE;
  int32_t mLastTool = DESIGN_TOOL_EDIT;
  int32_t mEscapeTool = DESIGN_TOOL_EDIT;
  cOverlayCountdown mOverlay;
  int32_t mSettingsWrites = 0;
  std::vector<std::string> mReopen;
  std::vector<std::string> mLibraries;
  std::array<int32_t, PANEL_HEIGHT_COUNT> mPanelHeights = cnDesignedPanelHeights;

  std::unique_ptr<cInstanceMessages> mRequests;
  std::unique_ptr<cMenuImages> mMenuImages;
  std::unique_ptr<cCustomDraw> mMenuDraw;

  QDockWidget* mPanelBrowse = nullptr;
  QDockWidget* mPanelEditor = nullptr;
  std::array<QToolBar*, BAR_COUNT> mBars{};
  TQLNToolbar* mToolsBar = nullptr;
  std::array<rToolbarEntry*, 3> mToolEntries{};
  class TQLNLabel* mZoomLabel = nullptr;
  QTabBar* mDocTabs = nullptr;
  QTabWidget* mEditorTabs = nullptr;
  QWidget* mPanel1 = nullptr;
  QWidget* mEditPane = nullptr;
  QToolButton* mSelectBrowse = nullptr;
  QToolButton* mSelectEditor = nullptr;
  std::array<QSplitter*, PANEL_HEIGHT_COUNT> mPanelSplitters{};
  std::unique_ptr<TThumbScene> mLibThumbScene;
  TThumbControl* mLibThumbs = nullptr;
  TThumbControl* mFileThumbs = nullptr;
  TDesignerBrowsePanel* mBrowse = nullptr;
  QLabel* mHint = nullptr;
  QLabel* mFileNameStatus = nullptr;
  QLabel* mRenderingInfo = nullptr;
  QMenu* mReopenMenu = nullptr;
  QMenu* mSkinMenu = nullptr;
  QMenu* mCanvasMenu = nullptr;
  QMenu* mMenuTools = nullptr;
  QMenu* mPopupAddLib = nullptr;
  QTimer* mRenderingTimer = nullptr;
  QTimer* mFirstRun = nullptr;
  QTimer* mRefresh = nullptr;
  TDelayed* mReopenDelay = nullptr;
  TDelayed* mZoomFitDelay = nullptr;
  // The import and the library pane.
  rImportItem mImportItem;
  uint8_t mImportMode = IMPORT_ASK;
  TDelayed* mImportDelay = nullptr;
  TFormPinPopup* mImportNote = nullptr;
  QTreeView* mLibTree = nullptr;
  cLibraryTreeModel* mLibModel = nullptr;
  std::vector<uint8_t> mLibListIds;
  TThumbSizeMenu* mThumbSizeMenu = nullptr;
  QMenu* mLibFolderMenu = nullptr;
  QMenu* mLibRecentMenu = nullptr;
};
