// Texts from documents and tool files reach the script text: arbitrary code points (lone
// surrogates, controls, bidi controls, marks, scripts of several faces, values beyond
// U+10FFFF) are laid out as one line and as a paragraph at a few widths, and their words
// and lines are walked. The layout must end, and what it answers must hold together. The
// text is then measured and drawn on a small surface, as script text (straight, turned,
// along a path and between two) and as a paragraph with the alignments and decorations the
// first byte chooses, and its bytes as 8-bit text, straight and along the path.
//
// Input: a byte b selects a code point by its top two bits: 00 the table below (low six
// bits), 01 a letter or digit, 10 a BMP code point from the next two bytes, 11 any value
// from the next three bytes. Bits 1 to 3 of the second byte choose the guide path of the
// text (cnGuides): a bent line, or one without length or with a point that is not finite.
//
// One input asks for bounded work, so that the target runs many: at most cnMaxPoints code
// points are laid out, and the first cnMaxDrawn of them (and of the bytes) are drawn.
// Seeds reach: cScriptShaper::Shape cRendererSurface::DrawParagraph cRendererSurface::DrawTextBetweenPaths
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/text/zef_encoding.h"

namespace {

constexpr size_t cnMaxPoints = 256;
constexpr size_t cnMaxDrawn = 8;

constexpr int32_t cnInteresting[64] = {
    ' ',    'a',    'b',     '1',    '.',    ',',    '(',    ')',    '\t',   '\n',   '\r',   0x2028, 0x2029,
    0x85,   0x0B,   0x0C,    0x1C,   0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067,
    0x2068, 0x2069, 0x200D,  0x200C, 0xFEFF, 0x00AD, 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0x0644, 0x0627, 0x0628,
    0x064E, 0x0661, 0x05D0,  0x05D1, 0x05B0, 0x6F22, 0x5B57, 0x3002, 0x3042, 0x0301, 0x0915, 0x094D, 0x0E01,
    0x0E31, 0x1F600, 0xFE0F, 0x1F3FB, 0x10FFFF, 0xFFFD, 0x0000, 0x00A0, 0x3000, 0x2014, 0x0020, 0x0640,
};

std::vector<int32_t> code_points(const uint8_t* data, size_t size) {
  std::vector<int32_t> points;
  for (size_t i = 0; i < size && points.size() < cnMaxPoints;) {
    const uint8_t b = data[i++];
    switch (b >> 6) {
      case 0:
        points.push_back(cnInteresting[b & 0x3F]);
        break;
      case 1:
        points.push_back((b & 0x3F) < 26 ? 'a' + (b & 0x3F) : '0' + (b & 0x3F) % 10);
        break;
      case 2:
        if (i + 2 > size) return points;
        points.push_back(data[i] << 8 | data[i + 1]);
        i += 2;
        break;
      default:
        if (i + 3 > size) return points;
        points.push_back(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
        i += 3;
        break;
    }
  }
  return points;
}

cFont& the_font() {
  static cFontWinTT* font = [] {
    auto* made = new cFontWinTT();
    made->Select("DejaVu Sans", 0, 16);
    made->AddScriptFace("Latn", "DejaVu Sans");
    made->AddScriptFace("Arab", "DejaVu Sans");
    made->AddScriptFace("Hebr", "DejaVu Sans");
    made->AddScriptFace("Hani", "Droid Sans Fallback");
    made->AddScriptFace("Xxxx", "DejaVu Sans");
    return made;
  }();
  return *font;
}

// Guides to lay the text along: a move to the first point, lines to the others (or a curve
// through the second to the third).
struct rGuide {
  double points[3][2];
  int32_t count;
  bool curved;
};
constexpr double cnNaN = __builtin_nan("");
constexpr double cnInf = __builtin_inf();
constexpr rGuide cnGuides[] = {
    {{{0, 30}, {20, 5}, {47, 20}}, 3, false},  // bent
    {{{20, 20}, {20, 20}}, 2, false},          // a line to its start
    {{{20, 20}}, 1, false},                    // a lone move
    {{{0, 30}, {cnNaN, cnNaN}, {47, 20}}, 3, false},
    {{{cnNaN, 30}, {0, 30}, {47, 20}}, 3, false},
    {{{0, 30}, {cnInf, 5}}, 2, false},
    {{{-cnInf, 30}, {47, 5}}, 2, false},
    {{{0, 30}, {cnNaN, 0}, {47, 20}}, 3, true},  // a control point not a number
};
static_assert(sizeof cnGuides / sizeof cnGuides[0] == 8, "three bits choose the guide");

void make_guide(const rGuide& guide, cPath& path) {
  path.MoveTo(guide.points[0][0], guide.points[0][1]);
  if (guide.curved) {
    path.Curve3To(guide.points[1][0], guide.points[1][1], guide.points[2][0], guide.points[2][1]);
    return;
  }
  for (int32_t i = 1; i < guide.count; ++i) path.LineTo(guide.points[i][0], guide.points[i][1]);
}

void check(bool holds) {
  if (!holds) std::abort();
}

void walk_words(cScriptText& text) {
  size_t linked = 0;
  for (rScriptGlyph* word = text.FirstWord(); word; word = text.NextWord()) {
    check(word->wordStart);
    for (rScriptGlyph* glyph = word; glyph; glyph = glyph->nextInWord) {
      check(glyph_is_real(glyph->glyph));
      check(++linked <= text.Glyphs().size());
    }
  }
}

void walk_lines(cScriptParagraph& paragraph) {
  for (int32_t i = 1; i <= paragraph.LineCount(); ++i) {
    const rParagraphLine& line = *paragraph.Line(i);
    int32_t in_runs = 0;
    for (const rLineRun& run : line.runs) in_runs += run.glyphCount;
    check(in_runs == line.GlyphCount());
    int32_t after = 0;
    for (const rLineWord& word : line.words) {
      check(word.start >= after && word.length > 0 && word.start + word.length <= line.GlyphCount());
      after = word.start + word.length;
    }
    if (line.paragraph) {
      check(line.charStart >= 0 && line.charStart + line.charCount <= line.paragraph->CharCount());
    }
  }
}

// Measures and draws the laid-out text with the settings the byte chooses.
// One bitmap and drawing context for every input, attached anew each time, as a window's
// scene keeps its own: making them is the same work whatever the input.
void draw(cScriptParagraph& text, cFont& font, uint8_t settings, const uint8_t* data, size_t size) {
  static cBitmap* bitmap = [] {
    auto* made = new cBitmap(48, 32, bmf_32BGRA);
    if (!made->Allocate(0, 0)) std::abort();
    return made;
  }();
  static cSurfaceBitmap* surface = new cSurfaceBitmap();
  static cRendererSurface* context = new cRendererSurface();
  cRendererSurface& rs = *context;
  std::memset(bitmap->Data(), 0, size_t(bitmap->DataSize()));
  if (!surface->Bind(bitmap, true) || !rs.Attach(surface)) std::abort();
  rs.SetFont(&font);
  rs.SetTextAlign(eAlign(settings % 4), eAlign(3 + (settings >> 2) % 3));
  rs.SetUnderline(eTextDecoration((settings >> 4) % 3), (settings & 0x40) != 0);
  rs.SetStrikeout(eTextDecoration((settings >> 5) % 3), (settings & 0x80) != 0);
  rs.SetKerning((settings & 1) != 0);
  rs.SetTextBackground(0xFF00FFFFu);
  if (settings & 2) rs.SetTextMode(TEXT_FULL);
  if (size > 1 && (data[1] & 1)) rs.SetDropShadow(2);
  cHitTest hit;
  rRectD box{};
  rs.ParagraphBounds(&text, 0, box, false, 2, (settings & 4) != 0, 0, 5, 30);
  rs.DrawParagraph(&text, 1, &hit, 2, (settings & 4) != 0, eAlign(settings % 8), 0, 5, 30);
  rs.DrawParagraph(&text, 2, nullptr, -1, false, ALIGN_JUSTIFY, 2, 5, 5);
  rs.SetTextAngle(settings * 7.0);
  rs.SetTextScale(1.0 + (settings & 3), 0.5);
  cPath guide;
  make_guide(cnGuides[size > 1 ? data[1] >> 1 & 7 : 0], guide);
  cPath bent;
  make_guide(cnGuides[0], bent);
  const bool fit = (settings & 8) != 0;
  if (text.cScriptText::Layout(&font)) {
    rs.ScriptTextBounds(&text, false, box, 10, 20);
    rs.DrawScriptText(&text, &hit, 10, 20);
    rs.DrawScriptTextOnPath(&guide, &text, nullptr, true, fit, 0, false);
    rs.DrawScriptTextBetweenPaths(&guide, &bent, &hit, (settings & 16) != 0, fit, 40, (settings & 32) != 0, &text);
  }
  const std::string bytes(reinterpret_cast<const char*>(data), std::min(size, cnMaxDrawn));
  rs.TextBounds(bytes, false, box, 4, 16);
  rs.DrawText(bytes, &hit, 4, 16);
  rs.DrawTextOnPath(&guide, bytes, &hit, true, fit, 40, (settings & 32) != 0);
  rs.DrawTextBetweenPaths(&bent, &guide, nullptr, true, fit, 0, false, bytes);
  rs.Detach();
}

// The text of the code points, or false.
bool set_text(cScriptParagraph& text, std::vector<int32_t> points) {
  const int32_t bytes = int32_t(points.size() * 4);
  points.push_back(0);
  cEncoding encoding;
  return encoding.AttachBuffer(points.data(), 4, bytes, 0) >= 0 && text.SetText(&encoding);
}

}  // namespace

// The font and the faces of every script are made before the inputs run, with the pinned
// test fonts (the system's fontconfig configuration leaks as it is read).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  int32_t points[] = {'a', 0x0644, 0x05D0, 0x6F22, '1', 0};
  cEncoding encoding;
  cScriptText warm;
  if (encoding.AttachBuffer(points, 4, int32_t(sizeof(points) - 4), 0) >= 0 && warm.SetText(&encoding)) {
    warm.Layout(&the_font());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<int32_t> points = code_points(data, size);
  cFont& font = the_font();

  cScriptParagraph text;
  if (!set_text(text, points)) return 0;
  if (text.cScriptText::Layout(&font)) walk_words(text);
  for (const double width : {0.0, 7.5, 60.0, 333.0}) {
    if (text.Layout(&font, width)) walk_lines(text);
  }
  // A second one-line layout of the same text finds its words again.
  if (text.cScriptText::Layout(&font)) walk_words(text);
  if (size == 0) return 0;
  cScriptParagraph shown;
  const std::vector<int32_t> first(points.begin(), points.begin() + std::min(points.size(), cnMaxDrawn));
  if (set_text(shown, first) && shown.Layout(&font, 40)) draw(shown, font, data[0], data, size);
  return 0;
}
