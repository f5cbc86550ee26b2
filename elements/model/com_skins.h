// The element tree of a vector tool: display lists of draw entries, the elements the
// entries hold, and the values those elements are made of.
//
// A display list (cDrawEntries) is an ordered list of draw entries (rDrawEntry). Each entry
// holds one element of a kind (eDrawKind): a drawable (line, circle, path ...), a style
// command that changes the drawing state for the entries after it (pen colour, fill off
// ...), a definition that later entries name (gradient, matrix, font, variable), or a group
// whose element is a nested display list. Every coordinate, size and angle of an element
// is an rAValue: a constant, an expression (cMathsOps) over the document's size and the
// value variables of the list, or a text. Elements name other entries through
// rObjRefByName.
//
//   cDrawEntries list(nullptr, '5', ROLE_NONE);
//   rDrawEntry* width = list.AppendEntry();       // a value variable "w" ...
//   rAValue x;
//   x.SetExpression("w/2+10", &root, &list);       // names resolve against the list now
//   double at = x.Value();                         // evaluated once, then cached
//   list.Write(flow, "", "tooltext", "  ", ROLE_NONE, false);
//
// Nothing here locks: reading a value writes its cache, so a document's values are read and
// changed under the root's lock by the code that draws and edits it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_array.h"

class cAnimation;
class cBitmap;
class cDrawEntries;
class cHitTest;
class cImageList;
class cMathsOps;
class cPathGroup;
class cRendererSurface;
class cWriteFlow;
class cXFile;
class rSkinObject;
struct rDrawEntry;
struct rTCProperty;
struct rTCToken;

// The box of an object element (a thumbnail box, a shape box) with its three switches, as
// the tool roots and the save job read it.
struct rObjectArea {
  double x = 0, y = 0, dx = 0, dy = 0;
  uint8_t onpath = 0;  // "onpath"
  uint8_t solid = 0;   // "solid"
  uint8_t noth = 0;    // "noth": no thumbnail
};

// ---- element kinds ----

// The kind of a draw entry and of the element it holds. "Record" kinds own an element
// (rElementRoutines); the style commands 9 to 33 (but 15 and 17) keep an inline value or
// none; 11 and 22 own a reference to a gradient entry; 41 owns a nested display list.
enum eDrawKind : uint8_t {
  DK_NONE = 0,                 // an empty entry: never written, never drawn
  DK_LINE = 1,                 // ~{draw_line ...}
  DK_CIRCLE = 2,               // ~{draw_circle ...}
  DK_RECTANGLE = 3,            // ~{draw_rectangle ...}
  DK_POLYGON = 4,              // ~{draw_polygon ...}
  DK_PATH = 5,                 // ~[draw_path ...]
  DK_STRING = 6,               // ~[draw_string ...] or ~{draw_string ...}
  DK_IMAGE = 7,                // ~{draw_image ...}
  DK_SVG = 8,                  // ~[draw_svg ...] or ~{draw_svg ...}
  DK_PEN_COLOR = 9,            // ~<pencolor=...>: a colour
  DK_PEN_OFF = 10,             // ~<penoff>
  DK_PEN_GRADIENT = 11,        // ~<pengradient="name">: a reference
  DK_PEN_WIDTH = 12,           // ~<penwidth=...>: a double
  DK_PEN_JOIN = 13,            // ~<penjoin=...>: a line join byte
  DK_PEN_CAP = 14,             // ~<pencap=...>: a line cap byte
  DK_PEN_DASH = 15,            // ~{pendash ...}
  DK_PEN_DASH_OFF = 16,        // ~<pendashoff>
  DK_PEN_ARROWS = 17,          // ~{penarrows ...}
  DK_PEN_ARROW_OFF = 18,       // ~<penarrowoff>
  DK_FILL_RULE = 19,           // ~<fillrule=...>: a fill rule byte
  DK_FILL_COLOR = 20,          // ~<fillcolor=...>: a colour
  DK_FILL_OFF = 21,            // ~<filloff>
  DK_FILL_GRADIENT = 22,       // ~<fillgradient="name">: a reference
  DK_SHADOW_ON = 23,           // ~<shadowon>
  DK_SHADOW_OFF = 24,          // ~<shadowoff>
  DK_SHADOW_COLOR = 25,        // ~<shadowcolor=...>: a colour
  DK_TEXT_COLOR = 26,          // ~<textcolor=...>: a colour
  DK_TEXT_ALIGN = 27,          // ~<textalign=[H,V]>: two align bytes
  DK_TEXT_SPACING = 28,        // ~<textspacing=...>: a double
  DK_TEXT_MODE = 29,           // ~<textmode=[M,G]>: text mode and text gradient mode bytes
  DK_SVG_COLOR = 30,           // ~<svgcolor=...>: a colour
  DK_MASTER_COMPOSITION = 31,  // ~<mastercomposition=...>: a composition byte
  DK_MASTER_ALPHA = 32,        // ~<masteralpha=...>: a double
  DK_DISTORTION_OFF = 33,      // ~<distortionoff>
  DK_FONT = 34,                // ~{font ...}
  DK_SHADOW = 35,              // ~{shadow ...}
  DK_ORIGIN = 36,              // ~{origin ...}
  DK_GRADIENT = 37,            // ~[gradient ...]
  DK_MATRIX = 38,              // ~[matrix ...]
  DK_VARIABLE = 39,            // ~<#name ...>
  DK_ENDPOINT = 40,            // ~{endpoint ...}
  DK_GROUP = 41,               // ~[foreach<group ...>] ... ~]: a nested list
  DK_OBJECT = 42,              // ~{object ...}
  DK_EMBEDDED = 43,            // ~{embedded ...}
  DK_EVENT = 44,               // ~{event ...}
  DK_SVG_DIGITS = 45,          // ~{svg_digits ...}
  DK_SHAPE_MERGE = 46,         // ~{shapemerge ...} of kind TEXTTOOL or NONE
  DK_LENS_MERGE = 47,          // ~{shapemerge ...} of kind MAGNLENS
};
constexpr uint8_t cnDrawKindCount = 48;

