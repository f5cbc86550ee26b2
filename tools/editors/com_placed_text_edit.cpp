/*
 * Edits a placed tool through a cloned root with a view of its own, so that nothing reaches the
 * placed tool before Apply. A subclass constructor clones the root, wraps the clone in a view and
 * then looks up the entries to edit, each step using the result of the one before. The setters
 * write into the clone, RenderPreview lays it out and draws it through the subclass's virtual
 * methods, and Apply looks the entries up again in the placed tool and copies values and layout
 * across. The entry and element pointers are not owned: they point into the clone, except the
 * placed spacing and view, which must stay alive as long as the editor does.
 */
#include "tools/editors/com_placed_text_edit.h"

#include <algorithm>
#include <exception>

#include "capture/settings/com_canvas_patterns.h"
#include "controls/scenes/qln_scene_frame.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_renderer.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

// The room left around the tool's box in the preview.
constexpr double cnPreviewMargin = 10;

rDrawEntry* first_spacing(const cDrawEntries* list) {
  return list ? entry_find_deep(list, DK_TEXT_SPACING, ROLE_NONE, false) : nullptr;
}

}  // namespace

// In "ab|c" the bar is found at 2, giving "ab", and the search goes on from 3, giving "c". A bar
// at the very end leaves start equal to the text's size, which substr accepts, so the last line
// comes out empty instead of throwing.
std::vector<std::string> text_lines_split(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      return lines;
    }
    lines.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

// Not a full inverse of the split: a single empty line joins to an empty text, which splits into
// no lines at all. A "|" inside a line is not escaped and comes back as a line break.
std::string text_lines_join(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '|';
    text += lines[i];
  }
  return text;
}

// ---- the common part ----

cPlacedToolEdit::~cPlacedToolEdit() = default;

// Clone returns the general object type, so the result counts only when it is a single root.
// Otherwise mCopy stays empty and the clone is freed on return; the error text is dropped, and
// callers test mCopy instead.
void cPlacedToolEdit::TakeCopy(rSkinSingleRoot* placed) {
  if (!placed) return;
  std::string error;
  std::unique_ptr<rSkinObject> copy = placed->Clone(error);
  if (auto* root = dynamic_cast<rSkinSingleRoot*>(copy.get())) {
    // Released only after the cast succeeded, so exactly one pointer owns the clone at the end.
    copy.release();
    mCopy.reset(root);
  }
}

// At most one of mObject and mString is set, as they depend on different entry kinds. When neither
// results, mElement is cleared too, so Element() and HasElement() agree.
void cPlacedToolEdit::TakeElement(rDrawEntry* entry) {
  mElement = entry;
  mObject = entry && entry->kind == DK_OBJECT ? object_of_entry(entry) : nullptr;
  mString = entry && entry->kind == DK_STRING ? string_of_entry(entry) : nullptr;
  if (!mObject && !mString) mElement = nullptr;
}

std::string cPlacedToolEdit::EditedText() const {
  if (mObject) return mObject->mask;
  if (mString) return mString->text;
  return {};
}

uint8_t cPlacedToolEdit::Alignment() const {
  if (mObject) return mObject->align;
  if (mString) return mString->align;
  return 0;
}

void cPlacedToolEdit::SetAlignment(uint8_t align) {
  if (mObject) {
    mObject->align = align;
    // The field is written directly, so the object has to be told to drop what it has cached; a
    // string element has no such call here and depends on LayoutChanged below.
    mObject->Invalidate();
  } else if (mString) {
    mString->align = align;
  } else {
    // Without an element nothing changed, so the view's layout is left alone.
    return;
  }
  LayoutChanged();
}

void cPlacedToolEdit::Locale(std::string& language, std::string& country, std::string& variant) const {
  // Cleared first, so that a caller's old codes do not survive when there is no element.
  language.clear();
  country.clear();
  variant.clear();
  if (mObject) {
    language = mObject->lang;
    country = mObject->cntr;
    variant = mObject->vrnt;
  } else if (mString) {
    language = mString->lang;
    country = mString->cntr;
    variant = mString->vrnt;
  }
}

void cPlacedToolEdit::SetLocale(std::string_view language, std::string_view country, std::string_view variant) {
  if (mObject)
    mObject->SetLocale(language, country, variant);
  else if (mString)
    mString->SetLocale(language, country, variant);
  else
    return;
  LayoutChanged();
}

double cPlacedToolEdit::Spacing() const { return mCopySpacing ? mCopySpacing->value.number : 0; }

void cPlacedToolEdit::SetSpacing(double value) {
  if (!mCopySpacing) return;
  mCopySpacing->value.number = value;
  LayoutChanged();
}

