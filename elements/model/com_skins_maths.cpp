// Expressions of element values: parsing, evaluation, the canonical text and deep copies.
#include <cmath>
#include <cstring>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_variable.h"
#include "framework/core/zef_base_text.h"

namespace {

// What the computations on this thread share. One object, of the initial-exec model: the
// library is built position-independent, where the default model reads a thread-local
// through a call (made a plain read by the linker, but the compiler still saves its
// registers around it and asks again after every call); initial-exec reads it with no call,
// from the main program and from libraries loaded with it.
struct rEvaluations {
  // Nested computations: a value variable's expression is computed inside the expression
  // that names it, so a document's chain of variables sets the depth.
  int32_t depth = 0;
  // Set when a computation met a loop of variables or the depth bound: every computation
  // under way then fails, so that none of them caches a value made without the part that
  // was cut off. Cleared when the outermost computation ends.
  bool aborted = false;
};
[[gnu::tls_model("initial-exec")]] thread_local rEvaluations tEvaluations;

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

// The value plus the root's offset, asked. Out of line, so that a read over a root that
// declares its offset neutral keeps nothing on the stack around a call it does not make.
[[gnu::noinline]] double with_offset(double value, const rSkinObject* root) { return value + root->ValueOffset(); }

// A computation met a loop of variables or the depth bound: it fails, and so does every one
// under way. Out of line, so that the store is not merged with the clearing at the end of a
// computation, which would make its value a register of the common path.
[[gnu::noinline, gnu::cold]] rMathsRead abort_computations() {
  tEvaluations.aborted = true;
  return {};
}

// A computation has ended (the ones nested in it have already): the depth is counted back
// down, and when it was the outermost, the abort it may have met no longer holds.
inline void end_computing(rEvaluations& evaluations) {
  if (--evaluations.depth == 0) evaluations.aborted = false;
}

}  // namespace

cMathsOps::cMathsOps(rSkinObject* root) : mRoot(root), mAsksOffset(root && !root->HasNeutralOffset()) {}

cMathsOps::~cMathsOps() = default;

// ---- parsing ----

