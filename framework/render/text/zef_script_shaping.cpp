#include "framework/render/text/zef_script_shaping.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_font_engine.h"
#include "framework/render/text/zef_font_instance.h"
#include "framework/system/zef_i18n.h"

namespace {

// Widths are sums of single-precision advances: a line that fits exactly may come out a
// hair wider.
constexpr double cnFitSlack = 1e-4;
// HarfBuzz positions of the font instances are in 1/64 pixel.
constexpr float cnPositionScale = 1.0f / 64.0f;
// A resolved script of characters that take the script around them, before any other.
constexpr int32_t cnNoScript = -1;

// A glyph's ink box in the glyph cache's axis; inked: it has an outline with area.
struct rGlyphBox {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool inked = false;
};

// A run of one bidi level and one script, shaped as one HarfBuzz buffer.
struct rSegment {
  int32_t start = 0;  // code units from the paragraph's start
  int32_t end = 0;
  uint8_t level = 0;
  rScriptFace* face = nullptr;
  int32_t glyphStart = 0;  // its glyphs in the shaped list, in HarfBuzz's (visual) order
  int32_t glyphEnd = 0;
};

struct rShapedGlyph {
  uint32_t glyph = 0;
  int32_t cluster = 0;  // code units from the paragraph's start
  float dx = 0;         // HarfBuzz offsets and advances in pixels, y up
  float dy = 0;
  float ax = 0;
  float ay = 0;
};

// One bidi run of a line: a range of one resolved level.
struct rLevelRun {
  int32_t start = 0;
  int32_t end = 0;
  uint8_t level = 0;
};

struct rFaceFont {
  bool resolved = false;
  bool failed = false;  // no face can be had for the code
  hb_font_t* font = nullptr;
  rScriptFace* face = nullptr;
  const cFontInstanceGDI* instance = nullptr;  // selects its size on the shared face
};

// Characters that take the script of the text around them.
bool script_is_weak(int32_t script) {
  return script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN;
}

// Characters whose level rule L1 of the bidi algorithm resets before a separator and at
// the end of a line: white space, isolates and what the explicit levels leave out.
bool resets_to_paragraph_level(UCharDirection direction) {
  switch (direction) {
    case U_WHITE_SPACE_NEUTRAL:
    case U_FIRST_STRONG_ISOLATE:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
    case U_BOUNDARY_NEUTRAL:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
      return true;
    default:
      return false;
  }
}

// Characters that steer the layout and are never drawn: tab, line ends, joiners, bidi
// marks and controls, and the deprecated format characters. They keep an item (a filler
// without advance), as the characters of a ligature do.
bool is_layout_control(char16_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x206A && c <= 0x206F);
}

hb_script_t hb_script_of(int32_t script) {
  if (script < 0) return HB_SCRIPT_COMMON;
  const char* name = uscript_getShortName(static_cast<UScriptCode>(script));
  return name ? hb_script_from_string(name, -1) : HB_SCRIPT_COMMON;
}

[[noreturn]] void raise_sub_font(int32_t status) {
  if (status == LE_MISSING_FONT_TABLE_ERROR) {
    raise_unit_error(errI18N_MissingFontTable, i18n_error_string, "{font.SubFont}");
  }
  if (status == LE_FONT_FILE_NOT_FOUND_ERROR) raise_unit_error(errI18N_FontFileNF, i18n_error_string, "{font.SubFont}");
  raise_error(errRunTime, "{not ParagraphLayout_New}");
}

void close_break(UBreakIterator*& iterator) {
  if (iterator) ubrk_close(iterator);
  iterator = nullptr;
}

// The work lists of a paragraph. A thread keeps them between layouts: a large paragraph's
// lists would otherwise take memory that the system hands out afresh, page by page, on
// every layout, which costs more than the layout itself.
struct rShaperLists {
  std::vector<int32_t> scripts;  // the resolved script of each code unit
  std::vector<int32_t> codes;    // the script code whose face shapes each code unit
  std::vector<rSegment> segments;
  std::vector<rShapedGlyph> glyphs;
  std::vector<double> prefix;       // advance of the clusters before each code unit
  std::vector<int32_t> clusterEnd;  // the end of the cluster starting at a code unit; -1 inside one
  std::vector<int32_t> wordOf;      // the word of each code unit; -1 in a segment with white space
  std::vector<int32_t> bounds;
  std::vector<uint8_t> lineLevels;
  std::vector<rLevelRun> runs;
  std::vector<int32_t> groupChars;
  std::vector<int32_t> groupSources;

  // Lists beyond this size are given back instead of kept.
  static constexpr size_t cnKeptBytes = size_t(16) << 20;