void cPlacedToolEdit::CarryElement(rDrawEntry* placed, bool with_text) const {
  // The placed entry must be of the same kind as the edited one, since the branches below read it
  // as that kind. Without an edited element the kind compared is 0, and even a match then writes
  // nothing.
  if (!placed || placed->kind != (mElement ? mElement->kind : 0)) return;
  if (mObject) {
    rObject* object = object_of_entry(placed);
    if (!object) return;
    // The numbering mode passes false here: its text lives in the view's mCustomText, so the
    // placed object's mask must not be overwritten with the copy's.
    if (with_text) object->mask = mObject->mask;
    object->align = mObject->align;
    object->SetLocale(mObject->lang, mObject->cntr, mObject->vrnt);
    object->Invalidate();
  } else if (mString) {
    rObjString* string = string_of_entry(placed);
    if (!string) return;
    if (with_text) string->SetText(mString->text);
    string->align = mString->align;
    string->SetLocale(mString->lang, mString->cntr, mString->vrnt);
  }
}

void cPlacedToolEdit::CarrySpacing() const {
  // Needs both entries; a spacing found in only one of the tools is not carried.
  if (mPlacedSpacing && mCopySpacing) mPlacedSpacing->value.number = mCopySpacing->value.number;
}

bool cPlacedToolEdit::RenderPreview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height) {
  paint_canvas_pattern(rs, width, height, CANVAS_PATTERN_CONFIGURED);
  rs.Reset();
  bool laid_out = false;
  if (mCopy) {
    // The copy starts with the offset of the placed tool, so it is set to zero before the layout
    // and the box is measured without it.
    tool_root_set_offset(mCopy.get(), 0, 0);
    // An exception from the layout counts as a failed layout, so the pattern and the frame are
    // still painted and the caller gets false.
    try {
      laid_out = LayoutUnplaced(rs, font);
    } catch (const std::exception&) {
      laid_out = false;
    }
  }
  if (laid_out) {
    rs.Reset();
    const cViewTool& view = EditorView();
    // A box of 100 x 40 at (5, 5) grows to 120 x 60 at (-5, -5). In a 400 x 300 preview it fits,
    // so the shift is (400 - 120) / 2 + 5 = 145 across and (300 - 60) / 2 + 5 = 125 down, which
    // puts the box at x 150 to 250, centred. The shown values are stored only here, so after a
    // failed layout they still describe the last one that succeeded.
    const double left = view.Left() - cnPreviewMargin, top = view.Top() - cnPreviewMargin;
    const double w = view.Width() + 2 * cnPreviewMargin, h = view.Height() + 2 * cnPreviewMargin;
    mShownLeft = left;
    mShownTop = top;
    mShownWidth = w;
    mShownHeight = h;
    rAffineMatrix matrix = affine_identity();
    if (width >= w && height >= h)
      matrix_translate(matrix, (width - w) / 2 - left, (height - h) / 2 - top);
    else
      matrix_viewport(matrix, ASPECT_XMID_YMID, left, top, left + w, top + h, 0, 0, width, height);
    // A matrix that is not finite skips the drawing only; the method still returns true, because
    // the layout itself succeeded.
    if (matrix_is_finite(matrix)) {
      rs.SetWorldMatrix(matrix, true);
      DrawUnplaced(rs, font);
    }
  }
  // Drops the tool's matrix, so that the frame is painted in the preview's own pixels and not
  // scaled or shifted with the tool.
  rs.Reset();
  scene_frame_paint(rs, width, height);
  return laid_out;
}

// ---- callout ----

cPlacedCalloutEdit::cPlacedCalloutEdit(cViewCallout* placed, int32_t mode) : mPlaced(placed), mMode(mode) {
  TakeCopy(placed ? placed->Tool() : nullptr);
  mView = std::make_unique<cViewCallout>(mCopy.get());
  // The view exists even without a copy, but nothing is looked up. Past this line placed cannot be
  // null, since a null one yields no copy.
  if (!mCopy) return;
  mView->AssignOptions(placed);
  const bool numbering = mode == PLACED_EDIT_NUMBERING;
  TakeElement(find_tool_entry(mCopy.get(), DK_OBJECT, numbering ? ROLE_NUMBBOX : ROLE_TEXTBOX, false));
  // These group entries come from the placed view, not from a search of its root, so they may be
  // null; the spacing then counts as absent in both tools.
  const rDrawEntry* placed_group = numbering ? placed->mNumberingEntry : placed->mTextShapeEntry;
  mPlacedSpacing = placed_group ? first_spacing(placed_group->Group()) : nullptr;
  if (mPlacedSpacing) {
    const rDrawEntry* group =
        find_tool_entry(mCopy.get(), DK_GROUP, numbering ? ROLE_NUMBERING : ROLE_TEXTSHAPE, false);
    mCopySpacing = group ? first_spacing(group->Group()) : nullptr;
  }
}

