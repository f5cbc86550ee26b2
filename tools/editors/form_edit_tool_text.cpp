/*
 * Edits a private copy of a placed tool and shows it live in a preview. The controls write into
 * the copy through mEdit, then Rerender invalidates the scene and repaints the preview, whose
 * picture TCOScene::Render draws from that same copy. mUpdating silences the control handlers
 * while Fill sets the controls up. The placed tool is written only in ApplyClicked, inside
 * ApplyGuard when one is set.
 */
#include "tools/editors/form_edit_tool_text.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

#include "controls/widgets/qln_heading.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_stored_text.h"
#include "platform/zef_platform_qt.h"
#include "tools/editors/com_placed_text_edit.h"

namespace {

constexpr int32_t cnToolEditorWidth = 560, cnToolEditorHeight = 520;
constexpr int32_t cnPreviewMinHeight = 200;
// Indexed by button number, in the order of the captions in AddAboveMemo and of the results of
// align_button; the three change together.
constexpr uint8_t cnAlignments[3] = {ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT};

// The button an alignment checks: left and right as such, any other value as centre.
int32_t align_button(uint8_t align) { return align == ALIGN_LEFT ? 0 : align == ALIGN_RIGHT ? 2 : 1; }

// Falls back to centre for unknown values, as align_button does, so the checked button and the
// memo agree.
Qt::Alignment memo_alignment(uint8_t align) {
  return align == ALIGN_LEFT ? Qt::AlignLeft : align == ALIGN_RIGHT ? Qt::AlignRight : Qt::AlignHCenter;
}

}  // namespace

// ---- preview ----

TCOScene::TCOScene(cPlacedToolEdit* edit) : mEdit(edit), mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetSizePt(20);
}

TCOScene::~TCOScene() = default;

// The edit is borrowed from the window and must outlive the scene. Without one nothing is drawn
// and mLaidOut keeps its last value.
void TCOScene::Render(int32_t width, int32_t height) {
  if (mEdit) mLaidOut = mEdit->RenderPreview(*Renderer(), *mFont, width, height);
}


// ---- the tool editors ----

TFormEditToolText::TFormEditToolText(QWidget* owner, int32_t x, int32_t y, std::unique_ptr<cPlacedToolEdit> edit,
                                     const std::string& caption, const std::string& text)
    : TFormEditTextBase(owner, x, y, true, false), mEdit(std::move(edit)) {
  // The scene has to exist before Build, because AddBelowMemo hands it to the preview control.
  // Fill comes last, as it sets controls that Build creates.
  mScene = std::make_unique<TCOScene>(mEdit.get());
  Build();
  resize(cnToolEditorWidth, cnToolEditorHeight);
  Fill(caption, text);
}

// Left to the QWidget base destructor, the preview would outlive the members mScene and mEdit,
// which are destroyed before the base.
TFormEditToolText::~TFormEditToolText() {
  // The control stops showing the scene before the scene goes; the scene draws the copy.
  delete mPreview;
  mPreview = nullptr;
  mScene.reset();
}

