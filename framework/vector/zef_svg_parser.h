// The reader behind cImageSVG::Open: turns the XML events of expat into the image model.
// It reads a fixed subset of SVG (groups, links and switches as groups, paths, the basic
// shapes, linear and radial gradients with their stops, titles) and skips everything else.
// Names of elements, attributes and keywords match in any letter case.
//
// Only SVG's own elements are read: an element of another namespace (a prefix bound
// elsewhere, or one bound nowhere) or one whose name SVG does not define (an editor's draft
// elements) is not drawn, nor is its content, as SVG 2 has it for unknown elements. An
// element without a namespace counts as SVG's, so that a text without xmlns still reads.
//
// What SVG never draws where it stands is not read as shapes: the content of defs, symbol,
// mask, clipPath, pattern and marker, of an element with display none, and of every child
// of a switch but the first (its gradients are still read, as gradients may be used from
// anywhere). A style property wins over the attribute of the same name. Gradients may be
// used, by fill, stroke or another gradient's xlink:href, before they are defined: the
// references are resolved by ResolveReferences once the whole text is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
  // "opacity" is not inherited but multiplies down the tree: the product of the element's
  // own and its groups', and the groups' alone (an element's own value replaces one it gave
  // before). Applied to each shape's colours, which for a group of overlapping shapes
  // only approximates drawing the group as one layer.
  double opacity;
  double group_opacity;
  // A fill or stroke url(#id) naming a gradient not read yet: the index of the reference
  // waiting for the end of the text; -1 for none.
  int32_t fill_pending;
  int32_t stroke_pending;
  // Whether that reference came with a fallback colour (in the attributes' colour), which
  // paints when the text defines nothing of that id; without one nothing is painted.
  bool fill_fallback;
  bool stroke_fallback;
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

  // Once the whole text is read: links each gradient to the one its xlink:href names,
  // gives it what it lacks from there and the defaults for the rest, and gives the records
  // the gradients their fill and stroke named before they were read. A reference that
  // would close a cycle of gradients is not followed. A fill or stroke naming an id that
  // the text defines nowhere paints its fallback colour, or nothing without one (SVG 2).
  // False, with errSVGColor in the image's log and the line of the element that used it as
  // failure line, when it names an element that is no gradient (a pattern).
  bool ResolveReferences();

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
  // True for a complete "url(#id)", with its id and the gradient it names, null when no
  // gradient of that id was read yet; false for a value that is no reference. fallback,
  // when given, receives what follows the reference (trimmed; empty for nothing).
  bool ParseGradientRef(std::string_view text, rSVGGradient*& gradient, std::string_view& id,
                        std::string_view* fallback = nullptr);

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
  void NoteFailure(int32_t line);
  // The element's name upper-cased when it is one of SVG's elements in SVG's namespace (or
  // in none); empty otherwise. Takes the namespace declarations among the attributes
  // first, in force until the element's end.
  std::string ElementKey(const char* name, tAttributes attributes);
  // Reads the outermost svg element's viewBox, or else its width and height, as the
  // viewport of per-cent values.
  void ReadViewport(tAttributes attributes);
  // The start of an element that draws nothing of its own content; the flags its end undoes.
  uint16_t Hide();
  // Whether the element is a child of an open switch other than the one it draws.
  bool PassedOverBySwitch(const std::string& element, tAttributes attributes);
  // Index of the reference to a gradient of that id that is not read yet.
  int32_t PendingReference(std::string_view id);
  // Sets each gradient's referenced gradient, refusing those that would close a cycle.
  void LinkGradients();
  // The gradient gets what it lacks from the one its reference names and from those
  // that one refers to.
  void InheritGradient(rSVGGradient& gradient);
  // Defaults for what is still unset, then the length and angle of a linear gradient.
  void FinishGradient(rSVGGradient& gradient);
  void ApplyStopOpacity();
  int32_t Line() const;

  // What an open element changed, undone at its end.
  enum : uint16_t {
    OPEN_STYLE = 1,
    OPEN_DEFS = 2,
    OPEN_MASK = 4,
    OPEN_GRADIENT = 8,
    OPEN_TITLE = 16,
    OPEN_PATH = 32,
    OPEN_HIDDEN = 64,   // its content is not drawn
    OPEN_SWITCH = 128,  // a switch, which draws one child
    OPEN_SWITCH_CHOSEN = 256,  // the switch has met the child it draws
  };

  // A url(#id) met before a gradient of that id: the id as first written, its key, and the
  // line of the first element that used it.
  struct rPendingReference {
    std::string id;
    std::string key;
    int32_t line;
    rSVGGradient* gradient;  // set by ResolveReferences
  };
  // A record whose fill or stroke waits for a pending reference.
  struct rPendingPaint {
    rSVGAttributes* record;  // records never move in their list
    int32_t reference;
    bool fill;
    bool fallback;  // the record's colour paints when nothing of that id is defined
  };
  // A namespace prefix ("" for the default) bound by an open element at that depth.
  struct rNamespaceBinding {
    std::string prefix;
    std::string uri;
    size_t depth;
  };

  cImageSVG* mSVG;
  XML_ParserStruct* mParser;
  int32_t mFailureLine = 0;
  bool mFailed = false;
  std::vector<rSVGStyle> mAttrStack;
  std::vector<uint16_t> mOpen;  // one entry per open element
  int32_t mInTitle = 0;
  bool mInPath = false;
  int32_t mInDefs = 0;
  int32_t mHidden = 0;  // open elements whose content is not drawn
  uint8_t mInGrad = GR_NONE;
  rSVGGradient* mGradient = nullptr;
  rSVGColorStop* mStop = nullptr;
  double mStopOpacity = 1.0;
  bool mInMask = false;
  int32_t mStyleDepth = 0;
  rSVGColor mColor{};
  std::vector<double> mArgs;
  // Gradients by upper-cased id, the first of each id.
  std::unordered_map<std::string, rSVGGradient*> mGradientIds;
  std::vector<rPendingReference> mPendingReferences;
  std::unordered_map<std::string, int32_t> mPendingIds;  // key to index in mPendingReferences
  std::vector<rPendingPaint> mPendingPaints;
  // Ids of the elements that are no gradients (upper-cased), which a paint may not name.
  std::unordered_set<std::string> mElementIds;
  std::vector<rNamespaceBinding> mNamespaces;
  bool mViewportRead = false;
};

// The expat callbacks; user is the cSVGParser. They never let an exception out.
void svg_start_element(void* user, const char* name, const char** attributes);
void svg_end_element(void* user, const char* name);
void svg_character_data(void* user, const char* text, int length);
