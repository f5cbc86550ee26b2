// Text chunks: parsing, resolving the variables and expanding into plain text.
#include "elements/kinds/com_skins_chunks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_variable.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_text.h"

namespace {

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

struct rChunkName {
  std::string_view name;  // upper case
  uint8_t kind;
};

constexpr rChunkName cnChunkNames[] = {
    {"TEXT", CHUNK_TEXT},
    {"EVENT", CHUNK_EVENT},
    {"MSG", CHUNK_MSG},
    {"INFO", CHUNK_INFO},
    {"LOCALE_DATETIME_CDOWN", CHUNK_CDOWN},
    {"Y", CHUNK_YEARS},
    {"YY", CHUNK_YEARS},
    {"YYY", CHUNK_YEARS},
    {"YYYY", CHUNK_YEARS},
    {"N", CHUNK_MONTHS},
    {"NN", CHUNK_MONTHS},
    {"W", CHUNK_WEEKS},
    {"WW", CHUNK_WEEKS},
    {"D", CHUNK_DAYS},
    {"DD", CHUNK_DAYS},
    {"WD", CHUNK_WEEKDAYS},
    {"H", CHUNK_HOURS},
    {"HH", CHUNK_HOURS},
    {"M", CHUNK_MINUTES},
    {"MM", CHUNK_MINUTES},
    {"S", CHUNK_SECONDS},
    {"SS", CHUNK_SECONDS},
    {"AY", CHUNK_YEARLY_YEARS},
    {"AN", CHUNK_YEARLY_YEARS + 1},
    {"AW", CHUNK_YEARLY_YEARS + 2},
    {"AD", CHUNK_YEARLY_YEARS + 3},
    {"AWD", CHUNK_YEARLY_YEARS + 4},
    {"AH", CHUNK_YEARLY_YEARS + 5},
    {"AM", CHUNK_YEARLY_YEARS + 6},
    {"AS", CHUNK_YEARLY_SECONDS},
};

// ---- parsing ----

struct rPendingParam {
  std::string name;
  std::optional<std::string> value;
};

// Reads a bracket insertion from just after its "[": on its "]" the chunk and its
// parameters are appended. Answers the index after the "]", or the text's length when the
// bracket is not finished (then nothing is appended).
size_t parse_bracket(std::string_view text, size_t i, cStringChunks& list) {
  const size_t n = text.size();
  while (i < n && text[i] != ']' && !is_name_start(text[i])) ++i;
  if (i >= n) return n;
  if (text[i] == ']') return i + 1;  // "#[]" adds nothing

  std::string name;
  while (i < n && text[i] != ',' && text[i] != ']') {
    if (is_name_char(text[i])) name.push_back(text[i]);
    ++i;
  }
  if (i >= n) return n;

  std::vector<rPendingParam> params;
  enum { BEFORE_NAME, IN_NAME, BEFORE_VALUE, IN_VALUE } state = BEFORE_NAME;
  if (text[i] == ',') ++i;
  for (; i < n; ++i) {
    const char c = text[i];
    const bool ends = c == ']';
    switch (state) {
      case BEFORE_NAME:
        if (is_name_start(c)) {
          params.push_back({std::string(1, c), std::nullopt});
          state = IN_NAME;
        }
        break;
      case IN_NAME:
        if (is_name_char(c)) params.back().name.push_back(c);
        else if (c == '=') {
          params.back().value.emplace();
          state = BEFORE_VALUE;
        } else if (c == ',') state = BEFORE_NAME;
        break;
      case BEFORE_VALUE:
        if (c == ' ') break;
        state = IN_VALUE;
        [[fallthrough]];
      case IN_VALUE:
        if (c == ',') state = BEFORE_NAME;
        else if (!ends) params.back().value->push_back(c);
        break;
    }
    if (!ends) continue;
    rStringChunk* chunk = chunk_from_name(name, list);
    if (chunk) {
      for (const rPendingParam& param : params) {
        const std::string_view value = param.value ? std::string_view(*param.value) : std::string_view();
        chunk_param_add(*chunk, param.name, param.value ? &value : nullptr);
      }
    }
    return i + 1;
  }
  return n;  // left open: dropped
}

// ---- resolving ----

// The state of one build: the names along the path being resolved and what is left of
// the budget.
struct rChunkResolver {
  rSkinObject* root;
  std::vector<std::string> path;  // upper_trimmed keys
  int32_t resolutions = 0;
  int64_t source_bytes = 0;

