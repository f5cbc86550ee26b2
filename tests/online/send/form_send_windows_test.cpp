/*
 * Drives the image preview, the send window and the mail account window inside the test process,
 * and checks what they show, when they close and what they write to the settings. Keys are sent
 * straight to a widget, while tests that depend on focus or activation show the window first and
 * run the event loop until the state arrives. The account tests share one settings object per
 * test: stored accounts and current values go in, a window is built on that object, and after each
 * action the settings, the stored list and the combo box are compared. The windows write into that
 * same object, so it has to outlive them.
 */
#include "online/send/form_send_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

#include "capture/records/com_accounts.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_qt.h"
#include "tests/online/send/form_send_test.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_image.h"

namespace {

using send_test::TTestSmtpWindow;

// Delivers the press synchronously, so its effects can be checked on return. The event can live on
// the stack because sendEvent does not take ownership, unlike postEvent. Return carries "\r" as
// its text, as a real key press does; other keys carry none, and no release follows.
void press_key(QWidget& target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
  QApplication::sendEvent(&target, &press);
}

// Gives a std::string so that expectations can compare with plain literals and failures print
// readable text.
std::string text_of(const QString& text) { return text_from_qstring(text); }

// ---- the preview ----

TEST(SendPreview, TheWholeImageFitsInsideAWhiteMarginAndAFrame) {
  // 200 x 100 red in 110 x 110: halved into (5, 30)-(105, 80).
  auto image = zef_test::bitmap_of(200, 100, bmf_default, [](int32_t, int32_t) { return 0xFFFF0000u; });
  // The 5-pixel margin on each side leaves 100 of the 110 pixels, so the 200-wide image is scaled
  // by one half to 100 x 50. Centred vertically it starts at (110 - 50) / 2 = 30.
  TSendViewScene scene(image.get());
  TSendViewControl control(nullptr, &scene);
  control.resize(110, 110);
  cBitmap* picture = scene.GetBitmap();
  ASSERT_TRUE(picture);
  struct rCase {
    int32_t x, y;
    uint32_t rgb;
  };
  // The points come in groups: the black outermost pixels, the white margin just inside them, the
  // white bands above and below the image, and red close to the image's edges. For example x = 3
  // is still margin while x = 8 is already image.
  const rCase cases[] = {{0, 0, 0x000000}, {109, 55, 0x000000}, {55, 109, 0x000000}, {55, 3, 0xFFFFFF},
                         {55, 20, 0xFFFFFF}, {55, 55, 0xFF0000}, {8, 55, 0xFF0000},   {102, 40, 0xFF0000},
                         {55, 90, 0xFFFFFF}, {3, 55, 0xFFFFFF}};
  // The mask drops the top byte, so only the colour is compared, not the alpha.
  for (const rCase& c : cases) EXPECT_EQ(picture->GetPixel(c.x, c.y) & 0xFFFFFFu, c.rgb) << c.x << ", " << c.y;
  // Detaches the scene while both objects are alive; at the end of the block the control is
  // destroyed first, then the scene, then the bitmap.
  control.SetScene(nullptr);
}

// ---- the send window ----

TEST(SendWindow, CancelReadsSkipWithTheSkipFlag) {
  // The flag changes only the button's label here; the file name is shown without its folder and
  // stays disabled either way.
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    TFormSendBase window({.output_name = "/home/ann/shots/b.png", .skip = skip}, {}, {}, {});
    EXPECT_EQ(text_of(window.CancelButton()->text()), skip ? "Skip" : "Cancel");
    EXPECT_EQ(text_of(window.FileNameEdit()->text()), "b.png");
    EXPECT_FALSE(window.FileNameEdit()->isEnabled());
  }
}

// The path is UTF-8: seven Cyrillic letters of two bytes each and one ideograph of three. The
// comparison is made on QString, so a byte-by-byte conversion would give a longer text and fail.
TEST(SendWindow, AFileNameInAnyScriptShowsItsCharacters) {
  TFormSendBase window({.output_name = "/home/ann/\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xE6\xBC\xA2.png"},
                       {}, {}, {});
  EXPECT_EQ(window.FileNameEdit()->text(), QString::fromUtf8("Заметка 漢.png"));
}

