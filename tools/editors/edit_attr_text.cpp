/*
 * Ties a plain-text memo, three alignment actions and a locale list to the element behind the
 * bound attribute. The element is looked up again for each operation, so no pointer to it is kept
 * between events. Showing the page loads the element into the widgets after a delay; signals from
 * the widgets write back and then notify the handler. While mUpdating is set, signals raised by
 * filling the widgets store nothing. Codes must be set before text is written, because the page
 * used for encoding is derived from the element's current codes.
 */
#include "tools/editors/edit_attr_text.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls/jobs/qln_commons_delayed.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_i18n.h"
#include "framework/text/zef_stored_text.h"
#include "platform/zef_platform_qt.h"

namespace {

// The codes "No Encoding" stands for.
constexpr const char* cnNoLocale = "xxx";

// The element a text attribute edits: the text tool's string or one of the callout's boxes.
struct rTextTarget {
  // At most one of the two pointers is set; both stay null when there is no attribute or its kind
  // is not a text kind.
  rObjString* string = nullptr;
  rObject* object = nullptr;
};

rTextTarget text_target(const rToolAttr* attr) {
  if (!attr) return {};
  switch (attr->mKind) {
    case ATTR_TEXT:
      return {string_of_entry(attr->mEntry), nullptr};
    case ATTR_CO_TEXT:
    case ATTR_CO_CUSTNUMB:
      return {nullptr, object_of_entry(attr->mEntry)};
    default:
      return {};
  }
}

// The element's codes and alignment, as fields to read and write.
template <class F>
bool with_codes(const rTextTarget& t, F&& f) {
  // The comma operator drops what f returns, so the result only says whether an element was there.
  // The fields are passed by reference, in the order language, country, variant, alignment.
  if (t.string) return f(t.string->lang, t.string->cntr, t.string->vrnt, t.string->align), true;
  if (t.object) return f(t.object->lang, t.object->cntr, t.object->vrnt, t.object->align), true;
  return false;
}

// An entry named "German" with "de" and "AT" reads "German de-AT"; a variant follows after another
// hyphen.
QString locale_caption(const rLocaleEntry& e) {
  std::string text = std::string(e.english_name) + " " + e.language + "-" + e.country;
  if (e.variant && *e.variant) text += std::string("-") + e.variant;
  return QString::fromStdString(text);
}

}  // namespace

TEditAttrText::TEditAttrText(QWidget* parent) : QWidget(parent) {
  setObjectName("EditAttrText");
  resize(286, 178);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(3);

  auto* bar = new QToolBar(this);
  bar->setObjectName("textBar");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto item = [&](const char* name, const char* caption, const char* hint) {
    QAction* action = bar->addAction(caption);
    action->setObjectName(name);
    action->setToolTip(hint);
    return action;
  };
  mNewText = item("SpTBXItem1", "New", "New Text");
  bar->addSeparator();
  mAlignLeft = item("alignLeft", "Left", "Align Left");
  mAlignCenter = item("alignCenter", "Center", "Align Center");
  mAlignRight = item("alignRight", "Right", "Align Right");
  // An action group is exclusive by default, so checking one alignment unchecks the other two.
  auto* aligns = new QActionGroup(this);
  for (QAction* a : {mAlignLeft, mAlignCenter, mAlignRight}) {
    a->setCheckable(true);
    aligns->addAction(a);
  }
  mApply = item("textApply", "Apply", "Apply changes (Shift+ENTER)");
  mApply->setVisible(false);
  column->addWidget(bar);

  mMemo = new QPlainTextEdit(this);
  mMemo->setObjectName("memoText");
  mMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  mMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont memo_font = mMemo->font();
  memo_font.setPixelSize(13);
  mMemo->setFont(memo_font);
  mMemo->installEventFilter(this);
  column->addWidget(mMemo, 1);

  auto* bottom = new QHBoxLayout();
  bottom->addWidget(new QLabel("Locale", this));
  mLocale = new QComboBox(this);
  mLocale->setObjectName("textLocale");
  mLocale->setMaxVisibleItems(15);
  bottom->addWidget(mLocale, 1);
  column->addLayout(bottom);

  // This signal also fires when the program sets the text, which is why Load raises mUpdating
  // before it fills the memo.
  connect(mMemo, &QPlainTextEdit::textChanged, this, [this] { StoreText(); });
  connect(mApply, &QAction::triggered, this, [this] { StoreText(); });
  connect(mNewText, &QAction::triggered, this, [this] { NewTextClick(); });
  connect(mAlignLeft, &QAction::triggered, this, [this] { AlignClick(1); });
  connect(mAlignCenter, &QAction::triggered, this, [this] { AlignClick(3); });
  connect(mAlignRight, &QAction::triggered, this, [this] { AlignClick(2); });
  // The activated signal comes from a choice by the user only; setCurrentIndex in FillLocales does
  // not raise it.
  connect(mLocale, &QComboBox::activated, this, [this](int row) { LocaleChange(row); });
  mUpdating = false;
}

