/*
 * Holds the looks and the text entries that describe a designer pop-up, and fills both for the
 * import choice and for a message balloon. An entry names its style only by text, so the two lists
 * are joined later through FindStyle. Each list owns its elements through unique pointers, so the
 * raw pointers returned by the add methods stay valid while the vectors grow. Gradients are built
 * from the colours on first request and then kept, so a style's colours have to be set before its
 * first drawing.
 */
#include "designer/model/com_popup_lists.h"

#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_menus.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"

// ---- styles ----

rPopupStyle::rPopupStyle() = default;
rPopupStyle::~rPopupStyle() = default;

void rPopupStyle::StateColors(ePopupState state, uint32_t& first, uint32_t& second) const {
  switch (state) {
    case POPUP_HOVER: first = hover1, second = hover2; return;
    case POPUP_PRESSED: first = pressed1, second = pressed2; return;
    default: first = normal1, second = normal2; return;
  }
}

// Gives null for equal colours before touching the cache, so a solid state never makes a gradient.
// A state past POPUP_PRESSED gets the normal colours from StateColors and shares slot 0 with them,
// which keeps the array index in range.
cGradientLinearY* rPopupStyle::StateGradient(ePopupState state) {
  uint32_t first = 0, second = 0;
  StateColors(state, first, second);
  if (first == second) return nullptr;
  std::unique_ptr<cGradientLinearY>& gradient = mGradients[state <= POPUP_PRESSED ? state : 0];
  if (!gradient) {
    gradient = std::make_unique<cGradientLinearY>(0, 100);
    gradient->AddStopARGB(0, first);
    gradient->AddStopARGB(1, second);
  }
  return gradient.get();
}

cPopupStyles::cPopupStyles() : mFont(std::make_unique<cFontWinTT>()), mDraw(std::make_unique<cCustomDraw>(nullptr)) {}

cPopupStyles::~cPopupStyles() = default;

// Hover and pressed colours are passed as 0, which makes Reacts() false for the style.
rPopupStyle* cPopupStyles::AddStyle(std::string_view name, uint32_t color1, bool shine, uint32_t text_color,
                                    uint32_t color2) {
  return AddButtonStyle(name, color1, shine, text_color, 0, 0, 0, 0, color2);
}

// Mind the argument order: after the text colour come pressed before hover, and within each state
// the second colour before the first. All are uint32_t, so a swapped pair compiles silently.
rPopupStyle* cPopupStyles::AddButtonStyle(std::string_view name, uint32_t normal1, bool shine, uint32_t text_color,
                                          uint32_t pressed2, uint32_t pressed1, uint32_t hover2, uint32_t hover1,
                                          uint32_t normal2) {
  auto style = std::make_unique<rPopupStyle>();
  style->name = std::string(name);
  style->normal1 = normal1, style->normal2 = normal2;
  style->hover1 = hover1, style->hover2 = hover2;
  style->pressed1 = pressed1, style->pressed2 = pressed2;
  style->text_color = text_color;
  style->shine = shine;
  mStyles.push_back(std::move(style));
  return mStyles.back().get();
}

// Searches in the order of adding, so of two styles with the same key the earlier one wins and the
// later is never found.
rPopupStyle* cPopupStyles::FindStyle(std::string_view name) const {
  for (const auto& style : mStyles)
    if (same_key(style->name, name)) return style.get();
  return nullptr;
}

cGradientLinearY* cPopupStyles::GlossRamp() {
  if (!mGloss) {
    mGloss = std::make_unique<cGradientLinearY>(0, 100);
    mGloss->AddStopARGB(0, 0xF0FFFFFFu);
    mGloss->AddStopARGB(0.2, 0xDCFFFFFFu);
    mGloss->AddStopARGB(1, 0xC8696969u);
  }
  return mGloss.get();
}

// ---- entries ----

rPopupEntry::rPopupEntry() = default;
rPopupEntry::~rPopupEntry() = default;

cPopupEntries::cPopupEntries() = default;
cPopupEntries::~cPopupEntries() = default;