// Enter must go through the Send button's enabled state, not close the window by itself. Each row
// gets a fresh window, one action, and the expected visibility and result.
TEST(SendWindow, SendClosesWithOKOnlyWhileEnabled) {
  struct rCase {
    const char* what;
    bool enabled;
    std::function<void(TFormSendBase&)> act;
    bool open;
    int result;
  };
  const rCase cases[] = {
      {"Send", true, [](TFormSendBase& w) { w.SendButton()->click(); }, false, QDialog::Accepted},
      {"Enter", true, [](TFormSendBase& w) { press_key(w, Qt::Key_Return); }, false, QDialog::Accepted},
      {"Enter on a disabled Send", false, [](TFormSendBase& w) { press_key(w, Qt::Key_Return); }, true, 0},
      {"Cancel", true, [](TFormSendBase& w) { w.CancelButton()->click(); }, false, QDialog::Rejected},
      {"Escape", true, [](TFormSendBase& w) { press_key(w, Qt::Key_Escape); }, false, QDialog::Rejected},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFormSendBase window({.output_name = "b.png"}, {}, {}, {});
    // Rejected is also 0, so for Cancel and Escape it is the visibility that proves the window
    // closed; the result only shows that it was not accepted.
    window.setResult(0);
    window.show();
    // Set after show(), so that this is the button's state at the moment the action runs.
    window.SendButton()->setEnabled(c.enabled);
    c.act(window);
    EXPECT_EQ(window.isVisible(), c.open);
    EXPECT_EQ(window.result(), c.result);
  }
}

// A window with a memo has two uses for Return; focus in the memo decides for the line break, and
// the window stays open.
TEST(SendWindow, EnterGoesIntoTheMemoWhileItHasTheFocus) {
  TFormSendBase window({.output_name = "b.png"}, {}, {}, {});
  auto* memo = new QPlainTextEdit(&window);
  window.Fields()->addWidget(memo);
  window.SetMemo(memo);
  window.show();
  // A widget reports hasFocus() only in the active window, so the activation has to come before
  // the wait below.
  window.activateWindow();
  memo->setFocus();
  // An assertion rather than an expectation: without the focus in the memo the key press would
  // check something else.
  ASSERT_TRUE(zef_test::run_events_until([&] { return memo->hasFocus(); }, 2000));
  press_key(*memo, Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());
  // One Return splits the empty text into two empty paragraphs, which read back as a single "\n".
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
}

// ---- accounts ----

class SendAccounts : public ::testing::Test {
protected:
  void SetUp() override {
    gAppTitle = "Test Program";
  }
  // A stored SMTP account.
  void Store(const rSmtpAccount& account) { *settings->emlogin->Add() = account; }
  // Takes the port before use_port so that tests can leave the later arguments out; the aggregate
  // below wants use_port first.
  static rSmtpAccount Smtp(const std::string& server, const std::string& user, int32_t port = 25, bool use_port = false,
                           const std::string& password = "", const std::string& sender = "") {
    return {server, use_port, port, user, password, sender};
  }
  // Writes three settings directly, past the windows. The password, the sender and the use-port
  // switch keep what they had.
  void SetCurrent(const std::string& server, const std::string& user, int32_t port) {
    settings->smtp_serv = server;
    settings->smtp_user = user;
    settings->smtp_port = port;
  }

  // Made anew for each test, as the fixture is, and destroyed after the windows, which are locals
  // of the test bodies.
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
};