// A set of kinds 0 to 63: bit n holds kind n.
using sDrawKinds = uint64_t;
constexpr sDrawKinds kind_bit(uint8_t kind) { return kind < 64 ? sDrawKinds(1) << kind : 0; }
// Kinds first..last.
constexpr sDrawKinds kind_range(uint8_t first, uint8_t last) {
  sDrawKinds set = 0;
  for (unsigned kind = first; kind <= last && kind < 64; ++kind) set |= kind_bit(uint8_t(kind));
  return set;
}

// Kinds whose entry owns an element record: 1 to 8, 15, 17, 34 to 40 and 42 to 47.
constexpr bool draw_kind_has_record(uint8_t kind) {
  return (kind >= DK_LINE && kind <= DK_SVG) || kind == DK_PEN_DASH || kind == DK_PEN_ARROWS ||
         (kind >= DK_FONT && kind <= DK_ENDPOINT) || (kind >= DK_OBJECT && kind <= DK_LENS_MERGE);
}
// The colour commands, whose entries keep an ARGB colour: pen, fill, shadow, text, SVG.
constexpr bool draw_kind_is_color(uint8_t kind) {
  return kind == DK_PEN_COLOR || kind == DK_FILL_COLOR || kind == DK_SHADOW_COLOR || kind == DK_TEXT_COLOR ||
         kind == DK_SVG_COLOR;
}
// The two gradient commands, whose entries own an rObjRefByName.
constexpr bool draw_kind_is_reference(uint8_t kind) { return kind == DK_PEN_GRADIENT || kind == DK_FILL_GRADIENT; }

// ---- element records ----

// The routines every element record provides. An element is a record of its kind that
// derives from this class; the draw entry that holds it owns it and deletes it, which
// frees the values it holds. Slots 0 to 15 are the routine table of tool documents, each
// with the neutral answer a kind keeps when it does not provide its own; the routines after
// them serve the entry operations of display lists.
class rElementRoutines {
public:
  rElementRoutines() = default;
  virtual ~rElementRoutines() = default;
  rElementRoutines(const rElementRoutines&) = delete;
  rElementRoutines& operator=(const rElementRoutines&) = delete;

