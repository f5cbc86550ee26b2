/*
 * Takes a marked-up text from parsing through formatting and layout to drawing or pages, with a
 * flag for each step that the next one checks. An opened document goes to Adopt, Format reads its
 * tokens into mEntries, Layout fits those to a width, and Draw or RenderPage puts them on a
 * surface. These passes share the single rFormatting inside mReading, so they cannot overlap.
 * Scope guards put the caller's font and surface settings back, and zef_guarded turns a raised
 * error into the answer false.
 */
#include "framework/richtext/zef_complex_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace {

// Font tags change the font's face, height and style while the text is read and drawn:
// this gives them back when it ends, also when an exception passes. The surface's own font,
// text alignment and text mode ("flat" and "outln" switch it) are kept by a cRendererSaver
// of the font part beside it.
class cFontMarkKeeper {
public:
  // The pointer is used again when the scope ends, so the font must be non-null and outlive the
  // guard.
  explicit cFontMarkKeeper(cFont* font) : mFontObject(font) { mFont.Take(font); }
  ~cFontMarkKeeper() { mFont.Restore(mFontObject); }
  cFontMarkKeeper(const cFontMarkKeeper&) = delete;
  cFontMarkKeeper& operator=(const cFontMarkKeeper&) = delete;

private:
  cFont* mFontObject;
  rFontMark mFont;
};

// While drawing, property changes are applied to the surface: colours, decorations, the
// background box, the pen and the fill; and link pieces switch the link effect on and off.
// This gives the text settings and the effect back; a cRendererSaver beside it keeps the
// pen and the fill, so that drawing a text leaves the caller's surface as it was.
class cDrawingStyleKeeper {
public:
  // Must be built before the first property reaches the surface: built later, it would save the
  // drawing's own colours as the caller's.
  explicit cDrawingStyleKeeper(cRendererSurface& surface) : mSurface(surface) {
    mTextColor = surface.GetTextColor();
    mBackOn = surface.HasTextBackground();
    mBackColor = surface.GetTextBackgroundColor();
    mUnderline = surface.GetUnderline();
    mUnderlineWords = surface.GetUnderlineWordsOnly();
    mStrikeout = surface.GetStrikeout();
    mStrikeoutWords = surface.GetStrikeoutWordsOnly();
    const rGraphicsState& state = surface.State();
    mEffectOn = state.effectOn;
    mEffectCallback = state.effectCallback;
    mEffectMargin = state.effectMargin;
  }
  ~cDrawingStyleKeeper() {
    mSurface.StoreTextColor(mTextColor);
    if (mBackOn)
      mSurface.SetTextBackground(mBackColor);
    else
      mSurface.NoTextBackground();
    mSurface.SetUnderline(mUnderline, mUnderlineWords);
    mSurface.SetStrikeout(mStrikeout, mStrikeoutWords);
    rGraphicsState& state = mSurface.State();
    state.effectOn = mEffectOn;
    state.effectCallback = mEffectCallback;
    state.effectMargin = mEffectMargin;
  }
  cDrawingStyleKeeper(const cDrawingStyleKeeper&) = delete;
  cDrawingStyleKeeper& operator=(const cDrawingStyleKeeper&) = delete;

private:
  cRendererSurface& mSurface;
  uint32_t mTextColor = 0;
  bool mBackOn = false;
  uint32_t mBackColor = 0;
  eTextDecoration mUnderline = DECOR_NONE;
  bool mUnderlineWords = false;
  eTextDecoration mStrikeout = DECOR_NONE;
  bool mStrikeoutWords = false;
  uint8_t mEffectOn = 0;
  tEffectCallback mEffectCallback;
  double mEffectMargin = 0;
};

// A drawing notes the properties it replays into a mark of its own; the formatting outlives
// the mark, so the noting stops when the drawing ends, also when an exception passes.
class cAppliedNoting {
public:
  cAppliedNoting(rFormatting& f, rAppliedProperties& applied) : mFormatting(f) { f.applied = &applied; }
  ~cAppliedNoting() { mFormatting.applied = nullptr; }
  cAppliedNoting(const cAppliedNoting&) = delete;
  cAppliedNoting& operator=(const cAppliedNoting&) = delete;

private:
  rFormatting& mFormatting;
};

}  // namespace

