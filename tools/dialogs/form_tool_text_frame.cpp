/*
 * Builds the settings dialog shared by callouts and texts as one template over the record type,
 * with tables and compile-time tests choosing what differs. The constructor gives the records to
 * the base, takes the working copy back and creates the text and form pages; a dialog adds its own
 * pages and calls FinishTextFrame, which builds the rest and binds the controls. ShowRecord fills
 * the controls from the working copy, while the edit handlers store into that copy and call
 * Changed(). The stored locale also decides the code page of a typed number, which ties the locale
 * box to the numbering pages.
 */
#include "tools/dialogs/form_tool_text_frame.h"

#include <QComboBox>

#include <array>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "framework/text/zef_stored_text.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_form_panel_font.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/com_tool_dialog_records.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_font_button.h"
#include "tools/kit/com_numbering_pages.h"
#include "tools/kit/com_shape_spins.h"

namespace {

const rSpinForm cnToolTextPaddingSpin{"", true, 2, 0.2, 1, 199};
const rSpinForm cnToolTextSpacingSpin{"", true, 2, 0.2, 1, 99};
const rSpinForm cnToolTextShiftXSpin{"", true, 2, 0.05, -19, 19};
const rSpinForm cnToolTextBorderSpin{"", true, 2, 0.2, 0.1, 99};

// A callout (the annotation's record) has a line; a text's shape is switched by "Use Shape
// for Text".
template <class R>
constexpr bool cnCallout = requires(R& record) { record.arrow_shadow; };
// The test is for the field's name at compile time. A record without shp_using takes the other
// branch of each if constexpr, so renaming the field drops the switch here without an error.
template <class R>
constexpr bool cnShapeSwitched = requires(R& record) { record.shp_using; };

// Whether the record's shape is drawn: always without the switch.
template <class R>
bool shape_in_use(const R& record) {
  if constexpr (cnShapeSwitched<R>) return record.shp_using;
  else return true;
}

// ---- the two kinds' dialogs ----

struct rToolTextKind {
  const char* icon;
  const char* help_file;
  const char* captions[2];  // the top heading for an object, for the current tool
  rSpinForm shift_y;        // the text page's ShiftY
  // The form page's rows: the shape box, its parameters, the colour buttons, the border
  // switch and the border's width.
  int32_t form_rows[5];
  // The frame answers 0 to 2 itself; the callout's 5 leaves 3 and 4 to its dialog's override.
  int32_t colors;           // the colour buttons ColorBinding answers
};
// The callout's, then the text's: its ShiftY is narrower and its form page opens with "Use
// Shape for Text".
const rToolTextKind cnToolTextKinds[2] = {
    {"..\\tool_set_annot.png", "quellon-pictavon-doc-tool-arrow-cloud.chm",
     {"Arrow Cloud Object Properties", "The Current Arrow Cloud Tool Properties"}, {"", true, 2, 0.05, -19, 19},
     {38, 72, 190, 228, 252}, 5},
    {"..\\tool_set_text.png", "quellon-pictavon-doc-tool-text.chm",
     {"Text Object Properties", "The Current Text Tool Properties"}, {"", true, 2, 0.05, -9, 9},
     {62, 94, 210, 246, 270}, 3},
};
template <class R>
const rToolTextKind& text_kind() {
  return cnToolTextKinds[cnCallout<R> ? 0 : 1];
}

// The tab indices of a run by kind: top tabs, then the sub-tabs of the three.
int32_t gToolTextTabIndex[2][4] = {};

template <class R>
cProfileBox text_profiles() {
  if constexpr (cnCallout<R>) return cProfileBox::Of<R>(gAnnotationProfiles.get(), save_annotation_profiles);
  else return cProfileBox::Of<R>(gTextProfiles.get(), save_text_profiles);
}

// The leading number of a page row below picks one of these, so 1 puts "Form" under "Shape".
constexpr const char* cnToolTextTabs[] = {"Annotation", "Shape", "Numbering"};

// The pages by kind, in the order of the dialogs' page enumerations; each shadow page holds
// the group of its row. The frame finds its own pages by their part.
enum eToolTextOf : uint8_t { TEXT_OF_BOTH, TEXT_OF_CALLOUT, TEXT_OF_TEXT };
// Several rows are PART_OWN and overwrite one another's entry in the layout's part array, so only
// the other parts can be looked up there. PARTS is the array's size.
enum eToolTextPart : uint8_t { PART_OWN, PART_TEXT, PART_FORM, PART_NUMBERING_TYPE, PART_NUMBERING_SHAPE, PARTS };
struct rToolTextPageRow {
  eToolTextOf of;
  eToolTextPart part;
  rToolDialogPage page;
  rToolDialogShadow shadow;  // none without a caption
};
// Row order is significant twice: the rows left for a kind must run as its dialog's page
// enumeration does, and those with a shadow caption must run as the kind's cnTextSlots. For a text
// "Form" is page 2, equal to TOOLTEXT_FORM; for a callout the "Line" row moves "Form Shadow" from
// page 3 to 4.
constexpr rToolTextPageRow cnToolTextPageRows[] = {
    {TEXT_OF_CALLOUT, PART_TEXT,
     {0, "Text && Type", "Annotation Text & Type", "quellon-pictavon-doc-tab-annotation-text.chm"}, {}},
    {TEXT_OF_TEXT, PART_TEXT, {0, "Text", "Annotation Text", "quellon-pictavon-doc-tab-annotation-text.chm"}, {}},
    {TEXT_OF_BOTH, PART_OWN, {0, "Text Shadow", "Annotation Text Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
     {0, "Use Annotation Text Shadow ", SHADOW_OUTLINE_NONE}},
    {TEXT_OF_BOTH, PART_FORM, {1, "Form", "Cloud Shape Form", "quellon-pictavon-doc-tab-shape-form.chm"}, {}},
    {TEXT_OF_CALLOUT, PART_OWN,
     {1, "Line", "Cloud Arrow Line", "quellon-pictavon-doc-tab-cloud-arrow-line.chm"}, {}},
    {TEXT_OF_BOTH, PART_OWN, {1, "Form Shadow", "Cloud Shape Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
     {0, "Use Shape Shadow ", SHADOW_OUTLINE_WITH_USE}},
    // A shadow pasted on the line's page becomes a drop shadow.
    {TEXT_OF_CALLOUT, PART_OWN,
     {1, "Line Shadow", "Cloud Arrow Line Shadow", "quellon-pictavon-doc-tab-line-shadow.chm"},
     {0, "Use Line Shadow ", SHADOW_OUTLINE_FREE, true}},
    {TEXT_OF_BOTH, PART_NUMBERING_TYPE,
     {2, "Type", "Numbering Type & Text", "quellon-pictavon-doc-tab-numbering-and.chm"}, {}},
    {TEXT_OF_BOTH, PART_NUMBERING_SHAPE,
     {2, "Shape", "Numbering Shape", "quellon-pictavon-doc-tab-shape-form.chm"}, {}},
    {TEXT_OF_BOTH, PART_OWN, {2, "Text Shadow", "Numbering Text Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
     {0, "Use Numbering Text Shadow ", SHADOW_OUTLINE_NONE}},
    {TEXT_OF_BOTH, PART_OWN, {2, "Shape Shadow", "Numbering Shape Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
     {0, "Use Numbering Shape Shadow ", SHADOW_OUTLINE_WITH_USE}},
};

// For a row that is not common to both, the two comparisons must agree: TEXT_OF_TEXT gives false
// == false for a text, which keeps the row, and false == true for a callout, which drops it.
template <class R>
constexpr bool of_kind(eToolTextOf of) {
  return of == TEXT_OF_BOTH || (of == TEXT_OF_CALLOUT) == cnCallout<R>;
}

// The kind's pages and shadow groups, and the page of each part.
template <class R>
constexpr size_t text_count(bool shadows) {
  size_t n = 0;
  // The arrays of the layout need their sizes at compile time, hence a counting pass first. It
  // yields 10 pages and 5 shadow groups for a callout, 8 and 4 for a text.
  for (const rToolTextPageRow& row : cnToolTextPageRows)
    if (of_kind<R>(row.of) && (!shadows || row.shadow.use_caption)) ++n;
  return n;
}
template <class R>
struct tToolTextLayout {
  std::array<rToolDialogPage, text_count<R>(false)> pages{};
  std::array<rToolDialogShadow, text_count<R>(true)> shadows{};
  std::array<int32_t, PARTS> part{};
};
// Has to filter the rows by the same tests as text_count, or the arrays would be overrun or end in
// blank entries.
template <class R>
constexpr tToolTextLayout<R> text_layout() {
  tToolTextLayout<R> layout;
  size_t page = 0, shadow = 0;
  for (const rToolTextPageRow& row : cnToolTextPageRows) {
    if (!of_kind<R>(row.of)) continue;
    // Page numbers count only the kind's own rows: the numbering type page is 4 for a text and 6
    // for a callout.
    layout.part[row.part] = int32_t(page);
    if (row.shadow.use_caption) {
      layout.shadows[shadow] = row.shadow;
      // The group takes the index its page receives just below, so this has to run before page
      // moves on. The text's shape shadow, group 1, gets page 3.
      layout.shadows[shadow++].page = int32_t(page);
    }
    layout.pages[page++] = row.page;
  }
  return layout;
}
template <class R>
constexpr tToolTextLayout<R> cnTextLayout = text_layout<R>();

// The window both kinds share: its size, its "Profiles && Preview" tab, the top tabs and the
// stored placement, with the kind's icon, help, pages and shadows.
template <class R>
rToolDialogLook text_look() {
  const rToolTextKind& kind = text_kind<R>();
  // Designated initializers must follow the order in which rToolDialogLook declares its fields.
  // The remembered tabs point into the global array, so they outlast the dialog, with a separate
  // row for each kind.
  return {.width = 581,
          .height = 462,
          .icon = kind.icon,
          .help_file = kind.help_file,
          .left = {6, 36, 196, 382},
          .right = {208, 36, 367, 382},
          .profiles = {6, 8, 180, 26},
          .add = {6, 40, 40, 26},
          .remove = {52, 40, 40, 26},
          .preview = {6, 74, 180, 270},
          .bold_profile_buttons = false,
          .tabs = cnToolTextTabs,
          .pages = cnTextLayout<R>.pages,
          .shadows = cnTextLayout<R>.shadows,
          .shadow_area = {357, 300},
          .placement = &rCaptureCommons::form_seta,
          .remembered = gToolTextTabIndex[cnCallout<R> ? 0 : 1]};
}

// The shadows of a kind in the order of its groups.
template <class R>
std::unique_ptr<rShadowAttr>& text_shadow(R& record) { return record.text_shadow; }
template <class R>
std::unique_ptr<rShadowAttr>& shape_shadow(R& record) { return record.shape_shadow; }
// Not a template like its neighbours, because only the callout's record has arrow_shadow.
std::unique_ptr<rShadowAttr>& line_shadow(rTAnnotAttr& record) { return record.arrow_shadow; }
template <class R>
std::unique_ptr<rShadowAttr>& number_shadow(R& record) { return record.numbering.text_shadow; }
template <class R>
std::unique_ptr<rShadowAttr>& badge_shadow(R& record) { return record.numbering.shape.shadow; }

// Slot i belongs to shadow group i of the layout; a shadow row added to the page table needs its
// accessor at the same place here.
template <class R>
constexpr tShadowSlot<R> cnTextSlots[] = {text_shadow<R>, shape_shadow<R>, number_shadow<R>, badge_shadow<R>};
// The line's slot comes third because the "Line Shadow" row follows "Form Shadow" and precedes the
// numbering rows.
template <>
constexpr tShadowSlot<rTAnnotAttr> cnTextSlots<rTAnnotAttr>[] = {
    text_shadow<rTAnnotAttr>, shape_shadow<rTAnnotAttr>, line_shadow, number_shadow<rTAnnotAttr>,
    badge_shadow<rTAnnotAttr>};

}  // namespace

template <class R>
tToolTextOptions<R> tool_text_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, R* object,
                                         R* current_tool, const std::string& text, const std::string& number,
                                         const cColorsPool* web_safe) {
  // The fields not named here keep their defaults: null settings stand for the program's, and a
  // null font panel makes the dialog create its own.
  return {.owner = owner, .x = dock_left, .y = dock_top + 2, .record = object, .current_tool = current_tool,
          .caption = text_kind<R>().captions[0], .sample_text = text, .sample_number = number, .web_safe = web_safe};
}

template <class R>
tToolTextOptions<R> tool_text_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, R* tool,
                                               const cColorsPool* web_safe) {
  // The tool is itself the record being edited, so no second target is passed. There is no object
  // to take samples from: the text is empty and the number is "1".
  tToolTextOptions<R> options = tool_text_for_object<R>(owner, dock_left, dock_top, tool, nullptr, "", "1", web_safe);
  options.caption = text_kind<R>().captions[1];
  return options;
}

// The base must be built first, since mWorking points to the copy held by the records it is given.
// The pages made here have no values or handlers yet, and the dialog stays incomplete until the
// derived constructor calls FinishTextFrame.
template <class R>
TFormToolTextFrame<R>::TFormToolTextFrame(const tToolTextOptions<R>& options)
    : TFormToolDialog(tool_dialog_options(options), text_look<R>(),
                      std::make_unique<tToolDialogRecords<R>>(options.record, options.current_tool, text_profiles<R>(),
                                                              cnTextSlots<R>, PROFILE_FORM_WORKING)),
      mWorking(working_of<R>(Records())),
      mSampleText(options.sample_text),
      mSampleNumber(options.sample_number),
      mFontPanel(options.font_panel),
      mFontState(std::make_unique<rFontState>()) {
  if (!mFontPanel) {
    mOwnFontPanel = std::make_unique<TFormPanelFont>();
    mFontPanel = mOwnFontPanel.get();
  }
  BuildTextPage(Page(cnTextLayout<R>.part[PART_TEXT]));
  BuildFormPage(Page(cnTextLayout<R>.part[PART_FORM]));
}

// The font panel may belong to the program and outlive the dialog, so it must let go of the
// working record's font fields before they are destroyed.
template <class R>
TFormToolTextFrame<R>::~TFormToolTextFrame() {
  DetachFont();
}

// ---- building ----

template <class R>
void TFormToolTextFrame<R>::BuildTextPage(QWidget* page) {
  mText.font = dialog_button(page, "Font", 12, 38, 104, 28, BTN_ROUND);
  mTextColor = dialog_color_button(page, "Text Color", 130, 38);
  dialog_label(page, "Padding (px)", 12, 76, 150);
  mText.padding = dialog_spin(page, 12, 98, cnToolTextPaddingSpin);
  dialog_label(page, "Spacing (px)", 190, 76, 150);
  mText.spacing = dialog_spin(page, 190, 98, cnToolTextSpacingSpin);
  dialog_label(page, "Text Align", 12, 134, 150);
  mText.align = new QComboBox(page);
  mText.align->setGeometry(12, 156, 150, 26);
  // The entries' order has to agree with text_align_of_index and text_align_index, which translate
  // between the position and the stored alignment.
  for (const char* entry : {"Left", "Center", "Right"}) mText.align->addItem(entry);
  dialog_label(page, "Text Locale", 190, 134, 150);
  // Stays empty until cLocaleBox::Fill puts the entries in.
  mText.locales = new QComboBox(page);
  mText.locales->setGeometry(190, 156, 160, 26);
  dialog_label(page, "ShiftX", 12, 192, 150);
  mText.shift_x = dialog_spin(page, 12, 214, cnToolTextShiftXSpin);
  dialog_label(page, "ShiftY", 190, 192, 150);
  mText.shift_y = dialog_spin(page, 190, 214, text_kind<R>().shift_y);
  mText.single = dialog_check(page, "Apply gradient to Text as a whole", 12, 256, 330);
}

template <class R>
void TFormToolTextFrame<R>::BuildFormPage(QWidget* page) {
  // For a callout mUseShape stays null, which ShowShape relies on. The text's rows start at 62
  // instead of the callout's 38 to leave room for this box at 36.
  if constexpr (cnShapeSwitched<R>) mUseShape = dialog_check(page, "Use Shape for Text", 12, 36, 200);
  mShape = new QComboBox(page);
  const int32_t(&row)[5] = text_kind<R>().form_rows;
  mShape->setGeometry(12, row[0], 200, 26);
  mShapeSpins = std::make_unique<cShapeSpins>(page, 12, row[1], &mGuard);
  mShapeBack = dialog_color_button(page, "Background", 12, row[2]);
  mBorderColor = dialog_color_button(page, "Border Color", 190, row[2]);
  mText.use_border = dialog_check(page, "Use Shape Border (px)", 12, row[3], 220);
  mText.border = dialog_spin(page, 12, row[4], cnToolTextBorderSpin);
}

template <class R>
void TFormToolTextFrame<R>::FinishTextFrame() {
  // ShowRecord and ShowExtras use mNumbering and mLocaleBox without a null test, so both must
  // exist before a record is shown, and BindText needs mNumbering as well.
  BuildShadows();
  const std::array<int32_t, PARTS>& part = cnTextLayout<R>.part;
  mNumbering = std::make_unique<cNumberingPages>(Page(part[PART_NUMBERING_TYPE]), Page(part[PART_NUMBERING_SHAPE]),
                                                 &mGuard, &ColorPopup());
  mNumbering->AddHeadingTools(PageHeading(part[PART_NUMBERING_TYPE]));
  // The custom number is typed text: kept in the code page of the text's locale.
  mNumbering->TextPage = [this]() -> const cStoredTextPage& {
    // Worked out on each call, so the page follows the locale now in the working record.
    return cStoredTextPage::ForLocale(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt);
  };
  mLocaleBox = std::make_unique<cLocaleBox>(mText.locales);
  FinishFrame();
  BindText();
  BindShape();
}

template <class R>
rColorButton TFormToolTextFrame<R>::ColorBinding(int32_t index) const {
  // The method is const but the record behind the pointer is not: the binding carries the
  // addresses of the fields, through which the button edits them.
  R& w = *mWorking;
  switch (index) {
    case 0: return {mTextColor, {&w.txt_color, &w.txt_grad}};
    case 1: return {mShapeBack, {&w.shp_bgclr, &w.shp_bggrd}, false, true};
    case 2: return {mBorderColor, {&w.shp_boclr, &w.shp_bogrd}};
    default: return {};
  }
}

// ---- handlers ----

template <class R>
void TFormToolTextFrame<R>::BindText() {
  // ColorBinding is virtual, and a callout's indices 3 and 4 must reach its dialog's override.
  // That works because FinishTextFrame runs in the derived constructor's body; called from the
  // frame's constructor, it would find only the version above.
  for (int32_t i = 0; i < text_kind<R>().colors; ++i)
    BindColorButton(ColorBinding(i).button, [this, i] { return ColorBinding(i); });
  mNumbering->OnChanged = [this] { Changed(); };
  // The number's and the badge's shadows live inside the numbering record, so the shadow pages are
  // bound again after a paste into it.
  mNumbering->OnPasted = [this] { BindShadows(); };
  mNumbering->OnFontClick = [this](QWidget* button) {
    rTNumbering& n = mWorking->numbering;
    OpenFont(button, &n.txt_fface, &n.txt_fsize, &n.txt_fattr);
  };
  mText.font->OnClick = [this](TQLNButton* button) {
    if (Idle()) OpenFont(button, &mWorking->txt_fface, &mWorking->txt_fsize, &mWorking->txt_fattr);
  };
  // Connects a spin to one field of the record. The inner handler copies the member pointer, as
  // this helper is gone once BindText returns. The Idle() test keeps values set while a record is
  // being shown from being stored as edits.
  const auto spin = [this](TSpinEditGauge* edit, double R::*field) {
    edit->OnChange = [this, field](TSpinEditGauge* sender) {
      if (!Idle()) return;
      mWorking->*field = dialog_spin_clamped(sender);
      Changed();
    };
  };
  spin(mText.padding, &R::txt_padng);
  spin(mText.spacing, &R::txt_spcng);
  spin(mText.shift_x, &R::shift_x);
  spin(mText.shift_y, &R::shift_y);
  spin(mText.border, &R::shp_borsz);
  connect(mText.align, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    mWorking->txt_align = text_align_of_index(index);
    Changed();
  });
  connect(mText.locales, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    // The locale has to be stored first, because TextPage reads it from the working record; in the
    // reverse order the number would be kept in the previous locale's page.
    mLocaleBox->Store(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt);
    // The custom number is stored in the page of the locale chosen.
    mNumbering->StoreCustomText();
    Changed();
  });
  const auto check = [this](TQLNCheckBox* box, bool R::*field) {
    box->OnClick = [this, field](TQLNCheckBox* sender) {
      if (!Idle()) return;
      mWorking->*field = sender->Checked();
      Changed();
    };
  };
  check(mText.single, &R::txt_singl);
  check(mText.use_border, &R::shp_usebo);
}