  // 0: writes the element as one ZodiZero line or block; nothing.
  virtual void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const;
  // 1: reads the element's own body from the structure or entry token at the cursor; true.
  virtual bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list);
  // 2: draws or applies the element; nothing.
  virtual void Draw(cRendererSurface* surface, rSkinObject* root);
  // 3: draws and records the covered area into the hit test (or none); nothing.
  virtual void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit);
  // 4: true when the loader is the element's own and the element takes the bitmap; false.
  virtual bool AcceptBitmap(cBitmap* bitmap, const void* loader);
  // 5: stops any running load of linked content, then starts it again: mode 0 once, 1
  // repeating with the element's refresh period; other modes only stop. Nothing.
  virtual void StartLoading(int32_t mode, rSkinObject* root);
  // 6, 7: how many images the element wants stored in the tool file (0), and each of them
  // from 1 (null; not owned).
  virtual int32_t ImageCount() const;
  virtual cBitmap* ImageAt(int32_t index) const;
  // 8: takes the element's images from the opened container by the key it read; true.
  virtual bool LoadImages(cXFile* file);
  // 9: takes the element's images from the decoded images of a copy; true.
  virtual bool TakeImages(cImageList* images);
  // 10, 11: how many data blocks to store (0), and each of them from 1 (false).
  virtual int32_t DataCount() const;
  virtual bool DataAt(int32_t index, const void*& data, int64_t& size) const;
  // 12, 13: takes the element's data blocks from the container or a list of blocks; true.
  virtual bool LoadData(cXFile* file);
  virtual bool TakeData(cImageList* blocks);
  // 14: true when the element changes with the alarm state of its list; false.
  virtual bool FollowsAlarm(rSkinObject* root, cDrawEntries* list);
  // 15: true when the element shows content loaded from a link; false.
  virtual bool IsLinked(rSkinObject* root);

  // Drops the cached values of the element's expressions, so that the next read evaluates
  // them again; nothing.
  virtual void ResetExpressions();
  // Parses the element's expressions again against the list (after a copy or a move);
  // nothing.
  virtual void Reparse(rSkinObject* root, const cDrawEntries* list);
  // Points the element's transform reference at a matrix entry (paths, images, SVG
  // pictures); nothing.
  virtual void RebindTransform(rDrawEntry* matrix);
  // Sets the back-link of an object or digit element to the entry that owns it; nothing.
  virtual void SetOwner(rDrawEntry* entry);
  // The number of a value variable, after following its references to other variables:
  // true with the value; false for every other element and every other variable.
  virtual bool NumericValue(double& value);
  // The box and switches of an object element: true with them; false for every other
  // element.
  virtual bool ObjectArea(rObjectArea& area);
  // Makes the element draw the image of another entry of its own kind in its own place (an
  // SVG picture drawing a digit glyph); the entry is not owned. False when the element has
  // no such use; false.
  virtual bool UseResourceEntry(rDrawEntry* resource);
};

// ---- expressions ----

enum eMathsOperandKind : uint8_t {
  MATHS_NUMBER = 1,  // a number as written
  MATHS_NAMED = 2,   // a value variable of the list, by name
  MATHS_GROUP = 3,   // a parenthesised sub-expression
  MATHS_SCFX = 4,
  MATHS_SCFY = 5,
  MATHS_SCDX = 6,
  MATHS_SCDY = 7,
  MATHS_BLEN = 8,
};

// The operator written after an operand.
enum eMathsOperator : uint8_t { MATHS_NO_OP = 0, MATHS_ADD = 1, MATHS_SUB = 2, MATHS_MUL = 3, MATHS_DIV = 4 };

struct rMathsOperand {
  uint8_t kind = 0;  // eMathsOperandKind
  uint8_t op = 0;    // eMathsOperator
  // MATHS_NAMED: the name as the expression wrote it.
  std::string name;
  double number = 0;  // MATHS_NUMBER
  // MATHS_NAMED: the variable element of the entry the name found; null when that entry
  // holds no variable. Not owned.
  rElementRoutines* variable = nullptr;
  std::unique_ptr<cMathsOps> group;  // MATHS_GROUP
};

// One step of an expression compiled for evaluation: the items with their groups laid out
// in one array (a group's first step puts the accumulator aside, a closing step takes it
// back) and ended by a step that gives the result, and numbers that open an expression or a
// group combined once, so that a read walks a flat array.
struct rMathsStep {
  // What the step reads and how it joins the accumulator: while the steps are compiled, an
  // index of the evaluation's handlers (eMathsStepCode times cnCombines plus
  // eMathsStepCombine, com_skins_maths.cpp); then the address of that handler, where the
  // evaluation jumps.
  union {
    uintptr_t jump;
    const void* handler;
  };
  union {
    double number;                // a number
    rElementRoutines* variable;  // a named value's element; not owned
  };
  rMathsStep() : jump(0), number(0) {}
};

// A number an evaluation read or computed, and whether it got one (not on a division by
// zero, a name that gives no number, a loop of variables met): answered in two registers,
// where a result written through a pointer would make the round trip through memory.
struct rMathsRead {
  double value = 0;
  bool done = false;
};