cComplexText::cComplexText() = default;

cComplexText::~cComplexText() = default;

void cComplexText::ClearLayout() {
  mMarks.clear();
  mEntries.reset();
  mLinks.reset();
  mLinkCursor = nullptr;
  // -1 stands for sizes not yet measured: TextWidth and TextHeight answer 0 for it, and Width and
  // Height fall back on the layout width and page height.
  mTextWidth = mTextHeight = -1;
  mLayoutWidth = mPageHeight = 0;
  mHasFormat = mHasLayout = mHasPages = false;
  mPageCount = 0;
}

// Called only after a parse has succeeded. Replacing mParser frees the old document, which is why
// the layout and the reading let go of it first.
void cComplexText::Adopt(std::unique_ptr<cParserZodiZero> parser) {
  ClearLayout();
  // The spans and variables point into the old document's tokens.
  mReading.Start();
  mParser = std::move(parser);
  mHasText = true;
}

bool cComplexText::OpenText(const std::string& text) {
  return zef_guarded(this, false, [&] {
    cEncoding encoding;
    if (encoding.AttachCharString(text, 0) < 0) raise_error(errZEFCall, "{not enc.AttachCharString(str)}");
    auto parser = std::make_unique<cParserZodiZero>(false);
    if (!parser->OpenEncoding(&encoding)) raise_error(errZEFCall, "{not cParserZodiZero.OpenEncoding(enc)}");
    Adopt(std::move(parser));
    return true;
  });
}

bool cComplexText::OpenEncoding(cEncoding* source) {
  return zef_guarded(this, false, [&] {
    cEncoding encoding;
    // A null source takes the same path as a failed attach, and the test order keeps it from being
    // passed on.
    if (!source || encoding.AttachEncoding(source) < 0) raise_error(errZEFCall, "{not enc.AttachEncoding(en)}");
    auto parser = std::make_unique<cParserZodiZero>(false);
    if (!parser->OpenEncoding(&encoding)) raise_error(errZEFCall, "{not cParserZodiZero.OpenEncoding(enc)}");
    Adopt(std::move(parser));
    return true;
  });
}

bool cComplexText::Format(cRendererSurface* surface, cFont* font, uint8_t align_h, uint8_t align_v,
                          double line_spacing, bool force_ascii) {
  // Runs ahead of the checks, so even a call refused for a null surface or font has already
  // dropped the earlier layout, links and pages.
  ClearLayout();
  return zef_guarded(this, false, [&] {
    if (!mHasText || !mParser) raise_error(errPreCondition, "{not mHasText}");
    if (!surface) raise_error(errPreCondition, "{qln = NIL}");
    if (!font) raise_error(errPreCondition, "{fonts = NIL}");
    // Kept as plain pointers because Layout and Paginate take no surface of their own; both
    // objects must stay alive for those calls.
    mSurface = surface;
    mFont = font;
    cRendererSaver keep(*surface, eSavedParts::Font);
    cFontMarkKeeper keep_font(font);
    surface->SetFont(font);
    mReading.Start();
    mEntries = std::make_unique<cLayoutEntries>();
    mLinks = std::make_unique<cHyperLinks>();
    mForceAscii = force_ascii;
    mLineSpacing = line_spacing;
    mAlignH = align_h;
    mAlignV = align_v;
    rFormatting& f = mReading.formatting;
    f.font = font;
    f.surface = surface;
    f.links = mLinks.get();
    f.Reset(align_h, align_v, line_spacing);
    mReading.forceAscii = force_ascii;
    richtext_read(mReading, mParser->First(), nullptr, *mEntries);
    // Set last: when the read raises, mEntries can be partly filled, and the flag still being
    // false makes Layout refuse it.
    mHasFormat = true;
    return true;
  });
}