  size_t Bytes() const {
    return (scripts.capacity() + codes.capacity()) * sizeof(int32_t) + segments.capacity() * sizeof(rSegment) +
           glyphs.capacity() * sizeof(rShapedGlyph) + prefix.capacity() * sizeof(double) +
           (clusterEnd.capacity() + wordOf.capacity() + bounds.capacity()) * sizeof(int32_t) +
           lineLevels.capacity();
  }
  void Release() {
    if (Bytes() > cnKeptBytes) *this = rShaperLists();
  }
};

struct rThreadLists {
  rShaperLists lists;
  bool lent = false;
};
thread_local rThreadLists tThreadLists;

}  // namespace

struct cScriptShaper::rImpl : rShaperLists {
  rImpl(cFont& font_, const std::string& locale_) : font(font_), locale(locale_) {
    const size_t cut = locale.find_first_of("_-@");
    const std::string code = locale.substr(0, cut);
    language = code.empty() ? hb_language_get_default() : hb_language_from_string(code.c_str(), -1);
    faces.resize(size_t(std::max(font.ScriptCount(), 1)));
    installedFrom = int32_t(faces.size());
    // One shaper of a thread at a time takes the thread's lists.
    if (!tThreadLists.lent) {
      std::swap(static_cast<rShaperLists&>(*this), tThreadLists.lists);
      tThreadLists.lent = borrowed = true;
    }
  }
  ~rImpl() {
    if (buffer) hb_buffer_destroy(buffer);
    if (bidi) ubidi_close(bidi);
    close_break(lines);
    close_break(words);
    if (borrowed) {
      Release();
      std::swap(static_cast<rShaperLists&>(*this), tThreadLists.lists);
      tThreadLists.lent = false;
    }
  }

  const char* LocaleId() const { return locale.empty() ? nullptr : locale.c_str(); }

  // The code that SubFont serves characters of no script of their own with: the font's
  // default entry ("Xxxx", else "Latn", else the first face).
  int32_t DefaultCode() const { return font.FallbackEntry() ? 0 : int32_t(USCRIPT_LATIN); }

  const rFaceFont& FontFor(int32_t code) {
    rFaceFont& slot = faces[size_t(code)];
    if (!slot.resolved) {
      int32_t status = LE_NO_ERROR;
      slot.font = font.SubFont(code, status);
      if (status > LE_NO_ERROR || !slot.font) raise_sub_font(status);
      const rFontScript* entry = font.ScriptEntry(code);
      if (!entry || !entry->face || !entry->face->instance) raise_sub_font(LE_ILLEGAL_ARGUMENT_ERROR);
      slot.face = entry->face;
      slot.instance = dynamic_cast<const cFontInstanceGDI*>(entry->face->instance);
      slot.resolved = true;
    }
    return slot;
  }

  // The face of a script code, or null (nothing raised) when none can be had for it.
  const rFaceFont* TryFontFor(int32_t code) {
    rFaceFont& slot = faces[size_t(code)];
    if (slot.resolved) return &slot;
    if (slot.failed) return nullptr;
    try {
      return &FontFor(code);
    } catch (const std::exception&) {
      slot.failed = true;
      return nullptr;
    }
  }
  // Whether the face of a code has a glyph for a character.
  bool Serves(int32_t code, UChar32 c) {
    const rFaceFont* face = TryFontFor(code);
    return face && face->face && face->face->instance && face->face->instance->GlyphOf(uint32_t(c)) != 0;
  }
  // The code whose face shapes characters of a resolved script.
  int32_t CodeOf(int32_t script) const {
    return script == cnNoScript || script >= font.ScriptCount() ? DefaultCode() : script;
  }

  void UseFace(rScriptFace* face) {
    if (std::find(used.begin(), used.end(), face) == used.end()) used.push_back(face);
  }

  uint8_t ParagraphLevelAt(int32_t at) {
    if (!bidi || ubidi_countParagraphs(bidi) <= 1) return level;
    UErrorCode status = U_ZERO_ERROR;
    UBiDiLevel found = level;
    ubidi_getParagraph(bidi, at, nullptr, nullptr, &found, &status);
    return U_SUCCESS(status) ? uint8_t(found) : level;
  }

  int32_t Length() const { return end - start; }
  double Width(int32_t a, int32_t b) const { return prefix[size_t(b)] - prefix[size_t(a)]; }
  bool Boundary(int32_t at) const { return at >= Length() || clusterEnd[size_t(at)] >= 0; }
  // The end of text[a, b) without the white space at its end, which hangs in the margin.
  int32_t Hang(int32_t a, int32_t b) const {
    while (b > a && u_isspace(text[start + b - 1])) --b;
    return b;
  }
  // The end of the clusters from a on that fit the width before limit; one cluster at least.
  int32_t FitClusters(int32_t a, int32_t limit, double width) const {
    int32_t q = std::min(clusterEnd[size_t(a)], Length());
    while (q < limit) {
      const int32_t next = std::min(clusterEnd[size_t(q)], Length());
      if (Width(a, next) > width + cnFitSlack) break;
      q = next;
    }
    return q;
  }

