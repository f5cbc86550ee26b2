/*
 * Runs the modal gradient editor: controls on tabbed pages write into the working gradient held by
 * mEditor, and the scenes repaint from that same gradient. An edit passes from a control's handler
 * to mEditor.Write, whose returned repaint bits go to Changed. LoadControls goes the other way and
 * fills the controls under mGuard, so that their handlers do not write back. Gradient files and
 * library items are both loaded through LoadInto. The library page is filled by a timer shortly
 * after showing, and the dialog ends through done with an applied, cancelled or discarded code.
 */
#include "tools/dialogs/form_gradient.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <strings.h>

#include <algorithm>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/jobs/qln_worker.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/system/zef_platform_file_name.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_layout.h"
#include "tools/browser/com_thumb_remove.h"
#include "tools/browser/com_thumb_scene.h"
#include "tools/browser/com_thumb_size_menu.h"
#include "tools/gradients/com_gradient_files.h"
#include "tools/gradients/com_gradient_library.h"
#include "tools/gradients/com_gradient_svg.h"
#include "tools/gradients/com_gradient_views.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

constexpr int32_t cnGradFormWidth = 633, cnGradFormHeight = 479;
// The heading band, the tool bar below it, and the two tab controls down to the buttons.
constexpr int32_t cnGradHeading = 26, cnGradBar = 24, cnGradTabsTop = 54, cnGradTabsBottom = 436;

// The result is true for Yes alone; any other way of closing the box counts as a refusal.
bool gradient_form_confirm(QWidget* owner, const std::string& caption, const std::string& question) {
  return message_box({.kind = 3,
                      .title = caption,
                      .text = question,
                      .buttons = DLG_BIT_YES | DLG_BIT_NO,
                      .owner_form = owner}) == DLG_RESULT_YES;
}

void gradient_form_error(QWidget* owner, std::string_view title, const std::string& text) {
  message_box({.kind = 1, .title = std::string(title), .text = text, .buttons = DLG_BIT_OK, .owner_form = owner});
}

// Qt's dialogs; none of them changes the working folder.
std::string gradient_form_ask(QWidget* owner, eGradientAsk ask, const std::string& title, const std::string& start,
                              const std::string& filter) {
  // Open and save start at a file path, the folder dialog at a folder, so the start text goes
  // through a different routine for each.
  const QString caption = QString::fromStdString(title),
                from = QString::fromStdString(ask != GRAD_ASK_FOLDER ? file_dialog_start_file(start)
                                                                    : file_dialog_start_folder(start)),
                filters = QString::fromStdString(filter);
  // A cancelled Qt dialog returns a null string, which becomes an empty std::string; the callers
  // take empty as no choice.
  QString chosen;
  switch (ask) {
    case GRAD_ASK_OPEN: chosen = QFileDialog::getOpenFileName(owner, caption, from, filters); break;
    case GRAD_ASK_SAVE: chosen = QFileDialog::getSaveFileName(owner, caption, from, filters); break;
    case GRAD_ASK_FOLDER: chosen = QFileDialog::getExistingDirectory(owner, caption, from); break;
  }
  return chosen.toStdString();
}

}  // namespace

// Any of the pointers may be null: the form then works with a local string or leaves the feature
// out. The thumbnail size tool, for one, needs both thumb_kind and thumb_size.
rGradientFormSettings gradient_form_settings(rFormConfig* placement, std::string* path_imgs, std::string* path_grad,
                                             std::string* path_glib, uint8_t* thumb_kind, int32_t* thumb_size) {
  rGradientFormSettings s;
  s.placement = placement;
  s.path_imgs = path_imgs;
  s.path_grad = path_grad;
  s.path_glib = path_glib;
  s.thumb_kind = thumb_kind;
  s.thumb_size = thumb_size;
  s.data_folder = data_folder();
  return s;
}

// The settings are passed by address, so folders, thumbnail size and window position chosen in the
// dialog land directly in the caller's record, which has to outlive the form.
rGradientFormSettings gradient_form_settings(rCaptureCommons& settings) {
  return gradient_form_settings(&settings.form_grad, &settings.path_imgs, &settings.path_grad, &settings.path_glib,
                                &settings.thkn_grad, &settings.thsz_grad);
}