void cComplexText::ClearLinkAreas() {
  if (!mLinks) return;
  for (rHyperLink* link = mLinks->First(); link; link = link->next)
    if (link->hit) link->hit->Clear();
}

// Rewinds the shared formatting to the Format arguments before each pass. The infinite row limits
// suit Layout, Paginate and RenderPage; Draw narrows them afterwards and alone turns the noting
// on.
rFormatting& cComplexText::Pass(cRendererSurface* surface, cFont* font) {
  rFormatting& f = mReading.formatting;
  f.font = font;
  f.surface = surface;
  if (!mLinks) mLinks = std::make_unique<cHyperLinks>();
  f.links = mLinks.get();
  f.Reset(mAlignH, mAlignV, mLineSpacing);
  f.rowsTop = -std::numeric_limits<double>::infinity();
  f.rowsBottom = std::numeric_limits<double>::infinity();
  f.applied = nullptr;
  return f;
}

bool cComplexText::Layout(double width) {
  // The negated test also catches NaN, for which the comparison is false; infinity is turned away
  // as well. After a layout at 300, Layout(-1) answers true and the layout at 300 stays.
  if (!(width >= 0) || !std::isfinite(width)) return mHasLayout;
  // Dropped before the work starts, so a layout that fails leaves no flag set. The marks go too,
  // since they belong to the layout they were noted in.
  mHasLayout = mHasPages = false;
  mMarks.clear();
  mPageCount = 0;
  mTextWidth = mTextHeight = -1;
  mLayoutWidth = mPageHeight = 0;
  return zef_guarded(this, false, [&] {
    if (!mHasFormat || !mEntries || !mSurface || !mFont) raise_error(errPreCondition, "{not mHasFormat}");
    cRendererSaver keep(*mSurface, eSavedParts::Font);
    cFontMarkKeeper keep_font(mFont);
    mSurface->SetFont(mFont);
    // The boxes take their link entries anew. Parts this layout leaves out (the text
    // column of a tags block at a small width) keep none of the old ones.
    mEntries->ForgetLayout();
    // The cursor points into the list emptied next; left in place, NextLink would step on from an
    // entry that is gone.
    mLinkCursor = nullptr;
    if (mLinks) mLinks->Clear();
    rFormatting& f = Pass(mSurface, mFont);
    double widest = 0, height = 0;
    mEntries->Layout(f, width, widest, height, "{not box.span.Layout(Self,width)}");
    mTextWidth = widest;
    mTextHeight = height;
    mLayoutWidth = width;
    mPageHeight = 0;
    mHasLayout = true;
    return true;
  });
}

// Also makes this surface and font the ones a later Layout or Paginate measures with, in place of
// those given to Format.
cFont* cComplexText::DrawingSurface(cRendererSurface* surface) {
  if (!surface || !surface->IsAttached()) raise_error(errPreCondition, "{not qln.DocRendering}");
  cFont* font = surface->GetFont();
  if (!font) raise_error(errPreCondition, "{fonts = NIL}");
  mSurface = surface;
  mFont = font;
  return font;
}

bool cComplexText::Render(cRendererSurface* surface, uint8_t mode, double x, double y, cHitTest* hit) {
  const double all = std::numeric_limits<double>::infinity();
  return Draw(surface, mode, x, y, hit, -all, all);
}

bool cComplexText::RenderRows(cRendererSurface* surface, uint8_t mode, double x, double y, double top,
                              double bottom) {
  return Draw(surface, mode, x, y, nullptr, top, bottom);
}

