// The frame every tool settings dialog (annotation, text, magnifier, line, shape) is built
// on: the window with its top heading; the "Profiles && Preview" tab with the profile box,
// "+", "-" and the preview; the tabs of the dialog's pages, each under a heading with its
// "?" (the pages may be grouped as sub-tabs under top tabs); the shadow groups on their
// pages with "Copy Shadow" and "Paste Shadow" on the headings; the bottom bar with "Set also
// as The Current Tool", "Apply" and "Cancel"; the colour pop-up; the key preview; the stored
// placement and the tabs remembered for the run. What differs between the dialogs is a
// rToolDialogLook; the records are a cToolDialogRecords of the dialog's kind
// (com_tool_dialog_records.h). A dialog builds in the order its controls take the focus:
//
//   TFormToolMagn::TFormToolMagn(const rToolMagnOptions& o)
//       : TFormToolDialog(frame_options, cnMagnLook, std::move(records)) {
//     BuildEffectPage(Page(TOOLMAGN_EFFECT));   // the dialog's own controls
//     BuildShadows();                           // the look's shadow groups
//     FinishFrame();                            // bottom bar, preview, handlers
//     ... the dialog's own handlers ...
//   }
//
// Every control stores into the working record at once and calls Changed() (the profile
// box follows, the preview is drawn anew); Apply stores the working record less the shadows
// that are off into the target (and the current tool when asked) and closes with Accepted;
// Cancel, Escape and the close box change nothing but "<Last>". The caller owns the
// dialog; closing does not free it. UI thread only.
#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "tools/common/com_tool_preview_view.h"
#include "tools/kit/com_shadow_group.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class TQLNCheckBox;
class TQLNColorButton;
class TQLNHeading;
class TSpinEditGauge;
class cColorPopup;
class cColorsPool;
class cShadowHeadings;
class cToolDialogRecords;
struct rColorButton;
struct rDialogProfiles;

// Where and for whom a dialog opens.
struct rToolDialogOptions {
  QWidget* owner = nullptr;
  int32_t x = 0, y = 0;             // where it opens without a stored placement
  std::string caption{};            // the top heading's text
  const cColorsPool* web_safe = nullptr;
  rCaptureCommons* settings = nullptr;  // null: the program's settings
};

// The frame's part of a dialog's own options.
template <class O>
rToolDialogOptions tool_dialog_options(const O& options) {
  return {.owner = options.owner,
          .x = options.x,
          .y = options.y,
          .caption = options.caption,
          .web_safe = options.web_safe,
          .settings = options.settings};
}

// The composer opens every tool dialog 2 pixels below the top-left corner of its left dock.
rToolDialogOptions tool_dialog_below_dock(QWidget* owner, int32_t dock_left, int32_t dock_top, std::string caption,
                                          const cColorsPool* web_safe);

// A page: its tab (the top tab that holds it as a sub-tab, when the look has top tabs), its
// tab's caption, its heading and the heading's help file.
struct rToolDialogPage {
  int32_t tab;
  const char* caption;
  const char* heading;
  const char* help;
};

// A shadow group: its page, its use switch's caption, its outline controls, whether a
// pasted shadow becomes a drop shadow and whether "Zoom" and the outline stay hidden.
struct rToolDialogShadow {
  int32_t page;
  const char* use_caption;
  eShadowOutline outline;
  bool paste_as_drop = false;
  bool zoom_hidden = false;
};

// What the dialogs differ in.
struct rToolDialogLook {
  int32_t width, height;   // the client area
  const char* icon;        // the top heading's, an embedded image
  const char* help_file;   // the top heading's "?"
  QRect left, right;       // the "Profiles && Preview" tab and the pages' tabs
  // On the "Profiles && Preview" page: the profile box, "+", "-" and the preview.
  QRect profiles, add, remove, preview;
  bool bold_profile_buttons;
  std::span<const char* const> tabs;  // top tabs holding the pages as sub-tabs; none: the pages are the tabs
  std::span<const rToolDialogPage> pages;
  std::span<const rToolDialogShadow> shadows;
  QSize shadow_area;       // each shadow group's, below its page's heading
  rFormConfig rCaptureCommons::*placement;  // the stored placement of the window
  // The tab shown when the last dialog of the kind closed, then the page each top tab
  // showed (1 + tabs.size() entries), for the run.
  int32_t* remembered;
};