bool cMathsOps::Parse(std::string_view text, const cDrawEntries* list) {
  mItems.clear();
  mSteps.clear();
  mCached = 0;
  mState &= STATE_BUSY;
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

namespace {

// What a compiled step reads before it joins the accumulator.
enum eMathsStepCode : uint8_t {
  STEP_NUMBER,
  STEP_VARIABLE,  // a variable element, read through its value without a virtual call
  STEP_ELEMENT,   // another element: asked through NumericValue (which fails)
  STEP_CLOSE,     // a group ends: its value joins the accumulator its first step put aside
  STEP_SCFX,
  STEP_SCFY,
  STEP_SCDX,
  STEP_SCDY,
  STEP_BLEN,
  STEP_FAIL,  // a name whose entry holds no element, a geometry name without a root, or an
              // item of no known kind
  STEP_END,   // the last step: the accumulator is the result
};
// How a step's value joins the accumulator.
enum eMathsStepCombine : uint8_t {
  COMBINE_SET,   // the first value of the expression
  COMBINE_PUSH,  // the first value of a group: the accumulator is put aside
  COMBINE_ADD,
  COMBINE_SUB,
  COMBINE_MUL,
  COMBINE_DIV,
  COMBINE_KEEP,  // no operator: the value is read and left out
};
constexpr int cnCombines = 8;
constexpr uintptr_t step_jump(int code, int combine) { return uintptr_t(code * cnCombines + combine); }
constexpr int step_code(const rMathsStep& step) { return step.jump / cnCombines; }

uint8_t combine_of(uint8_t op) {
  switch (op) {
    case MATHS_ADD: return COMBINE_ADD;
    case MATHS_SUB: return COMBINE_SUB;
    case MATHS_MUL: return COMBINE_MUL;
    case MATHS_DIV: return COMBINE_DIV;
    default: return COMBINE_KEEP;
  }
}

// The reciprocal of a power of two (of either sign) when it is a number too (not beyond the
// largest), else 0.
double power_of_two_reciprocal(double number) {
  int exponent = 0;
  if (std::fabs(std::frexp(number, &exponent)) != 0.5) return 0;
  const double reciprocal = 1 / number;
  return std::isfinite(reciprocal) && std::fabs(std::frexp(reciprocal, &exponent)) == 0.5 ? reciprocal : 0;
}

// A variable that does not hold a constant: an expression or an animated value is read
// through its Value, a reference follows its chain through NumericValue. Out of line, so
// that the constant's read stays short and keeps the accumulator in its register.
[[gnu::noinline]] rMathsRead variable_read_computed(rElementRoutines* element, rAValue* stored) {
  rMathsRead read;
  if (stored)
    read.value = stored->Value();
  else if (!element->NumericValue(read.value))
    return {};
  read.done = !tEvaluations.aborted;
  return read;
}

// A variable's constant is read as it stands: nothing that could go round a loop runs.
inline rMathsRead variable_number_read(rElementRoutines* element) {
  rAValue* stored = static_cast<rObjVariable*>(element)->NumericSlot();
  if (stored && !stored->animated && stored->kind == VALUE_CONSTANT) return {stored->current, true};
  return variable_read_computed(element, stored);
}

}  // namespace

void cMathsOps::Compile(const void* const* handlers) {
  mSteps.clear();
  mSteps.reserve(mItems.size() + 3);
  CompileInto(mSteps, COMBINE_SET, mRoot != nullptr);
  mSteps.emplace_back().jump = step_jump(STEP_END, COMBINE_SET);
  for (rMathsStep& step : mSteps) step.handler = handlers[step.jump];
}

// Left to right, a group that opens an expression or a group is the same as its items
// written in its place, so only the other groups put the accumulator aside. Numbers that
// open an expression or a group are combined here, in the order and with the operations a
// read would use, so the result is the same to the last bit; a division by zero is not
// combined, and fails where it stands when the steps run. Every step reads the geometry of
// the expression's root (rooted: there is one), so without one a geometry name fails where
// it stands.
void cMathsOps::CompileInto(std::vector<rMathsStep>& steps, uint8_t start, bool rooted) const {
  const size_t first = steps.size();
  auto add = [&](uint8_t code, uint8_t combine) -> rMathsStep& {
    rMathsStep& step = steps.emplace_back();
    step.jump = step_jump(code, combine);
    return step;
  };
  auto add_number = [&](double number, uint8_t combine) {
    if (steps.size() == first + 1 && step_code(steps[first]) == STEP_NUMBER) {
      double& lead = steps[first].number;
      switch (combine) {
        case COMBINE_ADD: lead += number; return;
        case COMBINE_SUB: lead -= number; return;
        case COMBINE_MUL: lead *= number; return;
        case COMBINE_DIV:
          if (number == 0) break;
          lead /= number;
          return;
        default: break;
      }
    }
    if (combine == COMBINE_DIV) {
      // The read fails on a division by zero where it stands, and divides by no other number.
      if (number == 0) {
        add(STEP_FAIL, combine);
        return;
      }
      // The product with the exact reciprocal of a power of two is the same exact quotient,
      // rounded the same way, for every number (infinities, NaN and signed zeros too), and
      // takes a fraction of the time a division does.
      if (const double reciprocal = power_of_two_reciprocal(number)) {
        add(STEP_NUMBER, COMBINE_MUL).number = reciprocal;
        return;
      }
    }
    add(STEP_NUMBER, combine).number = number;
  };
  auto add_geometry = [&](uint8_t code, uint8_t combine) { add(rooted ? code : uint8_t(STEP_FAIL), combine); };
  uint8_t combine = start;
  for (const rMathsOperand& item : mItems) {
    switch (item.kind) {
      case MATHS_NUMBER:
        add_number(item.number, combine);
        break;
      case MATHS_NAMED:
        if (!item.variable)
          add(STEP_FAIL, combine);
        else
          add(dynamic_cast<rObjVariable*>(item.variable) ? STEP_VARIABLE : STEP_ELEMENT, combine).variable =
              item.variable;
        break;
      case MATHS_GROUP: {
        if (!item.group) {
          add(STEP_FAIL, combine);
        } else if (combine == COMBINE_SET || combine == COMBINE_PUSH) {
          item.group->CompileInto(steps, combine, rooted);
        } else {
          const size_t open = steps.size();
          item.group->CompileInto(steps, COMBINE_PUSH, rooted);
          if (steps.size() == open + 1 && step_code(steps[open]) == STEP_NUMBER) {
            // A group of numbers only is one number.
            const double number = steps[open].number;
            steps.resize(open);
            add_number(number, combine);
          } else {
            add(STEP_CLOSE, combine);
          }
        }
        break;
      }
      case MATHS_SCFX: add_geometry(STEP_SCFX, combine); break;
      case MATHS_SCFY: add_geometry(STEP_SCFY, combine); break;
      case MATHS_SCDX: add_geometry(STEP_SCDX, combine); break;
      case MATHS_SCDY: add_geometry(STEP_SCDY, combine); break;
      case MATHS_BLEN: add_geometry(STEP_BLEN, combine); break;
      default: add(STEP_FAIL, combine); break;
    }
    combine = combine_of(item.op);
  }
}

// Asked again from inside its own computation, through a variable that names in the end the
// variable itself, an expression would compute for ever: the computation under way fails.
// Only variables can lead back into an expression under way (groups are steps of this one).
// The busy flag and the thread's depth are set by Run, which counts the depth down again at
// its end; an exception out of the steps finds the flag set and puts both back here.
template <cMathsOps::eRecompute use>
double cMathsOps::Recompute() {
  if (mState & STATE_BUSY) [[unlikely]] {
    tEvaluations.aborted = true;
    return use == eRecompute::Result ? 0 : mCached;
  }
  mCached = 0;
  rMathsRead run;
  try {
    run = Run();
  } catch (...) {
    if (mState & STATE_BUSY) {
      mState = 0;
      end_computing(tEvaluations);
    }
    throw;
  }
  mState = run.done ? STATE_EVALUATED : 0;
  if constexpr (use == eRecompute::Result) return run.value;
  if constexpr (use == eRecompute::Cache) mCached = run.value;
  if constexpr (use == eRecompute::CacheWithOffset)
    mCached = mAsksOffset ? with_offset(run.value, mRoot) : run.value + 0;
  return mCached;
}
template double cMathsOps::Recompute<cMathsOps::eRecompute::Result>();
template double cMathsOps::Recompute<cMathsOps::eRecompute::Cache>();
template double cMathsOps::Recompute<cMathsOps::eRecompute::CacheWithOffset>();

// Each kind of step has a handler for every way it joins the accumulator, and each handler
// ends in its own jump to the next step's handler, whose address the step holds (labels as
// values, which GCC and Clang compile): re-evaluation, which spends its time in this loop,
// measured some 7 % faster so than with one switch. The last step's jump ends the loop, so
// no handler tests for the end. The guard's clean-up after an exception is the caller's: one
// here would keep the accumulator out of its register.
rMathsRead cMathsOps::Run() {
#define ZEF_MATHS_ROW(CODE) \
  &&CODE##_SET, &&CODE##_PUSH, &&CODE##_ADD, &&CODE##_SUB, &&CODE##_MUL, &&CODE##_DIV, &&CODE##_KEEP, &&fail
  // In the order of eMathsStepCode, each row in the order of eMathsStepCombine.
  static const void* const cnHandlers[] = {
      ZEF_MATHS_ROW(STEP_NUMBER), ZEF_MATHS_ROW(STEP_VARIABLE), ZEF_MATHS_ROW(STEP_ELEMENT),
      ZEF_MATHS_ROW(STEP_CLOSE),  ZEF_MATHS_ROW(STEP_SCFX),     ZEF_MATHS_ROW(STEP_SCFY),
      ZEF_MATHS_ROW(STEP_SCDX),   ZEF_MATHS_ROW(STEP_SCDY),     ZEF_MATHS_ROW(STEP_BLEN),
      &&fail, &&fail, &&fail, &&fail, &&fail, &&fail, &&fail, &&fail,
      &&done, &&fail, &&fail, &&fail, &&fail, &&fail, &&fail, &&fail,
  };
  static_assert(std::size(cnHandlers) == (STEP_END + 1) * cnCombines);
#undef ZEF_MATHS_ROW
  if (mSteps.empty()) [[unlikely]] {
    if (mParseFailed || mItems.empty()) return {};
    Compile(cnHandlers);
  }
  // Read before the stores below, which the compiler cannot tell apart from these fields.
  const rMathsStep* step = mSteps.data();
  rSkinObject* const root = mRoot;
  {
    rEvaluations& evaluations = tEvaluations;
    // A long chain of variables would run the stack out: it fails instead.
    if (evaluations.depth >= cnMaxEvaluationDepth) [[unlikely]]
      return abort_computations();
    mState = STATE_BUSY;
    ++evaluations.depth;
  }
  double saved[cnMaxNesting + 1];  // the accumulators put aside by open groups
  int32_t open = 0;
  double accumulator = 0;
#define ZEF_MATHS_NEXT goto*(++step)->handler;
#define ZEF_MATHS_HANDLERS(CODE, READ, DIVISOR_CHECK)        \
  CODE##_SET : {                                             \
    READ accumulator = value;                                \
    ZEF_MATHS_NEXT                                           \
  }                                                          \
  CODE##_PUSH : {                                            \
    READ if (open > cnMaxNesting) goto fail;                 \
    saved[open++] = accumulator;                             \
    accumulator = value;                                     \
    ZEF_MATHS_NEXT                                           \
  }                                                          \
  CODE##_ADD : {                                             \
    READ accumulator += value;                               \
    ZEF_MATHS_NEXT                                           \
  }                                                          \
  CODE##_SUB : {                                             \
    READ accumulator -= value;                               \
    ZEF_MATHS_NEXT                                           \
  }                                                          \
  CODE##_MUL : {                                             \
    READ accumulator *= value;                               \
    ZEF_MATHS_NEXT                                           \
  }                                                          \
  CODE##_DIV : {                                             \
    READ DIVISOR_CHECK accumulator /= value;                 \
    ZEF_MATHS_NEXT                                           \
  }                                                          \
  CODE##_KEEP : {                                            \
    READ(void) value;                                        \
    ZEF_MATHS_NEXT                                           \
  }
  goto* step->handler;
