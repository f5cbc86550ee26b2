// Expressions of element values: parsing, evaluation, the canonical text and deep copies.
#include <algorithm>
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
  Compile();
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

namespace {

// The operator before an operand applied to what stands before it; false for a division by
// zero. cnFirst (any value above the operators) takes the operand as it is; no operator
// leaves the accumulator alone.
inline bool maths_combine(double& accumulator, uint8_t op, double value) {
  switch (op) {
    case MATHS_NO_OP: break;
    case MATHS_ADD: accumulator += value; break;
    case MATHS_SUB: accumulator -= value; break;
    case MATHS_MUL: accumulator *= value; break;
    case MATHS_DIV:
      if (value == 0) return false;
      accumulator /= value;
      break;
    default: accumulator = value; break;
  }
  return true;
}

}  // namespace

void cMathsOps::Compile() {
  mSteps.clear();
  if (!mParseFailed) CompileInto(mSteps);
  mNamesVariables = std::any_of(mSteps.begin(), mSteps.end(), [](const rStep& step) { return step.code == MATHS_NAMED; });
}

void cMathsOps::CompileInto(std::vector<rStep>& steps) const {
  // The leading run of numbers, while it lasts.
  bool folding = true;
  double constant = 0;
  uint8_t op = cnFirst;
  std::vector<rStep> inner;
  for (const rMathsOperand& item : mItems) {
    rStep step{item.kind, op, item.number, item.variable};
    inner.clear();
    if (item.kind == MATHS_GROUP) {
      // A group without its expression cannot come from a parse; it fails as before.
      step.code = 0;
      if (item.group) {
        item.group->CompileInto(inner);
        if (inner.size() == 1 && inner[0].code == MATHS_NUMBER && inner[0].op == cnFirst) {
          step.code = MATHS_NUMBER;
          step.number = inner[0].number;
          inner.clear();
        } else {
          step.code = cnClose;
        }
      }
    }
    op = item.op;
    if (folding && step.code == MATHS_NUMBER) {
      double folded = constant;
      if (maths_combine(folded, step.op, step.number)) {
        constant = folded;
        continue;
      }
    }
    if (folding) {
      folding = false;
      // Nothing folded when the expression starts with something else than a number.
      if (step.op != cnFirst) steps.push_back({MATHS_NUMBER, cnFirst, constant, nullptr});
    }
    if (step.code == cnClose) {
      steps.push_back({cnOpen, cnFirst, 0, nullptr});
      steps.insert(steps.end(), inner.begin(), inner.end());
    }
    steps.push_back(step);
  }
  if (folding && !mItems.empty()) steps.push_back({MATHS_NUMBER, cnFirst, constant, nullptr});
}

bool cMathsOps::Compute(double& result) {
  if (mParseFailed || mSteps.empty() || mBusy) return false;
  if (!mNamesVariables) return ComputeSteps(result);
  // A long chain of variables would run the stack out: it fails instead.
  if (tEvaluationDepth >= cnMaxEvaluationDepth) {
    tEvaluationAborted = true;
    return false;
  }
  cComputing computing(mBusy);
  return ComputeSteps(result);
}

// Strictly from left to right: each operand is combined with what stands before it by the
// operator written before it. Groups keep what stands before them on a stack as deep as
// the parser lets them nest.
bool cMathsOps::ComputeSteps(double& result) const {
  double outer[cnMaxNesting + 1];
  int32_t depth = 0;
  double accumulator = 0;
  for (const rStep& step : mSteps) {
    double value;
    switch (step.code) {
      case MATHS_NUMBER:
        value = step.number;
        break;
      case MATHS_NAMED:
        if (!step.variable || !step.variable->NumericValue(value) || tEvaluationAborted) return false;
        break;
      case cnOpen:
        if (depth > cnMaxNesting) return false;
        outer[depth++] = accumulator;
        // An empty group reads 0, as the items computed it.
        accumulator = 0;
        continue;
      case cnClose:
        if (depth == 0) return false;
        value = accumulator;
        accumulator = outer[--depth];
        break;
      case MATHS_SCFX:
        if (!mRoot) return false;
        value = mRoot->ScaleX();
        break;
      case MATHS_SCFY:
        if (!mRoot) return false;
        value = mRoot->ScaleY();
        break;
      case MATHS_SCDX:
        if (!mRoot) return false;
        value = mRoot->Width();
        break;
      case MATHS_SCDY:
        if (!mRoot) return false;
        value = mRoot->Height();
        break;
      case MATHS_BLEN:
        if (!mRoot) return false;
        value = mRoot->ValueScale();
        break;
      default:
        return false;
    }
    if (!maths_combine(accumulator, step.op, value)) return false;
  }
  result = accumulator;
  return true;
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
  Compile();
}
