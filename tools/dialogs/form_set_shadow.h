// The shadow attributes dialog: edits one shadow (an image's, a magnifier's or the default
// image shadow) on a working copy. Every control stores into the copy at once, selects the
// matching shadow profile and redraws the preview; Apply copies the copy to the target
// (and, when ticked, to the default shadow); Cancel, Escape and the close box change
// nothing but "<Last>".
//
//   TFormSetShadow dialog(set_shadow_for_image(composer, left, top, object_shadow,
//                                              settings.shadow_attr.get(), image, pool));
//   if (dialog.exec() == QDialog::Accepted) ... the object's shadow holds the new values ...
//
// The caller owns the dialog; closing it does not free it.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "tools/kit/com_shadow_preview.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class TQLNCheckBox;
class TQLNHeading;
class cColorPopup;
class cColorsPool;
class cKeptLayer;
struct rDialogProfiles;
class cProfileBox;
class cShadowGroup;
class cShadowHeadings;
struct rCaptureCommons;

// What the preview shows, as the dialog holds it; the scene draws it on the calling thread.
class cShadowPreviewSubject {
public:
  virtual const rShadowAttr* PreviewShadow() const = 0;
  virtual cBitmap* PreviewPicture() const = 0;
  virtual const rTShapeAttr* PreviewShape() const = 0;

protected:
  ~cShadowPreviewSubject() = default;
};

class TShadowScene : public TRenderingSceneDirect {
public:
  explicit TShadowScene(cShadowPreviewSubject* dialog);
  ~TShadowScene() override;
  void Render(int32_t width, int32_t height) override;
  // The picture scaled to the view, kept between renders.
  cKeptLayer& KeptPicture() { return *mKept; }

private:
  cShadowPreviewSubject* mDialog;
  std::unique_ptr<cKeptLayer> mKept;
};

struct rSetShadowOptions {
  QWidget* owner = nullptr;
  int32_t x = 0, y = 0;                       // where it opens without a saved placement
  rShadowAttr* target = nullptr;              // receives the working shadow on Apply
  rShadowAttr* default_shadow = nullptr;      // also receives it when "Set also ..." is ticked
  std::string caption{};                      // the heading's text
  const cColorsPool* web_safe = nullptr;      // the web-safe palette's colours
  cBitmap* picture = nullptr;                 // the picture under the shadow; not owned
  bool sample_picture = false;                // no picture given: the built-in sample instead
  rCaptureCommons* settings = nullptr;        // null: the program's settings
};

// The composer's three openings, below its left dock (dock_left, dock_top in screen pixels).
rSetShadowOptions set_shadow_for_default(QWidget* owner, int32_t dock_left, int32_t dock_top,
                                         rShadowAttr* default_shadow, const cColorsPool* web_safe);
rSetShadowOptions set_shadow_for_image(QWidget* owner, int32_t dock_left, int32_t dock_top, rShadowAttr* shadow,
                                       rShadowAttr* default_shadow, cBitmap* image, const cColorsPool* web_safe);
rSetShadowOptions set_shadow_for_magnifier(QWidget* owner, int32_t dock_left, int32_t dock_top, rShadowAttr* shadow,
                                           rShadowAttr* default_shadow, const cColorsPool* web_safe);

class TFormSetShadow : public QDialog, public cShadowPreviewSubject {
public:
  explicit TFormSetShadow(const rSetShadowOptions& options);
  ~TFormSetShadow() override;

  const rShadowAttr* PreviewShadow() const override { return mWorking.get(); }
  cBitmap* PreviewPicture() const override { return mPicture; }
  const rTShapeAttr* PreviewShape() const override;

  rShadowAttr& Working() { return *mWorking; }
  // Every control from the working shadow, under the guard.
  void ShowValues();
  void SyncProfile();
  void Apply();
  void Cancel();

  // The parts, for tests.
  TQLNHeading* Heading() const { return mHeading; }
  const std::string& Caption() const { return mCaption; }
  cShadowGroup& Group() const { return *mGroup; }
  cShadowHeadings& Headings() const { return *mHeadings; }
  cColorPopup& ColorPopup() const { return *mColorPopup; }
  QComboBox* ProfileBox() const { return mProfiles; }
  QPushButton* AddProfileButton() const { return mAddProfile; }
  QPushButton* DeleteProfileButton() const { return mDeleteProfile; }
  TQLNCheckBox* AsDefault() const { return mAsDefault; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }
  QWidget* PreviewPanel() const { return mPreviewPanel; }
  TShadowScene* Scene() const { return mScene.get(); }
  // Stands in for the name form and the removal question in tests: answers true for OK or
  // Yes, with the position and name the form would return.
  std::function<bool(int32_t& position, std::string& name)> RunNameForm;
  std::function<bool(const std::string& question)> AskRemove;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The key preview: Escape cancels from any control; Enter presses nothing.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildFrame();
  void BindHandlers();
  void Changed();
  void Redraw();
  rDialogProfiles Profiles();

  std::string mCaption;
  bool mGuard = false;
  int32_t mX, mY;
  rShadowAttr* mTarget;
  rShadowAttr* mDefault;
  std::unique_ptr<rShadowAttr> mWorking;
  rCaptureCommons* mSettings;
  std::unique_ptr<rCaptureCommons> mOwnSettings;
  cBitmap* mPicture;
  struct rOwnedPicture;
  std::unique_ptr<rOwnedPicture> mOwnPicture;
  std::unique_ptr<cProfileBox> mProfileBox;
  std::unique_ptr<cColorPopup> mColorPopup;
  std::unique_ptr<cShadowGroup> mGroup;
  std::unique_ptr<cShadowHeadings> mHeadings;
  std::unique_ptr<TShadowScene> mScene;
  class TQLNCustomControl* mView = nullptr;

  TQLNHeading* mHeading = nullptr;
  QComboBox* mProfiles = nullptr;
  QPushButton* mAddProfile = nullptr;
  QPushButton* mDeleteProfile = nullptr;
  QWidget* mPreviewPanel = nullptr;
  TQLNCheckBox* mAsDefault = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
};