  void ResolveScripts();
  void ResolveFaces();
  // The code whose face shapes a character that the face of code lacks.
  int32_t AlternativeFor(int32_t code, UChar32 c);
  // The code of the installed face the font finds for a character none of its faces has;
  // -1 when there is none.
  int32_t InstalledFor(UChar32 c);
  void ShapeSegment(rSegment& segment, int32_t script, int32_t code);
  void LineLevels(int32_t a, int32_t b);
  void EmitGroup(int32_t from, int32_t to, int32_t hi, std::vector<rLineGlyph>& out);

  cFont& font;
  std::string locale;
  bool borrowed = false;
  hb_language_t language = nullptr;
  hb_buffer_t* buffer = nullptr;
  UBiDi* bidi = nullptr;
  UBreakIterator* lines = nullptr;
  bool linesTried = false;
  UBreakIterator* words = nullptr;
  bool wordsTried = false;
  const char16_t* lineText = nullptr;  // the text the break iterators were given last
  const char16_t* wordText = nullptr;
  int32_t lineStart = -1;
  int32_t wordStart = -1;

  // The paragraph shaped last.
  const char16_t* text = nullptr;
  int32_t start = 0;
  int32_t end = 0;
  uint8_t level = 0;
  const UBiDiLevel* levels = nullptr;  // the bidi object's, one per code unit
  bool wordsKnown = false;             // wordOf holds the paragraph's words
  std::vector<rScriptFace*> used;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leading = 0;
  // By script code, then the installed faces the paragraphs needed (codes from
  // installedFrom on, each face once).
  std::vector<rFaceFont> faces;
  int32_t installedFrom = 0;
  std::unordered_map<uint64_t, int32_t> alternatives;  // AlternativeFor by code and character

  // The pen of the line being built.
  double penX = 0;
  double penY = 0;

  // Glyph boxes looked up in the glyph cache, by face and glyph.
  std::unordered_map<const rScriptFace*, std::unordered_map<uint32_t, rGlyphBox>> boxes;
};

cScriptShaper::cScriptShaper(cFont& font, const std::string& locale) : m(std::make_unique<rImpl>(font, locale)) {}

cScriptShaper::~cScriptShaper() = default;

uint8_t cScriptShaper::Level() const { return m->level; }
int32_t cScriptShaper::Ascent() const { return m->ascent; }
int32_t cScriptShaper::Descent() const { return m->descent; }
int32_t cScriptShaper::Leading() const { return m->leading; }

void cScriptShaper::rImpl::ResolveScripts() {
  const int32_t n = Length();
  scripts.assign(size_t(n), cnNoScript);
  int32_t current = cnNoScript;
  int32_t i = 0;
  while (i < n) {
    const int32_t at = i;
    UChar32 c;
    U16_NEXT(text + start, i, n, c);
    UErrorCode status = U_ZERO_ERROR;
    int32_t script = uscript_getScript(c, &status);
    if (U_FAILURE(status)) script = USCRIPT_COMMON;
    if (!script_is_weak(script)) {
      // Characters before the first of a script of its own take that one.
      if (current == cnNoScript) std::fill(scripts.begin(), scripts.begin() + at, script);
      current = script;
    }
    std::fill(scripts.begin() + at, scripts.begin() + i, current);
  }
}

void cScriptShaper::rImpl::ResolveFaces() {
  const int32_t n = Length();
  codes.assign(size_t(n), 0);
  int32_t previous = -1;
  for (int32_t i = 0; i < n;) {
    const int32_t at = i;
    UChar32 c;
    U16_NEXT(text + start, i, n, c);
    int32_t code = CodeOf(scripts[size_t(at)]);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t own = uscript_getScript(c, &status);
    if (own == USCRIPT_INHERITED && previous >= 0) {
      // Marks and joiners stay with the character they belong to.
      code = previous;
    } else if (!(c <= 0xFFFF && is_layout_control(char16_t(c))) && !Serves(code, c)) {
      code = AlternativeFor(code, c);
    }
    std::fill(codes.begin() + at, codes.begin() + i, code);
    previous = code;
  }
}