// The delayed call captures this page, so a load still waiting must be cancelled before the page
// goes.
TEditAttrText::~TEditAttrText() {
  if (mPending) mPending->Cancel();
}

void TEditAttrText::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A load still waiting is dropped first, so showing the page twice within 50 ms does not leave
  // two loads queued.
  if (mPending) mPending->Cancel();
  mPending = TDelayed::Create(50, [this](cBase*) { Load(); }, &mPending);
}

std::string TEditAttrText::StoredText() const {
  const rTextTarget t = text_target(mAttr);
  if (t.string) return t.string->text;
  // The callout's own text lives in the object's mask, while its numbering text lives in the
  // attribute itself; both share the object's codes and alignment.
  if (t.object) return mAttr->mKind == ATTR_CO_TEXT ? t.object->mask : mAttr->mText;
  return {};
}

// Copies the fields out. When it returns false the arguments keep the values the caller gave them.
bool TEditAttrText::Codes(std::string& lang, std::string& cntr, std::string& vrnt, uint8_t& align) const {
  return with_codes(text_target(mAttr), [&](const std::string& l, const std::string& c, const std::string& v, uint8_t a) {
    lang = l;
    cntr = c;
    vrnt = v;
    align = a;
  });
}

// A value other than 1 or 2 shows as centre. setChecked does not raise triggered, so AlignClick is
// not entered from here.
void TEditAttrText::ShowAlign(uint8_t align) {
  (align == 1 ? mAlignLeft : align == 2 ? mAlignRight : mAlignCenter)->setChecked(true);
}

// Worked out from the element's codes at the time of the call, so the answer can differ before and
// after SetLocale. Load compares two answers by address.
const cStoredTextPage& TEditAttrText::TextPage() const {
  std::string lang, cntr, vrnt;
  uint8_t align = 0;
  return Codes(lang, cntr, vrnt, align) ? cStoredTextPage::ForLocale(lang, cntr, vrnt) : cStoredTextPage::System();
}

void TEditAttrText::Load() {
  std::string lang, cntr, vrnt;
  uint8_t align = 0;
  if (!Codes(lang, cntr, vrnt, align)) return;
  mUpdating = true;
  ShowAlign(align);
  // Read in the page it was stored in; split after reading, as a "|" byte may be the trail
  // of a double-byte character.
  const cStoredTextPage& stored_in = TextPage();
  // A stored "Hello|World" shows as two lines; WriteText makes the reverse replacement before it
  // encodes.
  mMemo->setPlainText(qstring_from_stored(StoredText(), stored_in).replace('|', '\n'));
  mMemo->moveCursor(QTextCursor::Start);
  mApply->setEnabled(false);
  // Only the local copies take the system's codes here; the element gets its codes from
  // FillLocales.
  if (lang.empty()) {
    system_language(lang);
    system_country(cntr);
    vrnt.clear();
  }
  FillLocales(lang, cntr, vrnt);
  // The locale the list shows may store the text in another page: written so, unannounced,
  // as the list's own choice is.
  if (&TextPage() != &stored_in) WriteText();
  mUpdating = false;
}

// Rebuilds the list and mLocales together, picks the row that matches the codes, then gives the
// element the codes of that row.
void TEditAttrText::FillLocales(const std::string& lang, const std::string& cntr, const std::string& vrnt) {
  mLocale->clear();
  mLocales.clear();
  mLocale->addItem("No Encoding");
  int selected = 0;
  for (int32_t i = 1; i <= locale_count(); ++i) {
    const rLocaleEntry* e = locale_get(i);
    // Skipped entries take no row, so a row number can't be used as an index into the locale
    // table; mLocales does that mapping.
    if (!e || !e->language || !*e->language || !e->country || !*e->country) continue;
    mLocales.push_back(e);
    mLocale->addItem(locale_caption(*e));
    // The first match wins, and a missing variant counts as an empty one. The size after the push
    // equals the combo row: the third accepted entry is row 3 and sits at mLocales[2].
    if (!selected && lang == e->language && cntr == e->country && vrnt == (e->variant ? e->variant : ""))
      selected = int(mLocales.size());
  }
  mLocale->setCurrentIndex(selected);
  // The element takes the codes the list shows: the system's for a text without any, "No
  // Encoding"'s for codes the table lacks. No change the user made: no handler.
  if (selected)
    SetLocale(mLocales[size_t(selected - 1)]->language, mLocales[size_t(selected - 1)]->country,
              mLocales[size_t(selected - 1)]->variant ? mLocales[size_t(selected - 1)]->variant : "");
  else
    SetLocale(cnNoLocale, cnNoLocale, "");
}

