// Expressions of element values: parsing, evaluation, the canonical text and deep copies.
#include <cstring>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "framework/core/zef_base_text.h"

namespace {

// Nested computations on this thread: a value variable's expression is computed inside the
// expression that names it, so a document's chain of variables sets the depth.
thread_local int32_t tEvaluationDepth = 0;
// Set when a computation met a loop of variables or the depth bound: every computation
// under way then fails, so that none of them caches a value made without the part that
// was cut off. Cleared when the outermost computation ends.
thread_local bool tEvaluationAborted = false;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool starts_name(char c) { return c == '_' || (c >= 'a' && c <= 'z'); }
bool continues_name(char c) { return starts_name(c) || is_digit(c); }

uint8_t operator_of(char c) {
  switch (c) {
    case '+': return MATHS_ADD;
    case '-': return MATHS_SUB;
    case '*': return MATHS_MUL;
    case '/': return MATHS_DIV;
    default: return MATHS_NO_OP;
  }
}

struct rGeometryName {
  std::string_view name;
  uint8_t kind;
};
// In the order names are tested against them.
constexpr rGeometryName cnGeometryNames[] = {
    {"scdx", MATHS_SCDX}, {"scdy", MATHS_SCDY}, {"blen", MATHS_BLEN}, {"scfx", MATHS_SCFX}, {"scfy", MATHS_SCFY},
};

std::string_view geometry_name(uint8_t kind) {
  for (const rGeometryName& geometry : cnGeometryNames)
    if (geometry.kind == kind) return geometry.name;
  return {};
}

// Holds a flag and the thread's depth for the time an expression is computed.
class cComputing {
public:
  explicit cComputing(uint8_t& busy) : mBusy(busy) {
    mBusy = 1;
    ++tEvaluationDepth;
  }
  ~cComputing() {
    mBusy = 0;
    if (--tEvaluationDepth == 0) tEvaluationAborted = false;
  }
  cComputing(const cComputing&) = delete;
  cComputing& operator=(const cComputing&) = delete;

private:
  uint8_t& mBusy;
};

}  // namespace

cMathsOps::~cMathsOps() = default;

// ---- parsing ----

bool cMathsOps::Parse(std::string_view text, const cDrawEntries* list) {
  mItems.clear();
  mCached = 0;
  mEvaluated = 0;
  bool parsed;
  if (text.find(' ') == std::string_view::npos) {
    parsed = ParseBlankless(text, list);
  } else {
    std::string blankless;
    blankless.reserve(text.size());
    for (char c : text)
      if (c != ' ') blankless += c;
    parsed = ParseBlankless(blankless, list);
  }
  if (!parsed) mItems.clear();
  mParseFailed = parsed ? 0 : 1;
  return parsed;
}

bool cMathsOps::ParseBlankless(std::string_view text, const cDrawEntries* list) {
  enum eState : uint8_t { Start, Name, Number, Group, Closed, Operand };

  auto append = [&](uint8_t kind, uint8_t op) -> rMathsOperand& {
    rMathsOperand& item = mItems.emplace_back();
    item.kind = kind;
    item.op = op;
    return item;
  };
  auto append_number = [&](std::string_view digits, uint8_t op) {
    append(MATHS_NUMBER, op).number = text_to_float(digits, TYPE_NONE, 0);
  };
  // A geometry name, else an entry of the list; the name is kept as written, so that the
  // canonical text parses again.
  auto append_name = [&](std::string_view name, uint8_t op) {
    for (const rGeometryName& geometry : cnGeometryNames)
      if (name == geometry.name) {
        append(geometry.kind, op);
        return true;
      }
    const rDrawEntry* entry = entry_find_by_name(list, name);
    if (!entry) return false;
    rMathsOperand& item = append(MATHS_NAMED, op);
    item.name.assign(name);
    item.variable = entry->kind == DK_VARIABLE ? entry->Element() : nullptr;
    return true;
  };

  eState state = Start;
  size_t start = 0;   // where the pending name, number or group text begins
  int32_t depth = 0;  // open parentheses of the pending group
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (state) {
      case Start:
      case Operand:
        if (c == '(') {
          state = Group;
          depth = 1;
          start = i + 1;
        } else if (c == '-' && state == Start) {
          // A leading minus reads as 0 minus the rest.
          append(MATHS_NUMBER, MATHS_SUB);
          state = Operand;
        } else if (is_digit(c)) {
          state = Number;
          start = i;
        } else if (starts_name(c)) {
          state = Name;
          start = i;
        } else {
          return false;
        }
        break;
      case Name:
        if (continues_name(c)) break;
        if (operator_of(c) == MATHS_NO_OP || !append_name(text.substr(start, i - start), operator_of(c))) return false;
        state = Operand;
        break;
      case Number:
        if (is_digit(c) || c == '.') break;
        if (operator_of(c) == MATHS_NO_OP) return false;
        append_number(text.substr(start, i - start), operator_of(c));
        state = Operand;
        break;
      case Group:
        if (c == '(') {
          // The outermost scan sees every level, so the bound holds for the whole text.
          if (++depth > cnMaxNesting) return false;
        } else if (c == ')' && --depth == 0) {
          auto group = std::make_unique<cMathsOps>(mRoot);
          if (!group->ParseBlankless(text.substr(start, i - start), list)) return false;
          append(MATHS_GROUP, MATHS_NO_OP).group = std::move(group);
          state = Closed;
        }
        break;
      case Closed:
        if (operator_of(c) == MATHS_NO_OP) return false;
        mItems.back().op = operator_of(c);
        state = Operand;
        break;
    }
  }
  switch (state) {
    case Name:
      return append_name(text.substr(start), MATHS_NO_OP);
    case Number:
      append_number(text.substr(start), MATHS_NO_OP);
      return true;
    case Closed:
    case Operand:
      // A trailing operator stays in the last item and is never applied.
      return true;
    default:
      // An empty text, or a group left open.
      return false;
  }
}

