#include "framework/richtext/zef_complex_text_boxes.h"

#include "framework/render/zef_font.h"

bool cBoxSpace::Format(rFormatting& f) {
  width = 0;
  height = f.font ? f.font->CellHeight() * mCount : 0;
  return true;
}

std::string cBoxSpace::Describe() const { return "space " + std::to_string(mCount); }

std::string cBoxString::Describe() const { return "string \"" + mText + "\""; }

std::string cBoxParagraph::Describe() const { return "paragraph[" + (mRun ? mRun->Describe() : std::string()) + "]"; }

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