class TFormToolDialog : public QDialog, public cToolPreviewSubject {
public:
  ~TFormToolDialog() override;

  std::string PreviewSample() const override { return {}; }
  std::string PreviewNumber() const override { return {}; }

  // Shows the whole working record in the controls, under the guard.
  void LoadControls();
  // The working record's profile into the box (under the guard).
  void SyncProfile();
  // Stores the working record and closes with Accepted; nothing without a target.
  void Apply();
  void Cancel() { reject(); }
  // Shows a page, with its top tab.
  void ShowPage(int32_t page);

  // The parts, for tests.
  bool Guarded() const { return mGuard; }
  TQLNHeading* TopHeading() const { return mTopHeading; }
  QTabWidget* Tabs() const { return mTabs; }
  QTabWidget* SubTabs(int32_t tab) const { return mSubTabs.at(size_t(tab)); }
  QWidget* Page(int32_t page) const { return mPages.at(size_t(page)); }
  TQLNHeading* PageHeading(int32_t page) const { return mHeadings.at(size_t(page)); }
  TQLNCheckBox* AlsoCurrentTool() const { return mAlsoCurrent; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }
  QComboBox* ProfileBox() const { return mProfiles; }
  QPushButton* AddProfileButton() const { return mAddProfile; }
  QPushButton* DeleteProfileButton() const { return mDeleteProfile; }
  QWidget* PreviewPanel() const { return mPreviewPanel; }
  cShadowGroup& Shadow(int32_t which = 0) const { return *mShadows.at(size_t(which)); }
  cShadowHeadings& ShadowHeadings() const { return *mShadowHeadings; }
  cColorPopup& ColorPopup() const { return *mColorPopup; }
  TViewScene& Scene() const { return *mScene; }

protected:
  // Builds the window, the "Profiles && Preview" tab and the pages with their headings.
  TFormToolDialog(const rToolDialogOptions& options, const rToolDialogLook& look,
                  std::unique_ptr<cToolDialogRecords> records);

  // The look's shadow groups on their pages.
  void BuildShadows();
  // The bottom bar and the preview; binds the frame's handlers.
  void FinishFrame();

  // The dialog's own controls from the working record (the guard is set, the shadow groups
  // already show their shadows).
  virtual void ShowRecord() = 0;
  // Called as the dialog shows, right after the profile box took the working record.
  virtual void ShowExtras() {}

  // A control changed the working record: the profile box follows, the preview is redrawn.
  void Changed();
  void Redraw();
  bool Idle() const { return !mGuard; }
  rDialogProfiles Profiles();
  rCaptureCommons& Settings() const { return *mSettings; }
  cToolDialogRecords& Records() const { return *mRecords; }
  // The shadow groups bound to the working record's shadows again (after a paste replaced them).
  void BindShadows();
  // A colour button of the dialog's own: a click opens the colour pop-up on what binding
  // answers then, a right click the mixer or the gradient editor.
  void BindColorButton(TQLNColorButton* button, std::function<rColorButton()> binding);

  bool mGuard = false;

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The key preview: Escape cancels from any control; Enter presses nothing.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildWindow();
  void BuildPages();
  void BindFrame();

  rToolDialogLook mLook;
  std::string mCaption;
  int32_t mX, mY;
  rCaptureCommons* mSettings;
  std::unique_ptr<rCaptureCommons> mOwnSettings;
  std::unique_ptr<cToolDialogRecords> mRecords;
  std::unique_ptr<cColorPopup> mColorPopup;
  std::unique_ptr<TViewScene> mScene;
  TViewControl* mView = nullptr;

  TQLNHeading* mTopHeading = nullptr;
  QTabWidget* mTabs = nullptr;
  std::vector<QTabWidget*> mSubTabs;
  std::vector<QWidget*> mPages;
  std::vector<TQLNHeading*> mHeadings;
  TQLNCheckBox* mAlsoCurrent = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
  QComboBox* mProfiles = nullptr;
  QPushButton* mAddProfile = nullptr;
  QPushButton* mDeleteProfile = nullptr;
  QWidget* mPreviewPanel = nullptr;
  std::vector<std::unique_ptr<cShadowGroup>> mShadows;
  std::unique_ptr<cShadowHeadings> mShadowHeadings;
};