// One parsed expression over a document (its root) and the variables of a display list.
//
// The grammar is small: numbers (digits and "."), lower-case names, parenthesised groups,
// and the operators + - * /, evaluated strictly from left to right with no precedence
// (2+3*4 is 20). Blanks are dropped before parsing; a leading "-" reads as 0 minus the
// rest. The names scdx, scdy, scfx, scfy and blen read the root's geometry; any other name
// must be an entry of the list when the text is parsed. Groups nest at most cnMaxNesting
// deep: a deeper text fails to parse.
//
// Evaluation fails (and reads 0) on a division by zero, on a name whose entry holds no
// value variable, and when evaluating would go round a loop of variables or deeper than
// cnMaxEvaluationDepth nested evaluations. A successful result is cached until the
// expression is invalidated or parsed again.
class cMathsOps : public cBase {
  ZEF_KIND(cMathsOps, cBase)

public:
  static constexpr int32_t cnMaxNesting = 64;
  static constexpr int32_t cnMaxEvaluationDepth = 256;

  explicit cMathsOps(rSkinObject* root);
  ~cMathsOps() override;
  cMathsOps(const cMathsOps&) = delete;
  cMathsOps& operator=(const cMathsOps&) = delete;

  // Replaces the items by those of the text, resolving names against the list (none: only
  // the five geometry names). Sets the parse-failed flag to the inverse of the answer.
  bool Parse(std::string_view text, const cDrawEntries* list);
  // The canonical text: operands with " + ", " - ", " * ", " / " after them, numbers with
  // at most 4 decimals, groups in parentheses, a leading 0 - written as "-". A name whose
  // entry holds no variable writes nothing.
  std::string Format() const;
  // The text documents are written with: the canonical text, but a name whose entry holds
  // no variable keeps its place, so that the text reads back as the same expression (the
  // canonical text would drop it, and "w" alone would write nothing at all).
  std::string DocumentText() const;
  // Evaluates from scratch: the value, or 0 with Evaluated false on failure.
  double Evaluate() { return Recompute<eRecompute::Result>(); }
  // The cached value, evaluated (plus the root's ValueOffset) when it is not current.
  double Value() { return Current() ? mCached : Recompute<eRecompute::CacheWithOffset>(); }
  // The same without the offset; both share the one cache.
  double RawValue() { return Current() ? mCached : Recompute<eRecompute::Cache>(); }
  // A deep copy of the source: root, cache, flags and items (variables by the same
  // pointers, groups copied).
  void Assign(const cMathsOps& source);

  rSkinObject* Root() const { return mRoot; }
  bool Evaluated() const { return (mState & STATE_EVALUATED) != 0; }
  void SetEvaluated(uint8_t flag) { mState = uint8_t((mState & STATE_BUSY) | (flag ? STATE_EVALUATED : 0)); }
  bool ParseFailed() const { return mParseFailed != 0; }
  const std::vector<rMathsOperand>& Items() const { return mItems; }

private:
  // What a computation from scratch gives: the result alone (Evaluate), or the result kept
  // as the cache, as it is (RawValue) or plus the root's ValueOffset (Value), and answered.
  enum class eRecompute : uint8_t { Result, Cache, CacheWithOffset };
  // Computes the expression from scratch. Asked again from inside its own computation (a
  // loop of variables), it fails the computation under way instead and answers 0 for
  // Result, the cache for the others. One function for each use (com_skins_maths.cpp).
  template <eRecompute use>
  double Recompute();
  // The number the compiled steps give, the items compiled first when they are not yet;
  // nothing when there is nothing to compute (a text that did not parse, or none) or the
  // thread's computations are nested as deep as they may be. While the steps run the
  // expression is busy and the thread's depth one more (set here, so that the caller keeps
  // nothing across the call but the expression; put back by the caller after an exception).
  rMathsRead Run();
  bool ParseBlankless(std::string_view text, const cDrawEntries* list);
  // The steps of the items, each holding the address of its handler in the table that Run
  // gives (only Run can take them).
  void Compile(const void* const* handlers);
  // The steps of the items, the first joining the accumulator as start says; rooted: the
  // expression that runs them has a root to read the geometry names from.
  void CompileInto(std::vector<rMathsStep>& steps, uint8_t start, bool rooted) const;
  void FormatInto(std::string& text, bool keep_names) const;

  std::vector<rMathsOperand> mItems;
  // The items compiled (Compile), made again whenever the items change.
  std::vector<rMathsStep> mSteps;
  rSkinObject* mRoot;  // not owned
  double mCached = 0;
  // Whether mCached holds the value, and whether the expression is being computed: bits of
  // one byte, so that a read tests both at once and a computation sets both with one store.
  // (A byte: a wider read of flags just written a byte at a time waits for the store.)
  enum : uint8_t { STATE_EVALUATED = 1, STATE_BUSY = 2 };
  uint8_t mState = 0;
  uint8_t mParseFailed = 0;
  // 1 when Value adds the root's ValueOffset; 0 without a root, or when the root declared
  // its offset neutral (a root declares it in its constructor, for good, and asking it would
  // give 0 all the same). Read once when the root is set, so that a read tests one byte.
  uint8_t mAsksOffset = 0;