  const rObjVariable* FindTextVariable(std::string_view name) const {
    if (!root) return nullptr;
    const cDrawEntries* lists[2] = {root->drawn_list, root->ListById(48)};
    for (const cDrawEntries* list : lists) {
      if (!list) continue;
      if (rDrawEntry* entry = entry_find_by_name(list, name)) return variable_of_entry(entry);
    }
    return nullptr;
  }

  bool OnPath(const std::string& key) const { return std::find(path.begin(), path.end(), key) != path.end(); }

  void ResolveList(cStringChunks& chunks) {
    for (rStringChunk* chunk = chunks.FirstRecord(); chunk; chunk = chunks.NextRecord(chunk)) {
      if (chunk->kind == CHUNK_VARIABLE) ResolveName(chunk->text, chunk->nested);
      if (!chunk->params) continue;
      for (rChunkParam* param = chunk->params->FirstRecord(); param; param = chunk->params->NextRecord(param))
        if (param->kind == PARAM_VARIABLE) ResolveName(param->text, param->nested);
    }
  }

  // The variable's text parsed into the nested list, and resolved in turn with the name on
  // the path. Only the path guards against cycles: a name used twice in one text (or in
  // two branches) expands each time.
  void ResolveName(std::string_view name, std::unique_ptr<cStringChunks>& nested) {
    if (nested) return;  // resolved before
    nested = std::make_unique<cStringChunks>();
    std::string key = upper_trimmed(name);
    if (OnPath(key) || int32_t(path.size()) >= cnMaxChunkDepth || resolutions >= cnMaxChunkResolutions) return;
    const rObjVariable* variable = FindTextVariable(name);
    if (!variable) return;
    const std::string text = variable->Text();
    if (source_bytes + int64_t(text.size()) > cnMaxChunkSourceBytes) return;
    ++resolutions;
    source_bytes += int64_t(text.size());
    nested->Parse(text, 0);
    path.push_back(std::move(key));
    ResolveList(*nested);
    path.pop_back();
  }
};

// ---- expanding ----

// A double from a text or a total as a whole number, held where int64 arithmetic and the
// text forms stay exact; not a number reads 0.
int64_t whole_number(double value) {
  constexpr double cnLimit = 9007199254740992.0;  // 2^53
  if (std::isnan(value)) return 0;
  return int64_t(std::clamp(value, -cnLimit, cnLimit));
}

// The eight countdown values a chunk kind reads: the integer part and the total.
struct rCountdownValue {
  int64_t part = 0;
  double total = 0;
};

// Kinds YEARS .. SECONDS and their yearly forms read the root's countdown parts (years,
// months, weeks, days, week days, hours, minutes, seconds) and count-up totals (the same
// without the week days, whose total is their part).
rCountdownValue countdown_value(const rSkinObject* root, uint8_t kind) {
  rCountdownValue value;
  if (!root) return value;
  const bool yearly = kind >= CHUNK_YEARLY_YEARS;
  const int index = kind - (yearly ? CHUNK_YEARLY_YEARS : CHUNK_YEARS);  // 0..7
  const int32_t* parts = yearly ? root->yearly_countdown : root->countdown;
  const double* totals = yearly ? root->yearly_count_up : root->count_up;
  value.part = parts[index];
  if (index == 4) value.total = double(value.part);
  else value.total = totals[index < 4 ? index : index - 1];
  if (root->alarm_state == 5 || root->alarm_state == 6) {
    value.part = -value.part;
    value.total = -value.total;
  }
  return value;
}

// The root text a text kind shows; MSG follows the alarm state and is empty outside it.
std::string root_text(rSkinObject* root, uint8_t kind) {
  if (!root) return {};
  switch (kind) {
    case CHUNK_TEXT: return root->TextProperty(root->TextId());
    case CHUNK_EVENT: return root->TextProperty(5);
    case CHUNK_INFO: return root->TextProperty(2);
    case CHUNK_CDOWN: return root->TextProperty(16);
    case CHUNK_MSG:
      switch (root->alarm_state) {
        case 2: return root->TextProperty(3);
        case 3: return root->TextProperty(4);
        case 5: return root->TextProperty(7);
        case 6: return root->TextProperty(8);
        default: return {};
      }
    default: return {};
  }
}

class cChunkExpander {
public:
  explicit cChunkExpander(rSkinObject* root) : mRoot(root) {}