template <class R>
void TFormToolTextFrame<R>::BindShape() {
  // The callout's record has no shp_using, so this must be left out at compile time. Switching off
  // changes only the flag: the shape's fields keep their values, and ShowShape brings them back
  // when the box is checked again.
  if constexpr (cnShapeSwitched<R>)
    mUseShape->OnClick = [this](TQLNCheckBox* box) {
      if (!Idle()) return;
      mWorking->shp_using = box->Checked();
      ShowShape();
      Changed();
    };
  // Filled before the connection below, since the first entry added to an empty box becomes
  // current and would signal a change.
  for (int32_t i = 0; i < cnBodyShapes; ++i) mShape->addItem(body_shape_caption(i));
  connect(mShape, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    // The new choice is made from the present one and the index, then stored. ShowShape has to
    // follow, as another shape may use other parameters.
    shape_choice_store(*mWorking, body_shape_choose(shape_choice_of(*mWorking), index));
    ShowShape();
    Changed();
  });
  // With the shape switched off the parameters are blank and store nothing.
  mShapeSpins->OnStore = [this](int32_t which, double value) {
    if (!Idle() || !shape_in_use(*mWorking)) return;
    shape_spin_store(*mWorking, mShapeSpins->Params(), which, value);
    Changed();
  };
}