#define ZEF_MATHS_ZERO_FAILS if (value == 0) goto fail;
  // A number divides only when it is not 0 (Compile).
  ZEF_MATHS_HANDLERS(STEP_NUMBER, const double value = step->number;, )
  ZEF_MATHS_HANDLERS(STEP_VARIABLE, const rMathsRead read = variable_number_read(step->variable);
                     if (!read.done) goto fail; const double value = read.value;, ZEF_MATHS_ZERO_FAILS)
  ZEF_MATHS_HANDLERS(STEP_ELEMENT, double value;
                     if (!step->variable->NumericValue(value) || tEvaluations.aborted) goto fail;, ZEF_MATHS_ZERO_FAILS)
  ZEF_MATHS_HANDLERS(STEP_CLOSE, const double value = accumulator; accumulator = saved[--open];, ZEF_MATHS_ZERO_FAILS)
  ZEF_MATHS_HANDLERS(STEP_SCFX, const double value = root->ScaleX();, ZEF_MATHS_ZERO_FAILS)
  ZEF_MATHS_HANDLERS(STEP_SCFY, const double value = root->ScaleY();, ZEF_MATHS_ZERO_FAILS)
  ZEF_MATHS_HANDLERS(STEP_SCDX, const double value = root->Width();, ZEF_MATHS_ZERO_FAILS)
  ZEF_MATHS_HANDLERS(STEP_SCDY, const double value = root->Height();, ZEF_MATHS_ZERO_FAILS)
  ZEF_MATHS_HANDLERS(STEP_BLEN, const double value = root->ValueScale();, ZEF_MATHS_ZERO_FAILS)
#undef ZEF_MATHS_ZERO_FAILS
#undef ZEF_MATHS_HANDLERS
#undef ZEF_MATHS_NEXT
done:
  end_computing(tEvaluations);
  return {accumulator, true};
fail:
  end_computing(tEvaluations);
  return {};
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
  mAsksOffset = source.mAsksOffset;
  mCached = source.mCached;
  mState = uint8_t((mState & STATE_BUSY) | (source.mState & STATE_EVALUATED));
  mParseFailed = source.mParseFailed;
  mItems.clear();
  mSteps.clear();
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