// Adding under an existing key replaces that record in place instead of appending a second one.
// Keys are compared without regard to letter case or trailing blanks, so "SMTP1|bob " and
// "smtp1|Bob" are the same account.
TEST_F(SendAccounts, AddStoresTheCurrentSettingsUnderTheirKey) {
  struct rCase {
    const char* what;
    bool stored_before;  // "SMTP1|bob " with port 25 is stored first
    // Records expected besides "other", which is stored in both rows; the total is therefore 2
    // each time.
    int count;
  };
  const rCase cases[] = {{"a new key", false, 1}, {"the same key in other letters", true, 1}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both rows use the same settings, so the records of the row before have to go first.
    settings->emlogin->Clear();
    if (c.stored_before) Store(Smtp("SMTP1", "bob "));
    Store(Smtp("other", "x"));
    SetCurrent("smtp1", "Bob", 587);
    TTestSmtpWindow window(*settings);
    window.Refresh();
    window.AddAccount();
    ASSERT_EQ(settings->emlogin->Count(), c.count + 1);
    const rSmtpAccount* stored = settings->emlogin->Find("smtp1|Bob");
    ASSERT_TRUE(stored);
    // The replaced record takes over the new spelling and the new port 587, not just the fields
    // outside the key.
    EXPECT_EQ(stored->server, "smtp1");
    EXPECT_EQ(stored->user, "Bob");
    EXPECT_EQ(stored->port, 587);
    ASSERT_EQ(window.AccountCombo()->count(), c.count + 1);
    // A replaced record keeps its place 0 before "other"; a new one is appended after it at 1.
    const int at = c.stored_before ? 0 : 1;
    EXPECT_EQ(window.AccountCombo()->currentIndex(), at);
    EXPECT_EQ(text_of(window.AccountCombo()->itemText(at)), "smtp1|Bob");
  }
}

TEST_F(SendAccounts, RemoveAndChoose) {
  Store(Smtp("a", "ann", 25, false, "pa", "ann@a"));
  Store(Smtp("b", "ben", 2525, true, "pb", "ben@b"));
  // Matches neither stored account, so the combo box starts without a choice.
  SetCurrent("nowhere", "", 25);
  TTestSmtpWindow window(*settings);
  window.Refresh();
  EXPECT_EQ(window.AccountCombo()->currentIndex(), -1);

  // Choosing copies the whole record, password and sender included, into the settings and then
  // shows it in the fields.
  window.ChooseAccount(1);
  EXPECT_EQ(settings->smtp_serv, "b");
  EXPECT_TRUE(settings->smtp_puse);
  EXPECT_EQ(settings->smtp_port, 2525);
  EXPECT_EQ(settings->smtp_pssw, "pb");
  EXPECT_EQ(settings->smtp_from, "ben@b");
  EXPECT_EQ(text_of(window.server->text()), "b");
  EXPECT_EQ(window.port->value(), 2525);
  EXPECT_TRUE(window.use_port->isChecked());

  // RemoveAccount works on the combo box's current entry, so "a" is selected first. Afterwards
  // nothing is selected, even though "b" is left.
  window.AccountCombo()->setCurrentIndex(0);
  window.RemoveAccount();
  ASSERT_EQ(settings->emlogin->Count(), 1);
  EXPECT_EQ(settings->emlogin->FirstRecord()->server, "b");
  EXPECT_EQ(window.AccountCombo()->count(), 1);
  EXPECT_EQ(window.AccountCombo()->currentIndex(), -1);
  // Nothing chosen: nothing removed.
  window.RemoveAccount();
  EXPECT_EQ(settings->emlogin->Count(), 1);
}

// The trailing blanks make a stray write visible: edits are stored without them, so if filling the
// field wrote back, "kept  " would become "kept".
TEST_F(SendAccounts, EditsWriteAtOnceAndFillingWritesNothing) {
  SetCurrent("kept  ", "ann", 25);
  TTestSmtpWindow window(*settings);
  window.Refresh();
  EXPECT_EQ(text_of(window.server->text()), "kept  ");
  EXPECT_EQ(settings->smtp_serv, "kept  ");

  window.server->setText(QStringLiteral("mail.example.org  "));
  EXPECT_EQ(settings->smtp_serv, "mail.example.org");
  window.password->setText(QStringLiteral("s3cret "));
  EXPECT_EQ(settings->smtp_pssw, "s3cret");
  window.port->setValue(465);
  EXPECT_EQ(settings->smtp_port, 465);
  window.use_port->setChecked(true);
  EXPECT_TRUE(settings->smtp_puse);
}

TEST_F(SendAccounts, EnterOnAFieldIsSwallowed) {
  TTestSmtpWindow window(*settings);
  window.show();
  // The check box is among the fields because Return must not toggle it, and the state is checked
  // after each field.
  const std::vector<QWidget*> fields = {window.server, window.use_port, window.port, window.AccountCombo()};
  for (QWidget* field : fields) {
    SCOPED_TRACE(field->metaObject()->className());
    field->setFocus();
    zef_test::run_events_until([&] { return field->hasFocus(); }, 2000);
    press_key(*field, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.use_port->isChecked());
  }
}