template <class R>
void TFormToolTextFrame<R>::OpenFont(QWidget* button, std::string* face, int32_t* size, uint8_t* attributes) {
  // The panel receives the addresses of the record's fields, not copies, so they must stay valid
  // while it is attached. The text's and the number's fonts share one panel and one state.
  font_button_open(mFontPanel, button, *mFontState, {face, size, attributes}, [this] { Changed(); });
}

template <class R>
void TFormToolTextFrame<R>::DetachFont() {
  if (mFontPanel && mFontPanel->Attached()) mFontPanel->DetachFont();
}

// ---- showing ----

template <class R>
void TFormToolTextFrame<R>::ShowRecord() {
  const R& w = *mWorking;
  color_button_show(ColorBinding(0));
  mText.padding->SetValue(w.txt_padng);
  mText.align->setCurrentIndex(text_align_index(w.txt_align));
  mText.spacing->SetValue(w.txt_spcng);
  mText.shift_x->SetValue(w.shift_x);
  mText.shift_y->SetValue(w.shift_y);
  mText.single->SetChecked(w.txt_singl);
  mText.use_border->SetChecked(w.shp_usebo);
  if constexpr (cnShapeSwitched<R>) mUseShape->SetChecked(w.shp_using);
  // Also shows the border's width and the two shape colours, which is why only the text's colour
  // is shown above.
  ShowShape();
  // The numbering pages edit the working record in place through these two pointers.
  mNumbering->Bind(&mWorking->numbering, &mWorking->txt_jnumb);
}