  // The cache answers: evaluated and not being computed.
  bool Current() const { return mState == STATE_EVALUATED; }
};

// ---- values ----

enum eValueKind : uint8_t { VALUE_NONE = 0, VALUE_CONSTANT = 1, VALUE_EXPRESSION = 2, VALUE_TEXT = 3 };

// A coordinate, size or angle of an element: a constant, an expression or a text. A text
// that does not parse as an expression is kept as it was given (valid 0): it is written
// back unchanged and reads as 0.
struct rAValue {
  uint8_t kind = VALUE_NONE;
  std::unique_ptr<cMathsOps> expression;  // VALUE_EXPRESSION
  double given = 0;    // the constant as written
  double current = 0;  // the constant as computed against the root
  // 1 when a constant or a text was set or the expression parsed.
  uint8_t valid = 0;
  // VALUE_TEXT: the text; VALUE_EXPRESSION: the raw text of an expression that did not parse.
  std::string text;
  // 1 while an animation drives the value: Value then reads the animation's current value.
  uint8_t animated = 0;
  cAnimation* animation = nullptr;  // the animation that drives it; not owned

  // A new expression over the root, parsed against the list; always true.
  bool SetExpression(std::string_view source, rSkinObject* root, const cDrawEntries* list);
  // A constant of a position: the number times the root's ValueScale plus its ValueOffset.
  // False without a root or when asking it fails.
  bool SetConstant(rSkinObject* root, double number);
  // A constant of a size, radius, angle, length or variable: the same without the offset.
  bool SetSize(rSkinObject* root, double number);
  bool SetText(std::string_view source);

  // Answers whether the value is a constant (or none, or a text) and gives its text form:
  // the given number with at most 4 decimals; an expression's canonical text, or its raw
  // text when it did not parse; empty for none and for a text value.
  bool AsText(std::string& out) const;
  // The same as documents write it: an expression's names all kept (cMathsOps::DocumentText).
  bool DocumentText(std::string& out) const;
  // The animation's current value while animated; else a constant's current value, an
  // expression's Value, else 0. Inline: expressions read their variables this way on every
  // evaluation.
  double Value() {
    if (!animated) {
      if (kind == VALUE_CONSTANT) return current;
      if (kind == VALUE_EXPRESSION && expression) return expression->Value();
    }
    return DrivenOrComputedValue();
  }
  double DrivenOrComputedValue();
  // A constant's current value, an expression's RawValue (no offset), else 0.
  double RawValue();
  // The text of a text value, else empty.
  std::string Text() const { return kind == VALUE_TEXT ? text : std::string(); }

  // An expression parsed again from its text against the list, so that its names point
  // into that list (after its element was copied or moved). Other kinds stay.
  void Rebind(rSkinObject* root, const cDrawEntries* list);
  // Sets an expression's evaluated flag; 0 makes the next read evaluate it again.
  void Invalidate(uint8_t flag) {
    if (kind == VALUE_EXPRESSION && expression) expression->SetEvaluated(flag);
  }
  // Copies kind, a deep copy of the expression, the numbers, valid and text; the animated
  // flag and the animation stay as they were.
  void Assign(const rAValue& source);
  // Lets the animation drive the value while it is used and the root runs animations: it
  // starts from the value's own number on the root's first frame or when the value was not
  // animated yet, and steps on otherwise. Else the value reads its own number again.
  // Defined with the animations (com_skins_animation.cpp).
  void Animate(cAnimation* driver, rSkinObject* root);
};

// An optional value of an element: made when it is first set; one that is not there reads 0.
inline rAValue& optional_value(std::unique_ptr<rAValue>& value) {
  if (!value) value = std::make_unique<rAValue>();
  return *value;
}
inline double optional_read(const std::unique_ptr<rAValue>& value) { return value ? value->Value() : 0; }

// ---- references by name ----

// A reference from an element to another entry of its list, by name. It keeps the name
// while it does not resolve, so that the name survives a save and can resolve later.
struct rObjRefByName {
  rDrawEntry* entry = nullptr;  // not owned; null while unresolved
  std::string name;             // the wanted name while unresolved

