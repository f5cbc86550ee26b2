#include "controls/dialogs/qln_form_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/jobs/qln_worker.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_codes.h"
#include "framework/richtext/zef_complex_text.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_heading.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"

using namespace qln_test;

namespace {

TFormDlg* shown_box() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = dynamic_cast<TFormDlg*>(widget); box && box->isVisible()) return box;
  return nullptr;
}

void press_escape(QWidget& widget) {
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&widget, &key);
}

// A box of the test's own kind and text (information, "Title", a short message); the
// options give the rest.
int32_t simple_box(rMessageBoxOptions options) {
  options.kind = 2;
  options.title = "Title";
  options.text = "A ~<b>message~> for the user.";
  return message_box(options);
}

// The progress box of a job: Cancel only, centred.
int32_t saving_box(cWorker* job) {
  return message_box(
      {.kind = 4, .title = "Saving", .text = "Please wait.", .buttons = DLG_BIT_CANCEL, .position = 1, .job = job});
}

// A job that reports, then waits for the test's word or a stop.
class cBoxJob : public cWorker {
public:
  cBoxJob(bool progress, std::string title, bool ready) : mProgress(progress), mTitle(std::move(title)) {
    if (ready) SetState(JOB_READY);
  }
  void Run(TWorkerThread*) override {
    RunGuarded([this] {
      percent = 40;
      SetMessage("Saving the first part");
      percent = 70;
      SetMessage("Saving the second part");
      while (!finish.load()) {
        if (CheckStop()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  bool Abort(bool user_cancel) override {
    if (user_cancel) cancelled = true;
    return cWorker::Abort(user_cancel);
  }
  bool HasProgress() const override { return mProgress; }
  int32_t GetProgress() const override { return percent.load(); }
  void GetProgressTitle(std::string& text) const override { text = mTitle; }

  std::atomic<int32_t> percent{0};
  std::atomic<bool> finish{false};
  std::atomic<bool> cancelled{false};

private:
  bool mProgress;
  std::string mTitle;
};

std::string caption_of(TFormDlg& box) { return box.Heading()->HeadingScene().caption_text; }

}  // namespace

TEST(MessageBox, ResultsOfButtonsKeysAndCustomHandlers) {
  struct rCase {
    const char* name;
    std::function<void(TFormDlg&)> act;
    int32_t result;
  };
  const std::vector<rCase> cases = {
      {"Yes", [](TFormDlg& b) { b.Button(DLG_YES)->click(); }, 6},
      {"No", [](TFormDlg& b) { b.Button(DLG_NO)->click(); }, 7},
      {"OK", [](TFormDlg& b) { b.Button(DLG_OK)->click(); }, 1},
      {"Cancel", [](TFormDlg& b) { b.Button(DLG_CANCEL)->click(); }, 2},
      {"Escape", [](TFormDlg& b) { press_escape(b); }, 2},
      {"the window's close button", [](TFormDlg& b) { b.close(); }, 2},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    answer<TFormDlg>(c.act);
    EXPECT_EQ(simple_box({.buttons = 15, .position = 1}), c.result);
  }
  // A custom handler closes the box with a value above 0 only.
  for (int32_t value : {100, 0}) {
    SCOPED_TRACE(value);
    bool open_after_click = false;
    cButton* chain = cButton::Create(DLG_OK, "Apply", 7, nullptr, [value](TFormDlg* box) { box->SetResult(value); });
    answer<TFormDlg>([&](TFormDlg& box) {
      EXPECT_EQ(box.Button(DLG_OK)->text().toStdString(), "Apply");
      box.Button(DLG_OK)->click();
      open_after_click = box.isVisible();
      if (open_after_click) press_escape(box);
    });
    EXPECT_EQ(simple_box({.buttons = DLG_BIT_OK | DLG_BIT_CANCEL, .position = 1, .chain = chain}),
              value > 0 ? value : 2);
    EXPECT_EQ(open_after_click, value == 0);
  }
}

// Input that comes in the pass of events that ends the box reaches no window before the
// caller's code after the box has run; afterwards it is delivered again.
TEST(MessageBox, InputInThePassThatEndsTheBoxIsDropped) {
  struct cKeys : QWidget {
    int32_t presses = 0;
    void keyPressEvent(QKeyEvent*) override { ++presses; }
  } owner;
  const auto press_a = [&owner] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&owner, &key);
  };
  int32_t during = -1;
  answer<TFormDlg>([&](TFormDlg& box) {
    box.Button(DLG_YES)->click();
    press_a();
    during = owner.presses;
  });
  EXPECT_EQ(simple_box({.buttons = DLG_BIT_YES | DLG_BIT_NO, .position = 1}), 6);
  EXPECT_EQ(during, 0);
  press_a();
  EXPECT_EQ(owner.presses, 1);
}

// Return and keypad Enter press the default button the caller named (the focused one), from
// the button or from the text; once the focus moved to another button they press that one;
// Space presses the focused button; Escape cancels whatever the default.
TEST(MessageBox, KeysPressTheDefaultButton) {
  struct rDefault {
    const char* name;
    uint16_t buttons;
    int32_t default_result;
    int32_t result;  // of the default button
  };
  const rDefault defaults[] = {
      {"all four, default Yes", 15, DLG_RESULT_YES, DLG_RESULT_YES},
      {"all four, default No", 15, DLG_RESULT_NO, DLG_RESULT_NO},
      {"all four, default OK", 15, DLG_RESULT_OK, DLG_RESULT_OK},
      {"all four, no default: the rightmost, Cancel", 15, 0, DLG_RESULT_CANCEL},
      {"Yes and No, no default: No", DLG_BIT_YES | DLG_BIT_NO, 0, DLG_RESULT_NO},
      {"OK alone", DLG_BIT_OK, DLG_RESULT_YES, DLG_RESULT_OK},
      {"Yes and Cancel, default Yes", DLG_BIT_YES | DLG_BIT_CANCEL, DLG_RESULT_YES, DLG_RESULT_YES},
  };
  struct rKey {
    const char* name;
    std::function<void(TFormDlg&)> press;
    bool default_result;  // else Cancel (2)
  };
  const rKey keys[] = {
      {"Return", [](TFormDlg& b) { key_stroke(focus_of(b), Qt::Key_Return); }, true},
      {"keypad Enter", [](TFormDlg& b) { key_stroke(focus_of(b), Qt::Key_Enter, Qt::KeypadModifier); }, true},
      {"Space", [](TFormDlg& b) { key_stroke(focus_of(b), Qt::Key_Space, Qt::NoModifier, " "); }, true},
      {"Escape", [](TFormDlg& b) { key_stroke(focus_of(b), Qt::Key_Escape); }, false},
      {"Return on the text",
       [](TFormDlg& b) {
         b.InfoControl()->setFocus(Qt::TabFocusReason);
         key_stroke(b.InfoControl(), Qt::Key_Return);
       },
       true},
      {"keypad Enter on the text",
       [](TFormDlg& b) {
         b.InfoControl()->setFocus(Qt::TabFocusReason);
         key_stroke(b.InfoControl(), Qt::Key_Enter, Qt::KeypadModifier);
       },
       true},
  };
  for (const rDefault& d : defaults) {
    for (const rKey& k : keys) {
      SCOPED_TRACE(std::string(d.name) + ", " + k.name);
      bool focus_on_default = false;
      answer<TFormDlg>([&](TFormDlg& box) {
        focus_on_default = box.focusWidget() != nullptr && box.focusWidget() == box.FocusControl() &&
                           box.FocusControl() == box.DefaultButton();
        k.press(box);
        if (box.isVisible()) press_escape(box);  // the key did nothing: end the run
      });
      EXPECT_EQ(simple_box({.buttons = d.buttons, .position = 1, .default_result = d.default_result}),
                k.default_result ? d.result : DLG_RESULT_CANCEL);
      EXPECT_TRUE(focus_on_default);
    }
  }
  // Tabbed to another button, Return presses that one.
  for (const uint8_t id : {DLG_YES, DLG_NO, DLG_OK, DLG_CANCEL}) {
    SCOPED_TRACE(int(id));
    answer<TFormDlg>([id](TFormDlg& box) {
      box.Button(id)->setFocus(Qt::TabFocusReason);
      key_stroke(box.Button(id), Qt::Key_Return);
      if (box.isVisible()) press_escape(box);
    });
    const int32_t results[4] = {DLG_RESULT_YES, DLG_RESULT_NO, DLG_RESULT_OK, DLG_RESULT_CANCEL};
    EXPECT_EQ(simple_box({.buttons = 15, .position = 1, .default_result = DLG_RESULT_YES}), results[id]);
  }
}

// Each kind keeps the colour of its heading (an error does not look like a question) and
// its title stands out from every pixel of the band, 4.5:1 at least.
TEST(MessageBox, EachKindShowsItsOwnLegibleBand) {
  struct rKind {
    const char* name;
    uint8_t kind;
    std::function<bool(const rBandMeasure&)> hue;
  };
  const rKind kinds[] = {
      {"warning", 0, [](const rBandMeasure& m) { return m.mean_red > m.mean_blue + 60 && m.mean_green > m.mean_blue + 40; }},
      {"error", 1, [](const rBandMeasure& m) { return m.mean_red > m.mean_green + 40 && m.mean_red > m.mean_blue + 40; }},
      {"information", 2, [](const rBandMeasure& m) { return m.mean_blue > m.mean_red + 30; }},
      {"confirmation", 3, [](const rBandMeasure& m) { return m.mean_green > m.mean_red && m.mean_green > m.mean_blue; }},
      {"custom", 4, [](const rBandMeasure& m) { return m.mean_blue > m.mean_red && m.mean_red > 120; }},
  };
  std::vector<rBandMeasure> bands;
  for (const rKind& k : kinds) {
    SCOPED_TRACE(k.name);
    rBandMeasure band;
    answer<TFormDlg>([&](TFormDlg& box) {
      EXPECT_FALSE(box.Heading()->HeadingScene().custom_gradient);
      band = measure_band(*box.Heading());
      box.Button(DLG_OK)->click();
    });
    message_box({.kind = k.kind, .title = "Title", .text = "Text", .position = 1});
    ASSERT_GT(band.pixels, 0);
    EXPECT_GE(band.worst_contrast, 4.5);
    EXPECT_TRUE(k.hue(band)) << band.mean_red << " " << band.mean_green << " " << band.mean_blue;
    bands.push_back(band);
  }
  for (size_t i = 0; i < bands.size(); ++i)
    for (size_t j = i + 1; j < bands.size(); ++j) {
      const double dr = bands[i].mean_red - bands[j].mean_red, dg = bands[i].mean_green - bands[j].mean_green,
                   db = bands[i].mean_blue - bands[j].mean_blue;
      EXPECT_GT(std::sqrt(dr * dr + dg * dg + db * db), 40) << kinds[i].name << " and " << kinds[j].name;
    }
}

TEST(MessageBox, ButtonsFocusSizesAndPlacement) {
  struct rCase {
    const char* name;
    uint16_t buttons;
    int32_t default_result;
    bool font_chain;
    int32_t width, height;
    int32_t focus;  // eDlgButtonId, -1 none: the text takes it (the heading takes none)
  };
  const std::vector<rCase> cases = {
      {"no buttons", 0, 0, false, 0, 0, -1},
      {"Yes and Cancel, default Yes", 9, 6, true, 0, 0, DLG_YES},
      {"Yes and Cancel, default 0", 9, 0, true, -5, -7, DLG_CANCEL},
      {"all four, default No", 15, 7, false, 500, 240, DLG_NO},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cButton* chain = c.font_chain ? cButton::CreateWithWidth(DLG_YES, "Yes, Set a new Font", 1, 140,
                                                             cButton::Create(DLG_CANCEL, "Cancel", 4, nullptr))
                                  : nullptr;
    answer<TFormDlg>([&](TFormDlg& box) {
      const int32_t w = c.width > 0 ? c.width : 450, h = c.height > 0 ? c.height : 200;
      EXPECT_EQ(box.width(), w);
      EXPECT_EQ(box.height(), h);
      QWidget* expected = c.focus < 0 ? nullptr : box.Button(uint8_t(c.focus));
      EXPECT_EQ(box.FocusControl(), c.focus < 0 ? box.findChild<QWidget*>("TextView") : expected);
      EXPECT_FALSE(box.Heading()->hasFocus());
      EXPECT_EQ(box.Heading()->focusPolicy(), Qt::NoFocus);
      // The focused button is the default one, which Return presses when the focus is on no
      // button; none is drawn as a default, so the focus is told from it.
      EXPECT_EQ(box.DefaultButton(), expected);
      for (uint8_t id = 0; id < 4; ++id) EXPECT_FALSE(box.Button(id)->isDefault()) << int(id);
      int32_t shown = 0;
      for (uint8_t id = 0; id < 4; ++id) shown += box.Button(id)->isVisibleTo(&box) ? 1 : 0;
      EXPECT_EQ(shown, __builtin_popcount(c.buttons));
      if (c.font_chain) {
        EXPECT_EQ(box.Button(DLG_CANCEL)->geometry().right() + 1, w - 15);
        EXPECT_EQ(box.Button(DLG_YES)->width(), 140);
        EXPECT_EQ(box.Button(DLG_YES)->geometry().right() + 1, box.Button(DLG_CANCEL)->x() - 7);
        EXPECT_EQ(box.Button(DLG_YES)->text().toStdString(), "Yes, Set a new Font");
      }
      box.reject();
    });
    EXPECT_EQ(simple_box({.buttons = c.buttons,
                          .width = c.width,
                          .height = c.height,
                          .position = 1,
                          .default_result = c.default_result,
                          .chain = chain}),
              2);
  }

  // Position 6 at (-1, -1): centred on the screen.
  answer<TFormDlg>([](TFormDlg& box) {
    const QRect frame = box.frameGeometry();
    const rScreenPoint at = window_move_onscreen_in(monitors_current(), frame.width(), frame.height(), -1, -1);
    // The frame's size is known only once the window shows: a few pixels either way.
    EXPECT_NEAR(box.x(), at.x, 4);
    EXPECT_NEAR(box.y(), at.y, 4);
    box.reject();
  });
  EXPECT_EQ(simple_box({.buttons = 4, .position = 6, .left = -1, .top = -1}), 2);
}

// The check box never runs under the buttons: with wide buttons the box grows.
TEST(MessageBox, TheDontShowBoxKeepsClearOfTheButtons) {
  struct rCase {
    const char* name;
    int32_t yes_width, no_width;
    int32_t width;
    bool grows;
  };
  const std::vector<rCase> cases = {
      {"room enough", 75, 75, 520, false},
      {"wide buttons", 170, 120, 520, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool dont_show = false;
    cButton* chain = cButton::CreateWithWidth(DLG_YES, "Yes, Allow Update Checks", 6, c.yes_width,
                                              cButton::CreateWithWidth(DLG_NO, "No Update Checks", 7, c.no_width, nullptr));
    answer<TFormDlg>([&](TFormDlg& box) {
      const QRect check(box.DontShow()->mapTo(&box, QPoint(0, 0)), box.DontShow()->sizeHint());
      const int32_t leftmost = std::min(box.Button(DLG_YES)->x(), box.Button(DLG_NO)->x());
      EXPECT_LE(check.right() + 1, leftmost);
      EXPECT_EQ(box.width() > c.width, c.grows);
      box.reject();
    });
    simple_box({.buttons = DLG_BIT_YES | DLG_BIT_NO, .width = c.width, .height = 340, .position = 1, .chain = chain,
                .dont_show = &dont_show});
  }
}

// A text taller than the box's room grows the box by what is missing, so it shows whole
// without a scroll bar; a text that fits keeps the box at its size.
TEST(MessageBox, ATallTextGrowsTheBoxToShowItWhole) {
  std::string paragraphs;
  for (int32_t i = 0; i < 6; ++i) paragraphs += "A sentence long enough to take two lines of the box's text.~(p)";
  struct rCase {
    const char* name;
    std::string text;
    bool grows;
  };
  const std::vector<rCase> cases = {{"one line", "Short.", false}, {"six paragraphs", paragraphs, true}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    answer<TFormDlg>([&](TFormDlg& box) {
      EXPECT_EQ(box.width(), 430);
      EXPECT_EQ(box.height() > 280, c.grows);
      EXPECT_FALSE(box.InfoControl()->VerticalBar().shown);
      EXPECT_LE(TInfoControl::cnLayerOffset + box.InfoScene()->GetContentHeight(), box.InfoControl()->height());
      box.reject();
    });
    message_box({.kind = 2, .title = "Title", .text = c.text, .buttons = DLG_BIT_OK, .width = 430, .height = 280,
                 .position = 1});
  }
}

TEST(MessageBox, TheDontShowBooleanIsWrittenOnClick) {
  bool dont_show = true;
  answer<TFormDlg>([&](TFormDlg& box) {
    ASSERT_TRUE(box.DontShow()->isVisibleTo(&box));
    EXPECT_TRUE(box.DontShow()->isChecked());
    box.DontShow()->click();
    EXPECT_FALSE(dont_show);
    box.DontShow()->click();
    EXPECT_TRUE(dont_show);
    box.DontShow()->click();
    box.Button(DLG_OK)->click();
  });
  EXPECT_EQ(simple_box({.buttons = 4, .position = 1, .dont_show = &dont_show}), 1);
  EXPECT_FALSE(dont_show);
  // Without an address there is no check box.
  answer<TFormDlg>([](TFormDlg& box) {
    EXPECT_FALSE(box.DontShow()->isVisibleTo(&box));
    box.reject();
  });
  simple_box({.buttons = 4, .position = 1});
  // A caller's own caption for the check box.
  answer<TFormDlg>([](TFormDlg& box) {
    EXPECT_EQ(box.DontShow()->text().toStdString(), "Don't ask next time ...");
    box.reject();
  });
  simple_box({.buttons = 4, .position = 1, .dont_show = &dont_show, .dont_show_caption = "Don't ask next time ..."});
}

TEST(MessageBox, AJobIsFollowedAndEndsTheBox) {
  struct rCase {
    const char* name;
    bool progress;
    std::string title;
    bool cancel;
    int32_t result;
    bool escape = false;  // Escape instead of Cancel
  };
  const std::vector<rCase> cases = {
      {"progress and title, ends", true, "shot-0001.png", false, 1},
      {"progress without title, ends", true, "", false, 1},
      {"no progress: the heading still follows", false, "ignored", false, 1},
      {"Cancel aborts with user cancel", true, "", true, 2},
      // The caller stops the job, and not as the user's cancel.
      {"Escape leaves the job running", true, "", false, 2, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto job = make_worker<cBoxJob>(c.progress, c.title, true);
    answer<TFormDlg>([&](TFormDlg& box) {
      EXPECT_TRUE(pump_until([&] { return caption_of(box) == "Saving the second part"; }));
      EXPECT_EQ(box.ProgressBar()->isVisibleTo(&box), c.progress);
      EXPECT_EQ(box.ProgressTitle()->isVisibleTo(&box), c.progress && !c.title.empty());
      if (c.progress) {
        EXPECT_EQ(box.ProgressBar()->value(), 70);
        // The bar 10 px above the bottom; the text above it, and the title between.
        const int32_t middle = box.height() - 42 - 39;
        EXPECT_EQ(box.ProgressBar()->geometry().bottom() + 1, middle - 10);
        const int32_t text_bottom = box.TextPanel()->geometry().bottom() + 1;
        if (c.title.empty()) {
          EXPECT_EQ(text_bottom + 10, box.ProgressBar()->y());
        } else {
          EXPECT_EQ(text_bottom + 15, box.ProgressTitle()->y());
          EXPECT_LT(box.ProgressTitle()->geometry().bottom(), box.ProgressBar()->y());
        }
      }
      if (c.progress && !c.title.empty()) {
        EXPECT_EQ(box.ProgressTitle()->text().toStdString(), c.title);
      }
      if (c.cancel) {
        box.Button(DLG_CANCEL)->click();
      } else if (c.escape) {
        press_escape(box);
      } else {
        job->finish = true;
      }
    });
    EXPECT_EQ(saving_box(job.get()), c.result);
    EXPECT_EQ(job->State() == JOB_RUNNING, c.escape);
    job->Abort(false);
    EXPECT_EQ(job->cancelled.load(), c.cancel);
    EXPECT_EQ(job->State(), c.cancel ? JOB_DONE : JOB_DONE);  // the job stops at the request
  }
}

TEST(MessageBox, ARefusedJobClosesTheBoxAndFailsWithAText) {
  auto job = make_worker<cBoxJob>(true, "", false);  // its set-up failed: JOB_NEW
  std::atomic<bool> answered{false};
  // Nothing to answer: the box closes by itself; a stuck box is closed by this guard.
  QTimer::singleShot(3000, qApp, [&] {
    if (TFormDlg* box = shown_box()) {
      answered = true;
      box->reject();
    }
  });
  EXPECT_EQ(saving_box(job.get()), 1);
  EXPECT_FALSE(answered.load());
  EXPECT_EQ(job->State(), JOB_FAILED);
  std::string text;
  job->GetErrorText(errRunTime, text);
  EXPECT_FALSE(text.empty());
}

TEST(MessageBox, NoProgressReachesAClosedBox) {
  for (const char* path : {"Escape", "close button", "Cancel"}) {
    SCOPED_TRACE(path);
    auto job = make_worker<cBoxJob>(true, "", true);
    answer<TFormDlg>([&](TFormDlg& box) {
      EXPECT_TRUE(pump_until([&] { return caption_of(box) == "Saving the second part"; }));
      // A value posted just before the box closes finds it gone.
      box.UpdateProgress(job.get());
      if (std::string(path) == "Escape") press_escape(box);
      if (std::string(path) == "close button") box.close();
      if (std::string(path) == "Cancel") box.Button(DLG_CANCEL)->click();
    });
    EXPECT_EQ(saving_box(job.get()), 2);
    pump(30);
    // The callbacks are gone: a late message reaches no box.
    job->SetMessage("late");
    pump(30);
    EXPECT_EQ(shown_box(), nullptr);
    job->Abort(false);
  }
}

TEST(MessageBox, ReadyMadeBoxes) {
  // An installed face: no box at all.
  bool shown = false;
  QTimer::singleShot(500, qApp, [&] {
    if (TFormDlg* box = shown_box()) {
      shown = true;
      box->reject();
    }
  });
  EXPECT_FALSE(missing_font_declined(nullptr, "DejaVu Sans", nullptr));
  pump(600);
  EXPECT_FALSE(shown);
  // A missing face asks; only Yes goes on to choose a font.
  struct rCase {
    uint8_t button;
    bool declined;
  };
  for (const rCase c : {rCase{DLG_YES, false}, rCase{DLG_CANCEL, true}}) {
    answer<TFormDlg>([&](TFormDlg& box) {
      EXPECT_EQ(caption_of(box), "Font not Installed");
      EXPECT_EQ(box.width(), 450);
      // At least its size: taller where the text needs it, whole.
      EXPECT_GE(box.height(), 280);
      EXPECT_FALSE(box.InfoControl()->VerticalBar().shown);
      EXPECT_EQ(box.FocusControl(), box.Button(DLG_YES));
      box.Button(c.button)->click();
    });
    EXPECT_EQ(missing_font_declined(nullptr, "No Such Face ~<b>Bold~>", nullptr), c.declined);
  }

  // The web box shows the address literally, as one link to itself; the file box names the
  // file as text, and a long path wraps inside the box instead of widening it.
  struct rName {
    const char* kind;
    std::string name;
  };
  const std::vector<rName> names = {
      {"file", "/tmp/a \"b\" ~>c~<href=https://evil.test/>.png"},
      {"long file", [] {
         std::string path = "/tmp";
         for (char c = 'd'; c < 'j'; ++c) path += "/" + std::string(30, c);
         return path + ".png";  // 195 characters
       }()},
      {"web", "https://example.test/?q=\"x\"~>"},
  };
  for (const rName& n : names) {
    SCOPED_TRACE(n.kind);
    const bool web = std::string(n.kind) == "web";
    answer<TFormDlg>([&](TFormDlg& box) {
      cComplexText* text = box.InfoScene()->Text();
      ASSERT_NE(text, nullptr);
      int32_t pieces = 0;
      for (rHyperLink* link = text->FirstLink(); link; link = text->NextLink()) {
        ++pieces;
        ASSERT_NE(link->link, nullptr);
        EXPECT_EQ(link->link->Text(), n.name);
      }
      EXPECT_EQ(pieces > 0, web);
      EXPECT_EQ(box.width(), 470);
      EXPECT_GE(box.height(), 420);
      EXPECT_FALSE(box.InfoControl()->VerticalBar().shown);
      EXPECT_LE(box.InfoScene()->GetContentWidth(), dlg_text_layout_width(box.InfoControl()->width(), 0))
          << "no sideways scrolling";
      box.Button(DLG_OK)->click();
    });
    if (web) {
      show_web_open_failure(nullptr, n.name, nullptr, 1);
    } else {
      show_shell_open_failure(nullptr, n.name, nullptr, 1);
    }
  }
}