template <class R>
void TFormToolTextFrame<R>::ShowShape() {
  // The handlers call this outside ShowRecord too, so it holds the guard itself; otherwise setting
  // the box and the spins would come back as edits.
  cDialogGuard hold(&mGuard);
  const R& w = *mWorking;
  const bool on = shape_in_use(w);
  // Null for a callout, whose controls stay enabled and whose shape counts as in use.
  if (mUseShape) {
    mShape->setEnabled(on);
    mShapeBack->SetEnabled(on);
    mBorderColor->SetEnabled(on);
    mText.use_border->SetEnabled(on);
    mText.border->setEnabled(on);
  }
  // The border's width and the colour buttons keep what they last showed; they are only disabled.
  if (!on) {
    mShape->setCurrentIndex(-1);
    mShapeSpins->ShowValues(SHAPE_PARAMS_NONE, 0, 0, 0, 0);
    return;
  }
  const int32_t index = body_shape_index(shape_choice_of(w));
  mShape->setCurrentIndex(index);
  // A choice that is not among the body shapes gives a negative index: the box goes blank and no
  // parameters are shown.
  mShapeSpins->Show(index < 0 ? SHAPE_PARAMS_NONE : body_shape_params(index), w);
  mText.border->SetValue(w.shp_borsz);
  color_button_show(ColorBinding(1));
  color_button_show(ColorBinding(2));
}

