/*
 * Reads SVG text into a cImageSVG through expat. cImageSVG::Open feeds blocks from the flow to
 * expat, whose callbacks reach cSVGParser: StartElement decides what an element does and pushes a
 * word of OPEN_ flags, and EndElement pops that word to undo exactly what was done. Shapes put
 * vertices into the shared path storage and leave a style record built from the top of the style
 * stack, while gradients and stops build a separate list. Paints may name gradients defined later,
 * so such references are queued and settled by ResolveReferences once the last block is parsed. A
 * first failure is noted with its line, stops expat and makes Open discard the whole image.
 */
#include "framework/vector/zef_svg_parser.h"

#include <agg_bezier_arc.h>
#include <agg_path_storage.h>
// Debian's expat is built with DTD support, which brings the entity-expansion bounds; the
// public header declares them only when told so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <limits>
#include <memory>

#include "framework/core/zef_2D_agg.h"
#include "framework/vector/zef_xml_bounded.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_colors.h"
#include "framework/vector/zef_svg_path.h"

namespace {

// Longest colour keyword looked up; longer words are no colour.
constexpr size_t cnMaxColorName = 40;

// Raises under errSVG, the code for broken structure, geometry and transforms. Being noreturn, it
// can end a branch or a switch case without a return after it.
[[noreturn]] void raise_svg(std::string_view text1, std::string_view text2 = {}, std::string_view text3 = {}) {
  raise_unit_error(errSVG, svg_error_string, text1, text2, text3);
}
// Same as raise_svg but under errSVGColor, which keeps colour and paint reference errors apart
// from the rest.
[[noreturn]] void raise_color(std::string_view text1, std::string_view text2 = {}, std::string_view text3 = {}) {
  raise_unit_error(errSVGColor, svg_error_string, text1, text2, text3);
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that is_hex accepted. It relies on the digits coming before the letters in
// ASCII: "f" becomes "F" - "A" + 10 = 15.
int hex_value(char c) { return c <= '9' ? c - '0' : (upper_char(c) - 'A' + 10); }

// Without white space (space, tab, line ends) at both ends.
std::string_view svg_trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && svg_is_space(text[begin])) ++begin;
  while (end > begin && svg_is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The comparison key of names and keywords.
std::string key_of(std::string_view text) { return upper_trimmed(svg_trim(text)); }

// A value 0..1 as an alpha byte.
uint8_t alpha_of(double opacity, uint8_t alpha) {
  // Written as a negated comparison so that a NaN opacity ends up here as 0 too, instead of
  // reaching the cast below.
  if (!(opacity > 0)) return 0;
  if (opacity > 1) opacity = 1;
  // Adding 0.5 before truncating rounds to the nearest step: alpha 255 at opacity 0.5 gives 127.5
  // + 0.5 = 128.
  return static_cast<uint8_t>(std::trunc(alpha * opacity + 0.5));
}

// NaN fails both comparisons and comes out as 0.
double clamp01(double value) { return value > 1 ? 1 : (value > 0 ? value : 0); }

// A geometry length: a number with an optional absolute unit; 0 for anything else
// (lengths in per cent need a viewport, which the reader does not keep).
double geometry_length(std::string_view text) {
  double value = 0;
  bool per_cent = false;
  return svg_parse_length(text, value, per_cent) && !per_cent ? value : 0.0;
}

// A number, or a number followed by "%" (per_cent set); false for anything else.
bool number_or_per_cent(std::string_view text, double& value, bool& per_cent) {
  // The value is handed back as written, not scaled: "50%" gives 50 with per_cent set, and the
  // caller divides by 100.
  text = svg_trim(text);
  per_cent = !text.empty() && text.back() == '%';
  if (per_cent) text.remove_suffix(1);
  return svg_parse_number(text, value);
}

// The style of an element outside any group.
rSVGStyle svg_default_style() {
  // The four opacities start at 1, so they change nothing until set. The two -1 mean that no
  // gradient reference is pending, since real indices into mPendingReferences start at 0.
  return rSVGStyle{svg_default_attributes(), 1.0, 1.0, 1.0, 1.0, -1, -1, false, false};
}

// Compared byte for byte with the URI a prefix is bound to in ElementKey.
constexpr std::string_view cnSvgNamespace = "http://www.w3.org/2000/svg";

// The elements SVG 1.1 and SVG 2 define, upper-cased and sorted.
constexpr std::string_view cnSvgElements[] = {
    "A", "ALTGLYPH", "ALTGLYPHDEF", "ALTGLYPHITEM", "ANIMATE", "ANIMATECOLOR", "ANIMATEMOTION", "ANIMATETRANSFORM",
    "CIRCLE", "CLIPPATH", "COLOR-PROFILE", "CURSOR", "DEFS", "DESC", "DISCARD", "ELLIPSE", "FEBLEND",
    "FECOLORMATRIX", "FECOMPONENTTRANSFER", "FECOMPOSITE", "FECONVOLVEMATRIX", "FEDIFFUSELIGHTING",
    "FEDISPLACEMENTMAP", "FEDISTANTLIGHT", "FEDROPSHADOW", "FEFLOOD", "FEFUNCA", "FEFUNCB", "FEFUNCG", "FEFUNCR",
    "FEGAUSSIANBLUR", "FEIMAGE", "FEMERGE", "FEMERGENODE", "FEMORPHOLOGY", "FEOFFSET", "FEPOINTLIGHT",
    "FESPECULARLIGHTING", "FESPOTLIGHT", "FETILE", "FETURBULENCE", "FILTER", "FONT", "FONT-FACE",
    "FONT-FACE-FORMAT", "FONT-FACE-NAME", "FONT-FACE-SRC", "FONT-FACE-URI", "FOREIGNOBJECT", "G", "GLYPH",
    "GLYPHREF", "HKERN", "IMAGE", "LINE", "LINEARGRADIENT", "MARKER", "MASK", "METADATA", "MISSING-GLYPH", "MPATH",
    "PATH", "PATTERN", "POLYGON", "POLYLINE", "RADIALGRADIENT", "RECT", "SCRIPT", "SET", "STOP", "STYLE", "SVG",
    "SWITCH", "SYMBOL", "TEXT", "TEXTPATH", "TITLE", "TREF", "TSPAN", "USE", "VIEW", "VKERN",
};

// The binary search needs an upper-cased key and a table in byte order, so a new element has to go
// in at its sorted place; appended at the end it could be missed, and so could its neighbours.
bool svg_element_defined(std::string_view key) {
  return std::binary_search(std::begin(cnSvgElements), std::end(cnSvgElements), key);
}

// ok means the text was read to its end, malformed that a pair lacks its ":" or its value, and
// refused that the handler returned false. ParseStyleText raises a different error for each of the
// last two.
enum class eStylePairs { ok, malformed, refused };

// Hands the "name: value; ..." pairs of a style text to the handler, up to the first one it
// refuses or to where the text breaks off inside a name or after a ":".
eStylePairs style_pairs(std::string_view text, const cSVGParser::tPairHandler& handler) {
  // Traced on "fill:red; stroke : blue": the handler gets ("fill", "red"), then ("stroke",
  // "blue"). Both views point into the text, so a handler that keeps them must not outlive it.
  const size_t n = text.size();
  size_t pos = 0;
  for (;;) {
    while (pos < n && (svg_is_space(text[pos]) || text[pos] == ';')) ++pos;
    // The only successful end: the text ran out between pairs, so an empty text or trailing ";" is
    // fine.
    if (pos >= n) return eStylePairs::ok;
    const size_t name_begin = pos;
    while (pos < n && text[pos] != ':' && !svg_is_space(text[pos])) ++pos;
    const std::string_view name = text.substr(name_begin, pos - name_begin);
    while (pos < n && svg_is_space(text[pos])) ++pos;
    // A name ends at a space or at ":", and after the spaces only ":" may follow, so "fill red"
    // breaks off here.
    if (pos >= n || text[pos] != ':') return eStylePairs::malformed;
    ++pos;
    while (pos < n && svg_is_space(text[pos])) ++pos;
    // "fill:" with nothing behind it is malformed, whereas "fill:;" gets past this test and hands
    // on an empty value.
    if (pos >= n) return eStylePairs::malformed;
    const size_t value_begin = pos;
    while (pos < n && text[pos] != ';') ++pos;
    const std::string_view value = svg_trim(text.substr(value_begin, pos - value_begin));
    // Pairs handed on before a refusal have already taken effect; nothing is rolled back.
    if (!handler(name, value)) return eStylePairs::refused;
  }
}

// Whether the element says display none, by its style or else by its attribute. A broken
// style says nothing here; it fails where the element's style is read.
bool display_none(const char** attributes) {
  // Attribute and style property are gathered apart and compared only after the loop, so the style
  // wins wherever it stands among the attributes.
  std::string_view attribute;
  std::string_view property;
  bool in_style = false;
  // Expat hands attributes over as name, value, name, value, closed by a null pointer; the loops
  // over attributes in this code all walk that layout and also accept a null array.
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    if (same_key(a[0], "display")) attribute = a[1];
    if (!same_key(a[0], "style")) continue;
    // The handler returns true for each pair so that the scan goes on, and of several display
    // properties the last one counts. The result of style_pairs is dropped on purpose.
    style_pairs(a[1], [&](std::string_view name, std::string_view value) {
      if (same_key(name, "display")) {
        property = value;
        in_style = true;
      }
      return true;
    });
  }
  return same_key(svg_trim(in_style ? property : attribute), "none");
}

// Style properties win over the presentation attributes of the same name whatever their
// order, so "style" is handed on after all other attributes.
template <class F>
void each_attribute_style_last(const char** attributes, F&& take) {
  // Two walks over the same array: the first takes everything but "style", the second only
  // "style". With style="fill:blue" fill="red" the handler sees red first and blue last, so blue
  // stays.
  for (const bool style_pass : {false, true}) {
    for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
      if (same_key(a[0], "style") == style_pass) take(a[0], a[1]);
    }
  }
}

}  // namespace