TFormGradient::TFormGradient(QWidget* owner, rGradient* gradient, const rGradientFormSettings& settings,
                             std::mt19937 random)
    : QDialog(owner), mEditor(gradient, random), mSettings(settings) {
  // The command methods reach the user through five callbacks: Confirm, RunJob, ShowError, AskPath
  // and ShowWait. Each passes this as the owner, so its box belongs to the dialog.
  Confirm = [this](const std::string& caption, const std::string& question) {
    return gradient_form_confirm(this, caption, question);
  };
  RunJob = [this](cWorker* job) {
    message_box({.kind = 2,
                 .title = "Wait please ...",
                 .text = "Removing Library Items ...",
                 .buttons = DLG_BIT_CANCEL,
                 .owner_form = this,
                 .job = job});
    // Escape closes the box and leaves the job: it stops here, before the folder is read.
    job->Abort(false);
  };
  ShowError = [this](std::string_view title, const std::string& text) { gradient_form_error(this, title, text); };
  AskPath = [this](eGradientAsk ask, const std::string& title, const std::string& start, const std::string& filter) {
    return gradient_form_ask(this, ask, title, start, filter);
  };
  ShowWait = [this](std::string_view text) -> std::unique_ptr<QWidget> { return wait_window_show(text, this); };
  setModal(true);
  setWindowTitle(QString::fromStdString(gAppTitle));
  setFixedSize(cnGradFormWidth, cnGradFormHeight);
  widget_set_background(this, gUIColorPanel);

  // The heading: the window's icon and the randomizer's Undo and Redo (the first tool added
  // stands rightmost).
  mHeading = new TQLNHeading(this);
  mHeading->setGeometry(0, 0, cnGradFormWidth, cnGradHeading);
  mHeading->SetFullHeight(true);
  mHeading->SetFontSize(10);
  mHeading->SetIcon("..\\com_gradient.png");
  // The title bar names the program; the heading names the window, as every dialog's does.
  mHeading->SetCaptionText("Gradient Editor");
  // These steps cover the randomizer's color stops, so only the preview and the ramp are
  // repainted. UpdateTools then enables or disables both tools to suit the new position.
  auto randomizer_step = [this](bool undo) {
    if (undo) mEditor.Undo();
    else mEditor.Redo();
    Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_RAMP);
    UpdateTools();
  };
  mRedo = mHeading->AddTool("..\\com_redo.png", "Redo Random Color Stops", [randomizer_step](TQLNHeading*) { randomizer_step(false); });
  mUndo = mHeading->AddTool("..\\com_undo.png", "Undo Random Color Stops", [randomizer_step](TQLNHeading*) { randomizer_step(true); });

  // The tool bar "Help Functions": whole-gradient commands and the randomizer.
  auto* bar = new QWidget(this);
  bar->setAccessibleName("Help Functions");
  bar->setGeometry(0, cnGradHeading + 2, cnGradFormWidth, cnGradBar);
  int32_t x = 6;
  // A call places a button at x and moves x on by its width plus 4. Discard at 6 with width 62
  // puts New at 72, Load at 120 and Save at 168, which leaves 216 for the check box.
  auto tool = [&](const char* caption, const char* hint, int32_t width) {
    auto* button = new QPushButton(caption, bar);
    button->setToolTip(hint);
    button->setGeometry(x, 0, width, cnGradBar);
    x += width + 4;
    return button;
  };
  connect(tool("Discard", "Discard the use of this gradient", 62), &QPushButton::clicked, this, [this] { Discard(); });
  connect(tool("New", "Reset gradient to default", 44), &QPushButton::clicked, this, [this] { NewGradient(); });
  connect(tool("Load", "Load gradient from file", 44), &QPushButton::clicked, this, [this] { LoadFile(); });
  connect(tool("Save", "Save this gradient to file", 44), &QPushButton::clicked, this, [this] { SaveFile(); });
  mJustColors = dialog_check(bar, "Load Just Colors", x, 2, 128);
  mJustColors->setToolTip("When loading gradient, load-in only the color ramp");
  // The check box is not made by tool, so x is moved on by hand: 128 + 4, which puts Randomize
  // Colors at 348.
  x += 132;
  connect(tool("Randomize Colors", "Randomize Colors", 116), &QPushButton::clicked, this, [this] {
    mEditor.Randomize();
    Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_RAMP);
    UpdateTools();
  });

  mLeftTabs = new QTabWidget(this);
  mLeftTabs->setGeometry(6, cnGradTabsTop, 192, cnGradTabsBottom - cnGradTabsTop);
  // Three captions in 192 pixels: a narrower tab padding keeps them all in view.
  mLeftTabs->setStyleSheet("QTabBar::tab { padding: 4px 7px; }");
  mRightTabs = new QTabWidget(this);
  mRightTabs->setGeometry(202, cnGradTabsTop, 425, cnGradTabsBottom - cnGradTabsTop);
  const char* left_pages[3] = {"Type", "Distortion", "Transform"};
  QWidget* pages[3];
  for (int32_t i = 0; i < 3; ++i) {
    pages[i] = new QWidget;
    widget_set_background(pages[i], gUIColorPanel);
    mLeftTabs->addTab(pages[i], left_pages[i]);
  }
  BuildTypePage(pages[0]);
  BuildDistortionPage(pages[1]);
  BuildTransformPage(pages[2]);
  auto* preview = new QWidget;
  widget_set_background(preview, gUIColorPanel);
  // Qt reads a single & in a tab caption as a shortcut mark, so it is doubled to show one.
  mRightTabs->addTab(preview, "Preview, Color Stops && Settings");
  auto* library = new QWidget;
  widget_set_background(library, gUIColorPanel);
  mRightTabs->addTab(library, "Gradients Library");
  BuildPreviewPage(preview);
  BuildLibraryPage(library);
  // Index 1 is the library page because it was added second; Apply and LoadFile test for the same
  // number.
  connect(mRightTabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1) LibraryShown();
  });

  auto* hint = new QLabel("(Color Stops: Double Click = add or edit, Right Click = delete, Left Click & Hold = move)", this);
  hint->setGeometry(6, 440, 440, 36);
  hint->setWordWrap(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setGeometry(455, 442, 80, 30);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  auto* apply = new QPushButton("Apply", this);
  apply->setGeometry(541, 442, 80, 30);
  connect(apply, &QPushButton::clicked, this, [this] { Apply(); });

  mTimer = new QTimer(this);
  // After a tick the spins for period, amplitude and phase are set to the editor's values. The
  // guard keeps SetValue from writing them back through the spins' OnChange.
  connect(mTimer, &QTimer::timeout, this, [this] {
    mEditor.Tick();
    cDialogGuard hold(&mGuard);
    for (eGradControl c : {GRAD_CTL_DSPE, GRAD_CTL_DSAM, GRAD_CTL_DSPH}) mSpins[c]->SetValue(mEditor.Value(c));
    Changed(GRAD_REPAINT_PREVIEW);
  });
  // The scenes exist only once BuildPreviewPage has run, so they are pointed at the gradient last.
  PointViews();
}

// Qt deletes child widgets in the base class destructor, which runs after the members are
// destroyed. Left to that, the views would outlive the scenes held by unique_ptr, and the menus
// the painter, so they are deleted here while those members still exist.
TFormGradient::~TFormGradient() {
  // The controls before the scenes they show, the menus before the painter of their pictures.
  delete mView;
  delete mTran;
  delete mRamp;
  delete mBrowser;
  delete mFolderMenu;
  delete mSizeMenu;
}