template <class R>
void TFormToolTextFrame<R>::ShowExtras() {
  // Can write to the working record: an empty locale is replaced by the system's.
  mLocaleBox->Fill(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt, &mGuard);
  mNumbering->ShowPasteEnabled();
}

template <class R>
void TFormToolTextFrame<R>::showEvent(QShowEvent* event) {
  // Frees the panel from a font it was attached to before the dialog is shown again.
  DetachFont();
  TFormToolDialog::showEvent(event);
}

template <class R>
const rTAnnotAttr* TFormToolTextFrame<R>::PreviewAnnotation() const {
  // Exactly one of the two preview getters returns the record, the other null, according to the
  // kind. The branches must be split at compile time because mWorking has a different type in
  // each.
  if constexpr (cnCallout<R>) return mWorking;
  else return nullptr;
}

template <class R>
const rTTextAttr* TFormToolTextFrame<R>::PreviewText() const {
  if constexpr (cnCallout<R>) return nullptr;
  else return mWorking;
}

// The template bodies exist only in this source file, and the header declares these two instances
// extern. A further record kind needs its own lines here and below, or its dialog will not link.
template class TFormToolTextFrame<rTAnnotAttr>;
template class TFormToolTextFrame<rTTextAttr>;
template tToolTextOptions<rTAnnotAttr> tool_text_for_object(QWidget*, int32_t, int32_t, rTAnnotAttr*, rTAnnotAttr*,
                                                            const std::string&, const std::string&,
                                                            const cColorsPool*);