int32_t cScriptShaper::rImpl::AlternativeFor(int32_t code, UChar32 c) {
  const uint64_t key = uint64_t(uint32_t(code)) << 32 | uint32_t(c);
  const auto known = alternatives.find(key);
  if (known != alternatives.end()) return known->second;
  // A script of the font's own, not the default entry standing in for it.
  const auto registered = [&](int32_t script) {
    const rFontScript* entry = script > 0 && script < font.ScriptCount() ? font.ScriptEntry(script) : nullptr;
    return entry && entry->scriptCode == script;
  };
  int32_t found = -1;
  // The face of a script the character belongs to by its own properties (its script
  // extensions: CJK brackets are Han, Hiragana, Katakana ... as well as common) ...
  UScriptCode extensions[32];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = uscript_getScriptExtensions(c, extensions, int32_t(std::size(extensions)), &status);
  for (int32_t k = 0; U_SUCCESS(status) && k < count && found < 0; ++k) {
    const int32_t script = extensions[k];
    if (script != code && registered(script) && Serves(script, c)) found = script;
  }
  // ... else the fallback face, else any face of the font that has it, else an installed
  // face that has it; none: the run's own, which draws its missing-glyph box.
  if (found < 0 && code != 0 && font.FallbackEntry() && Serves(0, c)) found = 0;
  for (int32_t script = 1; found < 0 && script < font.ScriptCount(); ++script) {
    if (script != code && registered(script) && Serves(script, c)) found = script;
  }
  if (found < 0) found = InstalledFor(c);
  if (found < 0) found = code;
  alternatives.emplace(key, found);
  return found;
}

int32_t cScriptShaper::rImpl::InstalledFor(UChar32 c) {
  rScriptFace* face = font.InstalledFaceFor(c);
  hb_font_t* shaping = face ? font_instance_le(face->instance) : nullptr;
  if (!shaping) return -1;
  for (int32_t code = installedFrom; code < int32_t(faces.size()); ++code) {
    if (faces[size_t(code)].face == face) return code;
  }
  rFaceFont slot;
  slot.resolved = true;
  slot.font = shaping;
  slot.face = face;
  slot.instance = dynamic_cast<const cFontInstanceGDI*>(face->instance);
  faces.push_back(slot);
  return int32_t(faces.size()) - 1;
}

void cScriptShaper::rImpl::ShapeSegment(rSegment& segment, int32_t script, int32_t code) {
  // A character shaped with the face of one of its own scripts is shaped as that script; in
  // an installed face it keeps the script it resolved to.
  if (code != CodeOf(script) && code > 0 && code < installedFrom) script = code;
  const rFaceFont& face = FontFor(code);
  segment.face = face.face;
  UseFace(face.face);

  hb_buffer_clear_contents(buffer);
  hb_buffer_set_direction(buffer, (segment.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, hb_script_of(script));
  hb_buffer_set_language(buffer, language);
  unsigned flags = HB_BUFFER_FLAG_DEFAULT;
  if (segment.start == 0) flags |= HB_BUFFER_FLAG_BOT;
  if (segment.end == Length()) flags |= HB_BUFFER_FLAG_EOT;
  hb_buffer_set_flags(buffer, hb_buffer_flags_t(flags));
  // The whole paragraph goes in as context; clusters count from the paragraph's start.
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text + start), Length(), unsigned(segment.start),
                      segment.end - segment.start);
  // The face is shared by every size of it: its advances are scaled by the size selected.
  if (face.instance) face.instance->Select();
  hb_shape(face.font, buffer, nullptr, 0);
  if (!hb_buffer_allocation_successful(buffer)) raise_error(errNEnoughMem, "{hb_buffer}");

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  segment.glyphStart = int32_t(glyphs.size());
  for (unsigned k = 0; k < count; ++k) {
    rShapedGlyph glyph;
    glyph.glyph = infos[k].codepoint;
    glyph.cluster = std::clamp(int32_t(infos[k].cluster), segment.start, segment.end - 1);
    glyph.dx = float(positions[k].x_offset) * cnPositionScale;
    glyph.dy = float(positions[k].y_offset) * cnPositionScale;
    glyph.ax = float(positions[k].x_advance) * cnPositionScale;
    glyph.ay = float(positions[k].y_advance) * cnPositionScale;
    if (is_layout_control(text[start + glyph.cluster])) glyph = {cnFillerGlyph, glyph.cluster, 0, 0, 0, 0};
    glyphs.push_back(glyph);
  }
  segment.glyphEnd = int32_t(glyphs.size());
}