// ---- expat callbacks ----

void svg_start_element(void* user, const char* name, const char** attributes) {
  // Expat is C code, which a C++ exception must not unwind through, so whatever still escapes ends
  // here. StartElement guards its main body itself; what can throw outside that guard is, for
  // example, the growth of mOpen.
  auto* parser = static_cast<cSVGParser*>(user);
  try {
    parser->StartElement(name, attributes);
  } catch (...) {
    parser->Abort();
  }
}

void svg_end_element(void* user, const char* name) {
  auto* parser = static_cast<cSVGParser*>(user);
  try {
    parser->EndElement(name);
  } catch (...) {
    parser->Abort();
  }
}

void svg_character_data(void* user, const char* text, int length) {
  auto* parser = static_cast<cSVGParser*>(user);
  try {
    parser->CharacterData(text, length);
  } catch (...) {
    parser->Abort();
  }
}

// ---- the parser ----

cSVGParser::cSVGParser(cImageSVG* image, XML_ParserStruct* parser) : mSVG(image), mParser(parser) {}

// Gives 0 without a parser and stops at the largest int32_t, because XML_Size can be wider than
// the stored line number.
int32_t cSVGParser::Line() const {
  if (!mParser) return 0;
  const XML_Size line = XML_GetCurrentLineNumber(mParser);
  return line > XML_Size(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                : static_cast<int32_t>(line);
}

void cSVGParser::NoteFailure() { NoteFailure(Line()); }

void cSVGParser::NoteFailure(int32_t line) {
  // The first failure keeps its line. Later ones are mostly consequences of it and would point to
  // the wrong place.
  if (mFailed) return;
  mFailed = true;
  mFailureLine = line;
  // Nothing after a broken element is read, so where it lies in the text does not matter.
  if (mParser) XML_StopParser(mParser, XML_FALSE);
}

// Works out what the element opens, does it, and pushes one flag word whatever happens, so that
// mOpen stays in step with the end tags.
void cSVGParser::StartElement(const char* name, const char** attributes) {
  // Expat may still deliver callbacks after XML_StopParser, such as the end of an empty element.
  // The zero entry keeps the pops matched and undoes nothing.
  if (mFailed) {
    mOpen.push_back(0);
    return;
  }
  // Lives outside the guarded body and is captured by reference, so flags set before an error are
  // still pushed and the matching end still undoes them.
  uint16_t opened = 0;
  const bool ok = zef_guarded(mSVG, false, [&] {
    // mOpen holds the enclosing elements only, so cnMaxDepth nested elements are accepted and the
    // next one inside them fails.
    if (mOpen.size() >= cnMaxDepth) raise_svg("{cSVGParser,depth>", std::to_string(cnMaxDepth), "}");
    // Has to run for hidden and foreign elements as well, since it also records the namespace
    // bindings that their children rely on.
    const std::string element = ElementKey(name, attributes);
    const bool gradient = element == "LINEARGRADIENT" || element == "RADIALGRADIENT";
    // Gathers the ids of elements that are no gradient, before any of the early returns below.
    // ResolveReferences needs them to tell a paint that names the wrong kind of element, which
    // fails, from one whose id is defined nowhere, which falls back.
    if (!gradient) {
      for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
        if (same_key(a[0], "id")) mElementIds.insert(key_of(a[1]));
      }
    }
    // What SVG does not define is not drawn, nor its content.
    if (element.empty()) {
      opened |= Hide();
      return true;
    }
    // Only the first svg element sets the viewport; nested ones leave it alone.
    if (element == "SVG" && !mViewportRead) ReadViewport(attributes);
    // Comes before the handling of single elements, so a child the switch rejects is hidden with
    // its whole content, whatever kind it is.
    if (PassedOverBySwitch(element, attributes)) {
      opened |= Hide();
      return true;
    }
    if (element == "TITLE") {
      // A counter rather than a flag, so the end of a nested title does not cut off the outer one.
      // Titles inside groups append to the same mTitle.
      ++mInTitle;
      opened |= OPEN_TITLE;
      return true;
    }
    // The content of a mask is not drawn because Hide raises mHidden. mInMask is kept besides that
    // because gradients and stops are handled before mHidden is tested and need their own way to
    // skip a mask.
    if (element == "MASK") {
      if (mInMask) raise_svg("{this.mInMask=TRUE}");
      mInMask = true;
      opened |= OPEN_MASK | Hide();
      return true;
    }
    // Stands before the tests for defs and hidden content on purpose: a gradient is nearly always
    // defined inside DEFS, and a drawn shape may refer to it there.
    if (gradient) {
      if (mInMask) return true;
      if (mInGrad != GR_NONE) raise_svg("{this.mInGrad<>GR_NONE}");
      // The first letter is enough, as only the linear and the radial element get this far.
      mInGrad = element[0] == 'L' ? GR_LINEAR : GR_RADIAL;
      // Set before ParseGradient, so that EndElement clears mInGrad and mGradient even when the
      // attributes fail.
      opened |= OPEN_GRADIENT;
      return ParseGradient(attributes);
    }
    if (element == "STOP") {
      // A stop outside a gradient, or inside a mask, is passed over without an error.
      return mInMask || mInGrad == GR_NONE ? true : ParseStop(attributes);
    }
    if (element == "DEFS") {
      ++mInDefs;
      opened |= OPEN_DEFS;
      return true;
    }
    // Templates drawn only where they are used or applied, which the reader does not do.
    if (element == "SYMBOL" || element == "CLIPPATH" || element == "PATTERN" || element == "MARKER") {
      // Only drawing is suppressed: gradients defined inside these templates are still read, since
      // their branch comes earlier.
      opened |= Hide();
      return true;
    }
    // From here on elements draw or carry style, and neither matters in DEFS or below something
    // hidden. Returning without flags means that their end has nothing to undo.
    if (mInDefs > 0 || mHidden > 0) return true;
    if (display_none(attributes)) {
      opened |= Hide();
      return true;
    }
    if (element == "G" || element == "A" || element == "SWITCH") {
      // The push comes before its flag: were the push to throw, EndElement must not pop an entry
      // that belongs to the enclosing group.
      PushAttributes();
      opened |= OPEN_STYLE;
      if (element == "SWITCH") opened |= OPEN_SWITCH;
      return ParseGroup(attributes);
    }
    if (element == "PATH") {
      if (mInPath) raise_svg("{this.mInPath=TRUE}");
      // ParseShape pushes and pops its own style entry, so a path needs no OPEN_STYLE. OPEN_PATH
      // only guards against a path nested in a path.
      if (!ParseShape(element, attributes)) return false;
      mInPath = true;
      opened |= OPEN_PATH;
      return true;
    }
    if (element == "RECT" || element == "ELLIPSE" || element == "CIRCLE" || element == "LINE" ||
        element == "POLYLINE" || element == "POLYGON") {
      return ParseShape(element, attributes);
    }
    // Other defined elements, such as TEXT or the SVG element itself, draw nothing and push no
    // style, but their children are still read.
    return true;
  });
  // Pushed only now, so during the body above mOpen.back() is still the parent. PassedOverBySwitch
  // depends on that.
  mOpen.push_back(opened);
  if (!ok) NoteFailure();
}

// Raises the counter and returns the flag that makes EndElement lower it, so the result has to be
// stored in the element's flag word.
uint16_t cSVGParser::Hide() {
  ++mHidden;
  return OPEN_HIDDEN;
}

