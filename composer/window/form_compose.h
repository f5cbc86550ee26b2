// TFormCompose: the Image Composer window. A main window with the editing canvas on two tab
// panels ("Image Composition" and "Final Output Image"), the File, Capture Now, Capture Key,
// Configuration and Help menus, the File and Rendering Zoom tool bars and the program's own
// Annotation Tools, Edit Functions and Capture Now bars, six dock panels with their
// selectors, the status bar and the object and tool pop-up menus.
//
//   auto* composer = new TFormCompose();   // frees itself when closed
//   composer->show();                      // gComposer names it until it hides
//
// The composition (gCapture, its lock, its modified flag and document name) and the
// settings outlive the window: a new window shows the same composition. Showing reads the
// window's state from the settings and the tool-bar and dock layout file; hiding writes the
// settings file, destruction the layout file. Closing neither asks nor clears.
//
// Commands whose behaviour a later part of the composer brings stay disabled; their
// actions exist under their system names (objectName), so that part only binds them.
//
// UI thread only. The composition is walked under gCaptureLock; a close that arrives while
// a document job runs under the progress box waits until the job has ended, so no scene's
// render thread is joined while the job's caller holds the lock.
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "composer/canvas/com_canvas_composer.h"
#include "composer/commands/com_compose_documents.h"
#include "composer/options/com_scene_fields.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QSlider;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TBrowsePanel;
class TCaptureControl;
class TCaptureScene;
class TCheckerScene;
class TEditScene;
class TQLNToolbar;
class TQLNLabel;
class TRenderingScene;
class TSpinEditGauge;
class QDialog;
class cCapture;
class TThumbControl;
class TThumbScene;
class TThumbSizeMenu;
class TToolControl;
class TToolScene;
class cCustomDraw;
class cMenuImages;
class cPoolWebSafe;
class cPredSz;
class cSceneOptionWindows;
class TFormCompose;
struct rToolbarEntry;

// The shown composer window; null while none is shown.
extern TFormCompose* gComposer;

// The tray program's commands the composer runs; the program fills them at start, an empty
// one does nothing (and its menu item stays disabled).
struct rComposerTrayCalls {
  // The tray's capture commands by capture request code (CAPTURE_REQUEST_IWINDOW ...).
  std::function<void(uint8_t request)> capture;
  std::function<void()> about;
  std::function<void()> licence;
  // Asks about unsaved changes and ends the program unless cancelled.
  std::function<void()> exit;
  std::function<void()> start_with_windows;
  std::function<void()> key_options;
};
rComposerTrayCalls& composer_tray_calls();

// The left dock panels in selector order, then the two output panels.
enum eComposePanel : uint8_t {
  PANEL_BROWSE = 0,
  PANEL_SCENE = 1,
  PANEL_INFO = 2,
  PANEL_STYLES = 3,
  PANEL_OUTPUT = 4,
  PANEL_SENDTO = 5,
  PANEL_COUNT = 6,
};

// The minimum size of the window.
inline constexpr int32_t cnComposeMinWidth = 670;
inline constexpr int32_t cnComposeMinHeight = 550;
// The size a first start opens at, within nine tenths of the screen.
inline constexpr int32_t cnComposeWidth = 1100;
inline constexpr int32_t cnComposeHeight = 760;