// ---- evaluation ----

bool cMathsOps::Compute(double& result) {
  if (mParseFailed || mItems.empty() || mBusy) return false;
  // A long chain of variables would run the stack out: it fails instead.
  if (tEvaluationDepth >= cnMaxEvaluationDepth) {
    tEvaluationAborted = true;
    return false;
  }
  cComputing computing(mBusy);
  return ComputeItems(result);
}

// Groups are computed here directly: the parser bounds their nesting, and only variables
// can lead back into an expression under way.
bool cMathsOps::ComputeItems(double& result) const {
  double accumulator = 0;
  uint8_t op = MATHS_NO_OP;
  for (size_t i = 0; i < mItems.size(); ++i) {
    const rMathsOperand& item = mItems[i];
    double value;
    switch (item.kind) {
      case MATHS_NUMBER:
        value = item.number;
        break;
      case MATHS_NAMED: {
        double named = 0;
        if (!item.variable || !item.variable->NumericValue(named) || tEvaluationAborted) return false;
        value = named;
        break;
      }
      case MATHS_GROUP: {
        double inner = 0;
        if (!item.group || !item.group->ComputeItems(inner) || tEvaluationAborted) return false;
        value = inner;
        break;
      }
      case MATHS_SCFX:
      case MATHS_SCFY:
      case MATHS_SCDX:
      case MATHS_SCDY:
      case MATHS_BLEN:
        if (!mRoot) return false;
        value = GeometryValue(item.kind);
        break;
      default:
        return false;
    }
    if (i == 0) {
      accumulator = value;
    } else {
      switch (op) {
        case MATHS_ADD: accumulator += value; break;
        case MATHS_SUB: accumulator -= value; break;
        case MATHS_MUL: accumulator *= value; break;
        case MATHS_DIV:
          if (value == 0) return false;
          accumulator /= value;
          break;
        default: break;
      }
    }
    op = item.op;
  }
  result = accumulator;
  return true;
}

double cMathsOps::GeometryValue(uint8_t kind) const {
  switch (kind) {
    case MATHS_SCFX: return mRoot->ScaleX();
    case MATHS_SCFY: return mRoot->ScaleY();
    case MATHS_SCDX: return mRoot->Width();
    case MATHS_SCDY: return mRoot->Height();
    default: return mRoot->ValueScale();
  }
}

double cMathsOps::Evaluate() {
  if (mBusy) {
    tEvaluationAborted = true;
    return 0;
  }
  mCached = 0;
  mEvaluated = 0;
  double result = 0;
  if (!Compute(result)) return 0;
  mEvaluated = 1;
  return result;
}

// Asked again from inside its own computation, through a variable that names in the end the
// variable itself, an expression would compute for ever: the computation under way fails.
double cMathsOps::Value() {
  if (mBusy) {
    tEvaluationAborted = true;
    return mCached;
  }
  if (!mEvaluated) {
    const double result = Evaluate();
    mCached = result + (mRoot ? mRoot->ValueOffset() : 0);
  }
  return mCached;
}

double cMathsOps::RawValue() {
  if (mBusy) {
    tEvaluationAborted = true;
    return mCached;
  }
  if (!mEvaluated) mCached = Evaluate();
  return mCached;
}

// ---- the canonical text ----

std::string cMathsOps::Format() const {
  std::string text;
  FormatInto(text, false);
  return text;
}

std::string cMathsOps::DocumentText() const {
  std::string text;
  FormatInto(text, true);
  return text;
}

void cMathsOps::FormatInto(std::string& text, bool keep_names) const {
  static constexpr std::string_view cnOperators[] = {"", " + ", " - ", " * ", " / "};
  for (size_t i = 0; i < mItems.size(); ++i) {
    const rMathsOperand& item = mItems[i];
    // A leading minus was read as 0 - : it writes back as the minus alone.
    if (i == 0 && item.kind == MATHS_NUMBER && item.op == MATHS_SUB && float_equal(item.number, 0)) {
      text += '-';
      continue;
    }
    switch (item.kind) {
      case MATHS_NUMBER:
        text += float_to_text(4, NUM_CHOOSE_DECIMALS, 0, item.number);
        break;
      case MATHS_NAMED:
        if (item.variable || keep_names) text += item.name;
        break;
      case MATHS_GROUP:
        text += '(';
        if (item.group) item.group->FormatInto(text, keep_names);
        text += ')';
        break;
      default:
        text += geometry_name(item.kind);
        break;
    }
    if (item.op < std::size(cnOperators)) text += cnOperators[item.op];
  }
}

// ---- copies ----

void cMathsOps::Assign(const cMathsOps& source) {
  if (&source == this) return;
  mRoot = source.mRoot;
  mCached = source.mCached;
  mEvaluated = source.mEvaluated;
  mParseFailed = source.mParseFailed;
  mItems.clear();
  mItems.reserve(source.mItems.size());
  for (const rMathsOperand& from : source.mItems) {
    rMathsOperand& item = mItems.emplace_back();
    item.kind = from.kind;
    item.op = from.op;
    item.name = from.name;
    item.number = from.number;
    item.variable = from.variable;
    if (from.group) {
      item.group = std::make_unique<cMathsOps>(from.group->mRoot);
      item.group->Assign(*from.group);
    }
  }
}