TEST_F(SendAccounts, NewEntryClearsTheSettingsAndFocusesTheFirstField) {
  Store(Smtp("a", "ann"));
  SetCurrent("a", "ann", 25);
  settings->smtp_pssw = "pa";
  TTestSmtpWindow window(*settings);
  // The test never calls Refresh here: by the time the window is shown, the stored account is
  // already selected.
  window.show();
  zef_test::run_events(20);
  EXPECT_EQ(window.AccountCombo()->currentIndex(), 0);
  // Resets the current settings and the choice, but the stored list keeps its record, as the last
  // expectation shows.
  window.NewEntry();
  EXPECT_EQ(settings->smtp_serv, "");
  EXPECT_EQ(settings->smtp_user, "");
  EXPECT_EQ(settings->smtp_pssw, "");
  EXPECT_EQ(settings->smtp_port, cnSmtpDefaultPort);
  EXPECT_EQ(window.AccountCombo()->currentIndex(), -1);
  EXPECT_EQ(text_of(window.server->text()), "");
  zef_test::run_events_until([&] { return QApplication::focusWidget() == window.server; }, 2000);
  EXPECT_EQ(QApplication::focusWidget(), window.server);
  EXPECT_EQ(settings->emlogin->Count(), 1);
}

TEST_F(SendAccounts, WithoutComposerTheWindowsAreActiveTopLevelWindows) {
  TTestSmtpWindow accounts(*settings);
  accounts.show();
  zef_test::run_events_until([&] { return accounts.isActiveWindow(); }, 2000);
  EXPECT_NE(accounts.windowType(), Qt::Tool);
  EXPECT_FALSE(accounts.parentWidget());
  EXPECT_TRUE(accounts.isActiveWindow());
  // Out of the way, so that the activation seen next belongs to the send window.
  accounts.hide();

  TFormSendBase send({.output_name = "b.png"}, {}, smtp_account_binding(*settings), {});
  send.show();
  zef_test::run_events_until([&] { return send.isActiveWindow(); }, 2000);
  EXPECT_NE(send.windowType(), Qt::Tool);
  EXPECT_TRUE(send.isActiveWindow());
}

// A stored account is shown in its stored spelling: "B" and "BEN " select entry 1, "b|ben". One
// that is not stored leaves index -1 and its key appears as the placeholder, since the current
// text is then empty.
TEST_F(SendAccounts, TheSendWindowsComboShowsTheCurrentAccountOrItsKey) {
  Store(Smtp("a", "ann"));
  Store(Smtp("b", "ben"));
  struct rCase {
    const char* what;
    std::string server, user;
    int index;
    std::string shown;
  };
  const rCase cases[] = {{"stored, case and trailing blanks aside", "B", "BEN ", 1, "b|ben"}, {"not stored", "c", "cy", -1, "c|cy"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetCurrent(c.server, c.user, 25);
    TFormSendBase window({.output_name = "b.png"}, {}, smtp_account_binding(*settings), {});
    window.FillAccounts();
    EXPECT_EQ(window.AccountCombo()->currentIndex(), c.index);
    EXPECT_EQ(text_of(c.index < 0 ? window.AccountCombo()->placeholderText() : window.AccountCombo()->currentText()),
              c.shown);
  }
  TFormSendBase window({.output_name = "b.png"}, {}, smtp_account_binding(*settings), {});
  window.show();
  window.FillAccounts();
  // The last row left "c|cy" in the settings, so "a" and "ann" below can only come from this
  // choice. Choosing also hands the focus to Send.
  window.ChooseAccount(0);
  EXPECT_EQ(settings->smtp_serv, "a");
  EXPECT_EQ(settings->smtp_user, "ann");
  zef_test::run_events_until([&] { return QApplication::focusWidget() == window.SendButton(); }, 2000);
  EXPECT_EQ(QApplication::focusWidget(), window.SendButton());
}

}  // namespace