void cScriptShaper::Shape(const char16_t* text, int32_t start, int32_t end) {
  rImpl& p = *m;
  p.text = text;
  p.start = start;
  p.end = std::max(start, end);
  p.segments.clear();
  p.glyphs.clear();
  p.used.clear();
  // About a glyph a code unit: no list grows by copying.
  p.glyphs.reserve(size_t(std::max(0, end - start)) + 8);
  p.level = 0;
  const int32_t n = p.Length();
  if (!p.buffer) {
    p.buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(p.buffer)) raise_error(errNEnoughMem, "{hb_buffer_create}");
  }

  p.levels = nullptr;
  p.wordsKnown = false;
  if (n > 0) {
    UErrorCode status = U_ZERO_ERROR;
    if (!p.bidi) p.bidi = ubidi_openSized(0, 0, &status);
    if (p.bidi) ubidi_setPara(p.bidi, text + start, n, UBIDI_DEFAULT_LTR, nullptr, &status);
    p.levels = U_SUCCESS(status) && p.bidi ? ubidi_getLevels(p.bidi, &status) : nullptr;
    if (U_FAILURE(status) || !p.levels) raise_error(errRunTime, "{not ParagraphLayout_New}");
    p.level = ubidi_getParaLevel(p.bidi);
  }

  p.ResolveScripts();
  p.ResolveFaces();
  for (int32_t i = 0; i < n;) {
    rSegment segment;
    segment.start = i;
    segment.level = p.levels[i];
    const int32_t script = p.scripts[size_t(i)];
    const int32_t code = p.codes[size_t(i)];
    while (i < n && p.levels[i] == segment.level && p.scripts[size_t(i)] == script && p.codes[size_t(i)] == code) ++i;
    segment.end = i;
    p.ShapeSegment(segment, script, code);
    p.segments.push_back(segment);
  }
  if (n == 0) p.UseFace(p.FontFor(p.DefaultCode()).face);

  // Clusters: where each starts and ends, and the advance before each code unit.
  p.clusterEnd.assign(size_t(n), -1);
  p.prefix.assign(size_t(n) + 1, 0.0);
  for (const rSegment& segment : p.segments) p.clusterEnd[size_t(segment.start)] = 0;
  for (const rShapedGlyph& glyph : p.glyphs) {
    p.clusterEnd[size_t(glyph.cluster)] = 0;
    p.prefix[size_t(glyph.cluster) + 1] += glyph.ax;
  }
  int32_t next = n;
  for (int32_t i = n - 1; i >= 0; --i) {
    if (p.clusterEnd[size_t(i)] < 0) continue;
    p.clusterEnd[size_t(i)] = next;
    next = i;
  }
  for (int32_t i = 0; i < n; ++i) p.prefix[size_t(i) + 1] += p.prefix[size_t(i)];

  // The faces' metrics: the largest ascent and descent, and the leading that keeps the
  // largest descent + leading.
  p.ascent = p.descent = 0;
  int32_t below = 0;
  for (const rScriptFace* face : p.used) {
    const cFontInstance& instance = *face->instance;
    p.ascent = std::max(p.ascent, instance.Ascent());
    p.descent = std::max(p.descent, instance.Descent());
    below = std::max(below, instance.Descent() + instance.Leading());
  }
  p.leading = below - p.descent;
}

void cScriptShaper::BreakLines(double width, std::vector<int32_t>& ends) {
  rImpl& p = *m;
  ends.clear();
  const int32_t n = p.Length();
  if (n == 0) return;
  if (!(width > 0) || !std::isfinite(width)) {
    ends.push_back(p.end);
    return;
  }
  if (!p.linesTried) {
    p.linesTried = true;
    UErrorCode status = U_ZERO_ERROR;
    p.lines = ubrk_open(UBRK_LINE, p.LocaleId(), nullptr, 0, &status);
    if (U_FAILURE(status)) close_break(p.lines);
  }
  UBreakIterator* iterator = p.lines;
  if (iterator && (p.lineText != p.text || p.lineStart != p.start)) {
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator, p.text + p.start, n, &status);
    if (U_FAILURE(status)) iterator = nullptr;
    p.lineText = iterator ? p.text : nullptr;
    p.lineStart = p.start;
  }
  if (!iterator) {
    // No break opportunities: every line takes the clusters that fit.
    for (int32_t pos = 0; pos < n;) {
      pos = p.FitClusters(pos, n, width);
      ends.push_back(p.start + pos);
    }
    return;
  }

  int32_t b = 0;
  bool hard = false;
  const auto advance = [&](int32_t from) {
    b = from < 0 ? ubrk_next(iterator) : ubrk_following(iterator, from);
    if (b == UBRK_DONE || b > n) b = n;
    const int32_t status = ubrk_getRuleStatus(iterator);
    hard = b < n && status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT;
  };
  int32_t pos = 0;
  int32_t fit = -1;  // the furthest opportunity after pos whose line fits
  advance(0);
  while (pos < n) {
    if (b < n && !p.Boundary(b)) {
      // An opportunity inside a cluster cannot be taken.
      advance(-1);
      continue;
    }
    if (p.Width(pos, p.Hang(pos, b)) <= width + cnFitSlack) {
      fit = b;
      if (b < n && !hard) {
        advance(-1);
        continue;
      }
    } else if (fit <= pos) {
      // Not even the first opportunity fits: the line ends before the first cluster
      // that does not.
      fit = p.FitClusters(pos, b, width);
    }
    ends.push_back(p.start + fit);
    pos = fit;
    fit = -1;
    if (pos >= b && pos < n) advance(pos);
  }
}