// ---- building ----

TSpinEditGauge* TFormGradient::AddSpin(QWidget* page, eGradControl control, int32_t x, int32_t y) {
  // The spin is built from the control's table entry and registered in mSpins, where LoadControls
  // finds it by control. Outside the guard, mEditor.Write stores a changed value and says what to
  // repaint.
  const rGradControlInfo& info = grad_control_info(control);
  // The spin shows the field scaled; its range is the scaled range.
  auto* spin = dialog_spin(page, x, y, {"", true, info.decimals, info.step, info.min, info.max});
  spin->setFixedWidth(86);
  spin->OnChange = [this, control](TSpinEditGauge* sender) {
    if (mGuard) return;
    Changed(mEditor.Write(control, sender->Value()));
  };
  mSpins[control] = spin;
  return spin;
}

TQLNCheckBox* TFormGradient::AddCheck(QWidget* page, eGradControl control, const char* caption, int32_t x, int32_t y,
                                      int32_t width) {
  // Works as AddSpin does, with the check state written as 1 or 0 and read back by LoadControls as
  // any value other than 0.
  auto* box = dialog_check(page, caption, x, y, width);
  box->OnClick = [this, control](TQLNCheckBox* sender) {
    if (mGuard) return;
    Changed(mEditor.Write(control, sender->Checked() ? 1 : 0));
  };
  mChecks[control] = box;
  return box;
}

void TFormGradient::BuildTypePage(QWidget* page) {
  for (int32_t b = 0; b < cnGradKindButtons; ++b) {
    // Two columns of radios, 90 pixels apart, in rows of 20: b = 3 gives x = 6 + 1 * 90 = 96 and y
    // = 6 + 1 * 20 = 26.
    auto* radio = dialog_check(page, grad_kind_button_caption(b), 6 + (b % 2) * 90, 6 + (b / 2) * 20, 88, true);
    radio->OnClick = [this, b](TQLNCheckBox* sender) {
      if (mGuard) return;
      // A click can leave the box unchecked, yet one kind has to stay chosen, so SyncRadios sets
      // the boxes from the record again.
      if (!sender->Checked()) {
        SyncRadios();
        return;
      }
      mEditor.WriteKind(b);
      KindChanged();
    };
    mKinds[b] = radio;
  }
  AddCheck(page, GRAD_CTL_FITTO, "Fit To", 6, 128, 80);
  AddCheck(page, GRAD_CTL_TIETO, "Tie To", 96, 128, 80);
  const struct {
    eGradControl control;
    const char* label;
  } spins[] = {{GRAD_CTL_D1, "D1"}, {GRAD_CTL_D2, "D2"}, {GRAD_CTL_ALPHA, "Transparency"}, {GRAD_CTL_STEPS, "Steps"}};
  int32_t y = 152;
  // Four rows of 28 pixels take y from 152 to 264, where the flip button follows.
  for (const auto& s : spins) {
    dialog_label(page, s.label, 6, y + 4, 90);
    AddSpin(page, s.control, 96, y);
    y += 28;
  }
  mFlip = new QPushButton(grad_flip_caption(mEditor.Working()->kind), page);
  mFlip->setGeometry(6, y + 2, 176, 26);
  connect(mFlip, &QPushButton::clicked, this, [this] { FlipOrChooseImage(); });
  y += 32;
  const char* patterns[3] = {"None", "Repeat", "Reflect"};
  for (int32_t p = 0; p < 3; ++p) {
    mPatterns[p] = dialog_check(page, patterns[p], 6 + p * 60, y, 60, true);
    // p is stored as the pattern value itself, so the order of the captions fixes what 0, 1 and 2
    // mean. SyncRadios clears the other two.
    mPatterns[p]->OnClick = [this, p](TQLNCheckBox* sender) {
      if (mGuard || !sender->Checked()) return;
      Changed(mEditor.Write(GRAD_CTL_PATT, p));
      SyncRadios();
    };
  }
  y += 24;
  AddCheck(page, GRAD_CTL_STOO, "& Stops Too, max:", 6, y + 4, 118);
  AddSpin(page, GRAD_CTL_MAXS, 124, y)->setFixedWidth(58);
  mSpins[GRAD_CTL_MAXS]->setToolTip("A maximum of Color Stops to randomize");
}