cPlacedCalloutEdit::~cPlacedCalloutEdit() {
  // The view refers to the copy: it goes first.
  mView.reset();
}

std::string cPlacedCalloutEdit::EditedText() const {
  if (!HasElement()) return {};
  return mMode == PLACED_EDIT_NUMBERING ? mView->mCustomText : cPlacedToolEdit::EditedText();
}

void cPlacedCalloutEdit::StoreText(std::string_view text) {
  if (!HasElement()) return;
  if (mMode == PLACED_EDIT_NUMBERING) {
    mView->mCustomText = std::string(text);
  } else {
    // mObject can be used without a test: this class takes its element from a DK_OBJECT entry
    // only, so HasElement() means that mObject is set.
    mObject->mask = std::string(text);
    mObject->Invalidate();
  }
}

bool cPlacedCalloutEdit::Apply() {
  if (!mCopy || !mPlaced || !mView->Tool()) return false;
  rSkinSingleRoot* placed = mPlaced->Tool();
  if (mMode == PLACED_EDIT_NUMBERING) {
    mPlaced->mCustomText = mView->mCustomText;
    CarryElement(find_tool_entry(placed, DK_OBJECT, ROLE_NUMBBOX, false), false);
  } else {
    CarryElement(find_tool_entry(placed, DK_OBJECT, ROLE_TEXTBOX, false), true);
  }
  CarrySpacing();
  // Comes after the values have been written, so the layout copied from the editor's view is the
  // last word over the invalidation done in CarryElement.
  mPlaced->CopyLayout(*mView);
  return true;
}

cViewTool& cPlacedCalloutEdit::EditorView() { return *mView; }

bool cPlacedCalloutEdit::LayoutUnplaced(cRendererSurface& rs, cFont& font) {
  // Placement is reset before each layout, so a repeated preview does not start from the previous
  // one's placement.
  mView->ResetPlacement();
  return mView->Layout(&rs, &font, -1);
}

void cPlacedCalloutEdit::DrawUnplaced(cRendererSurface& rs, cFont& font) {
  mView->Draw(&rs, &font, {.rebuild_outline = false, .with_shadows = true, .own_colours = true});
}

// ---- text tool ----

cPlacedTextToolEdit::cPlacedTextToolEdit(cViewText* placed) : mPlaced(placed) {
  TakeCopy(placed ? placed->Tool() : nullptr);
  mView = std::make_unique<cViewText>(mCopy.get());
  // The element and spacing searches need a root in both tools; without a copy the pointers stay
  // null and the setters do nothing.
  if (!mCopy || !mView->Tool()) return;
  TakeElement(find_tool_entry(mCopy.get(), DK_STRING, ROLE_NONE, false));
  mPlacedSpacing = find_tool_entry(placed->Tool(), DK_TEXT_SPACING, ROLE_NONE, false);
  mCopySpacing = find_tool_entry(mCopy.get(), DK_TEXT_SPACING, ROLE_NONE, false);
}

cPlacedTextToolEdit::~cPlacedTextToolEdit() { mView.reset(); }

void cPlacedTextToolEdit::StoreText(std::string_view text) {
  if (mString) mString->SetText(text);
}

bool cPlacedTextToolEdit::Apply() {
  if (!mCopy || !mPlaced || !mView->Tool()) return false;
  CarryElement(find_tool_entry(mPlaced->Tool(), DK_STRING, ROLE_NONE, false), true);
  CarrySpacing();
  mPlaced->mExtent = mView->mExtent;
  // The extent was copied whole, so its entry pointer is cleared to keep the placed view from
  // holding an entry taken from the editor's view.
  mPlaced->mExtent.mEntry = nullptr;
  // The placed text keeps its laid-out text while its string's text is unchanged: an
  // alignment, locale or spacing carried over must be laid out anew.
  mPlaced->mNeedsLayout = true;
  return true;
}

// Alignment, locale and spacing changes arrive here from the base class. StoreText does not need
// it, because a changed string text is noticed by the view itself.
void cPlacedTextToolEdit::LayoutChanged() { mView->mNeedsLayout = true; }

cViewTool& cPlacedTextToolEdit::EditorView() { return *mView; }

bool cPlacedTextToolEdit::LayoutUnplaced(cRendererSurface& rs, cFont& font) {
  mView->ResetPlacement();
  return mView->Layout(&rs, &font);
}

void cPlacedTextToolEdit::DrawUnplaced(cRendererSurface& rs, cFont& font) {
  mView->Draw(&rs, &font, {.with_shadows = true, .own_colours = true});
}
