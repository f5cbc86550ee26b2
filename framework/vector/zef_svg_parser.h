// The reader behind cImageSVG::Open: turns the XML events of expat into the image model.
// It reads a fixed subset of SVG (groups, paths, the basic shapes, linear and radial
// gradients with their stops, titles) and skips everything else. Names of elements,
// attributes and keywords match in any letter case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/zef_base.h"
#include "framework/vector/zef_svg.h"

struct XML_ParserStruct;

// The inherited style of an open group or shape: the record the image gets, and the
// opacities, which are kept apart from the colours so that a colour and its opacity may be
// given in either order or on different elements.
struct rSVGStyle {
  rSVGAttributes attributes;
  double fill_opacity;
  double stroke_opacity;
};

class cSVGParser : public cBase {
  ZEF_KIND(cSVGParser, cBase)

public:
  // Open elements nested deeper than this fail.
  static constexpr size_t cnMaxDepth = 1024;
  // A chain of gradient references is followed at most this deep.
  static constexpr int32_t cnMaxReferenceDepth = 64;

  // parser may be null when the parser is driven without expat (line numbers are then 0).
  cSVGParser(cImageSVG* image, XML_ParserStruct* parser);

  // The expat events. Attributes are the name/value pairs of expat, ending with a null.
  void StartElement(const char* name, const char** attributes);
  void EndElement(const char* name);
  void CharacterData(const char* text, int length);

  // Line of the first element that failed; 0 while none did.
  int32_t FailureLine() const { return mFailureLine; }
  bool Failed() const { return mFailed; }
  // Ends the reading as failed at the current line (for a failure outside the handlers).
  void Abort() { NoteFailure(); }

  // ---- value readers; each raises with its code and tag ----
  using tPairHandler = std::function<bool(std::string_view name, std::string_view value)>;

  // "name: value; ..." pairs to the handler. Raises errSVG when the text ends inside a
  // name or after ":", or when the handler answers false.
  void ParseStyleText(std::string_view text, const tPairHandler& handler);
  // A transform list; each transform is applied inside the matrix already there, in the
  // order written.
  void ParseTransform(std::string_view text, rAffineMatrix& matrix);
  // "#rrggbb", "#rgb", a colour keyword or "zzzzzzzzzzz" (transparent); opaque otherwise.
  const rSVGColor& ParseColor(std::string_view text);
  // True for a complete "url(#id)", with the gradient it names; raises errSVGColor when
  // the gradient is not (yet) known; false for a value that is no reference.
  bool ParseGradientRef(std::string_view text, rSVGGradient*& gradient);

  // ---- attribute handlers: false after the failure went into the image's log ----
  bool ParseAttr(std::string_view name, std::string_view value);
  // The pairs of a style attribute to the handler; true at once inside another style.
  bool ParseStyle(std::string_view text, const tPairHandler& handler);
  bool ParseGradientAttr(std::string_view name, std::string_view value);
  bool ParseStopAttr(std::string_view name, std::string_view value);

  // ---- the inherited style ----
  rSVGStyle& PushAttributes();
  void PopAttributes();
  rSVGStyle& CurrentAttributes();
  size_t StackDepth() const { return mAttrStack.size(); }
  // The record the image gets for the style: colours with their opacities applied.
  static rSVGAttributes Resolved(const rSVGStyle& style);

private:
  using tAttributes = const char**;

  // Elements; false after the failure went into the image's log.
  bool ParseGroup(tAttributes attributes);
  bool ParseGradient(tAttributes attributes);
  bool ParseStop(tAttributes attributes);
  bool ParseShape(const std::string& element, tAttributes attributes);
  // The shape readers, between PathBegin and PathClose; they raise.
  void ParsePath(tAttributes attributes);
  void ParseRect(tAttributes attributes);
  void ParseEllipse(tAttributes attributes, bool circle);
  void ParseLine(tAttributes attributes);
  void ParsePoly(tAttributes attributes, bool closed);
  // The attributes of a group or shape: each is handed to geometry first (when there is
  // one), which answers whether it took it; the others are style attributes.
  void ReadAttributes(tAttributes attributes,
                      const std::function<bool(const std::string& key, std::string_view value)>& geometry);

  void PathBegin();
  void PathClose();

  void NoteFailure();
  // The gradient gets what it lacks from the one its reference names and from those
  // that one refers to.
  void InheritGradient(rSVGGradient& gradient);
  void FinishGradient(rSVGGradient& gradient);
  void ApplyStopOpacity();
  int32_t Line() const;

  // What an open element changed, undone at its end.
  enum : uint8_t {
    OPEN_STYLE = 1,
    OPEN_DEFS = 2,
    OPEN_MASK = 4,
    OPEN_GRADIENT = 8,
    OPEN_TITLE = 16,
    OPEN_PATH = 32,
  };

  cImageSVG* mSVG;
  XML_ParserStruct* mParser;
  int32_t mFailureLine = 0;
  bool mFailed = false;
  std::vector<rSVGStyle> mAttrStack;
  std::vector<uint8_t> mOpen;  // one entry per open element
  int32_t mInTitle = 0;
  bool mInPath = false;
  int32_t mInDefs = 0;
  uint8_t mInGrad = GR_NONE;
  rSVGGradient* mGradient = nullptr;
  rSVGColorStop* mStop = nullptr;
  double mStopOpacity = 1.0;
  bool mInMask = false;
  int32_t mStyleDepth = 0;
  rSVGColor mColor{};
  std::vector<double> mArgs;
  // Completed gradients by upper-cased id, the first of each id.
  std::unordered_map<std::string, rSVGGradient*> mGradientIds;
};

// The expat callbacks; user is the cSVGParser. They never let an exception out.
void svg_start_element(void* user, const char* name, const char** attributes);
void svg_end_element(void* user, const char* name);
void svg_character_data(void* user, const char* text, int length);