// Returns the upper-cased local name of an element SVG defines, or an empty string for anything
// foreign or unknown. Its bindings are recorded first, because an element may declare the very
// prefix it uses.
std::string cSVGParser::ElementKey(const char* name, tAttributes attributes) {
  // This is the index the element's own entry will get in mOpen. After that entry is popped,
  // mOpen.size() equals it again, and EndElement drops the bindings with depth >= size.
  const size_t depth = mOpen.size();
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    const std::string_view attribute = a[0];
    if (attribute == "xmlns") {
      mNamespaces.push_back({std::string(), a[1], depth});
    } else if (attribute.substr(0, 6) == "xmlns:") {
      mNamespaces.push_back({std::string(attribute.substr(6)), a[1], depth});
    }
  }
  // Splits at the first ":": "s:rect" gives the prefix "s" and the name "rect", while "rect" has
  // an empty prefix, which is also how a plain xmlns is stored.
  std::string_view element = name ? name : "";
  const size_t colon = element.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : element.substr(0, colon);
  if (colon != std::string_view::npos) element.remove_prefix(colon + 1);
  const rNamespaceBinding* binding = nullptr;
  // Searched from the newest binding back, so an inner declaration hides an outer one of the same
  // prefix.
  for (auto b = mNamespaces.rbegin(); b != mNamespaces.rend(); ++b) {
    if (b->prefix == prefix) {
      binding = &*b;
      break;
    }
  }
  // A prefix bound nowhere names no namespace SVG knows; an element without a prefix or a
  // default namespace is taken as SVG's.
  const bool svg = binding ? (binding->uri.empty() || binding->uri == cnSvgNamespace) : prefix.empty();
  if (!svg) return std::string();
  std::string key = key_of(element);
  return svg_element_defined(key) ? key : std::string();
}

void cSVGParser::ReadViewport(tAttributes attributes) {
  // Set before anything is read, so a first svg element without usable sizes still uses up the one
  // chance.
  mViewportRead = true;
  double width = 0, height = 0;
  bool boxed = false;
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    if (same_key(a[0], "width")) width = geometry_length(a[1]);
    if (same_key(a[0], "height")) height = geometry_length(a[1]);
    if (same_key(a[0], "viewBox")) {
      std::vector<double> numbers;
      // Only the last two numbers are kept: "0 0 24 32" gives a viewport of 24 by 32. A box with
      // another count of numbers or a size of 0 or less is ignored, and width and height decide.
      if (cSVGPathReader::ParsePoints(a[1], numbers) && numbers.size() == 4 && numbers[2] > 0 && numbers[3] > 0) {
        mSVG->mViewportWidth = numbers[2];
        mSVG->mViewportHeight = numbers[3];
        boxed = true;
      }
    }
  }
  // A valid viewBox beats width and height wherever it stands among the attributes, hence the test
  // after the loop.
  if (boxed) return;
  // Each side is taken on its own. A length in per cent arrives as 0 and so leaves the image's
  // value as it was.
  if (std::isfinite(width) && width > 0) mSVG->mViewportWidth = width;
  if (std::isfinite(height) && height > 0) mSVG->mViewportHeight = height;
}

bool cSVGParser::PassedOverBySwitch(const std::string& element, tAttributes attributes) {
  // The last entry of mOpen is the parent. Elements that SVG does not define have returned before
  // this call, so they do not use up the switch's choice.
  if (mOpen.empty() || !(mOpen.back() & OPEN_SWITCH)) return false;
  // Descriptions are no alternatives of the switch.
  if (element == "TITLE" || element == "DESC" || element == "METADATA") return false;
  // A reference into mOpen, so that the choice is remembered for the following siblings; nothing
  // may be pushed while it is in use.
  uint16_t& parent = mOpen.back();
  // One child has been chosen already, so the remaining ones are passed over.
  if (parent & OPEN_SWITCH_CHOSEN) return true;
  // Without conditions the first child is drawn; but a child that requires an extension is
  // not, as the reader has none (the usual switch puts one before the drawing itself).
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    // The presence of the attribute decides, not its value.
    if (same_key(a[0], "requiredExtensions")) return true;
  }
  parent |= OPEN_SWITCH_CHOSEN;
  return false;
}

void cSVGParser::EndElement(const char* name) {
  (void)name;  // the start of the element recorded what its end undoes
  // Without an open entry there is nothing to undo.
  if (mOpen.empty()) return;
  const uint16_t opened = mOpen.back();
  mOpen.pop_back();
  while (!mNamespaces.empty() && mNamespaces.back().depth >= mOpen.size()) mNamespaces.pop_back();
  if (opened & OPEN_TITLE) --mInTitle;
  // Matches the push made for G, A and SWITCH. The pop raises on an empty stack, hence the guard.
  if (opened & OPEN_STYLE) {
    if (!zef_guarded(mSVG, false, [&] {
          PopAttributes();
          return true;
        })) {
      NoteFailure();
    }
  }
  if (opened & OPEN_PATH) mInPath = false;
  if (opened & OPEN_DEFS) --mInDefs;
  if (opened & OPEN_HIDDEN) --mHidden;
  if (opened & OPEN_MASK) mInMask = false;
  // Clearing both pointers makes ParseGradientAttr and ParseStopAttr raise if they are called
  // outside a gradient, rather than write to the previous one.
  if (opened & OPEN_GRADIENT) {
    mInGrad = GR_NONE;
    mGradient = nullptr;
    mStop = nullptr;
  }
}

void cSVGParser::CharacterData(const char* text, int length) {
  // Expat's text is not null-terminated and one run may come in several calls, so the pieces are
  // appended by length.
  if (mInTitle <= 0 || !text || length <= 0 || mFailed) return;
  if (!zef_guarded(mSVG, false, [&] {
        mSVG->mTitle.append(text, static_cast<size_t>(length));
        return true;
      })) {
    NoteFailure();
  }
}

// ---- the style stack ----

rSVGStyle& cSVGParser::PushAttributes() {
  // The first entry starts from the defaults. Each further one is a copy of the entry below, and
  // that copy is the whole of style inheritance here.
  if (mAttrStack.empty()) {
    mAttrStack.push_back(svg_default_style());
  } else {
    rSVGStyle top = mAttrStack.back();
    // Freezes the opacity reached so far as the base of the new level. ParseAttr multiplies into
    // this base instead of into opacity itself, so a second opacity on the same element replaces
    // the first rather than adding to it.
    top.group_opacity = top.opacity;
    mAttrStack.push_back(top);
  }
  return mAttrStack.back();
}

void cSVGParser::PopAttributes() {
  if (mAttrStack.empty()) raise_svg("{mAttrStack.Count=0}");
  mAttrStack.pop_back();
}

rSVGStyle& cSVGParser::CurrentAttributes() {
  if (mAttrStack.empty()) raise_svg("{mAttrStack.Last=NIL}");
  return mAttrStack.back();
}

// Folds the opacities into a copy, leaving the stack entry as it is; written back, they would be
// applied again for each child. With fill opacity 0.5 and opacity 0.5, a full alpha becomes 255 *
// 0.25 + 0.5 = 64.25, so 64.
rSVGAttributes cSVGParser::Resolved(const rSVGStyle& style) {
  rSVGAttributes record = style.attributes;
  record.fill_color.alpha = alpha_of(style.fill_opacity * style.opacity, record.fill_color.alpha);
  record.stroke_color.alpha = alpha_of(style.stroke_opacity * style.opacity, record.stroke_color.alpha);
  // The same opacity on a full 255, without the alpha of the colour, as a value of its own in the
  // record.
  record.fill_alpha = alpha_of(style.fill_opacity * style.opacity, 255);
  record.stroke_alpha = alpha_of(style.stroke_opacity * style.opacity, 255);
  return record;
}

// Opens a style entry, a path and a record for one shape. The record holds only inherited style so
// far; the shape's attributes are read afterwards, and PathClose writes the final values.
void cSVGParser::PathBegin() {
  const rSVGStyle& top = PushAttributes();
  // The id is the index in the vertex storage at which the path begins. ParseShape compares it
  // with the vertex total to find shapes that added nothing.
  const unsigned id = mSVG->mPaths->start_new_path();
  const rSVGAttributes record = Resolved(top);
  if (!mSVG->new_attributes(&record, static_cast<int32_t>(id))) raise_svg("{mSVG.new_attributes=NIL}");
}