void TFormGradient::BuildDistortionPage(QWidget* page) {
  AddCheck(page, GRAD_CTL_DUSE, "Use Gradient Distortion ", 6, 6, 176);
  const char* kinds[4] = {"Wave", "Swirl", "Wave and Swirl", "Swirl and Wave"};
  // The rows come out at y = 32 for d = 0 and 1, 32 + 1 * 22 = 54 for d = 2 and 32 + 2 * 22 = 76
  // for d = 3.
  for (int32_t d = 0; d < 4; ++d) {
    // "Wave" and "Swirl" side by side, the two long captions a row each.
    mDistortions[d] = dialog_check(page, kinds[d], d == 1 ? 92 : 6, 32 + (d < 2 ? 0 : d - 1) * 22, d < 2 ? 84 : 176, true);
    mDistortions[d]->OnClick = [this, d](TQLNCheckBox* sender) {
      if (mGuard || !sender->Checked()) return;
      Changed(mEditor.Write(GRAD_CTL_DIST, d));
      SyncRadios();
    };
  }
  int32_t y = 102;
  // GRAD_CTL_COUNT in the use column marks a row without a +/- line. The two centers take one line
  // each and the other three rows two, so y runs from 102 over eight lines of 26 to 310.
  const struct {
    const char* label;
    eGradControl value, use, step;
  } rows[] = {{"Center X", GRAD_CTL_DSCX, GRAD_CTL_COUNT, GRAD_CTL_COUNT},
              {"Center Y", GRAD_CTL_DSCY, GRAD_CTL_COUNT, GRAD_CTL_COUNT},
              {"Period", GRAD_CTL_DSPE, GRAD_CTL_DXPE, GRAD_CTL_DIPE},
              {"Amplitude", GRAD_CTL_DSAM, GRAD_CTL_DXAM, GRAD_CTL_DIAM},
              {"Phase", GRAD_CTL_DSPH, GRAD_CTL_DXPH, GRAD_CTL_DIPH}};
  for (const auto& r : rows) {
    dialog_label(page, r.label, 6, y + 4, 90);
    AddSpin(page, r.value, 96, y);
    y += 26;
    if (r.use != GRAD_CTL_COUNT) {
      AddCheck(page, r.use, "+/-", 40, y + 4, 52);
      AddSpin(page, r.step, 96, y);
      y += 26;
    }
  }
  mAnimate = dialog_check(page, "Animate At (ms)", 6, y + 4, 120);
  // The editor's animation starts before the timer, whose interval comes from the editor.
  // LoadControls stops both as well, so a gradient load, a reset or a drag in the transform view
  // ends a running animation.
  mAnimate->OnClick = [this](TQLNCheckBox* sender) {
    if (mGuard) return;
    if (sender->Checked()) {
      mEditor.StartAnimation();
      mTimer->start(mEditor.AnimationInterval());
    } else {
      mEditor.StopAnimation();
      mTimer->stop();
    }
  };
  AddSpin(page, GRAD_CTL_DSMS, 126, y)->setFixedWidth(56);
  // This replaces the handler from AddSpin, because the interval has to reach the timer as well as
  // the editor. setInterval changes a running timer and does not start a stopped one.
  mSpins[GRAD_CTL_DSMS]->OnChange = [this](TSpinEditGauge* sender) {
    if (mGuard) return;
    mEditor.Write(GRAD_CTL_DSMS, sender->Value());
    mTimer->setInterval(mEditor.AnimationInterval());
  };
}

void TFormGradient::BuildTransformPage(QWidget* page) {
  const struct {
    const char* label;
    eGradControl control;
  } rows[] = {{"Offset X", GRAD_CTL_OFSX}, {"Offset Y", GRAD_CTL_OFSY}, {"Widening", GRAD_CTL_SZDX},
              {"Heightening", GRAD_CTL_SZDY}, {"Skew X", GRAD_CTL_SKWX}, {"Skew Y", GRAD_CTL_SKWY},
              {"Rotation Angle", GRAD_CTL_RANG}, {"Focus X", GRAD_CTL_FX}, {"Focus Y", GRAD_CTL_FY}};
  int32_t y = 6;
  // focus counts the slots filled in mFocusWidgets: label and spin of Focus X, then of Focus Y,
  // four in all. KindChanged shows or hides them together.
  int32_t focus = 0;
  for (const auto& r : rows) {
    QLabel* label = dialog_label(page, r.label, 6, y + 4, 90);
    TSpinEditGauge* spin = AddSpin(page, r.control, 96, y);
    if (r.control == GRAD_CTL_FX || r.control == GRAD_CTL_FY) {
      mFocusWidgets[focus++] = label;
      mFocusWidgets[focus++] = spin;
    }
    y += 30;
  }
  auto* reset = new QPushButton("Reset", page);
  reset->setGeometry(96, y + 2, 86, 26);
  connect(reset, &QPushButton::clicked, this, [this] { ResetTransformation(); });
}

void TFormGradient::BuildPreviewPage(QWidget* page) {
  // The scenes on this page are each made before their control, which is given a bare pointer; the
  // form keeps the ownership.
  mTranScene = std::make_unique<TGradTranScene>();
  mTran = new TGradTranControl(page, mTranScene.get());
  mTran->setGeometry(4, 4, 202, 202);
  // A drag does not go through the spins, so LoadControls sets them again from the working
  // gradient.
  mTran->OnDragged = [this](uint8_t) {
    LoadControls();
    Changed(GRAD_REPAINT_PREVIEW);
  };
  mTran->OnReset = [this] { ResetTransformation(); };
  mViewScene = std::make_unique<TGradViewScene>();
  mView = new TGradViewControl(page, mViewScene.get());
  mView->setGeometry(212, 4, 202, 202);
  mRampScene = std::make_unique<TGradRampScene>();
  mRamp = new TGradRampControl(page, mRampScene.get());
  mRamp->setGeometry(4, 216, 410, 40);
  mRamp->OnStopsChanged = [this] { Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_RAMP); };
}