void cScriptShaper::rImpl::LineLevels(int32_t a, int32_t b) {
  const int32_t length = b - a;
  lineLevels.assign(levels + a, levels + b);
  const char16_t* line = text + start + a;
  // Rule L1: segment and paragraph separators, the white space before them and the white
  // space at the end of the line go to the paragraph's level.
  const auto reset_before = [&](int32_t to, uint8_t paragraph) {
    while (to > 0 && resets_to_paragraph_level(u_charDirection(line[to - 1]))) lineLevels[size_t(--to)] = paragraph;
  };
  for (int32_t i = 0; i < length;) {
    const int32_t at = i;
    UChar32 c;
    U16_NEXT(line, i, length, c);
    const UCharDirection direction = u_charDirection(c);
    if (direction == U_SEGMENT_SEPARATOR || direction == U_BLOCK_SEPARATOR) {
      const uint8_t paragraph = ParagraphLevelAt(a + at);
      std::fill(lineLevels.begin() + at, lineLevels.begin() + i, paragraph);
      reset_before(at, paragraph);
    }
  }
  reset_before(length, ParagraphLevelAt(std::max(a, b - 1)));
  // A cluster is never split between runs: its characters take the level of its first.
  for (int32_t i = 0; i < length; ++i) {
    const int32_t cluster_end = clusterEnd[size_t(a + i)];
    if (cluster_end < 0) continue;
    for (int32_t k = i + 1; k < std::min(cluster_end, b) - a; ++k) lineLevels[size_t(k)] = lineLevels[size_t(i)];
  }
  runs.clear();
  for (int32_t i = 0; i < length;) {
    rLevelRun run;
    run.start = a + i;
    run.level = lineLevels[size_t(i)];
    while (i < length && lineLevels[size_t(i)] == run.level) ++i;
    run.end = a + i;
    runs.push_back(run);
  }
  // Rule L2: from the highest level down to the lowest odd one, every sequence of runs at
  // that level or above is reversed.
  uint8_t highest = 0;
  uint8_t lowest = 0xFF;
  for (const rLevelRun& run : runs) {
    highest = std::max(highest, run.level);
    lowest = std::min(lowest, run.level);
  }
  const int32_t lowest_odd = lowest | 1;
  for (int32_t at_level = highest; at_level >= lowest_odd; --at_level) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < at_level) {
        ++i;
        continue;
      }
      size_t k = i;
      while (k < runs.size() && runs[k].level >= at_level) ++k;
      std::reverse(runs.begin() + long(i), runs.begin() + long(k));
      i = k;
    }
  }
}

void cScriptShaper::rImpl::EmitGroup(int32_t from, int32_t to, int32_t hi, std::vector<rLineGlyph>& out) {
  const int32_t cluster = glyphs[size_t(from)].cluster;
  const int32_t chars_end = std::min(clusterEnd[size_t(cluster)], hi);
  groupChars.clear();
  groupSources.clear();
  for (int32_t i = cluster; i < chars_end;) {
    groupSources.push_back(start + i);
    UChar32 c;
    U16_NEXT(text + start, i, chars_end, c);
    groupChars.push_back(c);
  }
  const int32_t glyph_count = to - from;
  const int32_t char_count = int32_t(groupChars.size());
  const int32_t items = std::max(glyph_count, char_count);
  for (int32_t k = 0; k < items; ++k) {
    rLineGlyph item;
    if (k < glyph_count) {
      const rShapedGlyph& glyph = glyphs[size_t(from + k)];
      item.glyph = glyph.glyph;
      item.x = float(penX + glyph.dx);
      item.y = float(-(penY + glyph.dy));
      item.advanceX = glyph.ax;
      item.advanceY = -glyph.ay;
      penX += glyph.ax;
      penY += glyph.ay;
    } else {
      item.glyph = cnFillerGlyph;
      item.x = float(penX);
      item.y = float(-penY);
    }
    item.character = k < char_count ? groupChars[size_t(k)] : 0;
    item.source = k < char_count ? groupSources[size_t(k)] : start + cluster;
    out.push_back(item);
  }
}