void cSVGParser::PathClose() {
  if (mAttrStack.empty()) raise_svg("{cSVGParser.PathClose,AttrCurrent=NIL}");
  // The newest record, which is the one PathBegin made for this shape, as no other is added in
  // between.
  rSVGAttributes* record = mSVG->top_attributes();
  if (!record) raise_svg("{mSVG.top_attributes=NIL}");
  const rSVGStyle& style = mAttrStack.back();
  rSVGAttributes resolved = Resolved(style);
  // The resolved copy comes from the style stack and knows neither the link to the next record nor
  // the path, so both are carried over before the record is overwritten.
  resolved.next = record->next;
  resolved.path_id = record->path_id;
  *record = resolved;
  // The gradient was not known when the attribute was read. The record's address is kept, so the
  // record has to stay in place until ResolveReferences fills in the pointer.
  if (style.fill_pending >= 0) mPendingPaints.push_back({record, style.fill_pending, true, style.fill_fallback});
  if (style.stroke_pending >= 0) {
    mPendingPaints.push_back({record, style.stroke_pending, false, style.stroke_fallback});
  }
  mAttrStack.pop_back();
}

// ---- values ----

void cSVGParser::ParseStyleText(std::string_view text, const tPairHandler& handler) {
  // Turns the two failures into errors, so a style either applies in full or fails the element.
  switch (style_pairs(text, handler)) {
    case eStylePairs::ok:
      return;
    case eStylePairs::malformed:
      raise_svg("{cSVGParser.ParseStyle}");
    case eStylePairs::refused:
      raise_svg("{cSVGParser.paircall}");
  }
}

void cSVGParser::ParseTransform(std::string_view text, rAffineMatrix& matrix) {
  // Starts from the matrix passed in, so a shape's transform adds to the one inherited from its
  // groups.
  agg::trans_affine result = affine_to_agg(matrix);
  const size_t n = text.size();
  size_t pos = 0;
  for (;;) {
    svg_skip_separators(text, pos);
    if (pos >= n) break;
    const size_t name_begin = pos;
    while (pos < n && is_ascii_letter(text[pos])) ++pos;
    const std::string name = upper_ascii(text.substr(name_begin, pos - name_begin));
    while (pos < n && svg_is_space(text[pos])) ++pos;
    // Each entry has to be a name followed by "("; anything else raises, with the offending text
    // cut to 40 characters.
    if (name.empty() || pos >= n || text[pos] != '(') {
      raise_svg("{cSVGParser.ParseTransform,trid=\"", string_shorten(name.empty() ? text.substr(pos, 1) : name, 40, "..."),
                "\"}");
    }
    ++pos;
    double args[6];
    int count = 0;
    for (;;) {
      svg_skip_separators(text, pos);
      if (pos >= n) break;  // an unclosed list ends with the text
      if (text[pos] == ')') {
        ++pos;
        break;
      }
      double value = 0;
      const eSVGNumber read = svg_scan_number(text, pos, value);
      // A number out of range is an error, unlike the stray characters skipped below.
      if (read == eSVGNumber::range) raise_svg("{cSVGParser.ParseTransform,range}");
      if (read == eSVGNumber::none) {
        ++pos;  // a stray character
        continue;
      }
      // Tested before the store, so a seventh number cannot run past args.
      if (count == 6) raise_svg("{cSVGParser.ParseTransform,count>6}");
      args[count++] = value;
    }
    // In "translate(10) scale(2)" the scale is read last but acts first: x = 1 becomes 2 and then
    // 12.
    agg::trans_affine step;
    if (name == "MATRIX") {
      if (count != 6) raise_svg("{cSVGParser.ParseTransform,count<>6}");
      step = agg::trans_affine(args[0], args[1], args[2], args[3], args[4], args[5]);
    } else if (name == "TRANSLATE") {
      // Missing arguments count as 0, so translate(10) moves along x only.
      step = agg::trans_affine_translation(count > 0 ? args[0] : 0.0, count > 1 ? args[1] : 0.0);
    } else if (name == "ROTATE") {
      if (count != 1 && count != 3) raise_svg("{cSVGParser.ParseTransform,count<>1 or 3}");
      const double angle = args[0] * std::numbers::pi / 180.0;
      if (count == 1) {
        step = agg::trans_affine_rotation(angle);
      } else {
        // Turning about a point: move it to the origin, turn, move it back. With rotate(90,10,0)
        // the point (10,0) goes to (0,0), stays there and returns to (10,0).
        step = agg::trans_affine_translation(-args[1], -args[2]);
        step *= agg::trans_affine_rotation(angle);
        step *= agg::trans_affine_translation(args[1], args[2]);
      }
    } else if (name == "SCALE") {
      if (count == 0) raise_svg("{cSVGParser.ParseTransform,count=0}");
      // One factor serves both axes.
      step = agg::trans_affine_scaling(args[0], count > 1 ? args[1] : args[0]);
    } else if (name == "SKEWX" || name == "SKEWY") {
      if (count == 0) raise_svg("{cSVGParser.ParseTransform,count=0}");
      const double angle = args[0] * std::numbers::pi / 180.0;
      step = name == "SKEWX" ? agg::trans_affine_skewing(angle, 0.0) : agg::trans_affine_skewing(0.0, angle);
    } else {
      raise_svg("{cSVGParser.ParseTransform,trid=\"", string_shorten(name, 40, "..."), "\"}");
    }
    // Each transform acts inside those before it: the matrix becomes step, then the old.
    result.premultiply(step);
  }
  // Written only after the whole list was read, so an error leaves the caller's matrix as it was.
  matrix = affine_from_agg(result);
}

// Returns a reference to mColor, which the next call overwrites, so callers copy the result at
// once. Anything before the first "#" or letter is skipped, and a text with neither raises.
const rSVGColor& cSVGParser::ParseColor(std::string_view text) {
  const size_t n = text.size();
  size_t pos = 0;
  while (pos < n && text[pos] != '#' && !is_ascii_letter(text[pos])) ++pos;
  if (pos >= n) raise_color("{case ph of else}");
  if (text[pos] == '#') {
    const size_t begin = ++pos;
    while (pos < n && is_hex(text[pos])) ++pos;
    const std::string_view digits = text.substr(begin, pos - begin);
    uint8_t rgb[3];
    // Six digits are read as pairs: "#ff8000" gives 255, 128, 0. Counts other than six and three
    // raise.
    if (digits.size() == 6) {
      for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(hex_value(digits[2 * i]) * 16 + hex_value(digits[2 * i + 1]));
    } else if (digits.size() == 3) {
      for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(hex_value(digits[i]) * 17);  // "#f80" is "#ff8800"
    } else {
      raise_color("{Length(cv)<>6}");
    }
    mColor = svg_color(rgb[0], rgb[1], rgb[2], 255);
    return mColor;
  }
  const size_t begin = pos;
  while (pos < n && is_ascii_letter(text[pos])) ++pos;
  const std::string_view word = text.substr(begin, pos - begin);
  if (upper_ascii(word) == "ZZZZZZZZZZZ") {
    mColor = rSVGColor{0, 0, 0, 0, 0};
    return mColor;
  }
  rColorFind cf{};
  // The length is tested first, so an overlong word never reaches the lookup; the message cuts it
  // to the same length.
  if (word.size() > cnMaxColorName || !color_find_by_name(&cf, word, "svg")) {
    raise_color("{not color_find_by_name(\"", string_shorten(word, cnMaxColorName, "..."), "\")}");
  }
  uint8_t r = 0, g = 0, b = 0;
  color_split_rgb(cf.color, r, g, b);
  mColor = svg_color(r, g, b, 255);
  return mColor;
}

// Recognises "url(#id)" with an optional rest: "url(#a) red" gives the id "a" and the fallback
// "red". False means the text is no such reference and should be read as a colour; true with a
// null gradient means the id is not known yet. The id and fallback are views into the text.
bool cSVGParser::ParseGradientRef(std::string_view text, rSVGGradient*& gradient, std::string_view& id,
                                  std::string_view* fallback) {
  const size_t n = text.size();
  size_t pos = 0;
  while (pos < n && svg_is_space(text[pos])) ++pos;
  const size_t begin = pos;
  while (pos < n && is_ascii_letter(text[pos])) ++pos;
  if (upper_ascii(text.substr(begin, pos - begin)) != "URL" || pos >= n || text[pos] != '(') return false;
  ++pos;
  while (pos < n && svg_is_space(text[pos])) ++pos;
  if (pos >= n || text[pos] != '#') return false;
  const size_t id_begin = ++pos;
  while (pos < n && !svg_is_space(text[pos]) && text[pos] != ')') ++pos;
  const std::string_view found_id = text.substr(id_begin, pos - id_begin);
  while (pos < n && svg_is_space(text[pos])) ++pos;
  if (pos >= n || text[pos] != ')') return false;
  // The outputs are written only past this point, so a false result leaves the caller's variables
  // alone.
  id = found_id;
  if (fallback) *fallback = svg_trim(text.substr(pos + 1));
  // Looked up by the trimmed, upper-cased id, the same form under which ParseGradient stores it.
  const auto found = mGradientIds.find(upper_trimmed(id));
  gradient = found == mGradientIds.end() ? nullptr : found->second;
  return true;
}