// Draws in chunks that end at multiples of cnViewMarkStep or at the last entry needed, and notes
// marks on the way. The first view far down walks the entries above it; later ones start at a mark
// close by.
bool cComplexText::Draw(cRendererSurface* surface, uint8_t mode, double x, double y, cHitTest* hit, double top,
                        double bottom) {
  return zef_guarded(this, false, [&] {
    if (!mHasLayout || !mEntries) raise_error(errPreCondition, "{not mHasLayout}");
    cFont* font = DrawingSurface(surface);
    cRendererSaver keep(*surface, eSavedParts::Pen | eSavedParts::Fill | eSavedParts::Font);
    cFontMarkKeeper keep_font(font);
    cDrawingStyleKeeper keep_style(*surface);
    ClearLinkAreas();
    rFormatting& f = Pass(surface, font);
    f.rowsTop = top;
    f.rowsBottom = bottom;
    const rDrawingStart start = rDrawingStart::Of(*surface, *font);
    // The one empty mark says that nothing has been applied before entry 0. It also keeps mMarks
    // from being empty, which the size() - 1 below relies on.
    if (mMarks.empty() || !(start == mMarksFrom)) {
      mMarks.assign(1, rAppliedProperties{});
      mMarksFrom = start;
    }
    int32_t first = 0, end = 0;
    mEntries->Reaching(f, y, first, end);
    // Picks the last known mark at or before the first entry needed. With first = 70, 70 / 32
    // gives mark 2 and drawing starts at entry 64; if only mark 0 exists yet, it starts at entry
    // 0.
    const size_t mark = std::min(size_t(first / cnViewMarkStep), mMarks.size() - 1);
    rAppliedProperties applied = mMarks[mark];
    applied.ApplyAgain(f);
    // Starts after the replay, so the mark's properties are not noted a second time, and is
    // declared after applied, so it ends before applied does.
    cAppliedNoting noting(f, applied);
    for (int32_t at = int32_t(mark) * cnViewMarkStep; at < end;) {
      const int32_t next = std::min((at / cnViewMarkStep + 1) * cnViewMarkStep, end);
      mEntries->RenderRange(f, mode, x, y, hit, at, next);
      // From entry 64 with end = 100 the chunks are 64 to 96 and 96 to 100. With three marks
      // known, reaching 96 appends mark 3, while stopping at 100 adds nothing; the marks stay
      // without gaps, so the index k always means entry k * 32.
      if (next % cnViewMarkStep == 0 && size_t(next / cnViewMarkStep) == mMarks.size()) mMarks.push_back(applied);
      at = next;
    }
    return true;
  });
}

// The comparison with mMarksFrom covers just the fields read here. A further property that spans
// read back needs a field and a line here, or marks noted from a different state would be reused.
cComplexText::rDrawingStart cComplexText::rDrawingStart::Of(const cRendererSurface& surface, const cFont& font) {
  rDrawingStart start;
  start.textColor = surface.GetTextColor();
  start.back = surface.HasTextBackground();
  start.backColor = surface.GetTextBackgroundColor();
  start.solidLine = surface.IsSolidLine();
  start.lineColor = surface.GetLineColor();
  start.solidFill = surface.IsSolidFill();
  start.fillColor = surface.GetFillColor();
  start.underline = surface.GetUnderline();
  start.underlineWords = surface.GetUnderlineWordsOnly();
  start.strikeout = surface.GetStrikeout();
  start.strikeoutWords = surface.GetStrikeoutWordsOnly();
  start.textMode = surface.GetTextMode();
  start.style = font.Style();
  start.height = font.Height();
  return start;
}

bool cComplexText::Paginate(double page_height) {
  return zef_guarded(this, false, [&] {
    if (!mHasLayout || !mEntries || !mSurface || !mFont) raise_error(errPreCondition, "{not mHasLayout}");
    if (!(page_height > 0)) raise_error(errPreCondition, "{height<=0}");
    cRendererSaver keep(*mSurface, eSavedParts::Font);
    cFontMarkKeeper keep_font(mFont);
    mSurface->SetFont(mFont);
    double at = 0, y_in_page = 0;
    // Counting starts at 1, and the number the walk ends on becomes the page count.
    int32_t page = 1;
    mEntries->Paginate(Pass(mSurface, mFont), at, page, page_height, y_in_page);
    mPageHeight = page_height;
    mPageCount = page;
    mHasPages = true;
    return true;
  });
}