void TEditAttrText::SetLocale(const std::string& lang, const std::string& cntr, const std::string& vrnt) {
  const rTextTarget t = text_target(mAttr);
  std::string l, c, v;
  uint8_t align = 0;
  // Codes that are already set return here, so the element's setter is not run for nothing.
  if (!Codes(l, c, v, align) || (l == lang && c == cntr && v == vrnt)) return;
  cToolRootLock hold(mRoot);
  if (t.string) t.string->SetLocale(lang, cntr, vrnt);
  if (t.object) t.object->SetLocale(lang, cntr, vrnt);
}

// Encodes the memo in the page of the element's present codes. It does not notify; the callers
// decide that, and Load stays silent.
bool TEditAttrText::WriteText() {
  const rTextTarget t = text_target(mAttr);
  if (!t.string && !t.object) return false;
  const std::string text = stored_from_qstring(mMemo->toPlainText().replace('\n', '|'), TextPage());
  if (text == StoredText()) return false;
  cToolRootLock hold(mRoot);
  if (t.string)
    t.string->SetText(text);
  else if (mAttr->mKind == ATTR_CO_TEXT)
    t.object->mask = text;
  else
    mAttr->mText = text;
  return true;
}

void TEditAttrText::StoreText() {
  if (mUpdating) return;
  const rTextTarget t = text_target(mAttr);
  if (!t.string && !t.object) return;
  // The root's lock is released when WriteText returns, so the handler is called without it.
  const bool changed = WriteText();
  mApply->setEnabled(false);
  if (changed) NotifyChange();
}

void TEditAttrText::LocaleChange(int row) {
  // Row 0 is "No Encoding", so the last valid row equals the size of mLocales, not one less.
  if (mUpdating || row < 0 || row > int(mLocales.size())) return;
  const rLocaleEntry* e = row ? mLocales[size_t(row - 1)] : nullptr;
  // The empty lambda only asks whether the attribute has a text element.
  if (!with_codes(text_target(mAttr), [](auto&&...) {})) return;
  // Must come before WriteText, which would otherwise encode in the page of the old locale.
  SetLocale(e ? e->language : cnNoLocale, e ? e->country : cnNoLocale, e && e->variant ? e->variant : "");
  // What the memo shows is stored anew in the page of the locale chosen.
  WriteText();
  NotifyChange();
}

void TEditAttrText::AlignClick(uint8_t align) {
  if (mUpdating) return;
  const rTextTarget t = text_target(mAttr);
  uint8_t old = 0;
  if (!with_codes(t, [&](auto&, auto&, auto&, uint8_t a) { old = a; })) return;
  // The lock covers just the assignment and ends with this block, before the handler is notified
  // below.
  if (old != align) {
    cToolRootLock hold(mRoot);
    (t.string ? t.string->align : t.object->align) = align;
  }
  mUpdating = true;
  ShowAlign(align);
  mUpdating = false;
  if (old != align) NotifyChange();
}

void TEditAttrText::NewTextClick() {
  // Clearing raises textChanged, and StoreText then stores the empty text; no separate call is
  // needed.
  mMemo->clear();
  mMemo->setFocus();
}

// Returning true swallows the key, false passes it on to the memo. Losing focus stores the text as
// well, and that event still reaches the memo.
bool TEditAttrText::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mMemo && event->type() == QEvent::FocusOut) StoreText();
  if (watched != mMemo || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  // Tested before Ctrl, so Ctrl+Shift+Enter stores too.
  if (mods & Qt::ShiftModifier) {
    StoreText();
    return true;
  }
  if (mods & Qt::ControlModifier) return false;
  // A plain Enter breaks the line here; the change event stores it.
  mMemo->textCursor().insertBlock();
  mMemo->ensureCursorVisible();
  return true;
}