  // Points at the first entry of the list (not inside groups) of that name, case and
  // trailing blanks ignored. When nothing is found the name is kept for later.
  bool Resolve(std::string_view wanted, const cDrawEntries* list);
  // The entry, or, when it is a gradient command, the target of its reference, and so on;
  // null when a step is unresolved or the chain comes back to an entry already passed.
  rDrawEntry* Target() const;
  // The kind of the entry itself (not followed); 0 while unresolved.
  uint8_t Kind() const;
  // The resolved entry's current name, else the kept name.
  std::string_view CurrentName() const;
};

// ---- draw entries ----

// The value of a draw entry, by kind.
union uDrawValue {
  rElementRoutines* element;  // record kinds: owned
  cDrawEntries* list;         // DK_GROUP: owned
  rObjRefByName* reference;   // DK_PEN_GRADIENT, DK_FILL_GRADIENT: owned
  uint32_t color;             // 9, 20, 25, 26, 30
  double number;              // 12, 28, 32
  uint8_t keywords[2];        // one byte: 13, 14, 19, 31; two bytes: 27, 29
};

// One item of a display list. The list creates, moves and frees entries; the fields are
// set by the reader and the designer.
struct rDrawEntry {
  void* next = nullptr;  // kept by the list
  std::string name;      // empty for an unnamed entry
  uint8_t role = ROLE_NONE;
  uint8_t kind = DK_NONE;
  // The key of the first image or data block stored for the element in the tool file.
  uint32_t container_key = 0;
  // 0: neither written nor drawn unless all entries are asked for.
  uint8_t show = 1;
  // Kept with the entry, not interpreted.
  uint8_t isok = 1;
  // 1 when the element is a record; only such entries take part in loading linked content.
  uint8_t has_routines = 0;
  // Owned by the drawing walk: set entries are not drawn in the current pass.
  uint8_t consumed = 0;
  // 1 when the name begins with "hidden_": not drawn.
  uint8_t hidden = 0;
  // 1 when the name begins with "iftrue_": a group drawn only while its condition holds.
  uint8_t conditional = 0;
  // The variable entry that decides a conditional group, once the drawing walk found it.
  rDrawEntry* condition = nullptr;
  // Made by the drawing walk when the root records hits; owned, freed with the entry.
  cHitTest* hit = nullptr;
  // The outline a tool view recorded of the element when it measured it, kept for its later
  // layout and drawing; owned, freed with the entry, and like the hit test not moved with the
  // content.
  cPathGroup* paths = nullptr;
  uDrawValue value{};

  rDrawEntry* Next() const { return static_cast<rDrawEntry*>(next); }
  // Sets the name and the hidden and conditional flags its prefix gives.
  void SetName(std::string_view text);
  // The element record, the nested list or the reference when the kind has one; else null.
  rElementRoutines* Element() const { return draw_kind_has_record(kind) ? value.element : nullptr; }
  cDrawEntries* Group() const { return kind == DK_GROUP ? value.list : nullptr; }
  rObjRefByName* Reference() const { return draw_kind_is_reference(kind) ? value.reference : nullptr; }
};

// ---- display lists ----

// What the designer's add menus may put into a list: any kind of kinds; a kind of
// once_kinds while the list holds none of it; a group (41) or object (42) of a role of the
// role sets, or of the once sets while the list holds no group (object) of that role. The
// reader and the writer do not consult it.
struct rDrawListSchema {
  sDrawKinds once_kinds = 0;
  sDrawKinds kinds = 0;
  sDrawRoles once_group_roles = 0;
  sDrawRoles group_roles = 0;
  sDrawRoles once_object_roles = 0;
  sDrawRoles object_roles = 0;
};
// The schema of a root list ('5' text tool, '6' magnifier, '7' type tool), of a group's list
// (list id 41) by its role, and the empty schema of every other list.
rDrawListSchema draw_list_schema(uint8_t list_id, uint8_t role);

// The event a group's name designates (cDrawEntries::SetEvent).
enum eGroupEvent : uint8_t {
  EVENT_NONE = 0,
  EVENT_CLOCK_ALARM = 1,
  EVENT_BEFORE = 2,
  EVENT_HOURS_BEFORE = 3,
  EVENT_ALARM = 4,
  EVENT_HOURS_AFTER = 5,
  EVENT_AFTER = 6,
};

// Groups nest at most this deep: the reader fails a group whose list would lie deeper
// below the list the read began with, with error 294 and cnGroupDepthTag, and the writer
// refuses such lists the same way. Walks over lists therefore never recurse deeper.
constexpr int32_t cnMaxGroupDepth = 32;
constexpr std::string_view cnGroupDepthTag = "PE163";

// Hours 1 to 12 and minutes 1 to 60 as bit sets (bit n: hour or minute n).
constexpr uint16_t cnAllHours = 0x1FFE;
constexpr uint64_t cnAllMinutes = ((uint64_t(1) << 61) - 1) & ~uint64_t(1);

