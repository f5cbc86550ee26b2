#include "framework/richtext/zef_complex_text_boxes.h"

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/render/zef_font.h"
#include "framework/render/zef_renderer.h"

bool cBoxSpace::Format(rFormatting& f) {
  width = 0;
  height = f.font ? f.font->CellHeight() * mCount : 0;
  return true;
}

std::string cBoxSpace::Describe() const { return "space " + std::to_string(mCount); }

namespace {

// Width and height of the glyph box of an 8-bit text, in the font selected in the surface.
void text_size(const rFormatting& f, const std::string& text, double& width, double& height) {
  rRectD box{};
  if (f.surface) f.surface->TextExtent(text, box);
  width = box.x2 - box.x1;
  height = box.y2 - box.y1;
}

}  // namespace

bool cBoxString::Format(rFormatting& f) {
  text_size(f, mText, width, height);
  return true;
}

std::string cBoxString::Describe() const { return "string \"" + mText + "\""; }

cBoxParagraph::cBoxParagraph() = default;
cBoxParagraph::~cBoxParagraph() = default;

bool cBoxParagraph::Construct(std::unique_ptr<cTextBits>& run) {
  if (!run) return false;
  auto paragraph = std::make_unique<cScriptParagraph>();
  cTextBitsEncoding text(run.get());
  if (!paragraph->SetText(&text)) return false;
  mParagraph = std::move(paragraph);
  run.reset();
  return true;
}

std::string cBoxParagraph::Describe() const {
  std::string out = "paragraph[\"";
  if (mParagraph) describe_utf16(out, mParagraph->Text());
  return out + "\"]";
}

cBoxComplex::cBoxComplex() = default;
cBoxComplex::~cBoxComplex() = default;

bool cBoxComplex::Construct(std::unique_ptr<cTextBits>& run) {
  if (!run) return false;
  try {
    for (rTextBit* bit = run->First(); bit; bit = bit->next) {
      if (bit->kind != TB_TEXT_WIDE || !bit->wide) continue;
      auto script = std::make_unique<cScriptText>();
      if (!script->SetText(bit->wide.get())) raise_error(errRunTime, "{not bit.script.SetText(bit.text)}");
      bit->script = std::move(script);
      bit->wide.reset();
      bit->kind = TB_SCRIPT;
    }
  } catch (const std::exception&) {
    return false;
  }
  mRun = std::move(run);
  return true;
}

bool cBoxComplex::Format(rFormatting& f) {
  if (!mRun) return true;
  try {
    Measure(f);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void cBoxComplex::Measure(rFormatting& f) {
  double space_width = -1, space_height = 0;  // " " in the font in force, when first needed
  for (rTextBit* bit = mRun->First(); bit; bit = bit->next) {
    switch (bit->kind) {
      case TB_TEXT8:
        if (!bit->text.empty()) text_size(f, bit->text, bit->width, bit->height);
        break;
      case TB_SCRIPT: {
        if (!bit->script) break;
        if (!bit->script->Layout(f.font)) raise_error(errRunTime, "{not bit.script.Layout(fonts)}");
        rRectD box{};
        if (f.surface) f.surface->ScriptTextExtent(bit->script.get(), box);
        bit->width = box.x2 - box.x1;
        bit->height = box.y2 - box.y1;
        break;
      }
      case TB_SPACES:
      case TB_NBSPACES:
        if (space_width < 0) text_size(f, " ", space_width, space_height);
        bit->width = space_width * bit->count;
        bit->height = space_height;
        break;
      case TB_PROPERTIES:
        if (bit->props && !bit->props->Preview(f)) raise_error(errZEFCall, "{not pe.prop.Preview(Self)}");
        // The font may have changed.
        space_width = -1;
        break;
      default:
        break;
    }
    bit->lineHeight = bit->height;
  }
}

std::string cBoxComplex::Describe() const { return "complex[" + (mRun ? mRun->Describe() : std::string()) + "]"; }

rTagRow::rTagRow() = default;
rTagRow::~rTagRow() = default;

cBoxTags::cBoxTags() = default;
cBoxTags::~cBoxTags() = default;

std::string cBoxTags::Describe() const {
  static const char* const aligns[] = {"NONE", "LEFT", "RIGHT", "CENTER"};
  auto measure = [](uint8_t unit, double value) {
    static const char* const units[] = {"auto", "%", "px", "pt", "mm", "ch"};
    if (unit == 0) return std::string("auto");
    std::string number = std::to_string(value);
    number.erase(number.find_last_not_of('0') + 1);
    if (!number.empty() && number.back() == '.') number.pop_back();
    return number + (unit < 6 ? units[unit] : "?");
  };
  std::string out = "tags(";
  out += tagAlign < 4 ? aligns[tagAlign] : "?";
  out += " " + measure(widthUnit, widthValue) + " " + measure(pitchUnit, pitchValue) + " ";
  out += style.style == TAGS_AUTO ? "auto" : style.style == TAGS_NUMBERS ? "numbers" : "letters";
  out += ")[";
  for (size_t k = 0; k < rows.size(); ++k) {
    const rTagRow& row = *rows[k];
    if (k) out += "; ";
    out += "tag{";
    if (row.tagBox) out += row.tagBox->Describe();
    if (row.tagEntries) out += row.tagEntries->Describe();
    out += "} text{";
    if (row.textEntries) out += row.textEntries->Describe();
    out += "}";
  }
  return out + "]";
}

cLayoutBox* cLayoutEntries::AppendBox(uint8_t kind, std::unique_ptr<cLayoutBox> box) {
  auto entry = std::make_unique<rLayoutEntry>();
  entry->kind = kind;
  entry->box = std::move(box);
  cLayoutBox* added = entry->box.get();
  mItems.push_back(std::move(entry));
  return added;
}

void cLayoutEntries::AppendProperties(std::unique_ptr<cPropertyEntries> list) {
  auto entry = std::make_unique<rLayoutEntry>();
  entry->kind = LE_PROPERTIES;
  entry->props = std::move(list);
  mItems.push_back(std::move(entry));
}

std::string cLayoutEntries::Describe() const {
  std::string out;
  for (const auto& entry : mItems) {
    if (!out.empty()) out += " || ";
    if (entry->kind == LE_PROPERTIES)
      out += "props{" + (entry->props ? entry->props->Describe() : std::string()) + "}";
    else
      out += entry->box ? entry->box->Describe() : std::string("-");
  }
  return out;
}