  void Expand(const cStringChunks& chunks, int32_t depth) {
    // Nested lists are only as deep as the build made them; the guard keeps a list built
    // by hand from running the stack out.
    if (depth > cnMaxChunkDepth) return;
    for (const rStringChunk* chunk = chunks.FirstRecord(); chunk && !Full(); chunk = chunks.NextRecord(chunk)) {
      if (chunk->kind == CHUNK_LITERAL) Append(chunk->text);
      else if (chunk->kind == CHUNK_VARIABLE) {
        if (chunk->nested) Expand(*chunk->nested, depth + 1);
      } else if (chunk->kind <= CHUNK_CDOWN) {
        RootText(*chunk, depth);
      } else {
        Countdown(*chunk, depth);
      }
    }
  }

  std::string Take() { return std::move(mText); }

private:
  bool Full() const { return int64_t(mText.size()) >= cnMaxChunkExpansion; }

  void Append(std::string_view text) {
    const size_t room = size_t(cnMaxChunkExpansion) - std::min(mText.size(), size_t(cnMaxChunkExpansion));
    mText.append(text.substr(0, room));
  }

  // A TEXT parameter's text or a VARIABLE parameter's expansion; RAW and NUMBER add nothing.
  void AppendParam(const rChunkParam* param, int32_t depth) {
    if (!param) return;
    if (param->kind == PARAM_TEXT) Append(param->text);
    else if (param->kind == PARAM_VARIABLE && param->nested) Expand(*param->nested, depth + 1);
  }

  void RootText(const rStringChunk& chunk, int32_t depth) {
    const std::string text = root_text(mRoot, chunk.kind);
    if (!text.empty() || !chunk.params) {
      Append(text);
      return;
    }
    AppendParam(chunk_param_find(chunk.params.get(), "empty"), depth);
  }

  static const rChunkParam* Number(const cChunkParams* params, std::string_view name) {
    const rChunkParam* param = chunk_param_find(params, name);
    return param && param->kind == PARAM_NUMBER ? param : nullptr;
  }

  void Countdown(const rStringChunk& chunk, int32_t depth) {
    const rCountdownValue value = countdown_value(mRoot, chunk.kind);
    const bool one_digit = chunk.kind == CHUNK_WEEKDAYS || chunk.kind >= CHUNK_YEARLY_YEARS;
    int32_t digits = one_digit ? 1 : int32_t(std::min<size_t>(chunk.text.size(), size_t(cnMaxChunkDigits)));
    int32_t decimals = 2;
    const cChunkParams* params = chunk.params.get();
    if (!params) {
      Append(int_to_text(digits > 1 ? uint32_t(NUM_ZERO_PAD) : 0u, digits, value.part));
      return;
    }

    bool is_double = false;
    double real = 0;
    int64_t whole = value.part;
    if (chunk_param_find(params, "total")) {
      if (chunk_param_find(params, "round")) whole = whole_number(std::nearbyint(value.total));
      else if (chunk_param_find(params, "trunc")) whole = whole_number(std::trunc(value.total));
      else {
        is_double = true;
        real = value.total;
        if (const rChunkParam* frac = Number(params, "frac"))
          decimals = int32_t(std::clamp<int64_t>(whole_number(frac->number), 0, cnMaxChunkDecimals));
      }
    }
    if (chunk_param_find(params, "abs")) {
      real = std::fabs(real);
      whole = whole < 0 ? -whole : whole;
    }
    if (const rChunkParam* inc = Number(params, "inc")) {
      real += inc->number;
      whole += whole_number(inc->number);
    }
    if (const rChunkParam* min = Number(params, "min")) {
      if (is_double ? real < min->number : whole < whole_number(min->number)) return;
    }

    if (!chunk_param_find(params, "hide")) {
      uint32_t flags = 0;
      if (const rChunkParam* width = Number(params, "digits")) {
        digits = int32_t(std::clamp<int64_t>(whole_number(width->number), -cnMaxChunkDigits, cnMaxChunkDigits));
        flags |= NUM_ZERO_PAD;
      } else if (digits > 1) {
        flags |= NUM_ZERO_PAD;
      }
      if (chunk_param_find(params, "digest")) flags |= NUM_GROUP;
      Append(is_double ? float_to_text(decimals, flags, digits, real) : int_to_text(flags, digits, whole));
    }
    const bool singular = !is_double && (whole == 1 || whole == -1);
    AppendParam(chunk_param_find(params, singular ? "s1" : "sx"), depth);
  }