class TFormCompose : public QMainWindow,
                     public iCanvasComposer,
                     public iSceneRequests,
                     public iComposeWindow {
public:
  explicit TFormCompose(QWidget* parent = nullptr);
  ~TFormCompose() override;

  // ---- operations other parts of the composer call ----
  void MarkModified();
  void UpdateNewCommand() override;
  void UpdateFileNameStatus(bool force) override;
  void UpdateShowLastSaved();
  // Opens the last saved output image with the desktop; "Can't Show" when it cannot.
  void ShowLastSavedImage();
  void NewComposition();
  void SyncCaptureModeMenu();
  void ResetSceneSize();
  void RefreshSceneSizeControls() override;
  void ShowCompositionTab(bool refit) override;
  void ShowOutputTab(bool refit);
  // After the output view was left: the composition's tab, the zoom (1:1 when the scene
  // fits, else fitted), the fit setting and the canvas mode from before the output view.
  void ShowComposition();
  // "Scene Editing" on its page Tool, Image or Object; "Scene Rendering Options" on
  // "QuickSet": only while one of the four left panels is visible.
  void ShowToolPage();
  void ShowImagePage();
  void ShowObjectPage();
  void ShowSceneQuickSet();
  void ShowToolTab() { ShowToolPage(); }
  // The selectors: the one visible panel of the group bold and blue.
  void StyleLeftSelectors();
  void StyleOutputSelectors();
  // A selector's click: the panel shown (taking its neighbour's width), the others of its
  // group hidden.
  void SelectPanel(eComposePanel panel);
  // The capture-key menu's items (cap_what 1 ... 8), ignored under the update guard.
  void CaptureKeyClick(uint8_t what);
  // "Show Instructions".
  void ShowInstructionsClick();
  // The tray's "Start with Windows" state.
  void SetStartWithWindows(bool checked);
  // The help-centre update button.
  void ShowHelpUpdates(bool shown);
  bool HelpUpdatesShown() const;
  // "Pictavon Tools Designer": the program beside this one, started on its own.
  void ToolsEditor();
  // Canvas mode m from the tool bar: the mode, the hint, and for a drawing tool its page.
  void UseCanvasMode(int32_t mode);
  // The zoom track bar's change and the "+" and "-" buttons: the view keeps its centre.
  void TrackZoomChange(int32_t percent);
  void ZoomStep(bool plus);
  // The window's two zoom warnings (also free functions below).
  void ZoomRequestTooLarge(int64_t percent);

  // ---- what tests and the program look at ----
  TCaptureControl* Canvas() override { return mCanvas; }
  TCaptureScene* Scene() override { return mCaptureScene.get(); }
  QAction* Command(const char* name) const;
  QDockWidget* Panel(eComposePanel panel) const { return mPanels[panel]; }
  QToolButton* Selector(eComposePanel panel) const { return mSelectors[panel]; }
  QLabel* FileNameStatus() const { return mFileName; }
  // The size a first start opens at on a screen with that available area: room for the
  // panels at their designed widths beside the canvas and for each row of tool bars whole,
  // within the area's width (less a frame) and nine tenths of its height. Where the second
  // row of tool bars would not fit the width, the zoom bar is given a row of its own (and
  // joins the second row again on a screen wide enough).
  QSize FirstSize(QSize available);
  // The status's whole caption (the label may show it shortened).
  const std::string& FileNameCaption() const { return mFileCaption; }
  // The caption as the status shows it now, fitted to its width.
  std::string ShownFileCaption() const;
  QTabBar* MainTabs() const { return mTabs; }
  QTabWidget* EditingTabs() const { return mEditingTabs; }
  QTabWidget* SceneTabs() const { return mSceneTabs; }
  TQLNToolbar* ToolsBar() const { return mToolsBar; }
  TQLNToolbar* EditBar() const { return mEditBar; }
  TQLNToolbar* CaptureBar() const { return mCaptureBar; }
  rToolbarEntry* ToolsEntry(int32_t slot) const { return mToolEntries[size_t(slot - 1)]; }
  TThumbControl* FileThumbs() const;
  TThumbControl* LibThumbs() const { return mLibThumbs; }
  QMenu* ObjectMenu() const { return mObjectMenu; }
  QMenu* ToolMenu() const { return mToolMenu; }
  bool Updating() const { return mUpdating; }
  bool FittedAtCreate() const { return mFittedAtCreate; }
  int32_t OutputTab() const;
  // The layout file's full name.
  static std::string LayoutFileName();

  // ---- iCanvasComposer (form_compose_canvas.cpp) ----
  void FocusModeToolbar() override;
  void PressModeEntry(int32_t mode) override;
  void SetObjectToolbar(const rObjectToolbarState& state) override;
  void SetLockPicture(bool locked) override;
  void SetPerspectivePicture(bool transformed) override;
  void SetToolHeading(const std::string& caption) override;
  void HideToolPane() override;
  void EnableToolLibAdd(bool on) override;
  void EnableToolDefault(bool on) override;
  void EnableResetToolProperties(bool on) override;
  void RefreshToolProperties() override;
  void RenderToolPreview() override;
  void SetZoomLabel(const std::string& caption) override;
  void SetZoomTrackBar(int32_t percent) override;
  void RememberClientSize(int32_t width, int32_t height) override;
  void SyncZoomButtons() override;
  void ZoomLargeWarning() override;
  bool IsZoomOver150() override;
  void ZoomOut() override;
  void SetUpdating(bool on) override;
  void UpdateDimensionsInfo() override;
  void UpdateGeometryPanel() override;
  void SyncSceneSize() override;
  void UpdateImagePanel() override;
  void UpdateModified() override;
  void UpdateHint() override;
  void SetOutputView(bool on) override;
  bool IsOutputView() override;
  void UpdateToolbarForPreview() override;
  bool IsForeground() override;
  void Remove() override;
  void RefreshScene() override;
  void PrepareBackgroundImage() override;
  void PrepareWatermarkImage() override;
  void RequestBackgroundRender(int32_t extra, int32_t delay_ms) override;
  void RunJobBehindBox(cWorker& job, const std::string& text) override;
  void AddImageAtPoint(int32_t x, int32_t y) override;
  void ZoomRequestTooLarge(int32_t percent) override;
  bool EditText(std::string& text, const cStoredTextPage& page, int32_t screen_x, int32_t screen_y) override;
  bool EditPlacedText(cViewText& view, const std::string& text, int32_t screen_x, int32_t screen_y) override;
  bool EditPlacedCallout(cViewCallout& view, const std::string& text, bool number, int32_t screen_x,
                         int32_t screen_y) override;
  void UpdateDragHint() override;
  void ShowObjectPosition() override;
  void ShowObjectSize() override;
  void ShowObjectScale() override;
  void ShowLineStart() override;
  void ShowLineEnd() override;
  void ShowPointerShift() override;
  void ShowObjectRotation() override;
  void ShowCropOrigin() override;
  void ShowCropSize() override;
  void UpdateCropButton() override;
  void ShowScenePage() override { ShowSceneQuickSet(); }
  void ShowEditingPage(bool image) override;
  void PopupObjectMenu(rCapEntry* entry, int32_t screen_x, int32_t screen_y, bool centred) override;

  // ---- iSceneRequests ----
  void RequestRender(uint32_t extra, bool now, int32_t delay_ms) override;
  void RequestRelayout(bool now, int32_t delay_ms) override;
  void RequestBackgroundRender(uint32_t extra, bool now, int32_t delay_ms) override;
  void SyncSceneProfile(bool mark_modified) override;

  // ---- iComposeWindow (form_compose_documents.cpp) ----
  int32_t MessageBox(const rMessageBoxOptions& options) override;
  std::string AskFileName(const rFileQuestion& question) override;
  void ShowWait(const std::string& text) override;
  void HideWait() override;
  QWidget* Form() override { return this; }
  void BuildOutputFileName() override;
  void BuildSendFileName() override;
  void ReopenChanged() override;
  void ShowDirectOutputName(const std::string& name) override;
  void SetLoading(bool on) override;
  void SyncControls() override;
  void ClearRevertState() override;
  void SyncSceneProfile() override { SyncSceneProfile(false); }
  void ZoomActualSize() override;
  void ZoomFit() override;
  void RequestWatermarkRender(int32_t delay_ms) override;
  void BringToFront() override;

  // Output view and render requests (form_compose_render.cpp)
  // "Out": with a sender (the button) or outside the output view, leaves an output view
  // that shows an image, else renders the output image and enters the view; without a
  // sender inside it, renders the output again (1:1 when its size changed).
  void ZoomOutClick(bool sender);
  // The canvas shows the output image: auto_fit and the canvas mode kept, the output tab,
  // 1:1, no selection. Nothing when already in it.
  void EnterOutputView();
  void RequestRefit(bool now, int32_t delay_ms);
  void RequestWatermarkRefit(bool now, int32_t delay_ms);
  void RequestMagnifierResample(bool now, int32_t delay_ms);
  void RequestFixedSceneSize(bool now, int32_t delay_ms);
  void RequestWatermarkRender(bool now, int32_t delay_ms);
  void InvalidateScene();
  void RefreshAll();
  // What the last preparations answered (tests and the fuzz-free checks read them).
  int32_t PreparedBackgroundResult() const { return mPreparedBackground; }
  int32_t PreparedWatermarkResult() const { return mPreparedWatermark; }

  // ---- Object commands and fields (form_compose_objects.cpp, form_compose_fields.cpp) ----
  // Opens a web or mail address, or the one local file the caller offers (its own output),
  // with the desktop; anything else is refused. A refusal or failure shows the box that
  // reports it. True when the desktop took it.
  bool ShellOpen(const std::string& target, const std::string& offered_file = {});
  // The object menu for the entry before it opens; nothing for null.
  void UpdateObjectMenu(rCapEntry* entry);
  // After every new hint line.
  void HintChanged() {}
  // The object menu's commands on the entry the panel shows (SelectedEntry).
  void BringToFront1Click();
  void SendToBack1Click();
  void MoveUp1Click();
  void MoveDown1Click();
  void LockObject1Click();
  void SetupPerspective1Click();
  void ResetPerspective1Click();
  void ResetTransformations1Click();
  void UseReflection1Click();
  void IndividualReflection1Click();
  void Properties1Click();
  void Remove1Click();
  void CropImage1Click();
  void ResetSelection1Click();
  // The edit bar's first entry: the property window of the shown object's kind, else the
  // default image shadow's.
  void ShowObjectProperties();
  // The property windows: of the selected object of the kind, or of the current tool when
  // current is set or no such object is selected.
  void EditLineProperties(bool current);
  void EditAnnotProperties(bool current);
  void EditTextProperties(bool current);
  void EditShapeProperties(bool current);
  void EditMagnifierProperties(bool current);
  void EditShadowProperties(bool default_shadow);
  // edit from the entry's transformation and the scene's rotation.
  void UpdateOwnRotation(rCapEntry* entry);
  // A spin field of the Image and Object pages by its name ("objX", "imgCW" ...).
  TSpinEditGauge* Field(const char* name) const;
  // The dimensions label's whole caption (the label draws it as mark-up).
  const std::string& DimensionsCaption() const { return mDimsCaption; }
  // Runs the property windows modally instead of the user (tests): the answer is the
  // window's result (1 OK).
  static void SetDialogRunner(std::function<int32_t(QDialog&)> runner);

  // ---- Browse Compositions panel (form_compose_browse.cpp) ----
  TBrowsePanel* BrowsePanel() const { return mBrowse; }
  TThumbSizeMenu* ThumbSizeMenu() const { return mThumbSizeMenu; }
  // Empties the composition browser (the library's "Library" button).
  void ClearBrowseList();
  // Lists the compositions of the folder in the browser.
  void OpenBrowserFolder(const std::string& folder);
  // The tab bar's "New Image Composition": "New" when it is enabled; on an empty
  // composition the name is forgotten without a question.
  void NewImageComposition();

  // ---- Scene settings panel (form_compose_scene.cpp) ----
  // The panel's page 0 "QuickSet" ... 6 "Resize" (a page beyond the stack shows 0), the tab
  // row that holds it marked, the other two unmarked.
  void ShowScenePage(int32_t page);
  // The scene panel's tab rows ("Scene" ..., "Background" ..., "Watermark" ...) and the
  // item a row marks (-1 none).
  QTabBar* SceneTabRow(int32_t row) const;
  int32_t SceneRowMarked(int32_t row) const;
  // The "Canvas" menu item of scn_canv checked (a value without an item changes nothing).
  void SyncCanvasMenu();
  // "Clear All" / "Revert" from the switches and the revert flag.
  void UpdateClearAllButton();
  // The scene angle given to the entries without their own rotation; true when one changed.
  bool ApplySceneRotation();
  // "Clear All": the seven switches off and kept, or the kept ones back ("Revert").
  void ClearAllClick();
  // The shared colour pop-up of the scene panel's colour buttons.
  class cColorPopup* SceneColorPopup() const;
  // Answers the profile name form instead of the user (tests): true for Save, with the
  // position (-1 new) and the name.
  static void SetProfileNameAnswer(std::function<bool(int32_t& position, std::string& name)> answer);
  // ---- end of the scene settings panel ----

  // ---- Watermark page and font pop-up (form_compose_watermark.cpp) ----
  // The font panel's change while it edits the watermark font: face, size and style stored,
  // a refresh when one changed, the profile synced.
  void ApplyWatermarkFont();
  // The pop-up hosting the font panel (tests look at it).
  class TFormPanelFont* WatermarkFontPanel() const;
  // "Watermark Settings": brings the open window to the front or opens it beside the scene
  // panel.
  class TFormWatermark* OpenWatermarkWindow();
  // ---- end of the watermark page ----

  // ---- Resize page (form_compose_resize.cpp) ----
  // The scaling-method radios from rs_method (under the guard), the filter list enabled
  // with it, and the filter sample drawn again.
  void ShowScalingMethod();
  class TResizeFilterView* ResizeFilterView() const { return mResizeFilter; }
  // ---- end of the resize page ----

  // ---- "Save As Image" panel (form_compose_output.cpp) ----
  // Its tabs: 0 "File" (name kind, overwrite, the name, its folder button, the preview and
  // the format radios), 1 "Incremental", 2 "Format" (what follows a save).
  QTabWidget* OutputTabs() const { return mOutputTabs; }
  // Fills the panel from the settings under the update guard, names included.
  void SyncOutputPanel();
  // The kind radios and the folder button's caption; the format radios.
  void SyncOutputNameKind();
  void SyncFormatRadios();
  // The built names shown: OutFN (unless the user is typing in it), IncFN and SeeFN.
  void ShowOutputNames();
  // SeeFN ("Destination Filename Preview") holds exactly that one line.
  void ShowDestinationPreview(const std::string& text);
  // The incremental page's preview; the shown name follows it, as an INCR name is it.
  void UpdateIncrementalPreview();
  // A shown name gets the written extension of of_format (the direct name with it).
  void ApplyFormatExtension();
  // The handlers: kind 0 INCR, 1 DIRECT, 2 AUTO; a format code; the folder button.
  void OutputKindClick(uint8_t kind);
  void OutputFormatClick(uint8_t format);
  void OutputFolderClick();
  // ---- end of the "Save As Image" panel ----

  // ---- "Send To" panel (form_compose_sendto.cpp) ----
  // Its tabs: 0 "Send" (targets with their "Send" and settings buttons, the after-send
  // options and the local copy's folder), 1 "Filename" (name kind and SendFN), 2
  // "Incremental", 3 "Format"; below them "Send To All (F3)" and "Send Log". Every control
  // writes the "sendto" naming or a send switch of the settings at once.
  QTabWidget* SendToTabs() const { return mSendToTabs; }
  // Fills the panel from the settings under the update guard, names included.
  void SyncSendToPanel();
  // Rebuilds the Send To name and shows it (SendFN, IncSendFN).
  void UpdateSendToName() { BuildSendFileName(); }
  // The kind radios (SendFN typed in only for a DIRECT name); the format radios.
  void ShowSendToNameKind();
  void ShowSendToFormat();
  // The local copy's folder field, its "..." and "Show Saved Image" usable exactly while
  // to_alsoto is on; off also turns to_showbm off.
  void UpdateSaveTooFields();
  // The handlers: kind 0 INCR, 1 DIRECT, 2 AUTO; a format code; "Send Log".
  void SendToKindClick(uint8_t kind);
  void SendToFormatClick(uint8_t format);
  void SendLogClick();
  // ---- end of the "Send To" panel ----

  // ---- Output commands (form_compose_save.cpp) ----
  // "Save As Image" (F2): the step list unless dont_onf, the output image, the overwrite
  // question unless of_overex, the write (an earlier file is never lost; a failure shows
  // "Can't Save" and ends the command), then the clipboard, show, clear and close steps
  // that are on. Runs only while the command is enabled.
  void SaveAsImage();
  // "Send To All" (F3): the step list unless dont_prto, the output image, the local copy when
  // to_alsoto (asking before it replaces a file, whatever of_overex), then FTP, e-mail and
  // Twitter as they are on, each reporting its own failure; the Send To counter grows when
  // anything was delivered; then the Send To panel's clipboard, show (of the local copy
  // only), clear and close steps. Runs only while the command is enabled.
  void SendToAll();
  // "Send To All" (the command and the Send To panel's button) enabled exactly when FTP,
  // e-mail or Twitter is on (df_ftpuse, df_bymail, tw_sendto).
  void UpdateSendToAll();
  // "Save As Image", the clipboard copy and the sends, once bound: disabled while the
  // composition is empty, as "New" is.
  void UpdateOutputCommands();
  bool CompositionEmpty() const;
  bool mOutputBound = false;
  // The clipboard job on this thread with the image; "Copy to Clipboard Unsuccessful" when
  // it fails. True when copied.
  bool CopyToClipboard(const std::string& file, const std::string& name, cBitmap* image);
  // The single output commands: the output image, then copied or sent under the Send To
  // name (a success of an incremental naming counts it up).
  void CopyOutputToClipboard();
  void SendOutputByFtp();
  void SendOutputByEmail();
  void SendOutputToTwitter();
  // "Show Save As Image Folder": the folder of the "Save As Image" name ("Can't Show" when
  // the desktop refuses it).
  void OpenOutputFolder();
  // The output image a command holds while it runs (tests look at it); null between.
  cBitmap* HeldOutputImage() const { return mOutputImage.get(); }
  // ---- end of the output commands ----

  // ---- After-capture and destination-name windows (form_compose_oncapture.cpp) ----
  // "On Capture Settings" and the start tile "Configure On Capture": the after-capture
  // settings window, modal, centred on the composer, through the dialog runner; its file and
  // folder dialogs through AskFileName.
  void OnCaptSettClick();
  // ---- end of the after-capture windows ----

  // ---- Image commands, skins, canvas patterns, help centre (form_compose_commands.cpp) ----
  // The object menu's "Replace Image" and "Save Image As ..." on the selected object; on a
  // magnifier the second is "Freeze Magnified Content".
  void ReplaceImage1Click();
  void SaveImageAs1Click();
  // "After application start": sshow_ic, sshow_hc and check_fu flipped, their items checked
  // from the new value; nothing under the update guard.
  void ShowImageComposer1Click();
  void ShowHelpCentre1Click();
  void CheckforUpdate1Click();
  // "Check for Update of Software Now": the main window closes when a verified update was
  // started.
  void CheckforUpdateNow1Click();
  // "Load Skin", and the choice of a skin of the list (by its index in skin_list()).
  void LoadSkinClick();
  void SkinChange(int32_t index);
  // The shared colours from the current skin onto the window's own controls and, as a
  // palette, its Qt widgets; with rerender, the backdrop and tool scenes again. Never throws.
  void ApplySkinColors(bool rerender);
  // A "Canvas" item: scn_canv stored, the items checked, backdrop and tool scenes rendered.
  void CanvasPatternClick(uint8_t value);
  // Checks the item of scn_canv; a value without an item leaves the items as they are.
  void ShowCanvasPattern();
  // The "Rendering" indicator's 100 ms tick.
  void RenderingTimerTick();
  // "Help, Samples && Support Centre" (F1), also when the tray opens the help centre while
  // this window shows.
  void menuHelpClick();
  void ShowHelpCentre(bool open_on_new);
  void helpUpdatesClick();
  // The help centre closed: "Show Help Centre" checked as sshow_hc.
  void HelpCentreClosed();
  QLabel* RenderingInfo() const { return mRenderingInfo; }
  QTimer* RenderingTimer() const { return mRenderingTimer; }
  QMenu* SkinMenu() const { return mSkinMenu; }
  QMenu* CanvasMenu() const { return mCanvasMenu; }
  // The canvas's backdrop scene and the tool preview's scene, both drawn over the pattern.
  TRenderingScene* BackdropScene() const;
  TRenderingScene* ToolPreviewScene() const;
  // ---- end of the image commands ----

  // ---- Current tool pane and tool menu (form_compose_tool.cpp) ----
  // The folder the tools library pane lists: path_tlib when it names an existing folder,
  // else the data folder's "Tools/".
  std::string ToolsLibraryFolder() const;
  // Reloads the current tool of kind 1 ... 7, its attributes saved first when asked.
  void ReloadToolKind(int32_t kind, bool save_attributes);
  // The kind (1 ... 7) of the canvas's current tool; 0 outside the tool modes.
  int32_t CurrentToolKind() const;
  // The change handler bound into every attribute editor: the tool's caches that depend on
  // the attribute dropped, the tool marked changed and its preview drawn again.
  void ToolAttrChanged(struct rToolAttr* attr);
  // Frees the editor of the tool pane and scrolls the pane back to its top.
  void ClearToolPane();
  // The "Tool" page's commands.
  void ResetToolProperties();
  void ToolDefaultClick();
  void ToolLibraryClick();
  void ToolLibAddClick();
  void KeepSelectedClick();
  // The tool menu: a choice by its code ("ct:", "sh:star", a palette's code and cell), and
  // "Current Tool Properties".
  void MenuCurrentClick(const std::string& code);
  void MenuCurrentPropertiesClick();
  // The canvas in a tool mode, with the hint and the Tool page.
  void UseAnnotationTool();
  void UseTextTool();
  void UseShapeTool();
  void UseLineTool();
  void UseMagnifierTool();
  // The page's parts, for tests.
  class QTreeView* ToolTree() const { return mToolTree; }
  class QScrollArea* ToolEditorPane() const { return mToolEditorPane; }
  // The editor shown in the pane (null for none) and the class the selection asked for
  // (kinds whose editor is not there yet ask for one and show none).
  QWidget* ToolEditor() const { return mToolEditor; }
  // (an eAttrEditorClass)
  uint8_t ToolEditorClass() const { return mToolEditorClass; }
  class QAbstractButton* ToolButton(const char* name) const;
  // Answers the library-name question of "Add to Library" and the tool menu's lookup of a
  // code instead of the user and the hint window (tests).
  static void SetLibraryNameAnswer(std::function<bool(const struct rLibraryNameOptions&, std::string&)> answer);
  static void SetToolEntryLookup(std::function<const struct rToolProfile*(const std::string& code)> lookup);
  // ---- end of the current tool pane ----

  // ---- Tools library pane (form_compose_library.cpp) ----
  // Lists ToolsLibraryFolder() in the library tree again (after "Add to Library").
  void ReloadLibrary();
  // (The elaborated name declares the pane class at namespace scope, inside this block.)
  class TLibraryPane* LibraryPane() const { return mLibPane; }
  // Places a tool file dropped from the library at the mouse cursor on the canvas; an
  // empty file or one of no tool kind is ignored, a failure reported ("Import Failure").
  void ImportDroppedTool(const std::string& file);
  // ---- end of the tools library pane ----

  // Answers the window's questions and file dialogs instead of the user (tests).
  static void SetBoxAnswer(std::function<int32_t(const rMessageBoxOptions&)> answer);
  static void SetFileAnswer(std::function<std::string(const rFileQuestion&)> answer);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // form_compose.cpp: creation.
  void BuildMenus();
  void BuildFileMenu(QMenu* menu);
  void BuildCaptureMenus();
  void BuildConfigurationMenu(QMenu* menu);
  void BuildHelpMenu(QMenu* menu);
  void BuildToolBars();
  void BuildOwnBars();
  void BuildCentral();
  void BuildPanels();
  void BuildStatusBar();
  void BuildPopups();
  void BuildCanvas();
  void BindStartTiles(bool bind);
  void SettleInitialView();
  QAction* AddCommand(QMenu* menu, const char* name, const char* caption, std::function<void()> handler,
                      int32_t image = -1);
  QAction* AddDisabled(QMenu* menu, const char* name, const char* caption, int32_t image = -1);
  // form_compose.cpp: life cycle.
  void FormShow();
  void FormHide();
  void SaveLayout();
  void LoadLayout();
  // form_compose_keys.cpp: the key preview; true when the event was used up.
  bool PreviewKey(QKeyEvent* event);
  void Escape();
  // form_compose_panels.cpp
  void ShowEditingTab(int32_t page);
  void ZoomTo(int32_t percent, bool force);
  void ShowTab(int32_t tab);
  void StyleSelectors(eComposePanel first, eComposePanel last);
  void FillReopenMenu();
  void ShowFileCaption();
  void OpenRecent(const std::string& file);
  // ---- Object commands and fields ----
  void BuildObjectMenu();
  void BuildObjectPages();
  // The scene's rotation from the settings (df_rangle folded while df_rotuse).
  double SceneAngle() const;
  // The composition scene re-rendered at once and the canvas's modified flag set; with
  // rebuild, the scene layout first.
  void ObjectChanged(bool rebuild);
  // Runs a z-order command and points the selection at the slot that holds the object.
  void RunZOrder(rCapEntry* (*command)(cCapture&, rCapEntry*));
  int32_t RunDialog(QDialog& dialog);
  QPoint DialogCorner() const;
  // The property window of an object kind; false for a kind without one.
  bool EditObjectProperties(uint8_t kind);
  // The edit bar's entries 1 to 4: properties, perspective, lock, crop.
  void EditBarClick(int32_t slot);
  // The page fields' handlers.
  void CropFieldChange(TSpinEditGauge* sender);
  void ReflectionFieldChange(TSpinEditGauge* sender);
  void IndividualReflectionFieldClick();
  void ObjectFieldChange(TSpinEditGauge* sender);
  void OwnRotationFieldClick();
  struct rObjectFields;
  struct rObjectFieldsFree {
    void operator()(rObjectFields* fields) const;
  };
  std::unique_ptr<rObjectFields, rObjectFieldsFree> mFields;
  TQLNLabel* mInfoDims = nullptr;
  std::string mDimsCaption;
  std::string mPreviewCaption;
  // The object menu's items by their place in the menu (separators included).
  std::vector<std::pair<std::string, QAction*>> mObjectItems;

  bool mUpdating = false;
  bool mLoading = false;
  bool mOutputView = false;
  uint8_t mSavedAutoFit = 0, mSavedMode = 0;
  bool mFittedAtCreate = false;
  int32_t mCreateViewWidth = 0, mCreateViewHeight = 0;
  std::string mShownName;
  std::string mFileCaption;
  std::string mIncrementalName;  // of the last "Save As Image" name built
  bool mShownModified = false;
  bool mShownOnce = false;
  bool mShowingTab = false;
  bool mCloseWaiting = false;

  std::unique_ptr<cMenuImages> mMenuImages;
  std::unique_ptr<cCustomDraw> mMenuDraw;
  std::unique_ptr<cPoolWebSafe> mWebColors;
  std::unique_ptr<cPredSz> mPresetSizes;
  std::unique_ptr<cSceneOptionWindows> mOptionWindows;

  TCaptureControl* mCanvas = nullptr;
  std::unique_ptr<TCheckerScene> mCheckerScene;
  std::unique_ptr<TCaptureScene> mCaptureScene;
  std::unique_ptr<TEditScene> mEditScene;
  std::unique_ptr<TToolScene> mToolScene;
  TToolControl* mToolView = nullptr;
  std::unique_ptr<TThumbScene> mLibThumbScene;
  TThumbControl* mLibThumbs = nullptr;

  QTabBar* mTabs = nullptr;
  QStackedWidget* mSheets = nullptr;
  QWidget* mPanelCompose = nullptr;
  QWidget* mPanelPreview = nullptr;
  QLabel* mFileName = nullptr;
  QLabel* mHint = nullptr;
  QLabel* mRenderingInfo = nullptr;
  QToolButton* mHelpUpdates = nullptr;
  std::array<QDockWidget*, PANEL_COUNT> mPanels{};
  std::array<QToolButton*, PANEL_COUNT> mSelectors{};
  QTabWidget* mSceneTabs = nullptr;
  QTabWidget* mEditingTabs = nullptr;
  QTabWidget* mOutputTabs = nullptr;
  QWidget* mToolPane = nullptr;
  QLabel* mToolHeading = nullptr;

  QToolBar* mFileBar = nullptr;
  QToolBar* mZoomBar = nullptr;
  QToolBar* mAnnotationBar = nullptr;
  QToolBar* mEditFunctionsBar = nullptr;
  QToolBar* mCaptureNowBar = nullptr;
  QSlider* mTrackZoom = nullptr;
  QLabel* mZoomLabel = nullptr;
  QToolButton *mZoomFit = nullptr, *mZoom11 = nullptr, *mZoomOut = nullptr;
  TQLNToolbar* mToolsBar = nullptr;
  TQLNToolbar* mEditBar = nullptr;
  TQLNToolbar* mCaptureBar = nullptr;
  std::array<rToolbarEntry*, 11> mToolEntries{};
  std::array<rToolbarEntry*, 4> mEditEntries{};

  QMenu* mReopenMenu = nullptr;
  QMenu* mObjectMenu = nullptr;
  QMenu* mToolMenu = nullptr;
  QMenu* mColorMenu = nullptr;
  QMenu* mLibFolderMenu = nullptr;
  std::array<QAction*, 8> mCaptureKeys{};
  std::vector<QAction*> mNewCommands;

  // ---- Scene settings panel: private ----
  void BuildScenePanel();
  void BuildScenePopup();
  // After the object pages: the dimensions label below the QuickSet page.
  void PlaceSceneDimensions();
  void MarkSceneRows(int32_t page);
  // The six sheets, the fourteen switch boxes and the scene-size group, under the guard.
  void SyncSceneSwitches();
  void SyncMarginPanel();
  void SyncBackgroundPanel();
  void SyncBorderPanel();
  void SyncReflectionPanel();
  void SyncWatermarkPanel();
  void SyncResizePanel();
  void ToggleSceneSwitch(uint8_t which);
  void SceneProfileChosen(int32_t index);
  void SceneProfileAdd();
  void SceneProfileDelete();
  friend class cSceneSwitchTarget;
  struct rScenePanel;
  struct rScenePanelFree {
    void operator()(rScenePanel* panel) const;
  };
  std::unique_ptr<rScenePanel, rScenePanelFree> mScenePanel;
  // ---- end ----

  // ---- Image commands: private ----
  void BuildImageCommands();
  void BuildSkinMenu(QMenu* menu);
  void FillSkinMenu();
  void BuildCanvasMenu(QMenu* menu);
  QMenu* mSkinMenu = nullptr;
  QMenu* mCanvasMenu = nullptr;
  QTimer* mRenderingTimer = nullptr;
  // ---- end ----

  // ---- Current tool pane: private ----
  // (The types are declared where they are used, so that this block needs nothing above it.)
  void BuildToolPage();
  void BuildToolMenu();
  void ToolTreeChange();
  void ToolTreeChecked(class QStandardItem* item);
  struct rToolAttr* ToolTreeAttr(int32_t row) const;
  void RefillToolPalettes();
  class QTreeView* mToolTree = nullptr;
  class QStandardItemModel* mToolModel = nullptr;
  class QScrollArea* mToolEditorPane = nullptr;
  QWidget* mToolEditor = nullptr;
  class TEditAttrBase* mToolEditorBase = nullptr;
  uint8_t mToolEditorClass = 0;
  QWidget* mToolPropHeading = nullptr;
  QToolButton* mToolReset = nullptr;
  class QSplitter* mToolGrip = nullptr;
  class QPushButton *mToolLibrary = nullptr, *mToolLibAdd = nullptr, *mToolDefault = nullptr;
  class QCheckBox* mKeepTool = nullptr;
  bool mFillingToolTree = false;
  class TToolHint* mToolHint = nullptr;  // a child of the window
  // The colour palettes of the tool menu with their codes.
  std::vector<std::pair<class cColorPaletteGrid*, std::string>> mToolPalettes;
  // ---- end ----

  // ---- Watermark page: private ----
  // Wires the page's controls (built by BuildScenePanel) to their handlers.
  void BuildWatermarkPage(QWidget* page);
  // After the page is shown: the padding controls offered or not by the position (the Y
  // padding also by "Different Y"), "..." usable with the name box.
  void ShowWatermarkPadding();
  void WatermarkFontClick();
  void WatermarkEmbedClick(bool checked);
  void WatermarkBrowseClick();
  struct rWatermarkPage;
  struct rWatermarkPageFree {
    void operator()(rWatermarkPage* page) const;
  };
  std::unique_ptr<rWatermarkPage, rWatermarkPageFree> mWatermarkPage;
  // ---- end ----

  // ---- Resize page: private ----
  // Wires the page's controls (found by name) to the resize routines; adds the sample.
  void BindResizePage();
  // The outer-border button through the scene panel's colour pop-up (after it is built).
  void BindResizeColor();
  class TResizeFilterView* mResizeFilter = nullptr;
  // ---- end ----

  // ---- "Save As Image" panel: private ----
  void BuildOutputPanel();
  void BindOutputPanel();
  struct rOutputPanel;
  struct rOutputPanelFree {
    void operator()(rOutputPanel* panel) const;
  };
  std::unique_ptr<rOutputPanel, rOutputPanelFree> mOutputPanel;
  // ---- end ----

  // ---- "Send To" panel: private ----
  void BuildSendToPanel();
  void BindSendToPanel();
  void ShowSendToNames();
  struct rSendToPanel;
  struct rSendToPanelFree {
    void operator()(rSendToPanel* panel) const;
  };
  std::unique_ptr<rSendToPanel, rSendToPanelFree> mSendToPanel;
  QTabWidget* mSendToTabs = nullptr;
  // ---- end ----

  // ---- Output commands: private ----
  void BindOutputCommands();
  // Obtains the output image into mOutputImage: the previewed one in the output view (of
  // the right size), else rendered behind the wait window, the view then showing it. False,
  // nothing held, when rendering failed or gave no image.
  bool ObtainOutputImage(const char* wait_text);
  // A single send through the job of the way; the counter of an incremental Send To naming
  // counts up after a success.
  void SendOutput(const char* wait_text, uint8_t way);
  // The step list box (Continue, Cancel, "Don't show" bound to dont_show), the overwrite
  // question (true for Yes) and the "Can't Save" box.
  int32_t AskOutputSteps(const char* title, const struct rOutputSteps& steps, bool& dont_show);
  bool AskOverwrite(const std::string& file);
  void ReportSaveFailure(const std::string& file, int32_t system_error = 0);
  struct rOutputImageFree {
    void operator()(cBitmap* image) const;
  };
  std::unique_ptr<cBitmap, rOutputImageFree> mOutputImage;
  // ---- end ----

  // ---- After-capture windows: private ----
  // ---- end ----

  // ---- Tools library pane: private ----
  void BuildLibraryPane();
  void BuildLibraryFolderMenu();
  class TLibraryPane* mLibPane = nullptr;
  // ---- end ----

  // Output view and render requests
  friend class cComposeRenderTarget;
  int32_t mPreparedBackground = 0, mPreparedWatermark = 0;

  // Browse Compositions panel
  void BuildBrowsePanel();
  TBrowsePanel* mBrowse = nullptr;
  TThumbSizeMenu* mThumbSizeMenu = nullptr;
};

// The zoom warnings (information boxes centred on the owner): a request above the largest
// zoom, and the one before a zoom above 40,000 % (only while dont_znf is off; its box
// writes dont_znf).
void zoom_request_too_large(QWidget* owner, int64_t percent);
void zoom_large_warning(QWidget* owner);
// The two texts, their numbers grouped with ",".
std::string zoom_request_too_large_text(int64_t percent);
std::string zoom_large_warning_text();