template tToolTextOptions<rTTextAttr> tool_text_for_object(QWidget*, int32_t, int32_t, rTTextAttr*, rTTextAttr*,
                                                           const std::string&, const std::string&, const cColorsPool*);
template tToolTextOptions<rTAnnotAttr> tool_text_for_current_tool(QWidget*, int32_t, int32_t, rTAnnotAttr*,
                                                                  const cColorsPool*);
template tToolTextOptions<rTTextAttr> tool_text_for_current_tool(QWidget*, int32_t, int32_t, rTTextAttr*,
                                                                 const cColorsPool*);

// ---- the locale box ----

void cLocaleBox::Fill(std::string& language, std::string& country, std::string& variant, bool* guard) {
  cDialogGuard hold(guard);
  // An empty language means that no locale is stored.
  if (language.empty()) locale_default_to_system(language, country, variant);
  if (mEntries.empty()) mEntries = locale_box_entries();
  // Fill may run many times on the same box, so the old entries go first or they would pile up.
  // Clearing and refilling both change the current index, hence the guard.
  mBox->clear();
  for (const rLocaleChoice& entry : mEntries) mBox->addItem(QString::fromStdString(entry.caption));
  mBox->setCurrentIndex(locale_box_index(mEntries, language, country, variant));
  // The record may hold a locale that differs from the entry selected for it; storing back makes
  // the two agree. With nothing selected the record stays as it is.
  Store(language, country, variant);
}

void cLocaleBox::Store(std::string& language, std::string& country, std::string& variant) const {
  const int32_t index = mBox->currentIndex();
  // An empty box or one without a selection reports -1, which must not be used as an index.
  if (index < 0 || index >= int32_t(mEntries.size())) return;
  locale_box_store(mEntries[size_t(index)], language, country, variant);
}