void TFormGradient::BuildLibraryPage(QWidget* page) {
  mLibraryHeading = new TQLNHeading(page);
  mLibraryHeading->setGeometry(0, 0, 419, 26);
  mLibraryHeading->SetFullHeight(true);
  mLibraryHeading->SetFontSize(8);
  mLibraryHeading->SetCaptionText("Select Existing Folder ...");
  // The handler reads mFolderMenu when clicked, so it may be installed before BuildFolderMenu
  // creates the menu further down.
  mFolderTool = mLibraryHeading->AddTool("..\\edit_folder.png", "Browse Library Folder", [this](TQLNHeading* heading) {
    // Below the heading, 20 pixels left of the pointer.
    mFolderMenu->popup(QPoint(QCursor::pos().x() - 20, heading->mapToGlobal(QPoint(0, heading->height())).y()));
  });
  mDeleteTool = mLibraryHeading->AddTool("..\\edit_del.png", "Delete Selected Gradients", [this](TQLNHeading*) { DeleteItems(); });
  // The size menu works on the two settings behind these pointers, so without both there is
  // neither tool nor menu.
  if (mSettings.thumb_kind && mSettings.thumb_size) {
    mSizeTool = mLibraryHeading->AddTool("..\\edit_size.png", "Set Size of Thumbnails", [this](TQLNHeading* heading) {
      // Below the heading, its right edge at the pointer.
      mSizeMenu->popup(QPoint(QCursor::pos().x() - mSizeMenu->sizeHint().width(),
                              heading->mapToGlobal(QPoint(0, heading->height())).y()));
    });
    BuildSizeMenu();
  }
  mLoadTool = mLibraryHeading->AddTool("..\\edit_open.png", "Load Gradient", [this](TQLNHeading*) { LoadLibraryItem(); });
  BuildFolderMenu();
  mTree = new QTreeWidget(page);
  mTree->setGeometry(4, 30, 120, 320);
  mTree->setHeaderLabel("Items");
  // FillTreeItem has already given the expanded item its children; this step gives those children
  // theirs, so that the ones with contents show an expand arrow. Expanding a root with folders A
  // and B, for instance, fills in what lies directly below A and B. Children that already have
  // items are passed over, which prevents duplicates when an item is opened again.
  connect(mTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    auto* node = static_cast<rGradLibNode*>(item->data(0, Qt::UserRole).value<void*>());
    for (int32_t i = 0; i < item->childCount(); ++i) {
      QTreeWidgetItem* child = item->child(i);
      if (child->childCount() == 0) FillTreeItem(child, node ? node->Child(i) : nullptr);
    }
  });
  connect(mTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    // The item is null when nothing is current, as can happen when the tree is emptied.
    if (!item || !mLibrary) return;
    ListFolder(mLibrary->Folder(static_cast<rGradLibNode*>(item->data(0, Qt::UserRole).value<void*>())));
  });
  mThumbScene = std::make_unique<TThumbScene>();
  mBrowser = new TThumbControl(page, mThumbScene.get());
  mBrowser->setGeometry(128, 30, 288, 320);
  mBrowser->SetOnDoubleClick([this](TThumbControl*) { LoadLibraryItem(); });
  if (mSettings.thumb_kind && mSettings.thumb_size)
    mBrowser->SetThumbSize(gradient_thumb_size(*mSettings.thumb_kind, *mSettings.thumb_size));
  mBrowser->installEventFilter(this);
  // Comes last because it reads mBrowser and the tools created above.
  UpdateLibraryTools();
}

void TFormGradient::BuildFolderMenu() {
  // The images come before the painter that takes a bare pointer to them, and the painter before
  // the menu entries that use it.
  mImages = std::make_unique<cMenuImages>();
  mImages->Add(cnGradImageOpenDir, "..\\edit_opendir.png", 0);
  mImages->Add(cnGradImageTree, "..\\edit_tree.png", 0);
  mPainter = std::make_unique<cCustomDraw>(mImages.get());
  mFolderMenu = new QMenu(this);
  menu_popup_track(mFolderMenu);
  QAction* browse = mFolderMenu->addAction("Browse Folder");
  menu_action_picture(browse, mPainter.get(), cnGradImageTree);
  connect(browse, &QAction::triggered, this, [this] { BrowseLibraryFolder(); });
  QAction* open = mFolderMenu->addAction("Open Library Folder");
  menu_action_picture(open, mPainter.get(), cnGradImageOpenDir);
  connect(open, &QAction::triggered, this, [this] {
    // An unset or empty library path falls back to the current folder.
    const std::string folder = mSettings.path_glib && !mSettings.path_glib->empty() ? *mSettings.path_glib : ".";
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));  // a failure is ignored
  });
}

void TFormGradient::BuildSizeMenu() {
  // The callback reads kind and size when it is called, not when the menu is built, so it applies
  // what the settings hold by then.
  mSizeMenu = thumb_size_menu_create(this, mSettings.thumb_kind, mSettings.thumb_size,
                                     [this] { thumb_size_apply(*mBrowser, *mSettings.thumb_kind, *mSettings.thumb_size); });
}

// ---- filling and repainting ----

void TFormGradient::PointViews() {
  // The constructor, NewGradient and LoadInto come here so that all three scenes draw from the
  // gradient mEditor holds at that moment.
  rGradient* g = mEditor.Working();
  mViewScene->SetGradient(g);
  mTranScene->SetGradient(g);
  mRampScene->SetGradient(g);
}

// Fills the registered spins and check boxes from mEditor. One index covers both arrays, so a
// control has a null slot where it has no widget of that sort, and the loop skips it. The
// animation is switched off on the way, and KindChanged brings the controls that depend on the
// kind and two of the views up to date.
void TFormGradient::LoadControls() {
  cDialogGuard hold(&mGuard);
  const rGradient& g = *mEditor.Working();
  for (int32_t c = 0; c < GRAD_CTL_COUNT; ++c) {
    const auto control = eGradControl(c);
    if (mSpins[c]) mSpins[c]->SetValue(mEditor.Value(control));
    if (mChecks[c]) mChecks[c]->SetChecked(mEditor.Value(control) != 0);
  }
  (void)g;
  SyncRadios();
  mAnimate->SetChecked(false);
  mTimer->stop();
  mEditor.StopAnimation();
  KindChanged();
}

// Our radio buttons do not exclude each other: each group follows the record.
void TFormGradient::SyncRadios() {
  // At most one box per group ends up checked, since each is compared with a single value. The
  // guard keeps SetChecked from reaching the radios' handlers as a new choice.
  cDialogGuard hold(&mGuard);
  const int32_t kind = grad_kind_button(mEditor.Working()->kind);
  for (int32_t b = 0; b < cnGradKindButtons; ++b) mKinds[b]->SetChecked(b == kind);
  for (int32_t p = 0; p < 3; ++p) mPatterns[p]->SetChecked(mEditor.Value(GRAD_CTL_PATT) == p);
  for (int32_t d = 0; d < 4; ++d) mDistortions[d]->SetChecked(mEditor.Value(GRAD_CTL_DIST) == d);
}