// A display list: the top list of a tool root or the nested list of a group entry. It owns
// its entries and frees what they own when it removes them.
class cDrawEntries : public cObjectArray {
  ZEF_KIND(cDrawEntries, cObjectArray)

public:
  // list_id: the root's kind character ('5', '6', '7'), 41 for a group's list, 0 for a
  // scratch list; role: the group's role. The schema follows from both.
  cDrawEntries(cDrawEntries* parent, uint8_t list_id, uint8_t role);
  ~cDrawEntries() override;

  rDrawEntry* FirstEntry() const { return static_cast<rDrawEntry*>(First()); }
  // The entry at a 1-based index, null outside the list.
  rDrawEntry* EntryAt(int32_t index) const { return static_cast<rDrawEntry*>(Item(index)); }
  // A new empty entry at the end (shown, isok), or null when memory is short.
  rDrawEntry* AppendEntry();
  // A new entry at the end whose head is read from the token's own properties (an entry's
  // property list or a structure's head): "name" (the prefixes hidden_ and iftrue_ set
  // their flag), "type" (the role), "show" and "isok" (a text: on for true, on or yes;
  // another value leaves them on); every other property is left to the element. Raises
  // error 294 when memory is short. Defined with the reader (com_skins_reader.cpp).
  rDrawEntry* AppendFromHead(const rTCToken* token);

  // Empties the entry's name, role, kind, show, isok, has-routines flag, hit test, recorded
  // outline and value without freeing anything; the other fields stay.
  static void InitEntry(rDrawEntry& entry);
  // Frees what the entry owns (its element, reference or nested list, its name, its hit
  // test and its recorded outline) and clears every field but the link.
  static void FreeEntry(rDrawEntry& entry);
  // Copies name, role, kind, container key, show and isok with the flags the name and the
  // element give (hidden, conditional, has-routines), and moves the value (the hit test
  // stays with the entry it was drawn for): an element,
  // nested list or reference changes owner and the source's value becomes null. The
  // destination's former value is not freed (pass an initialised or emptied entry); its
  // condition cache is cleared, as it belonged to its former content.
  static void CopyEntry(rDrawEntry& destination, rDrawEntry& source);
  // Exchanges the contents of two entries of this list. Object and digit elements get
  // their owner set again, and the gradient commands of this list that referred to a refer
  // to b and the reverse.
  void SwapEntries(rDrawEntry& a, rDrawEntry& b);

  // Writes the list as a group block: the head line (indentation + "~[" + tag + "<group"
  // ... ">]"), each entry whose show is 1 (every entry with write_all) two blanks deeper,
  // and indentation + "~]". Lines end with CR LF; a failing flow raises, and so do groups
  // nested deeper than the reader reads (cnMaxGroupDepth), which only the reader makes.
  void Write(cWriteFlow& flow, std::string_view name, std::string_view tag, std::string_view indentation,
             uint8_t group_role, bool write_all) const;
  // Writes one entry as Write writes it inside a list (a group with what it holds), at the
  // indentation; nothing for an empty entry or a kind the reader does not know.
  static void WriteEntry(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation, bool write_all);

  // Reads the group name as an event designation ("event_before", "lunch_hours_after" ...).
  void SetEvent(std::string_view group_name);

  // The radius of an N360 group: made on first use and set as an expression, or as a
  // constant scaled as a size.
  bool SetRadius(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetRadiusNumber(rSkinObject* root, double number);
  void ResetRadius();
  void ReparseRadius(rSkinObject* root, const cDrawEntries* list);

  uint8_t list_id;
  uint8_t role;
  // 0: a root list that is neither written nor drawn unless all entries are asked for.
  uint8_t selected = 1;
  uint16_t hours = 0;    // H360 and N360 groups
  uint64_t minutes = 0;  // M360 groups
  // The hours or minutes of the include and exclude properties as written back; empty
  // when they are all.
  std::string include_text;
  std::string exclude_text;
  cDrawEntries* parent;  // the list that holds the group's entry; null for a root list
  std::unique_ptr<rAValue> radius;
  rDrawListSchema schema;
  uint8_t event_kind = EVENT_NONE;
  uint8_t event_all = 0;
  uint8_t event_rest = 0;
  std::string event_name;
  uint8_t link = 0;          // "xref"
  std::string link_target;   // "href"
  uint8_t info = 0;          // "xnfo"
  std::string info_text;     // "info"
  uint32_t link_color;       // "lclr"
  std::unique_ptr<cHitTest> group_hit;

protected:
  void WriteAt(cWriteFlow& flow, std::string_view name, std::string_view tag, std::string_view indentation,
               uint8_t group_role, bool write_all, int32_t depth, bool shown = true) const;
  static void WriteEntryAt(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation, bool write_all,
                           int32_t depth);
  void InitializeItems(void* first, int32_t count) override;
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void*, void*, int32_t) override { return false; }
  cArray* NewEmptyCopy() const override { return nullptr; }
};