rPopupEntry* cPopupEntries::AddText(std::string_view style_name, std::string_view text, double dx, double dy,
                                    uint8_t align, std::string_view extra, std::string_view country,
                                    std::string_view language) {
  auto entry = std::make_unique<rPopupEntry>();
  entry->style_name = std::string(style_name);
  entry->text = std::string(text);
  entry->align = align;
  entry->extra = std::string(extra);
  entry->country = std::string(country);
  entry->language = std::string(language);
  // The offsets shift fixed base margins and may be negative: dy = -8 gives 9 above and 12 below,
  // dx = 0 gives 30 on both sides.
  entry->margin_top = dy + 17;
  entry->margin_left = dx + 30;
  entry->margin_right = dx + 30;
  entry->margin_bottom = dy + 20;
  mEntries.push_back(std::move(entry));
  return mEntries.back().get();
}

rPopupEntry* cPopupEntries::AddAction(std::string_view style_name, std::string_view text, double dx, double dy,
                                      uint8_t align, std::string_view extra, std::string_view country,
                                      std::string_view language, tPopupClick on_click) {
  rPopupEntry* entry = AddText(style_name, text, dx, dy, align, extra, country, language);
  entry->OnClick = std::move(on_click);
  entry->close_after_click = true;
  return entry;
}

rPopupEntry* cPopupEntries::Item(int32_t index) const {
  return index >= 1 && index <= Count() ? mEntries[size_t(index - 1)].get() : nullptr;
}

// Entries start with visible false, so this gives null and VisibleCount gives 0 until the layout
// has marked some.
rPopupEntry* cPopupEntries::FirstVisible() const {
  for (const auto& entry : mEntries)
    if (entry->visible) return entry.get();
  return nullptr;
}

int32_t cPopupEntries::VisibleCount() const {
  int32_t count = 0;
  for (const auto& entry : mEntries) count += entry->visible ? 1 : 0;
  return count;
}

// ---- the designer's pop-ups ----

namespace {

void set_popup_font(cPopupStyles& styles) {
  styles.Font().SetFaceName("Verdana");
  styles.Font().SetStyle(0);
  styles.Font().SetSizePt(14);
}

}  // namespace

void popup_import_choice(cPopupStyles& styles, cPopupEntries& entries, const rImportChoiceActions& actions) {
  set_popup_font(styles);
  const uint32_t grey = color_rgb(197, 197, 197), white = color_rgb(255, 255, 255);
  const uint32_t orange = color_rgb(249, 139, 14), light = color_rgb(254, 230, 175);
  styles.AddStyle("caption", grey, false, 0xFFFFFFFFu, white);
  // Read by parameter, hover runs from light to orange and pressed from orange to light, so
  // pressing an entry turns its hover gradient upside down.
  styles.AddButtonStyle("addon", grey, true, 0xFF000000u, light, orange, orange, light, white);
  entries.AddText("caption", "~<b>Element from Library ...~>", 0, 0, POPUP_ALIGN_CENTER, "", "US", "en");
  entries.AddAction("addon", "~<b>Insert~> to the Bottom", 0, -8, POPUP_ALIGN_CENTER, "", "US", "en", actions.insert);
  entries.AddAction("addon", "~<b>Replace~> existing (or Add)", 0, -8, POPUP_ALIGN_CENTER, "", "US", "en",
                    actions.replace);
  entries.AddAction("addon", "~<b>Append~> to the Top", 0, -8, POPUP_ALIGN_CENTER, "", "US", "en", actions.append);
}

void popup_message(cPopupStyles& styles, cPopupEntries& entries, uint32_t color, std::string_view text) {
  set_popup_font(styles);
  styles.AddStyle("message", cnColorFloralWhite, false, 0xFF000000u, cnColorAntiqueWhite);
  // color_shades fills shade and then rich_shade; the balloon takes them in reverse, rich_shade on
  // top.
  uint32_t shade = 0, rich_shade = 0;
  color_shades(color, shade, rich_shade);
  styles.balloon1 = color_with_alpha(rich_shade, 240);
  styles.balloon2 = color_with_alpha(shade, 240);
  styles.line_spacing = 6.0;
  styles.has_caption = false;
  rPopupEntry* entry = entries.AddText("message", text, 0, 0, POPUP_ALIGN_CENTER, "", "US", "en");
  // Replaces the margins AddText has just set for zero offsets (17 above, 30 at the sides, 20
  // below), so these lines must follow the call.
  entry->margin_top = 15;
  entry->margin_left = 25;
  entry->margin_right = 25;
  entry->margin_bottom = 25;
}