// Shows the focus rows just for the kinds that grad_focus_visible accepts and gives the flip
// button a fitting caption, as that button does different work for a bitmap gradient. The ramp is
// not repainted here; NewGradient and LoadInto, which replace the stops, ask for that themselves.
void TFormGradient::KindChanged() {
  SyncRadios();
  const uint8_t kind = mEditor.Working()->kind;
  for (QWidget* w : mFocusWidgets)
    if (w) w->setVisible(grad_focus_visible(kind));
  mFlip->setText(grad_flip_caption(kind));
  Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_TRANSFORM);
}

// repaint is a set of bits, so one call can redraw several views; 0 redraws none.
void TFormGradient::Changed(uint8_t repaint) {
  if (repaint & GRAD_REPAINT_PREVIEW) mViewScene->Invalidate(true, 0, 0);
  if (repaint & GRAD_REPAINT_TRANSFORM) mTranScene->Invalidate(true, 0, 0);
  if (repaint & GRAD_REPAINT_RAMP) mRampScene->Invalidate(true, 0, 0);
}

// Has to follow each randomize, undo or redo, because these change what can still be undone or
// redone.
void TFormGradient::UpdateTools() {
  mHeading->SetToolEnabled(mUndo, mEditor.UndoEnabled());
  mHeading->SetToolEnabled(mRedo, mEditor.RedoEnabled());
}

// Deleting, sizing and loading need an item.
void TFormGradient::UpdateLibraryTools() {
  // The count is that of the folder listed now, so this has to run after the browser's Reload, as
  // it does in ListFolder.
  const bool items = mBrowser->Browser().Items().Count() > 0;
  for (rToolItem* tool : {mDeleteTool, mSizeTool, mLoadTool}) mLibraryHeading->SetToolEnabled(tool, items);
}

// ---- commands ----

void TFormGradient::Apply() {
  // With the library page in front, Apply means its current item: that file is loaded first, and a
  // failed load leaves the dialog open. The name is copied beforehand, so loading does not depend
  // on the browser's item.
  const bool library = mRightTabs->currentIndex() == 1 && mBrowser->Current();
  const std::string item = library ? mBrowser->Current()->file_name : std::string();
  // Without a caller's gradient there is nothing to apply to, and the dialog stays open.
  if (!mEditor.Caller()) return;
  if (library && !LoadInto(item)) return;
  if (mEditor.Apply() == cnGradientApplied) done(cnGradientApplied);
}

// Qt sends the title bar's close button here too, so Cancel, Escape and closing the window end
// with the same code.
void TFormGradient::reject() { done(cnGradientCancelled); }

// The gradient is not touched here; the caller learns of the discard from the result of exec.
void TFormGradient::Discard() {
  if (Confirm("Confirmation", "Do You wish to discard the current gradient ?")) done(cnGradientDiscarded);
}

void TFormGradient::NewGradient() {
  if (!Confirm("Confirmation", "Do You wish to revert to the default gradient ?")) return;
  // New comes first, since the views and controls are then filled from the gradient it leaves.
  mEditor.New();
  PointViews();
  LoadControls();
  Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_TRANSFORM | GRAD_REPAINT_RAMP);
}

// Serves both the Reset button and the transform view's own reset. The nine fields are written
// directly, not through mEditor.Write, so DropRenderer is called by hand to keep a renderer made
// for the old values from being used again.
void TFormGradient::ResetTransformation() {
  if (!Confirm("Confirmation", "Do You wish to reset gradient's transformations ?")) return;
  rGradient& g = *mEditor.Working();
  g.fx = g.fy = g.ofsx = g.ofsy = g.skwx = g.skwy = g.szdx = g.szdy = g.rang = 0;
  g.DropRenderer();
  LoadControls();
  Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_TRANSFORM);
}

// The shared way in for gradient files from the Load button, the library and Apply. With Load Just
// Colors ticked, mEditor.Load is told to take the color ramp only. On failure the error is shown
// and the views and controls are left alone.
bool TFormGradient::LoadInto(const std::string& file) {
  if (!mEditor.Load(file, mJustColors->Checked())) {
    ShowError(cnGradientCantLoad, gradient_cant_load_text(file));
    return false;
  }
  PointViews();
  LoadControls();
  Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_TRANSFORM | GRAD_REPAINT_RAMP);
  return true;
}

void TFormGradient::LoadFile() {
  // The dummy takes the remembered folder when the settings have no place for it, so the code
  // below needs no further null tests.
  std::string dummy;
  std::string& path_grad = mSettings.path_grad ? *mSettings.path_grad : dummy;
  const std::string start = gradient_start_folder(path_grad, mSettings.data_folder);
  std::string filter = "Quellon Gradient (*.Gradient *.gradient)";
  if (mJustColors->Checked()) filter += ";;Gradient Stops from SVG (*.svg *.SVG)";
  const std::string file = AskPath(GRAD_ASK_OPEN, "Load Quellon Gradient ...", start, filter);
  if (file.empty()) return;
  // Remembered before loading, so the folder is kept even when the file cannot be loaded.
  gradient_remember_folder(path_grad, file);
  bool loaded = false;
  const cFileName name(file);
  // An SVG file supplies color stops and nothing else, so it is accepted just while Load Just
  // Colors is ticked; ".svg" and ".SVG" both match. The import works on the current gradient in
  // place, so the scenes need no new pointer, only a repaint.
  if (mJustColors->Checked() && strcasecmp(name.Extension().c_str(), ".svg") == 0) {
    loaded = gradient_svg_import(file, mEditor.Working());
    Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_RAMP);
  } else {
    loaded = LoadInto(gradient_file_name(file));
  }
  // A successful load brings the preview page forward; after a failure the library stays in front.
  if (loaded && mRightTabs->currentIndex() == 1) {
    mRightTabs->setCurrentIndex(0);
    LoadControls();
  }
}