void cScriptShaper::BuildLine(int32_t a, int32_t b, std::vector<rLineGlyph>& glyphs, std::vector<rLineRun>& runs) {
  rImpl& p = *m;
  a = std::clamp(a - p.start, 0, p.Length());
  b = std::clamp(b - p.start, a, p.Length());
  p.penX = p.penY = 0;
  if (a == b) return;
  p.LineLevels(a, b);
  const size_t first_run = runs.size();
  for (const rLevelRun& run : p.runs) {
    const bool rtl = (run.level & 1) != 0;
    // The segments the run crosses, in visual order.
    const auto first = std::partition_point(p.segments.begin(), p.segments.end(),
                                            [&](const rSegment& s) { return s.end <= run.start; });
    auto last = first;
    while (last != p.segments.end() && last->start < run.end) ++last;
    const long count = long(last - first);
    for (long k = 0; k < count; ++k) {
      const rSegment& segment = rtl ? *(last - 1 - k) : *(first + k);
      const int32_t lo = std::max(run.start, segment.start);
      const int32_t hi = std::min(run.end, segment.end);
      // The segment's glyphs of clusters in [lo, hi): clusters grow along a left-to-right
      // segment and fall along a right-to-left one.
      const auto begin = p.glyphs.cbegin() + segment.glyphStart;
      const auto end = p.glyphs.cbegin() + segment.glyphEnd;
      const bool segment_rtl = (segment.level & 1) != 0;
      std::vector<rShapedGlyph>::const_iterator g0, g1;
      if (segment_rtl) {
        g0 = std::partition_point(begin, end, [&](const rShapedGlyph& g) { return g.cluster >= hi; });
        g1 = std::partition_point(g0, end, [&](const rShapedGlyph& g) { return g.cluster >= lo; });
      } else {
        g0 = std::partition_point(begin, end, [&](const rShapedGlyph& g) { return g.cluster < lo; });
        g1 = std::partition_point(g0, end, [&](const rShapedGlyph& g) { return g.cluster < hi; });
      }
      const int32_t from = int32_t(g0 - p.glyphs.cbegin());
      const int32_t to = int32_t(g1 - p.glyphs.cbegin());
      const size_t before = glyphs.size();
      if (segment_rtl == rtl) {
        for (int32_t i = from; i < to;) {
          int32_t j = i;
          while (j < to && p.glyphs[size_t(j)].cluster == p.glyphs[size_t(i)].cluster) ++j;
          p.EmitGroup(i, j, hi, glyphs);
          i = j;
        }
      } else {
        // White space that rule L1 moved to the other direction: its clusters in reverse.
        for (int32_t i = to; i > from;) {
          int32_t j = i;
          while (j > from && p.glyphs[size_t(j - 1)].cluster == p.glyphs[size_t(i - 1)].cluster) --j;
          p.EmitGroup(j, i, hi, glyphs);
          i = j;
        }
      }
      const int32_t added = int32_t(glyphs.size() - before);
      if (added == 0) continue;
      if (runs.size() > first_run && runs.back().face == segment.face) {
        runs.back().glyphCount += added;
      } else {
        runs.push_back({added, segment.face});
      }
    }
  }
}