// Counts every change that may leave a pointer into a list pointing at freed or other
// content: an entry freed (and so every removal) or its content moved to another entry.
// Caches that point at entries or element records without owning them keep the count they
// were built at and build again when it moved.
uint64_t draw_entries_changes();

// ---- lookups ----
// Names compare case-insensitively with trailing blanks ignored; an empty name finds nothing.

// The first entry of that one list of that name.
rDrawEntry* entry_find_by_name(const cDrawEntries* list, std::string_view name);
// The same, searching a group's nested list right after testing the group's entry.
rDrawEntry* entry_find_by_name_deep(const cDrawEntries* list, std::string_view name);
// The first entry of that one list with that kind and role; ROLE_ANY matches any role.
rDrawEntry* draw_entry_find(const cDrawEntries* list, uint8_t kind, uint8_t role);
// The first object entry (DK_OBJECT) of that role, searching each group where it stands.
rDrawEntry* object_find_by_role(const cDrawEntries* list, uint8_t role);
// The first entry with that kind and role (and an empty name when unnamed_only is set),
// each entry tested before the nested list of a group is searched.
rDrawEntry* entry_find_deep(const cDrawEntries* list, uint8_t kind, uint8_t role, bool unnamed_only);

// ---- entry operations ----

// Drops the cached values of the entry's expressions: elements of kinds 1-8, 36-40, 42, 46
// and 47, and the radius of a group.
void entry_reset_expressions(cDrawEntries* list, rDrawEntry* entry);
// Parses the entry's expressions again against names (the same kinds).
void entry_reparse(cDrawEntries* list, rDrawEntry* entry, rSkinObject* root, const cDrawEntries* names);
// Points the transform of a path, image or SVG picture at a matrix entry.
void entry_rebind_transform(cDrawEntries* list, rDrawEntry* entry, rDrawEntry* matrix);

// ---- hours and minutes ----

// The set hours 1..12 (minutes 1..60) in ascending order joined by ","; empty for the full set.
std::string hour_set_to_text(uint16_t set);
std::string minute_set_to_text(uint64_t set);
// Reads "1, 2,12": blanks are skipped, "," ends a number, each number must lie in range.
// False for any other character, an empty number before a "," or a number out of range;
// the set then holds the numbers read before the fault. An empty text is an empty set.
bool hour_set_from_text(std::string_view text, uint16_t& set);
bool minute_set_from_text(std::string_view text, uint64_t& set);

// ---- reading and writing values ----

// Reads a value property: 1 when its value is a text (quoted or plain; a reference #name
// reads as "#name"), 2 when it is a number, 0 otherwise. On 1 or 2 the bit (0..7) joins
// the caller's set of properties seen.
int32_t value_property_read(const rTCProperty* property, std::string& text, double& number, uint8_t bit,
                            uint8_t& seen);
// Writes name "=" and the value's text as documents keep it (rAValue::DocumentText): bare
// for a constant, in double quotes (inner quotes doubled) for an expression, even an empty
// one; nothing for a value that holds no text (none, a text value). The name comes with its
// leading separator (";x1").
void value_property_write(cWriteFlow& flow, std::string_view property, const rAValue& value);
// The same text, returned; empty when nothing would be written.
std::string value_property_text(std::string_view property, const rAValue& value);
// A property list "<" items ">" whose items were joined with their leading separators: when
// the first item was left out, the list would begin with ";", which the mark-up refuses (the
// whole line would then read back empty), so that separator is dropped.
std::string property_list_text(std::string_view items);
// "entry", then ";name=" and the name in double quotes when there is one, then ";type="
// and the role's keyword when there is a role.
void entry_head_write(cWriteFlow& flow, const rDrawEntry& entry);
// The reference's current name in double quotes, inner quotes doubled.
void reference_write(cWriteFlow& flow, const rObjRefByName& reference);
// One line: indentation + "~<" + property + "=" + the quoted name + ">", with ";show=no"
// before the ">" for a command that is not shown.
void reference_property_write(cWriteFlow& flow, const rObjRefByName& reference, std::string_view property,
                              std::string_view indentation, bool shown = true);