// ---- attribute handlers ----

bool cSVGParser::ParseStyle(std::string_view text, const tPairHandler& handler) {
  // A "style" pair inside a style is not read again, so a style cannot nest itself.
  if (mStyleDepth > 0) return true;
  return zef_guarded(mSVG, false, [&] {
    ++mStyleDepth;
    // Lowers mStyleDepth on leaving, also when ParseStyleText raises; otherwise each later style
    // would be taken for a nested one and ignored.
    struct Leave {
      int32_t& depth;
      ~Leave() { --depth; }
    } leave{mStyleDepth};
    ParseStyleText(text, handler);
    return true;
  });
}

bool cSVGParser::ParseAttr(std::string_view name, std::string_view value) {
  return zef_guarded(mSVG, false, [&] {
    // One handler for attributes and style properties alike: a style comes back here pair by pair
    // through ParseStyle, so both obey the same rules.
    const std::string key = key_of(name);
    if (key == "STYLE") {
      return ParseStyle(value, [this](std::string_view n, std::string_view v) { return ParseAttr(n, v); });
    }
    const std::string_view text = svg_trim(value);
    const std::string word = key_of(text);
    // "inherit" keeps what the enclosing group gives.
    if (word == "INHERIT") return true;
    // The entry pushed for the current group or shape. Changing it does not touch the parent's
    // entry, and the children copy it.
    rSVGStyle& style = CurrentAttributes();
    rSVGAttributes& a = style.attributes;
    const bool fill = key == "FILL";
    if (fill || key == "STROKE") {
      // References picked by fill or stroke, so that both paints share the code below.
      bool& on = fill ? a.fill_on : a.stroke_on;
      rSVGColor& color = fill ? a.fill_color : a.stroke_color;
      rSVGGradient*& paint = fill ? a.fill_gradient : a.stroke_gradient;
      int32_t& pending = fill ? style.fill_pending : style.stroke_pending;
      // Only the switch is cleared; colour and reference stay as inherited. A reference still
      // pending does no harm to that, since ResolveReferences can turn a paint off but not on.
      if (word == "NONE") {
        on = false;
        return true;
      }
      rSVGGradient* gradient = nullptr;
      std::string_view id, fallback;
      if (ParseGradientRef(text, gradient, id, &fallback)) {
        // A colour after the reference paints when the text defines nothing of the id.
        const bool has_fallback = !fallback.empty() && key_of(fallback) != "NONE";
        if (has_fallback) color = ParseColor(fallback);
        (fill ? style.fill_fallback : style.stroke_fallback) = has_fallback;
        paint = gradient;
        // A gradient defined earlier is used directly. Otherwise an index is kept in the style, so
        // that children inherit the open reference as well.
        pending = gradient ? -1 : PendingReference(id);
      } else {
        color = ParseColor(text);
        paint = nullptr;  // a colour replaces an inherited gradient
        pending = -1;
      }
      on = true;
      return true;
    }
    double number = 0;
    if (key == "OPACITY") {
      // Relative to the enclosing group: a group at 0.5 and a child at 0.5 give 0.25.
      if (svg_parse_number(text, number)) style.opacity = style.group_opacity * clamp01(number);
      return true;
    }
    if (key == "FILL-OPACITY" || key == "STROKE-OPACITY") {
      // A value that is no number leaves the inherited opacity.
      if (svg_parse_number(text, number)) (key[0] == 'F' ? style.fill_opacity : style.stroke_opacity) = clamp01(number);
      return true;
    }
    if (key == "STROKE-WIDTH") {
      bool per_cent = false;
      // Widths in per cent or below 0 are ignored, and the inherited width stays.
      if (svg_parse_length(text, number, per_cent) && !per_cent && number >= 0) a.stroke_width = number;
      return true;
    }
    if (key == "STROKE-MITERLIMIT") {
      // Below 1 is an error, which draws as 1 (a miter never shorter than the stroke is wide).
      if (svg_parse_number(text, number)) a.miter_limit = number < 1 ? 1.0 : number;
      return true;
    }
    if (key == "STROKE-LINECAP") {
      // A word that matches none of the three keeps the inherited cap; the joins below work the
      // same way.
      if (word == "BUTT") a.line_cap = SVG_CAP_BUTT;
      if (word == "SQUARE") a.line_cap = SVG_CAP_SQUARE;
      if (word == "ROUND") a.line_cap = SVG_CAP_ROUND;
      return true;
    }
    if (key == "STROKE-LINEJOIN") {
      if (word == "MITER") a.line_join = SVG_JOIN_MITER;
      if (word == "ROUND") a.line_join = SVG_JOIN_ROUND;
      if (word == "BEVEL") a.line_join = SVG_JOIN_BEVEL;
      return true;
    }
    if (key == "TRANSFORM") ParseTransform(value, a.transform);
    // Names not handled above are accepted without effect, so unknown attributes do not fail an
    // element.
    return true;
  });
}

bool cSVGParser::ParseGradientAttr(std::string_view name, std::string_view value) {
  return zef_guarded(mSVG, false, [&] {
    const std::string key = key_of(name);
    if (key == "STYLE") {
      return ParseStyle(value, [this](std::string_view n, std::string_view v) { return ParseGradientAttr(n, v); });
    }
    // ParseGradient sets mGradient before it reads any attribute.
    if (!mGradient) raise_error(errRunTime, "{cSVGParser.ParseGradientAttr,mGradient=NIL}");
    rSVGGradient& g = *mGradient;
    const std::string word = key_of(value);
    if (key == "ID") {
      if (!item_text_set(g.id, value)) raise_error(errNEnoughMem, "{item_text_set}");
    } else if (key == "GRADIENTUNITS") {
      // Other words leave units at 0, which InheritGradient and FinishGradient read as not given.
      // The same holds for the spread below.
      if (word == "USERSPACEONUSE") g.units = SVG_UNITS_USER_SPACE;
      if (word == "OBJECTBOUNDINGBOX") g.units = SVG_UNITS_BOUNDING_BOX;
    } else if (key == "GRADIENTTRANSFORM") {
      // Reset first, because ParseTransform multiplies into what it gets, and a gradient's
      // transform starts afresh. transform_given is set even for an identity, which then blocks
      // taking a transform from a referenced gradient.
      g.gradient_transform = affine_identity();
      g.transform_given = true;
      ParseTransform(value, g.gradient_transform);
    } else if (key == "SPREADMETHOD") {
      if (word == "PAD") g.spread = SVG_SPREAD_PAD;
      if (word == "REFLECT") g.spread = SVG_SPREAD_REFLECT;
      if (word == "REPEAT") g.spread = SVG_SPREAD_REPEAT;
    } else if (key == "XLINK:HREF" || key == "HREF") {
      std::string_view id = svg_trim(value);
      if (!id.empty() && id.front() == '#') id.remove_prefix(1);
      // Followed once the whole text is read, as it may name a gradient defined later.
      if (!item_text_set(g.reference_text, id)) raise_error(errNEnoughMem, "{item_text_set}");
    } else {
      struct Coordinate {
        const char* name;
        uint8_t kind;
        uint16_t bit;
        double rSVGGradient::*field;
      };
      static constexpr Coordinate coordinates[] = {
          {"X1", GR_LINEAR, SVG_GRAD_X1, &rSVGGradient::x1}, {"Y1", GR_LINEAR, SVG_GRAD_Y1, &rSVGGradient::y1},
          {"X2", GR_LINEAR, SVG_GRAD_X2, &rSVGGradient::x2}, {"Y2", GR_LINEAR, SVG_GRAD_Y2, &rSVGGradient::y2},
          {"CX", GR_RADIAL, SVG_GRAD_CX, &rSVGGradient::cx}, {"CY", GR_RADIAL, SVG_GRAD_CY, &rSVGGradient::cy},
          {"R", GR_RADIAL, SVG_GRAD_R, &rSVGGradient::r},    {"FX", GR_RADIAL, SVG_GRAD_FX, &rSVGGradient::fx},
          {"FY", GR_RADIAL, SVG_GRAD_FY, &rSVGGradient::fy},
      };
      for (const Coordinate& c : coordinates) {
        // Coordinates of the other kind are skipped, so cx on a linear gradient is not marked as
        // given.
        if (key != c.name || g.kind != c.kind) continue;
        double number = 0;
        bool per_cent = false;
        // An unreadable length becomes 0 but still counts as given, so neither a referenced
        // gradient nor a default replaces it.
        if (!svg_parse_length(value, number, per_cent)) number = 0;
        g.*c.field = number;
        g.given |= c.bit;
        // The bit is set or cleared with each value, so when an attribute and a style both give
        // the coordinate, the unit matches the later number.
        g.per_cent = per_cent ? uint16_t(g.per_cent | c.bit) : uint16_t(g.per_cent & ~c.bit);
      }
    }
    return true;
  });
}