  rSkinObject* mRoot;
  std::string mText;
};

}  // namespace

// ---- the lists ----

uint8_t chunk_kind_from_name(std::string_view name) {
  const std::string key = upper_trimmed(name);
  if (key.empty()) return CHUNK_VARIABLE;
  for (const rChunkName& entry : cnChunkNames)
    if (entry.name == key) return entry.kind;
  return CHUNK_VARIABLE;
}

rStringChunk* chunk_from_name(std::string_view name, cStringChunks& list) {
  rStringChunk* chunk = list.Add();
  if (!chunk) return nullptr;
  chunk->kind = chunk_kind_from_name(name);
  chunk->text = name;
  return chunk;
}

rChunkParam* chunk_param_add(rStringChunk& chunk, std::string_view name, const std::string_view* value) {
  if (!chunk.params) chunk.params = std::make_unique<cChunkParams>();
  rChunkParam* param = chunk.params->Add();
  if (!param) return nullptr;
  param->name = name;
  if (!value) return param;
  const std::string_view v = *value;
  param->text = v;
  if (v.empty()) return param;

  if (v[0] == '"') {
    // Up to the closing quote; a doubled quote stands for one, the rest is ignored.
    std::string text;
    for (size_t i = 1; i < v.size(); ++i) {
      if (v[i] != '"') text.push_back(v[i]);
      else if (i + 1 < v.size() && v[i + 1] == '"') text.push_back(v[i++]);
      else break;
    }
    param->kind = PARAM_TEXT;
    param->text = std::move(text);
    return param;
  }
  if (v[0] == '#') {
    const std::string_view rest = v.substr(1);
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), is_name_char)) {
      param->kind = PARAM_VARIABLE;
      param->text = rest;
    }
    return param;
  }
  if (v[0] == '-' || (v[0] >= '0' && v[0] <= '9')) {
    int32_t digits = 0, points = 0;
    for (char c : v.substr(v[0] == '-' ? 1 : 0)) {
      if (c >= '0' && c <= '9') ++digits;
      else if (c == '.') ++points;
      else return param;
    }
    if (digits > 0 && points <= 1) {
      param->kind = PARAM_NUMBER;
      param->number = text_to_float(v, TYPE_DOUBLE_RANGE, 0);
    }
  }
  return param;
}

rChunkParam* chunk_param_find(const cChunkParams* params, std::string_view name) {
  if (!params) return nullptr;
  for (rChunkParam* param = params->FirstRecord(); param; param = params->NextRecord(param))
    if (same_key(param->name, name)) return param;
  return nullptr;
}

void cStringChunks::Parse(std::string_view text, uint32_t source_checksum) {
  Clear();
  checksum = source_checksum;
  std::string literal;
  auto flush = [&] {
    if (literal.empty()) return;
    if (rStringChunk* chunk = Add()) chunk->text = std::move(literal);
    literal.clear();
  };
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c != '#' || i + 1 >= n) {  // a "#" that ends the text stays as written
      literal.push_back(c);
      ++i;
      continue;
    }
    const char after = text[i + 1];
    if (after == ' ' || after == '#') {  // "# " a blank, "##" a "#"
      literal.push_back(after);
      i += 2;
    } else if (is_name_start(after)) {
      flush();
      size_t end = i + 2;
      while (end < n && is_name_char(text[end])) ++end;
      chunk_from_name(text.substr(i + 1, end - i - 1), *this);
      i = end;  // the character that ended the name is read again: text, or a new "#"
    } else if (after == '[') {
      flush();
      i = parse_bracket(text, i + 2, *this);
    } else {
      literal.push_back(c);
      literal.push_back(after);
      i += 2;
    }
  }
  flush();
}

// ---- build and expansion ----

void text_chunks_build(rSkinObject* root, cStringChunks& chunks, uint32_t checksum, std::string_view text) {
  chunks.Parse(text, checksum);
  rChunkResolver resolver{root, {}, 0, 0};
  resolver.ResolveList(chunks);
}

std::string text_chunks_expand(rSkinObject* root, const cStringChunks& chunks) {
  cChunkExpander expander(root);
  expander.Expand(chunks, 0);
  return expander.Take();
}

uint32_t text_chunks_checksum(std::string_view text) {
  if (text.empty()) return 0;
  return ~crc32_update(0xFFFFFFFFu, text.data(), int64_t(text.size()));
}