void TFormGradient::SaveFile() {
  std::string dummy;
  std::string& path_grad = mSettings.path_grad ? *mSettings.path_grad : dummy;
  const std::string start = gradient_start_folder(path_grad, mSettings.data_folder);
  // The start folder is joined to the name without a separator, so it has to end with one. The
  // proposed name is worked out from that same folder.
  const std::string proposed = start + gradient_proposed_name(start) + std::string(cnGradientExtension);
  const std::string chosen = AskPath(GRAD_ASK_SAVE, "Save Quellon Gradient ...", proposed, "Quellon Gradient (*.Gradient)");
  if (chosen.empty()) return;
  const std::string file = gradient_file_name(chosen);
  gradient_remember_folder(path_grad, file);
  if (!gradient_document_write(file, mEditor.Working())) {
    ShowError(cnGradientCantSave, gradient_cant_save_text(file));
    return;
  }
  // The library is read again so that a file saved into its folder is listed. The tree goes back
  // to its root in the process.
  SetUpLibrary();
}

void TFormGradient::FlipOrChooseImage() {
  rGradient& g = *mEditor.Working();
  // Kinds other than the bitmap just turn their flip on or off: flips of 0 becomes 1, anything
  // else becomes 0.
  if (g.kind != GRADIENT_BITMAP) {
    g.flips = g.flips ? 0 : 1;
    g.DropRenderer();
    Changed(GRAD_REPAINT_PREVIEW | GRAD_REPAINT_RAMP);
    return;
  }
  const std::string start =
      gradient_image_start_folder(mSettings.path_imgs ? *mSettings.path_imgs : std::string(), g.bmpfn, mSettings.data_folder);
  const std::string file = AskPath(GRAD_ASK_OPEN, "Bitmap for Gradient", start,
                                   "JPG, JPEG, PNG, JNG - Image Files (*.jpg *.jpeg *.png *.jng *.JPG *.JPEG *.PNG *.JNG)");
  if (file.empty()) return;
  if (mSettings.path_imgs) gradient_remember_folder(*mSettings.path_imgs, file);
  g.bmpfn = file;
  // The cached picture belongs to the previous file; left in place, it could still be drawn under
  // the new name.
  g.bitmap_cache.reset();
  g.DropRenderer();
  Changed(GRAD_REPAINT_PREVIEW);
}

void TFormGradient::BrowseLibraryFolder() {
  const std::string current = mSettings.path_glib ? *mSettings.path_glib : std::string();
  const std::string chosen = AskPath(GRAD_ASK_FOLDER, "Select Library Folder Path ...", current, "");
  // An empty path means the folder dialog was cancelled, and without path_glib there is nowhere to
  // keep the choice.
  if (chosen.empty() || !mSettings.path_glib) return;
  // The same folder chosen again is left alone, which spares rebuilding the tree and the
  // thumbnails.
  if (!gradient_folder_differs(chosen, current)) return;
  *mSettings.path_glib = gradient_with_slash(chosen);
  SetUpLibrary();
}

void TFormGradient::LoadLibraryItem() {
  // There may be no current item, for example on a double click in an empty folder.
  if (!mBrowser->Current()) return;
  if (LoadInto(mBrowser->Current()->file_name)) mRightTabs->setCurrentIndex(0);
}

// ---- the library ----

void TFormGradient::SetUpLibrary() {
  // Rebuilds tree and thumbnails from the library path: shortly after showing, after a save and
  // after a change of folder. The two local strings take the place of settings the caller did not
  // supply.
  std::string grad_dummy, glib_dummy;
  std::string& path_grad = mSettings.path_grad ? *mSettings.path_grad : grad_dummy;
  std::string& path_glib = mSettings.path_glib ? *mSettings.path_glib : glib_dummy;
  const bool exists = gradient_library_folders(path_grad, path_glib, mSettings.data_folder);
  // The tree is emptied before Reset, because its items carry bare pointers to library nodes that
  // must not be followed once the library is rebuilt.
  mTree->clear();
  if (!mLibrary) mLibrary = std::make_unique<cGradientLibraryTree>();
  mLibrary->Reset(exists ? path_glib : std::string());
  // Without a folder or a root node the page is emptied and its tools are disabled, so nothing of
  // an earlier library stays on view.
  if (!exists || !mLibrary->Root()) {
    mLibraryHeading->SetCaptionText("Select Existing Folder ...");
    mBrowser->ClearViews();
    mBrowser->Reload();
    UpdateLibraryTools();
    return;
  }
  mLibraryHeading->SetCaptionText(path_glib);
  // A null node asks for the library's root folder; DeleteItems passes one too when no tree item
  // is current.
  ListFolder(mLibrary->Folder(nullptr));
  auto* root = new QTreeWidgetItem(mTree);
  // The item gets its node before it becomes current or is expanded, because the handlers for both
  // read the node from the item.
  FillTreeItem(root, mLibrary->Root());
  mTree->setCurrentItem(root);
  root->setExpanded(true);
}

// Gives an item its name, its node and one level of children. A null node leaves the item as it
// is.
void TFormGradient::FillTreeItem(QTreeWidgetItem* item, rGradLibNode* node) {
  if (!node) return;
  item->setText(0, QString::fromStdString(node->name));
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
  // One placeholder level: a node's children are made when it is expanded.
  for (int32_t i = 0; i < node->ChildCount(); ++i) {
    // Children are added in the order of the node's own, since the itemExpanded handler later
    // matches the two by index. A missing child node still gets an item, with an empty name, which
    // keeps the positions equal.
    auto* child = new QTreeWidgetItem(item);
    rGradLibNode* sub = node->Child(i);
    child->setText(0, QString::fromStdString(sub ? sub->name : std::string()));
    child->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(sub)));
  }
}