bool cSVGParser::ParseStopAttr(std::string_view name, std::string_view value) {
  return zef_guarded(mSVG, false, [&] {
    const std::string key = key_of(name);
    if (key == "STYLE") {
      return ParseStyle(value, [this](std::string_view n, std::string_view v) { return ParseStopAttr(n, v); });
    }
    if (!mStop) raise_error(errRunTime, "{cSVGParser.ParseStopAttr,mStop=NIL}");
    rSVGColorStop& stop = *mStop;
    double number = 0;
    if (key == "ID") {
      if (!item_text_set(stop.id, value)) raise_error(errNEnoughMem, "{item_text_set}");
    } else if (key == "OFFSET") {
      bool per_cent = false;
      if (!number_or_per_cent(value, number, per_cent)) number = 0;
      // "50%" and "0.5" both give 0.5, and "150%" is held at 1.
      stop.offset = per_cent ? clamp01(number / 100.0) : clamp01(number);
    } else if (key == "STOP-COLOR") {
      // "none" is no colour a stop can take: the declaration is dropped, as CSS drops an
      // invalid one, and the stop keeps its colour (as it does for "inherit", the gradient
      // element giving none of its own). Other words that name no colour still fail.
      const std::string word = key_of(value);
      if (word != "NONE" && word != "INHERIT") stop.color = ParseColor(value);
    } else if (key == "STOP-OPACITY") {
      // Kept apart from the colour, because a stop-color read later would overwrite the alpha.
      // ApplyStopOpacity joins the two at the end.
      if (svg_parse_number(value, number)) mStopOpacity = clamp01(number);
    }
    return true;
  });
}

// ---- elements ----

bool cSVGParser::ParseGroup(tAttributes attributes) {
  return zef_guarded(mSVG, false, [&] {
    // Without a geometry handler each attribute goes to ParseAttr, that is, into the entry
    // StartElement has just pushed.
    ReadAttributes(attributes, nullptr);
    return true;
  });
}

// Fills what g leaves open from the chain of gradients it refers to. The nearest one comes first,
// so its values win over those further along. LinkGradients must have set the links already.
void cSVGParser::InheritGradient(rSVGGradient& g) {
  int32_t depth = 0;
  for (const rSVGGradient* from = g.referenced; from && from != &g && depth < cnMaxReferenceDepth;
       from = from->referenced, ++depth) {
    if (!g.units) g.units = from->units;
    if (!g.spread) g.spread = from->spread;
    if (!g.transform_given && from->transform_given && !matrix_is_identity(from->gradient_transform)) {
      g.gradient_transform = from->gradient_transform;
      g.transform_given = true;
    }
    // The list is shared, not copied. owns_stops is cleared to mark that it belongs to another
    // gradient.
    if (!g.stops && from->stops) {
      g.stops = from->stops;
      g.owns_stops = false;
    }
    // Units, spread, transform and stops pass between linear and radial gradients, coordinates do
    // not. The walk goes on, as a gradient further along may be of the right kind.
    if (from->kind != g.kind) continue;
    struct Field {
      uint16_t bit;
      double rSVGGradient::*field;
    };
    static constexpr Field fields[] = {
        {SVG_GRAD_X1, &rSVGGradient::x1}, {SVG_GRAD_Y1, &rSVGGradient::y1}, {SVG_GRAD_X2, &rSVGGradient::x2},
        {SVG_GRAD_Y2, &rSVGGradient::y2}, {SVG_GRAD_CX, &rSVGGradient::cx}, {SVG_GRAD_CY, &rSVGGradient::cy},
        {SVG_GRAD_R, &rSVGGradient::r},   {SVG_GRAD_FX, &rSVGGradient::fx}, {SVG_GRAD_FY, &rSVGGradient::fy},
    };
    for (const Field& f : fields) {
      if ((g.given & f.bit) || !(from->given & f.bit)) continue;
      g.*f.field = from->*f.field;
      g.given |= f.bit;
      // The per cent bit travels with the number: a 50 taken over without it would change from
      // half the size to 50 units.
      g.per_cent = uint16_t((g.per_cent & ~f.bit) | (from->per_cent & f.bit));
    }
  }
}

// Has to follow InheritGradient, because it marks each default as given, and nothing could be
// inherited after that.
void cSVGParser::FinishGradient(rSVGGradient& g) {
  if (!g.units) g.units = SVG_UNITS_BOUNDING_BOX;
  if (!g.spread) g.spread = SVG_SPREAD_PAD;
  // Leaves a given coordinate alone. The last argument is the coordinate's own bit for a value in
  // per cent, or 0 for a plain number.
  auto preset = [&g](uint16_t bit, double rSVGGradient::*field, double value, uint16_t per_cent) {
    if (g.given & bit) return;
    g.*field = value;
    g.given |= bit;
    g.per_cent = uint16_t((g.per_cent & ~bit) | per_cent);
  };
  if (g.kind == GR_LINEAR) {
    // Without coordinates a linear gradient runs from 0% to 100% along x: dx = 100 and dy = 0 give
    // length 100 and an angle of 0 degrees.
    preset(SVG_GRAD_X1, &rSVGGradient::x1, 0, SVG_GRAD_X1);
    preset(SVG_GRAD_Y1, &rSVGGradient::y1, 0, SVG_GRAD_Y1);
    preset(SVG_GRAD_X2, &rSVGGradient::x2, 100, SVG_GRAD_X2);
    preset(SVG_GRAD_Y2, &rSVGGradient::y2, 0, SVG_GRAD_Y2);
    const double dx = g.x2 - g.x1;
    const double dy = g.y2 - g.y1;
    g.length = std::fabs(std::sqrt(dx * dx + dy * dy));
    // atan2 answers 90 or 270 for a vertical gradient, so one that runs upwards keeps its
    // direction.
    g.angle = angle_normalize(std::atan2(dy, dx) * 180.0 / std::numbers::pi);
  } else {
    // The centre goes first, because the focus below copies both its number and its unit.
    preset(SVG_GRAD_CX, &rSVGGradient::cx, 50, SVG_GRAD_CX);
    preset(SVG_GRAD_CY, &rSVGGradient::cy, 50, SVG_GRAD_CY);
    preset(SVG_GRAD_R, &rSVGGradient::r, 50, SVG_GRAD_R);
    // The focus is the centre unless it is given.
    preset(SVG_GRAD_FX, &rSVGGradient::fx, g.cx, (g.per_cent & SVG_GRAD_CX) ? SVG_GRAD_FX : 0);
    preset(SVG_GRAD_FY, &rSVGGradient::fy, g.cy, (g.per_cent & SVG_GRAD_CY) ? SVG_GRAD_FY : 0);
  }
}

// Gives one index per id, however many paints name it. The line kept is that of the first mention,
// which is where a failure is reported.
int32_t cSVGParser::PendingReference(std::string_view id) {
  std::string key = upper_trimmed(id);
  const auto known = mPendingIds.find(key);
  if (known != mPendingIds.end()) return known->second;
  const auto index = static_cast<int32_t>(mPendingReferences.size());
  mPendingReferences.push_back({std::string(id), key, Line(), nullptr});
  mPendingIds.emplace(std::move(key), index);
  return index;
}

void cSVGParser::LinkGradients() {
  cSVGGradients* gradients = mSVG->Gradients();
  if (!gradients) return;
  // The links form a forest while each new one joins a gradient to a tree it is not the
  // root of; the roots are kept in a union-find over the gradients' places in the list.
  std::unordered_map<const rSVGGradient*, uint32_t> place;
  std::vector<uint32_t> root;
  for (rSVGGradient* g = gradients->FirstGradient(); g; g = cSVGGradients::NextGradient(g)) {
    place.emplace(g, static_cast<uint32_t>(root.size()));
    root.push_back(static_cast<uint32_t>(root.size()));
  }
  // Finds the root, then points each place on the way straight at it, which keeps later searches
  // short.
  auto find = [&root](uint32_t i) {
    uint32_t r = i;
    while (root[r] != r) r = root[r];
    while (root[i] != r) {
      const uint32_t next = root[i];
      root[i] = r;
      i = next;
    }
    return r;
  };
  for (rSVGGradient* g = gradients->FirstGradient(); g; g = cSVGGradients::NextGradient(g)) {
    // Cleared first, so that a gradient whose reference is empty, unknown or circular ends up
    // without a link.
    g->referenced = nullptr;
    if (g->reference_text.length == 0) continue;
    const auto found = mGradientIds.find(upper_trimmed(g->reference_text.View()));
    if (found == mGradientIds.end()) continue;
    // g has no link yet, so it is the root of its tree: a link into that tree closes a cycle.
    const uint32_t from = place.at(g);
    const uint32_t to = find(place.at(found->second));
    // Covers a gradient naming itself, too. With a naming b and b naming a, the first link makes b
    // the root of a; for b the search then ends at b itself, and the second link is left out.
    if (to == from) continue;
    g->referenced = found->second;
    root[from] = to;
  }
}

