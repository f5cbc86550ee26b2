#include "framework/richtext/zef_complex_text_boxes.h"

#include <algorithm>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/system/zef_screen_metrics.h"

// ---- links ----

rHyperLink* cHyperLinks::Append(const cPropertyString* link) {
  auto item = std::make_unique<rHyperLink>();
  item->link = link;
  item->hit = std::make_unique<cHitTest>();
  rHyperLink* added = item.get();
  if (!mItems.empty()) mItems.back()->next = added;
  mItems.push_back(std::move(item));
  return added;
}

void cHyperLinks::Clear() { mItems.clear(); }

rHyperLink* cLayoutBox::MakeLink(rFormatting& f) {
  return f.state.link && f.links ? f.links->Append(f.state.link) : nullptr;
}

bool cBoxSpace::Format(rFormatting& f) {
  width = 0;
  height = f.font ? f.font->CellHeight() * mCount : 0;
  return true;
}

std::string cBoxSpace::Describe() const { return "space " + std::to_string(mCount); }

void cBoxSpace::Paginate(rFormatting&, double& at, int32_t& page_number, double, double& y_in_page) {
  page = page_number;
  pageTop = at - y_in_page;
  at += height;
  y_in_page += height;
}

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
  link = MakeLink(f);
  return true;
}

bool cBoxString::Layout(rFormatting& f, double) {
  link = MakeLink(f);
  return true;
}

void cBoxString::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  if (mText.empty()) return;
  rDrawPiece piece;
  piece.text = &mText;
  piece.link = link;
  richtext_draw_piece(f, piece, mode, at_x + x, at_y + y, hit);
}

void cBoxString::Paginate(rFormatting&, double& at, int32_t& page_number, double page_height, double& y_in_page) {
  if (y_in_page + height > page_height) {
    ++page_number;
    y_in_page = 0;
  }
  page = page_number;
  pageTop = at - y_in_page;
  at += height;
  y_in_page += height;
}

void cBoxString::RenderPage(rFormatting& f, int32_t page_number, double at_x, double at_y, uint8_t mode,
                            cHitTest* hit) {
  if (page == page_number) Render(f, mode, at_x, at_y - pageTop, hit);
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

bool cBoxParagraph::Layout(rFormatting& f, double layout_width) {
  mLaidOut = false;
  if (!mParagraph || !f.surface) return false;
  if (!mParagraph->Layout(f.font, layout_width)) return false;
  mLaidOut = true;
  rRectD box{};
  const eAlign align_h = f.surface->GetTextAlignH();
  const eAlign align_v = f.surface->GetTextAlignV();
  f.surface->SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  f.surface->ParagraphBounds(mParagraph.get(), 1, box, true, f.state.lineSpacing, true, 0, 0, 0);
  f.surface->SetTextAlign(align_h, align_v);
  width = box.x2 - box.x1;
  height = box.y2 - box.y1;
  link = MakeLink(f);
  return true;
}

void cBoxParagraph::ForgetLayout() {
  link = nullptr;
  mLaidOut = false;
  mPages.clear();
}

void cBoxParagraph::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  if (!mLaidOut || !mParagraph || !mParagraph->IsLaidOut()) return;
  rDrawPiece piece;
  piece.paragraph = mParagraph.get();
  piece.link = link;
  richtext_draw_piece(f, piece, mode, at_x + x, at_y + y, hit);
}

void cBoxParagraph::Paginate(rFormatting& f, double& at, int32_t& page, double page_height, double& y_in_page) {
  mPages.clear();
  if (!mLaidOut || !mParagraph || !mParagraph->IsLaidOut()) return;
  for (int32_t i = 1; i <= mParagraph->LineCount(); ++i) {
    const rParagraphLine& line = *mParagraph->Line(i);
    const double line_height = double(line.top) + line.bottom + f.state.lineSpacing;
    if (y_in_page + line_height > page_height) {
      ++page;
      y_in_page = 0;
      mPages.push_back(rPageRecord{page, at, i, 0, nullptr});
    }
    if (!mPages.empty())
      ++mPages.back().lineCount;
    else
      mPages.push_back(rPageRecord{page, at - y_in_page, i, 1, nullptr});
    at += line_height;
    y_in_page += line_height;
  }
}