// Runs before the memo is created, so Memo() may be used only inside handlers that fire later, as
// the New Text one does.
void TFormEditToolText::AddAboveMemo(QVBoxLayout* body) {
  auto* bar = new QHBoxLayout();
  bar->setSpacing(4);
  QWidget* parent = body->parentWidget();
  mNewText = new QPushButton(QStringLiteral("New Text"), parent);
  bar->addWidget(mNewText);
  bar->addSpacing(8);
  const char* captions[3] = {"Align Left", "Align Center", "Align Right"};
  for (int32_t i = 0; i < 3; ++i) {
    mAlign[i] = new QPushButton(QString::fromLatin1(captions[i]), parent);
    mAlign[i]->setCheckable(true);
    mAlign[i]->setAutoExclusive(true);
    bar->addWidget(mAlign[i]);
    const uint8_t align = cnAlignments[i];
    // Connected to clicked rather than toggled: setChecked in ShowAlignment does not fire it, so
    // showing an alignment does not write it back.
    connect(mAlign[i], &QPushButton::clicked, this, [this, align] { AlignClicked(align); });
  }
  bar->addStretch(1);
  body->addLayout(bar);

  auto* settings = new QHBoxLayout();
  settings->setSpacing(6);
  mLocale = new QComboBox(parent);
  mLocale->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  mLocale->setMinimumContentsLength(24);
  settings->addWidget(mLocale, 1);
  mSpacingLabel = new QLabel(QStringLiteral("Spacing"), parent);
  mSpacing = new QDoubleSpinBox(parent);
  mSpacing->setRange(0, 99);
  mSpacing->setSingleStep(0.5);
  mSpacing->setDecimals(2);
  mSpacingLabel->setBuddy(mSpacing);
  settings->addWidget(mSpacingLabel);
  settings->addWidget(mSpacing);
  body->addLayout(settings);

  // Clearing the memo fires textChanged, so the empty text reaches the copy and the preview
  // through StoreMemo.
  connect(mNewText, &QPushButton::clicked, this, [this] {
    Memo()->clear();
    Memo()->setFocus(Qt::OtherFocusReason);
  });
  // Both signals also fire when code changes the value, which is why their handlers test
  // mUpdating.
  connect(mLocale, &QComboBox::currentIndexChanged, this, [this](int index) { LocaleChosen(index); });
  connect(mSpacing, &QDoubleSpinBox::valueChanged, this, [this](double value) { SpacingChanged(value); });

  // The hidden item: it stores the text as Shift+Enter does.
  mApplyChanges = new QAction(QStringLiteral("Apply changes (Shift+ENTER)"), this);
  mApplyChanges->setVisible(false);
  connect(mApplyChanges, &QAction::triggered, this, [this] { StoreMemo(); });
}

// The memo exists by now, so its changes can be connected here. With stretch 2 against the memo's
// 1, the preview takes about two thirds of the height the two share.
void TFormEditToolText::AddBelowMemo(QVBoxLayout* body) {
  mViewTool = new QFrame(body->parentWidget());
  mViewTool->setMinimumHeight(cnPreviewMinHeight);
  body->addWidget(mViewTool, 2);
  mPreview = new TCOControl(mViewTool, mScene.get());
  connect(Memo(), &QTextEdit::textChanged, this, [this] { StoreMemo(); });
}

// The text is decoded in the page of the locale the element has now, and only then may the locale
// be defaulted and the page replaced. Switching the page first would misread the stored bytes.
void TFormEditToolText::Fill(const std::string& caption, const std::string& text) {
  mUpdating = true;
  Heading()->SetCaptionText(caption);
  const uint8_t align = mEdit->Alignment();
  ShowAlignment(align);
  std::string language, country, variant;
  mEdit->Locale(language, country, variant);
  // The text is stored in the page of the element's locale as it stands.
  const cStoredTextPage& stored_in = cStoredTextPage::ForLocale(language, country, variant);
  SetTextPage(stored_in);
  FillMemo(text);
  mApplyChanges->setEnabled(false);

  mLocales = locale_box_entries();
  mLocale->clear();
  for (const rLocaleChoice& entry : mLocales) mLocale->addItem(qstring_from_text(entry.caption));
  locale_default_to_system(language, country, variant);
  // The index is used directly on mLocales below, so it has to be a position in that list.
  const int32_t index = locale_box_index(mLocales, language, country, variant);
  mLocale->setCurrentIndex(index);
  // What the box shows is what the copy holds from the start.
  locale_box_store(mLocales[size_t(index)], language, country, variant);
  mEdit->SetLocale(language, country, variant);

  const bool spacing = mEdit->HasSpacing();
  mSpacingLabel->setVisible(spacing);
  mSpacing->setVisible(spacing);
  if (spacing) mSpacing->setValue(mEdit->Spacing());
  SetTextPage(cStoredTextPage::ForLocale(language, country, variant));
  // Cleared before the comparison below, since StoreMemo does nothing while it is set. Pages are
  // compared by address: a different page object means the text must be encoded again, while the
  // same one leaves the stored text untouched.
  mUpdating = false;
  // The locale the box chose stores the text in its own page.
  if (&TextPage() != &stored_in) StoreMemo();
}

