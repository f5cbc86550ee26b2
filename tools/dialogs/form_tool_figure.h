// The frame the line and the shape tool settings dialogs share: the window with its top
// heading, the "Profiles && Preview" tab (profile box, "+", "-", the preview), two tabs on
// the right (the dialog's own page and the shadow page with its group and its "Copy
// Shadow" and "Paste Shadow" tools), the bottom bar ("Set also as The Current Tool",
// "Apply", "Cancel"), the colour pop-up, the placement and the tab remembered for the run.
// What differs between the two dialogs is a rToolFigureLook; the record is the subclass's.
//
//   class TFormToolLine : public TFormToolFigure { ... };   // fills Page(FIGURE_OWN_PAGE)
//   TFormToolFigure(options, cnLineLook, std::make_unique<cProfileBox>(...));
//
// Every control stores into the subclass's working record at once and calls Changed()
// (the profile box follows, the preview is drawn anew); Apply stores the working record
// and closes with Accepted; Cancel, Escape and the close box change nothing but "<Last>".
// The caller owns the dialog; closing does not free it. UI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "capture/records/com_shadow_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "tools/common/com_tool_preview_view.h"
#include "tools/dialogs/com_shadow_group.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class TQLNCheckBox;
class TQLNColorButton;
class TQLNHeading;
class cColorPopup;
class cColorsPool;
class cProfileBox;
class cShadowHeadings;
struct rDialogProfiles;
struct rShadowAttr;

enum eToolFigurePage : int32_t { FIGURE_OWN_PAGE, FIGURE_SHADOW_PAGE, FIGURE_PAGES };

// What the two dialogs differ in.
struct rToolFigureLook {
  int32_t width, height;                  // the client area
  int32_t preview_width, preview_height;  // the preview panel
  const char* icon;                       // the top heading's, an embedded image
  const char* help_file;                  // the top heading's "?"
  const char* tabs[FIGURE_PAGES];         // "Line", "Shadow"
  const char* headings[FIGURE_PAGES];     // the pages' headings
  const char* tab_help[FIGURE_PAGES];     // their "?"
  const char* shadow_use;                 // "Use Line Shadow "
  eShadowOutline shadow_outline;          // the outline controls of the shadow page
  bool zoom_shown;                        // the shadow's "Zoom" radio
  bool paste_as_drop;                     // a pasted shadow becomes a drop shadow
  rFormConfig rCaptureCommons::*placement;  // the stored placement of the window
  int32_t* remembered_tab;                // the dialog unit's tab for the run
};

// Where and for whom a dialog opens.
struct rToolFigureOptions {
  QWidget* owner = nullptr;
  int32_t x = 0, y = 0;             // where it opens without a stored placement
  std::string caption{};            // the top heading's text
  const cColorsPool* web_safe = nullptr;
  rCaptureCommons* settings = nullptr;  // null: the program's settings
  bool with_current_tool = false;   // "Set also as The Current Tool" is offered
};

// What Apply stores of a working record, and what its profile is compared as: the record
// without its shadow when that is off. A record the dialog never shows without a shadow
// would otherwise never find a profile saved without one ("<Default>" among them).
template <class R>
const R& figure_stored_form(const R& working, std::unique_ptr<R>& form) {
  if (!form) form = R::Create();
  form->Assign(&working);
  if (form->shadow && !form->shadow->shd_using) form->shadow.reset();
  return *form;
}

class TFormToolFigure : public QDialog, public cToolPreviewSubject {
public:
  ~TFormToolFigure() override;

  std::string PreviewSample() const override { return {}; }
  std::string PreviewNumber() const override { return {}; }

  // Stores the working record (see the subclass) and closes with Accepted.
  void Apply();
  void Cancel() { reject(); }
  // The working record's profile into the box (under the guard).
  virtual void SyncProfile() = 0;

  // The parts, for tests.
  TQLNHeading* TopHeading() const { return mTopHeading; }
  QTabWidget* Tabs() const { return mTabs; }
  QWidget* Page(eToolFigurePage page) const { return mPages[page]; }
  TQLNHeading* PageHeading(eToolFigurePage page) const { return mHeadings[page]; }
  TQLNCheckBox* AlsoCurrentTool() const { return mAlsoCurrent; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }
  QComboBox* ProfileBox() const { return mProfiles; }
  QPushButton* AddProfileButton() const { return mAddProfile; }
  QPushButton* DeleteProfileButton() const { return mDeleteProfile; }
  QWidget* PreviewPanel() const { return mPreviewPanel; }
  cShadowGroup& Shadow() const { return *mShadow; }
  cShadowHeadings& ShadowHeadings() const { return *mShadowHeadings; }
  cColorPopup& ColorPopup() const { return *mColorPopup; }
  TViewScene& Scene() const { return *mScene; }

protected:
  TFormToolFigure(const rToolFigureOptions& options, const rToolFigureLook& look, std::unique_ptr<cProfileBox> box);

  // Shows the whole working record in the controls (the guard is set), the shadow included.
  virtual void LoadControls() = 0;
  // Apply's work on the records; also_current: "Set also as The Current Tool" is checked.
  virtual void StoreRecord(bool also_current) = 0;

  // A control changed the working record: the profile box follows, the preview is redrawn.
  void Changed();
  void Redraw();
  bool Idle() const { return !mGuard; }
  rDialogProfiles Profiles();
  rCaptureCommons& Settings() const { return *mSettings; }
  // The shadow page shows (and edits) the working record's shadow.
  void ShowShadow(rShadowAttr* shadow);

  bool mGuard = false;

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildFrame();
  void BindFrame();

  rToolFigureLook mLook;
  std::string mCaption;
  int32_t mX, mY;
  bool mWithCurrentTool;
  rCaptureCommons* mSettings;
  std::unique_ptr<rCaptureCommons> mOwnSettings;
  std::unique_ptr<cProfileBox> mProfileBox;
  std::unique_ptr<cColorPopup> mColorPopup;
  std::unique_ptr<TViewScene> mScene;
  TViewControl* mView = nullptr;

  TQLNHeading* mTopHeading = nullptr;
  QTabWidget* mTabs = nullptr;
  QWidget* mPages[FIGURE_PAGES] = {};
  TQLNHeading* mHeadings[FIGURE_PAGES] = {};
  TQLNCheckBox* mAlsoCurrent = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
  QComboBox* mProfiles = nullptr;
  QPushButton* mAddProfile = nullptr;
  QPushButton* mDeleteProfile = nullptr;
  QWidget* mPreviewPanel = nullptr;
  std::unique_ptr<cShadowGroup> mShadow;
  std::unique_ptr<cShadowHeadings> mShadowHeadings;
};