void cBoxParagraph::RenderPage(rFormatting& f, int32_t page, double at_x, double at_y, uint8_t mode,
                               cHitTest* hit) {
  // The whole paragraph for each record of the page: the lines of other pages lie outside
  // the page, where the caller's clip cuts them off.
  for (const rPageRecord& record : mPages) {
    if (record.page > page) break;
    if (record.page == page) Render(f, mode, at_x, at_y - record.pageTop, hit);
  }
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

namespace {

// The tag part of a row laid out at the width: its size becomes the row's tag size.
void tag_part_layout(rFormatting& f, rTagRow& row, double layout_width, const char* box_failure,
                     const char* entries_failure) {
  if (row.tagBox) {
    if (!row.tagBox->Layout(f, layout_width)) raise_error(errZEFCall, box_failure);
    row.tagWidth = row.tagBox->width;
    row.tagHeight = row.tagBox->height;
  } else if (row.tagEntries) {
    row.tagEntries->Layout(f, layout_width, row.tagWidth, row.tagHeight, entries_failure);
  }
}

// A width or pitch in its unit (1 percent of the width, 2 pixels, 3 points, 4 millimetres,
// 5 spaces) at the screen resolution.
double measure_pixels(uint8_t unit, double value, double layout_width, double space) {
  switch (unit) {
    case 1:
      return layout_width / 100 * value;
    case 2:
      return value;
    case 3:
      return screen_dpi() * value / 72;
    case 4:
      return screen_dpi() * (value / 25.4);
    case 5:
      return value * space;
    default:
      return 0;
  }
}

}  // namespace

bool cBoxTags::Layout(rFormatting& f, double layout_width) {
  try {
    double space = 0;
    if (f.surface) {
      rRectD box{};
      f.surface->TextExtentZ(" ", box);
      space = box.x2 - box.x1;
    }
    if (widthUnit >= 1 && widthUnit <= 5 && !(widthUnit == 1 && layout_width <= 0)) {
      mWTags = measure_pixels(widthUnit, widthValue, layout_width, space);
    } else {
      mWTags = 0;
      for (const auto& row : rows) {
        tag_part_layout(f, *row, 0, "{not row.tags.Layout(base,0)}", "{not box.span.Layout(base,0)}");
        mWTags = std::max(mWTags, row->tagWidth);
      }
    }
    if (!(mWTags > 0)) mWTags = 0;
    if (mWTags > 0 && widthUnit >= 1 && widthUnit <= 5) {
      double widest_tag = 0;
      for (const auto& row : rows) {
        tag_part_layout(f, *row, mWTags, "{not row.tags.Layout(base,mWTags)}", "{not box.span.Layout(base,mWTags)}");
        widest_tag = std::max(widest_tag, row->tagWidth);
      }
      mWTags = std::max(mWTags, widest_tag);
    }
    if (pitchUnit == 1)
      pitch = layout_width > 0 ? layout_width / 100 * pitchValue : 2 * space;
    else if (pitchUnit >= 2 && pitchUnit <= 5)
      pitch = measure_pixels(pitchUnit, pitchValue, layout_width, space);
    else
      pitch = 2 * space;
    if (!(pitch > 0)) pitch = 0;
    mWText = layout_width - pitch - mWTags;
    if (!(mWText > 0)) mWText = 0;

    double at = 0, widest = 0;
    for (const auto& item : rows) {
      rTagRow& row = *item;
      if (mWText > 0 && row.textEntries) {
        row.textEntries->Layout(f, mWText, row.textWidth, row.textHeight, "{not box.span.Layout(base,mWText)}");
      } else {
        // No text column: nothing of the text shows, so nothing of it takes room.
        row.textWidth = row.textHeight = 0;
      }
      row.rowWidth = mWTags + pitch + row.textWidth;
      row.tagX = tagAlign == ALIGN_RIGHT    ? mWTags - row.tagWidth
                 : tagAlign == ALIGN_CENTER ? (mWTags - row.tagWidth) / 2
                                            : 0;
      row.tagY = at;
      row.textX = mWTags + pitch;
      row.textY = at;
      row.rowHeight = std::max(row.tagHeight, row.textHeight);
      at += row.rowHeight;
      widest = std::max(widest, row.rowWidth);
    }
    width = widest;
    height = at;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void cBoxTags::ForgetLayout() {
  link = nullptr;
  for (const auto& row : rows) {
    if (row->tagBox) row->tagBox->ForgetLayout();
    if (row->tagEntries) row->tagEntries->ForgetLayout();
    if (row->textEntries) row->textEntries->ForgetLayout();
  }
}

void cBoxTags::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  for (const auto& row : rows) {
    if (row->tagBox) row->tagBox->Render(f, mode, at_x + x + row->tagX, at_y + y + row->tagY, hit);
    if (row->tagEntries) row->tagEntries->Render(f, mode, at_x + x + row->tagX, at_y + y + row->tagY, hit);
    if (row->textEntries) row->textEntries->Render(f, mode, at_x + x + row->textX, at_y + y + row->textY, hit);
  }
}

void cBoxTags::Paginate(rFormatting& f, double& at, int32_t& page, double page_height, double& y_in_page) {
  for (const auto& row : rows) {
    double tag_y = at, tag_in_page = y_in_page;
    int32_t tag_page = page;
    if (row->tagBox) row->tagBox->Paginate(f, tag_y, tag_page, page_height, tag_in_page);
    if (row->tagEntries) row->tagEntries->Paginate(f, tag_y, tag_page, page_height, tag_in_page);
    double text_y = at, text_in_page = y_in_page;
    int32_t text_page = page;
    if (row->textEntries) row->textEntries->Paginate(f, text_y, text_page, page_height, text_in_page);
    if (text_y > tag_y) {
      at = text_y;
      page = text_page;
      y_in_page = text_in_page;
    } else {
      at = tag_y;
      page = tag_page;
      y_in_page = tag_in_page;
    }
  }
}

void cBoxTags::RenderPage(rFormatting& f, int32_t page, double at_x, double at_y, uint8_t mode, cHitTest* hit) {
  for (const auto& row : rows) {
    const double tag_x = at_x + x + row->tagX, tag_y = at_y + y + row->tagY;
    if (row->tagBox) row->tagBox->RenderPage(f, page, tag_x, tag_y, mode, hit);
    if (row->tagEntries) row->tagEntries->RenderPage(f, page, tag_x, tag_y, mode, hit);
    if (row->textEntries)
      row->textEntries->RenderPage(f, page, at_x + x + row->textX, at_y + y + row->textY, mode, hit);
  }
}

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

void cLayoutEntries::Layout(rFormatting& f, double layout_width, double& widest, double& height,
                            const char* failure) {
  double at = 0;
  widest = 0;
  for (const auto& entry : mItems) {
    if (entry->kind == LE_PROPERTIES) {
      if (entry->props && !entry->props->Preview(f)) raise_error(errZEFCall, "{not pe.prop.Preview(Self)}");
      continue;
    }
    cLayoutBox* box = entry->box.get();
    if (!box) continue;
    if (entry->kind == LE_BOX) {
      if (!box->Layout(f, layout_width)) raise_error(errZEFCall, failure);
      widest = std::max(widest, box->width);
    }
    box->x = 0;
    box->y = at;
    at += box->height;
  }
  height = at;
}

void cLayoutEntries::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  for (const auto& entry : mItems) {
    if (entry->kind == LE_PROPERTIES) {
      if (entry->props) entry->props->Replay(f);
    } else if (entry->kind == LE_BOX && entry->box) {
      entry->box->Render(f, mode, at_x, at_y, hit);
    }
  }
}

void cLayoutEntries::Paginate(rFormatting& f, double& at, int32_t& page, double page_height, double& y_in_page) {
  for (const auto& entry : mItems) {
    if (entry->kind == LE_PROPERTIES) {
      if (entry->props) entry->props->Preview(f);
    } else if (entry->box) {
      entry->box->Paginate(f, at, page, page_height, y_in_page);
    }
  }
}

void cLayoutEntries::RenderPage(rFormatting& f, int32_t page, double at_x, double at_y, uint8_t mode,
                                cHitTest* hit) {
  for (const auto& entry : mItems) {
    if (entry->kind == LE_PROPERTIES) {
      if (entry->props) entry->props->Replay(f);
    } else if (entry->kind == LE_BOX && entry->box) {
      entry->box->RenderPage(f, page, at_x, at_y, mode, hit);
    }
  }
}

void cLayoutEntries::ForgetLayout() {
  for (const auto& entry : mItems)
    if (entry->box) entry->box->ForgetLayout();
}