void TFormEditToolText::ShowAlignment(uint8_t align) {
  mAlign[align_button(align)]->setChecked(true);
  // The option is a copy; changing only its alignment and setting it back keeps the document's
  // other layout options.
  QTextOption option = Memo()->document()->defaultTextOption();
  option.setAlignment(memo_alignment(align));
  Memo()->document()->setDefaultTextOption(option);
}

// Invalidate marks the kept picture as outdated and update schedules the repaint; the repaint
// alone could show the old picture.
void TFormEditToolText::Rerender() {
  mScene->Invalidate(true, 0, 0);
  if (mPreview) mPreview->update();
}

// Hands over the whole memo text, not a difference, so typing, Shift+Enter, focus loss and Apply
// can all come here in any order.
void TFormEditToolText::StoreMemo() {
  if (mUpdating) return;
  mEdit->StoreText(MemoText());
  mApplyChanges->setEnabled(false);
  Rerender();
}

void TFormEditToolText::AlignClicked(uint8_t align) {
  if (mUpdating) return;
  mEdit->SetAlignment(align);
  ShowAlignment(align);
  Rerender();
}

// A combo box reports -1 when nothing is selected, hence the lower bound. The page must follow the
// locale before StoreMemo, or the copy would hold the new locale with text in the old page.
void TFormEditToolText::LocaleChosen(int32_t index) {
  if (mUpdating || index < 0 || size_t(index) >= mLocales.size()) return;
  std::string language, country, variant;
  locale_box_store(mLocales[size_t(index)], language, country, variant);
  mEdit->SetLocale(language, country, variant);
  // What the memo shows is stored anew in the page of the locale chosen.
  SetTextPage(cStoredTextPage::ForLocale(language, country, variant));
  StoreMemo();
}

void TFormEditToolText::SpacingChanged(double value) {
  if (mUpdating) return;
  mEdit->SetSpacing(value);
  Rerender();
}

// Replaces the base's line break: the text is stored and the memo stays as it is.
void TFormEditToolText::ShiftEnterInMemo() { StoreMemo(); }

void TFormEditToolText::MemoLeft() { StoreMemo(); }

// Stores first, so the copy has the memo's current text before it is laid out and applied.
void TFormEditToolText::ApplyClicked() {
  StoreMemo();
  // Apply carries the preview's layout into the placed tool: an Apply that comes before the
  // preview was drawn (F2 at once) lays the copy out first, or the placed tool would take
  // an empty layout and vanish from the canvas.
  mScene->GetBitmap();
  // Stays false if the guard returns without running the write, and the window then answers 2. The
  // lambda captures by reference, so a guard must run it before returning, not keep it for later.
  bool applied = false;
  const auto write = [&] { applied = mEdit->Apply(); };
  if (ApplyGuard)
    ApplyGuard(write);
  else
    write();
  done(applied ? 1 : 2);
}

// Only PLACED_EDIT_NUMBERING gets the numbering caption; another mode value is titled as
// annotation text but is still passed on to the edit unchanged.
TFormEditCallout::TFormEditCallout(QWidget* owner, int32_t x, int32_t y, cViewCallout* view, int32_t mode,
                                   const std::string& text)
    : TFormEditToolText(owner, x, y, std::make_unique<cPlacedCalloutEdit>(view, mode),
                        mode == PLACED_EDIT_NUMBERING ? "Custom Numbering Text" : "Annotation Text", text) {}

TFormEditTText::TFormEditTText(QWidget* owner, int32_t x, int32_t y, cViewText* view, const std::string& text)
    : TFormEditToolText(owner, x, y, std::make_unique<cPlacedTextToolEdit>(view), "Annotation Text", text) {}