// Replaces the browser's views with a single one for the gradient files of the folder, their
// pictures drawn by gradient_thumb_paint. Reload has to come after AddView, and the tools after
// Reload, since they depend on the item count.
void TFormGradient::ListFolder(const std::string& folder) {
  mBrowser->ClearViews();
  mBrowser->AddView(gradient_with_slash(folder) + std::string(cnGradientMask), "", THUMB_KIND_PAINTED,
                    gradient_thumb_paint);
  mBrowser->Reload();
  UpdateLibraryTools();
}

// The first switch to the library draws every thumbnail of its folder: the wait window
// stands until the page has painted.
void TFormGradient::LibraryShown() {
  // The counter is 0 at the first switch and is raised by the test itself, so later switches
  // return here.
  if (mLibrarySwitches++ > 0) return;
  std::unique_ptr<QWidget> wait = ShowWait(cnGradLibraryWait);
  // repaint paints at once, where update would only queue the work; the wait window goes when wait
  // leaves scope just after.
  mRightTabs->repaint();
}

// Selected items take precedence over the current one; with neither, yes stays false and nothing
// is removed. The folder is listed again after the job whatever its outcome, as a run that was
// cancelled or failed may already have removed some files.
void TFormGradient::DeleteItems() {
  cThumbBrowser& browser = mBrowser->Browser();
  const int32_t selected = browser.SelectedCount();
  std::string keep;
  bool yes = false;
  if (selected > 0) {
    yes = Confirm("Delete Items ?", "Do you wish to delete the selected library items ?~(p)~<ct=Green>" +
                                        std::to_string(selected) + " items selected~>");
  } else if (browser.Current()) {
    // The neighbour's name is taken while the item to be deleted is still in the list. Once the
    // folder is listed again, SelectByName uses it to put the selection near the old place.
    keep = gradient_library_neighbour(browser);
    yes = Confirm("Delete Item ?",
                  "Do you wish to delete the current library item ?~(p)~<ct=Green>" + browser.Current()->caption + "~>");
  }
  if (!yes) return;
  auto job = make_worker<cVLibRemove>(browser.Current(), browser.Items());
  RunJob(job.get());
  std::string error;
  if (job->State() == JOB_FAILED) job->GetErrorText(errRunTime, error);
  // A cancelled job fails without a text: nothing to report.
  if (!error.empty()) ShowError("Remove Failure", error);
  QTreeWidgetItem* node = mTree->currentItem();
  ListFolder(mLibrary ? mLibrary->Folder(node ? static_cast<rGradLibNode*>(node->data(0, Qt::UserRole).value<void*>())
                                              : nullptr)
                      : std::string());
  if (!keep.empty()) mBrowser->SelectByName(keep);
  // Focus returns to the thumbnails, so the next keys go to the browser again.
  mBrowser->setFocus();
}

// custom counts only for GRADIENT_THUMB_CUSTOM and is clamped between cnThumbSizeMin and
// cnThumbSizeMax; the other kinds leave the stored size as it was.
void TFormGradient::SetThumbKind(uint8_t kind, int32_t custom) {
  if (!mSettings.thumb_kind || !mSettings.thumb_size) return;
  *mSettings.thumb_kind = kind;
  if (kind == GRADIENT_THUMB_CUSTOM) *mSettings.thumb_size = std::clamp(custom, cnThumbSizeMin, cnThumbSizeMax);
  thumb_size_apply(*mBrowser, kind, *mSettings.thumb_size);
}

// ---- window ----

void TFormGradient::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  for (TQLNHeading* heading : {mHeading, mLibraryHeading})
    heading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  // The controls are filled before the focus is chosen below, since that step looks for the
  // checked kind.
  LoadControls();
  UpdateTools();
  // Both saved coordinates have to be 0 or more; otherwise the window stays where the caller moved
  // it.
  if (mSettings.placement && mSettings.placement->x >= 0 && mSettings.placement->y >= 0)
    move(mSettings.placement->x, mSettings.placement->y);
  // The kind chosen under "Type" starts with the keys, never "Discard" or "New".
  QWidget* first = mKinds[0];
  for (TQLNCheckBox* kind : mKinds)
    if (kind->Checked()) first = kind;
  tool_dialog_keyboard_on_show(this, first);
  // Reading the library waits 100 ms, so the window can appear first. With this as the context, Qt
  // drops the call if the form is destroyed before then.
  QTimer::singleShot(100, this, [this] { SetUpLibrary(); });
}

void TFormGradient::hideEvent(QHideEvent* event) {
  // No ticks run while the window is hidden. If it is shown again, LoadControls unticks the
  // animation box, so box and timer still agree.
  mTimer->stop();
  if (mSettings.placement) {
    mSettings.placement->x = x();
    mSettings.placement->y = y();
  }
  QDialog::hideEvent(event);
}

void TFormGradient::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  // Enter presses a focused button and nothing else: a spin edit applies its typed value
  // itself.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The event ends here because QDialog would answer Enter by clicking its default button,
    // whichever control has the focus.
    dialog_button_return(focusWidget(), event);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFormGradient::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mBrowser && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A code of 0 means the browser has no use for the key, which then takes its normal way. For
    // the others, returning true keeps the key from being handled a second time.
    const int32_t code = thumb_key_code(key->key(), key->modifiers() & Qt::KeypadModifier);
    if (code != 0) {
      mBrowser->KeyDown(code);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Blocks until the dialog closes and returns cnGradientApplied, cnGradientCancelled or
// cnGradientDiscarded. The given x and y hold only while the settings have no saved position,
// because showEvent otherwise moves the window there.
int32_t gradient_editor_open(rGradient& gradient, int32_t x, int32_t y, rCaptureCommons& settings) {
  TFormGradient form(nullptr, &gradient, gradient_form_settings(settings));
  form.move(x, y);
  return form.exec();
}