void cScriptShaper::LineExtent(const rLineGlyph* glyphs, const rLineRun* runs, int32_t run_count, int32_t& top,
                               int32_t& bottom, int32_t& leading, double& ink_left, double& ink_right) {
  rImpl& p = *m;
  int32_t highest = 0;  // glyph box y1 (smallest) and y2 (largest)
  int32_t lowest = 0;
  double leftmost = 0;   // of the ink, from the line's start
  double rightmost = 0;
  double width = 0;      // the end of the last glyph that is no white space
  {
    int32_t count = 0;
    for (int32_t r = 0; r < run_count; ++r) count += runs[r].glyphCount;
    for (int32_t i = count; i-- > 0;) {
      if (glyphs[i].character != 0 && u_isspace(glyphs[i].character)) continue;
      width = double(glyphs[i].x) + glyphs[i].advanceX;
      break;
    }
  }
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t below = 0;  // the largest descent + line gap
  cGlyphCache* cache = p.font.GlyphCache();
  // The outlines' y axis is the engine's: pointing up unless it flips them.
  const bool y_up = cache && !cache->Engine().flip_y();
  const rScriptFace* selected = nullptr;
  struct rReset {
    cGlyphCache* cache;
    ~rReset() {
      if (cache) cache->Engine().GlyphsByIndex(nullptr);
    }
  } reset{cache};
  for (int32_t r = 0; r < run_count; ++r) {
    const rLineRun& run = runs[r];
    if (run.face && run.face->instance) {
      const cFontInstance& face = *run.face->instance;
      ascent = std::max(ascent, face.Ascent());
      descent = std::max(descent, face.Descent());
      below = std::max(below, face.Descent() + face.Leading());
    }
    const auto* instance = run.face ? dynamic_cast<const cFontInstanceGDI*>(run.face->instance) : nullptr;
    if (!cache || !instance) {
      glyphs += run.glyphCount;
      continue;
    }
    auto& known = p.boxes[run.face];
    for (int32_t i = 0; i < run.glyphCount; ++i, ++glyphs) {
      if (!glyph_is_real(glyphs->glyph)) continue;
      auto found = known.find(glyphs->glyph);
      if (found == known.end()) {
        if (selected != run.face) {
          cache->Engine().GlyphsByIndex(instance);
          selected = run.face;
        }
        const agg::glyph_cache* glyph = cache->glyph(glyphs->glyph);
        rGlyphBox box;
        if (glyph && glyph->bounds.x2 > glyph->bounds.x1) {
          box = {glyph->bounds.x1, glyph->bounds.y1, glyph->bounds.x2, glyph->bounds.y2, true};
        } else if (glyph) {
          box.y1 = glyph->bounds.y1;
          box.y2 = glyph->bounds.y2;
        }
        found = known.emplace(glyphs->glyph, box).first;
      }
      const rGlyphBox& box = found->second;
      const int32_t y = int32_t(std::lround(y_up ? -glyphs->y : glyphs->y));
      highest = std::min(highest, box.y1 + y);
      lowest = std::max(lowest, box.y2 + y);
      if (box.inked) {
        leftmost = std::min(leftmost, double(glyphs->x) + box.x1);
        rightmost = std::max(rightmost, double(glyphs->x) + box.x2);
      }
    }
  }
  ink_left = std::max(0.0, -leftmost);
  ink_right = std::max(0.0, rightmost - width);
  // Outlines whose y axis points up have their top at y2.
  if (y_up) {
    top = std::max(ascent, lowest);
    bottom = std::max(descent, -highest);
  } else {
    top = std::max(ascent, -highest);
    bottom = std::max(descent, lowest);
  }
  leading = std::max(0, below - bottom);
}

bool cScriptShaper::Words() {
  rImpl& p = *m;
  if (p.wordsKnown) return true;
  const int32_t n = p.Length();
  if (!p.wordsTried) {
    p.wordsTried = true;
    UErrorCode status = U_ZERO_ERROR;
    p.words = ubrk_open(UBRK_WORD, p.LocaleId(), nullptr, 0, &status);
    if (U_FAILURE(status)) close_break(p.words);
  }
  if (!p.words) return false;
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(p.words, p.text + p.start, n, &status);
  if (U_FAILURE(status)) return false;
  p.wordOf.assign(size_t(n), -1);
  int32_t word = 0;
  int32_t from = ubrk_first(p.words);
  for (int32_t to = ubrk_next(p.words); to != UBRK_DONE && from < n; from = to, to = ubrk_next(p.words)) {
    to = std::min(to, n);
    bool spaced = false;
    for (int32_t i = from; i < to && !spaced;) {
      UChar32 c;
      U16_NEXT(p.text + p.start, i, to, c);
      spaced = u_isspace(c);
    }
    if (!spaced) std::fill(p.wordOf.begin() + from, p.wordOf.begin() + to, word);
    ++word;
  }
  p.wordsKnown = true;
  return true;
}

int32_t cScriptShaper::WordOf(int32_t unit) const {
  const rImpl& p = *m;
  const int32_t at = unit - p.start;
  return p.wordsKnown && at >= 0 && at < p.Length() ? p.wordOf[size_t(at)] : -1;
}

bool script_word_bounds(const char16_t* text, int32_t length, const std::string& locale, std::vector<int32_t>& bounds) {
  bounds.clear();
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* iterator = ubrk_open(UBRK_WORD, locale.empty() ? nullptr : locale.c_str(), text, length, &status);
  if (U_FAILURE(status)) {
    close_break(iterator);
    return false;
  }
  for (int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator)) bounds.push_back(at);
  if (bounds.empty() || bounds.back() != length) bounds.push_back(length);
  close_break(iterator);
  return true;
}

bool script_is_space(int32_t code_point) { return u_isspace(code_point); }

bool script_locale_valid(const std::string& locale) {
  if (locale.empty()) return true;
  char name[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  uloc_getName(locale.c_str(), name, int32_t(sizeof(name)), &status);
  return U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING;
}