// To be called after the last block, when each gradient and id is known. Links come first, then
// inheritance and defaults, and last the paints that waited.
bool cSVGParser::ResolveReferences() {
  if (mFailed) return false;
  for (const rPendingReference& pending : mPendingReferences) {
    // An id defined nowhere paints the fallback (below); one of another element fails.
    if (mGradientIds.count(pending.key) || !mElementIds.count(pending.key)) continue;
    // Raises inside a guard just to record the error in the image. The result is always false, so
    // it is not looked at.
    zef_guarded(mSVG, false, [&]() -> bool {
      raise_color("{not gradient_find_by_ref(\"", string_shorten(pending.id, 40, "..."), "\")}");
    });
    NoteFailure(pending.line);
    return false;
  }
  const bool ok = zef_guarded(mSVG, false, [&] {
    LinkGradients();
    if (cSVGGradients* gradients = mSVG->Gradients()) {
      // In document order: a gradient named by one defined after it is complete, its
      // defaults included, by the time that one takes from it.
      for (rSVGGradient* g = gradients->FirstGradient(); g; g = cSVGGradients::NextGradient(g)) {
        InheritGradient(*g);
        FinishGradient(*g);
      }
    }
    for (rPendingReference& pending : mPendingReferences) {
      const auto found = mGradientIds.find(pending.key);
      pending.gradient = found == mGradientIds.end() ? nullptr : found->second;
    }
    for (const rPendingPaint& paint : mPendingPaints) {
      // The index was given out by PendingReference, and entries are only ever appended, so it
      // still names the same reference.
      rSVGGradient* gradient = mPendingReferences[size_t(paint.reference)].gradient;
      (paint.fill ? paint.record->fill_gradient : paint.record->stroke_gradient) = gradient;
      // With neither gradient nor fallback colour the paint is switched off. With a fallback it
      // stays on and uses the colour ParseAttr stored.
      if (!gradient && !paint.fallback) (paint.fill ? paint.record->fill_on : paint.record->stroke_on) = false;
    }
    return true;
  });
  if (!ok) NoteFailure(Line());
  return ok;
}

bool cSVGParser::ParseGradient(tAttributes attributes) {
  return zef_guarded(mSVG, false, [&] {
    rSVGGradient* gradient = mSVG->EnsureGradients().AddGradient(mInGrad);
    if (!gradient) raise_error(errNEnoughMem, "{cSVGGradients.AddGradient}");
    // Set before the attributes are read, as ParseGradientAttr writes through it.
    mGradient = gradient;
    mStop = nullptr;
    each_attribute_style_last(attributes, [this](const char* name, const char* value) {
      if (!ParseGradientAttr(name, value)) raise_svg("{not ParseGradientAttr}");
    });
    // Later gradients of the same id are never found: the first one wins.
    if (gradient->id.length > 0) mGradientIds.emplace(upper_trimmed(gradient->id.View()), gradient);
    return true;
  });
}

bool cSVGParser::ParseStop(tAttributes attributes) {
  return zef_guarded(mSVG, false, [&] {
    if (!mGradient) raise_error(errRunTime, "{cSVGParser.ParseStop,mGradient=NIL}");
    rSVGGradient& g = *mGradient;
    // Stops of a gradient that refers to another are its own: they replace the shared
    // list instead of joining it.
    if (!g.stops || !g.owns_stops) {
      // Made at the first stop, so a gradient without stops keeps a null list. InheritGradient
      // takes that as the sign to share one.
      g.stops = new cSVGColorStops();
      g.owns_stops = true;
    }
    mStop = g.stops->AddStop();
    if (!mStop) raise_error(errNEnoughMem, "{cSVGColorStops.AddStop}");
    // Reset for each stop, or a stop without stop-opacity would take that of the one before.
    mStopOpacity = 1.0;
    each_attribute_style_last(attributes, [this](const char* name, const char* value) {
      if (!ParseStopAttr(name, value)) raise_svg("{not ParseStopAttr}");
    });
    // Only after all attributes, when colour and opacity are both final; a second call would apply
    // the opacity twice.
    ApplyStopOpacity();
    return true;
  });
}

void cSVGParser::ApplyStopOpacity() {
  if (mStop) mStop->color.alpha = alpha_of(mStopOpacity, mStop->color.alpha);
}

// Offers each attribute to the geometry handler first, which returns true for those it takes; the
// rest go to ParseAttr. Properties inside a style reach ParseAttr only, so a width given there is
// not read as geometry.
void cSVGParser::ReadAttributes(tAttributes attributes,
                                const std::function<bool(const std::string& key, std::string_view value)>& geometry) {
  each_attribute_style_last(attributes, [&](const char* name, const char* value) {
    const std::string key = key_of(name);
    if (geometry && geometry(key, value)) return;
    if (!ParseAttr(name, value)) raise_svg(key == "STYLE" ? "{not ParseStyle}" : "{not ParseAttr}");
  });
}

// Wraps any shape in the same steps: open a style entry and a record, let the matching reader add
// vertices, then either complete the record or take it back.
bool cSVGParser::ParseShape(const std::string& element, tAttributes attributes) {
  return zef_guarded(mSVG, false, [&] {
    PathBegin();
    try {
      if (element == "PATH") ParsePath(attributes);
      if (element == "RECT") ParseRect(attributes);
      if (element == "CIRCLE") ParseEllipse(attributes, true);
      if (element == "ELLIPSE") ParseEllipse(attributes, false);
      if (element == "LINE") ParseLine(attributes);
      if (element == "POLYLINE") ParsePoly(attributes, false);
      if (element == "POLYGON") ParsePoly(attributes, true);
    } catch (...) {
      // The element's entry leaves the stack with it, so what follows keeps its style.
      mAttrStack.pop_back();
      throw;
    }
    // A shape of size 0 (a circle with r 0, a path without data) draws nothing and records
    // nothing: its path would begin where the next element's does.
    const rSVGAttributes* record = mSVG->top_attributes();
    // path_id is where the path began, so a total no larger than that means the reader added no
    // vertex.
    if (record && mSVG->mPaths->total_vertices() <= unsigned(record->path_id)) {
      mAttrStack.pop_back();
      // Removes the record PathBegin added, together with the stack entry dropped just above.
      mSVG->mAttributes->DeleteLast(1);
      return true;
    }
    PathClose();
    return true;
  });
}

void cSVGParser::ParsePath(tAttributes attributes) {
  cSVGPathReader reader(*mSVG->mPaths);
  ReadAttributes(attributes, [&](const std::string& key, std::string_view value) {
    if (key != "D") return false;
    // Vertices go straight into the image's storage, behind the path PathBegin started.
    reader.ParsePathData(value);
    return true;
  });
}

void cSVGParser::ParseRect(tAttributes attributes) {
  double x = 0, y = 0, width = 0, height = 0, rx = 0, ry = 0;
  bool rx_given = false, ry_given = false;
  ReadAttributes(attributes, [&](const std::string& key, std::string_view value) {
    if (key == "X") x = geometry_length(value);
    else if (key == "Y") y = geometry_length(value);
    else if (key == "WIDTH") width = geometry_length(value);
    else if (key == "HEIGHT") height = geometry_length(value);
    else if (key == "RX") rx = geometry_length(value), rx_given = true;
    else if (key == "RY") ry = geometry_length(value), ry_given = true;
    else return false;
    return true;
  });
  // Negative sizes fail the element, while a size of 0 is valid and merely draws nothing.
  if (width < 0) raise_svg("{cSVGParser.ParseRect,Rect.width<0}");
  if (height < 0) raise_svg("{cSVGParser.ParseRect,Rect.height<0}");
  if (rx < 0) raise_svg("{cSVGParser.ParseRect,Rect.rx<0}");
  if (ry < 0) raise_svg("{cSVGParser.ParseRect,Rect.ry<0}");
  if (!(width > 0 && height > 0)) return;
  // One radius given rounds with it both ways; radii stop at half the size.
  if (rx_given && !ry_given) ry = rx;
  if (ry_given && !rx_given) rx = ry;
  // With width 10, height 4 and only rx = 8, ry first becomes 8 as well; then rx is cut to 5 and
  // ry to 2.
  rx = std::min(rx, width / 2);
  ry = std::min(ry, height / 2);
  // A corner needs both radii, so if either is 0 the rectangle gets square corners.
  if (rx == 0 || ry == 0) rx = ry = 0;
  agg::path_storage& path = *mSVG->mPaths;
  const bool round = rx > 0;
  // Starts right of the top left corner and runs along the top, right, bottom and left sides, with
  // an arc at each corner when round. The last arc ends at this starting point.
  path.move_to(x + rx, y);
  path.line_to(x + width - rx, y);
  if (round) path.arc_to(rx, ry, 0, false, true, x + width, y + ry);
  path.line_to(x + width, y + height - ry);
  if (round) path.arc_to(rx, ry, 0, false, true, x + width - rx, y + height);
  path.line_to(x + rx, y + height);
  if (round) path.arc_to(rx, ry, 0, false, true, x, y + height - ry);
  path.line_to(x, y + ry);
  if (round) path.arc_to(rx, ry, 0, false, true, x + rx, y);
  path.end_poly(agg::path_flags_close);
}