bool cComplexText::RenderPage(cRendererSurface* surface, int32_t page, double x, double y, uint8_t mode,
                              cHitTest* hit) {
  return zef_guarded(this, false, [&] {
    if (!mHasPages || !mEntries) raise_error(errPreCondition, "{not mHasPages}");
    cFont* font = DrawingSurface(surface);
    // Answers true without drawing. As ClearLinkAreas has not run yet, the hit areas of the
    // previous drawing stay.
    if (page < 1 || page > mPageCount) return true;
    cRendererSaver keep(*surface, eSavedParts::Pen | eSavedParts::Fill | eSavedParts::Font);
    cFontMarkKeeper keep_font(font);
    cDrawingStyleKeeper keep_style(*surface);
    ClearLinkAreas();
    // The spans read back this drawing's state.
    mMarks.clear();
    mEntries->RenderPage(Pass(surface, font), page, x, y, mode, hit);
    return true;
  });
}

// The cursor belongs to the object, so two walks over the links at once would disturb each other.
// A new layout sets it to null, and a walk then has to begin here again.
rHyperLink* cComplexText::FirstLink() {
  mLinkCursor = mHasLayout && mLinks ? mLinks->First() : nullptr;
  return mLinkCursor;
}

bool cComplexText::HasLinks() const { return mHasLayout && mLinks && mLinks->First(); }

rHyperLink* cComplexText::NextLink() {
  if (!mLinkCursor) return nullptr;
  mLinkCursor = mLinkCursor->next;
  return mLinkCursor;
}

// Only the text is compared between calls: a caller whose width, font, alignment or locale changed
// must reset rich to get a new layout.
bool cached_complex_text(const std::string& text, cRendererSurface* surface, cFont* font, uint8_t align_h,
                         double width, std::string_view language, std::string_view country, std::string_view variant,
                         int64_t& encoding, const rLocaleEntry*& locale, uint32_t& checksum,
                         std::unique_ptr<cComplexText>& rich) {
  const uint32_t crc = script_text_checksum(text);
  if (crc != checksum) {
    checksum = crc;
    rich.reset();
  }
  if (!font || text.empty()) return true;
  script_locale_prepare(*font, locale, encoding, language, country, variant);
  // A kept text answers true even when it shows a message: the false comes only from the call that
  // made it.
  if (rich) return true;
  try {
    bool result = true;
    auto made = std::make_unique<cComplexText>();
    std::string shown = bars_to_teml(text);
    const double spacing = surface ? surface->GetLineSpacing() : 0;
    bool formatted = false;
    if (encoding >= 1 && locale) {
      const char* message = nullptr;
      {
        // Confined to this block: it exists while the text is read through the locale's encoding,
        // and has ended before the fallback below runs.
        cNoDefaultEncoding no_default;
        const std::string ended = shown + "~)";
        std::unique_ptr<cEncoding> en = encoding_create(uint32_t(encoding));
        if (!en || en->AttachCharString(ended, 0) < 0 || !made->OpenEncoding(en.get()))
          message = cnTextWrongEncoding;
        else if (!made->Format(surface, font, align_h, ALIGN_BOTTOM, spacing, false))
          message = cnTextNoLayout;
        else
          formatted = true;
      }
      // The object may hold a half-done attempt, so the message starts on a fresh one. It then
      // takes the plain path below, which also serves a text without a locale.
      if (!formatted) {
        made = std::make_unique<cComplexText>();
        shown = message;
        result = false;
      }
    }
    if (!formatted) {
      if (!made->OpenText(shown + "~)")) raise_error(errRunTime, "{not ct.OpenText(text)}");
      if (!made->Format(surface, font, align_h, ALIGN_BOTTOM, spacing, true))
        raise_error(errRunTime, "{not ct.Format(qln,fonts)}");
    }
    if (!made->Layout(width)) raise_error(errRunTime, "{not ct.Layout(width)}");
    rich = std::move(made);
    return result;
  } catch (const std::exception&) {
    rich.reset();
    return false;
  }
}