void cSVGParser::ParseEllipse(tAttributes attributes, bool circle) {
  double cx = 0, cy = 0, rx = 0, ry = 0;
  ReadAttributes(attributes, [&](const std::string& key, std::string_view value) {
    if (key == "CX") cx = geometry_length(value);
    else if (key == "CY") cy = geometry_length(value);
    else if (circle && key == "R") rx = ry = geometry_length(value);
    else if (!circle && key == "RX") rx = geometry_length(value);
    else if (!circle && key == "RY") ry = geometry_length(value);
    else return false;
    return true;
  });
  if (circle && rx < 0) raise_svg("{cSVGParser.ParseCircle,Circle.r<0}");
  if (!circle && rx < 0) raise_svg("{cSVGParser.ParseEllipse,Ellipse.rx<0}");
  if (!circle && ry < 0) raise_svg("{cSVGParser.ParseEllipse,Ellipse.ry<0}");
  // A radius of 0 adds no vertices, and ParseShape then drops the record.
  if (!(rx > 0 && ry > 0)) return;
  // A full sweep of 2 pi, held as Bezier curves, so the outline is stored as curves rather than as
  // short lines.
  agg::bezier_arc arc(cx, cy, rx, ry, 0.0, 2 * std::numbers::pi);
  agg::path_storage& path = *mSVG->mPaths;
  path.concat_path(arc);
  path.end_poly(agg::path_flags_close);
}

void cSVGParser::ParseLine(tAttributes attributes) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ReadAttributes(attributes, [&](const std::string& key, std::string_view value) {
    if (key == "X1") x1 = geometry_length(value);
    else if (key == "Y1") y1 = geometry_length(value);
    else if (key == "X2") x2 = geometry_length(value);
    else if (key == "Y2") y2 = geometry_length(value);
    else return false;
    return true;
  });
  agg::path_storage& path = *mSVG->mPaths;
  // Two vertices are added even when both ends coincide, so a line is not dropped as empty.
  path.move_to(x1, y1);
  path.line_to(x2, y2);
}

void cSVGParser::ParsePoly(tAttributes attributes, bool closed) {
  bool read = true;
  ReadAttributes(attributes, [&](const std::string& key, std::string_view value) {
    if (key != "POINTS") return false;
    read = cSVGPathReader::ParsePoints(value, mArgs);
    return true;
  });
  // Checked after the other attributes were read, because the handler's return value only says
  // whether the name was its own.
  if (!read) raise_svg("{not ParsePoints}");
  if (mArgs.size() % 2 != 0) raise_svg("{cSVGParser.ParsePoly,mArgs.Count mod 2 <> 0}");
  if (mArgs.empty()) return;
  agg::path_storage& path = *mSVG->mPaths;
  // The count is even and above 0 here, so the first pair exists. "0,0 10,0 10,5" gives one move
  // and two lines, and a polygon is closed in addition.
  path.move_to(mArgs[0], mArgs[1]);
  for (size_t i = 2; i + 1 < mArgs.size(); i += 2) path.line_to(mArgs[i], mArgs[i + 1]);
  if (closed) path.end_poly(agg::path_flags_close);
  mArgs.clear();
}

// ---- reading an image ----

// The image's Open lives with the parser that builds it, so the model needs nothing of the
// parser.
namespace {

// Size of the blocks read from the flow; each block is one step of the progress callback.
constexpr int32_t cnReadBlock = 512;
// Expat rescans a token that spans calls from its start, so handing it 512 bytes at a time
// makes a long token (a path of a megabyte) quadratic. The blocks are handed on in chunks
// that double up to this size, which keeps the rescans linear.
constexpr int64_t cnParseChunkMax = int64_t(4) << 20;
// These wrappers carry the calling convention expat expects and pass straight on to the functions
// above.
void XMLCALL on_start_element(void* user, const XML_Char* name, const XML_Char** attributes) {
  svg_start_element(user, name, attributes);
}
void XMLCALL on_end_element(void* user, const XML_Char* name) { svg_end_element(user, name); }
void XMLCALL on_character_data(void* user, const XML_Char* text, int length) {
  svg_character_data(user, text, length);
}

}  // namespace

bool cImageSVG::Open(cFlow* flow, const tSVGProgress& progress) {
  // An image already open is left as it is, and the flow is not touched.
  if (mOpened) return true;
  const bool opened = zef_guarded(this, false, [&] {
    Reset();
    if (!flow) raise_svg("{flow=NIL}");
    if (!flow->IsOpened()) raise_svg("{not flow.IsOpened}");
    // No external entity or DTD is ever loaded, and entity expansion is bounded.
    tXmlParser xml = xml_parser_create_bounded();
    if (!xml) raise_svg("{XML_ParserCreate=NIL}");
    // Declared after xml, so it is destroyed before the expat parser it points to. Expat gets its
    // address as user data, so it has to stay in place through all calls of XML_Parse.
    cSVGParser parser(this, xml.get());
    XML_SetUserData(xml.get(), &parser);
    XML_SetElementHandler(xml.get(), on_start_element, on_end_element);
    XML_SetCharacterDataHandler(xml.get(), on_character_data);

    const int64_t size = flow->Size();
    // Reading starts at the flow's current position, so the SVG may follow other data.
    const int64_t position = flow->Curr();
    if (size < 0 || position < 0 || position > size) raise_svg("{flow.Size<flow.Curr}");
    const int64_t total = size - position;
    int64_t remaining = total;
    std::string chunk;
    int64_t chunk_size = cnReadBlock;
    char block[cnReadBlock];
    do {
      // The figure is the share still to be read, so it falls: 2048 bytes report 100, 75, 50 and
      // 25. A handler that returns false ends the reading with errProgressBreak.
      if (progress && !progress(this, total > 0 ? 100.0 * double(remaining) / double(total) : 100.0)) {
        raise_error(errProgressBreak, "{cImageSVG.Open}");
      }
      const int32_t load = static_cast<int32_t>(std::min<int64_t>(remaining, cnReadBlock));
      if (load > 0 && !flow->Read(block, load)) raise_svg("{flow.Read(buff ,load )<>load}");
      remaining -= load;
      chunk.append(block, static_cast<size_t>(load));
      // An empty flow gets here with load 0 and last set, so expat is still called once and
      // reports the missing document itself.
      const bool last = remaining == 0;
      // Goes on collecting until the chunk is full; the last block is handed over whatever its
      // size. The loop condition holds at this continue, since something remains.
      if (!last && int64_t(chunk.size()) < chunk_size) continue;
      const XML_Status status = XML_Parse(xml.get(), chunk.data(), static_cast<int>(chunk.size()), last);
      chunk.clear();
      // The chunks grow from 512 to 1024, 2048 and so on, so a small file is parsed early and a
      // large one in few calls. The upper limit also keeps the size within the int that XML_Parse
      // takes.
      chunk_size = std::min(chunk_size * 2, cnParseChunkMax);
      // A failed element stops the parser: it is reported before anything expat says.
      if (parser.Failed()) {
        raise_unit_error(errSVGCorrupt, svg_error_string, "{at line ", std::to_string(parser.FailureLine()), "}");
      }
      if (status != XML_STATUS_OK) {
        const XML_Error code = XML_GetErrorCode(xml.get());
        const XML_LChar* text = XML_ErrorString(static_cast<XML_Error>(code % 128));
        raise_svg("{XML_Parse=\"", std::string(text ? text : "") + "\" at line ",
                  std::to_string(XML_GetCurrentLineNumber(xml.get())) + "}");
      }
    } while (remaining > 0);
    // Only now has the end of the text been seen, so a reference can be judged as defined or not.
    if (!parser.ResolveReferences()) {
      raise_unit_error(errSVGCorrupt, svg_error_string, "{at line ", std::to_string(parser.FailureLine()), "}");
    }
    ComputeBounds();
    return true;
  });
  // Nothing of a half-read image is kept: shapes and gradients gathered before the failure go as
  // well.
  if (!opened) {
    Reset();
    return false;
  }
  mOpened = true;
  return true;
}
