/*
 * Converts a skin to a text block and back, and holds a list of skins with unique names. Writing
 * and reading share the same name tables, so what one puts out the other finds again. Loading
 * takes the whole file into memory, parses it there and turns each entry into enum values and
 * platform colours. The name "Default" is reserved for the list's first element: both the reader
 * and the list refuse it. Loading a skin does not put it in the list.
 */
#include "controls/scenes/qln_skin_file.h"

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

constexpr std::string_view cnSkinBlock = "skin";
constexpr std::string_view cnSkinColors = "colors";
// The order must match eSkinComponent, because an index found here is cast to the enum: "BUTTON"
// is at 4, which is SKIN_BUTTON.
constexpr std::string_view cnSkinPartNames[SKIN_COMPONENT_COUNT] = {"MENU_BAR", "WINDOW", "WINDOW_TITLE_BAR",
                                                                     "MENU_BAR_ITEM", "BUTTON"};
constexpr std::string_view cnSkinStateNames[SKIN_STATE_COUNT] = {"NORMAL", "HOT", "PUSHED"};
constexpr std::string_view cnSkinColorKeys[4] = {"c1", "c2", "c3", "c4"};
constexpr std::string_view cnDefaultSkinName = "Default";

template <size_t N>
int32_t skin_name_index(const std::string_view (&names)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (zodizero_names_same(names[i], name)) return int32_t(i);
  return -1;
}

// The entry's or block head's property of that name; the last one when given twice.
const rTCProperty* skin_property(const rTCToken* token, std::string_view key) {
  const cTCProperties* properties = tblocks_token_properties(token);
  const rTCProperty* found = nullptr;
  for (const rTCProperty* p = properties ? properties->First() : nullptr; p; p = p->next)
    if (zodizero_names_same(p->name, key)) found = p;
  return found;
}

// A property's text (part=BUTTON, name="Dusk"), or empty.
std::string skin_property_text(const rTCToken* token, std::string_view key) {
  std::string text;
  tblocks_property_text(skin_property(token, key), text);
  return text;
}

// The platform colour (0x00BBGGRR) of a document colour; "none" and any transparent
// colour are unset.
uint32_t skin_platform_color(uint32_t argb) {
  if ((argb >> 24) == 0) return cnSkinColorUnset;
  // Red and blue change places and alpha is dropped: 0xFF102030 becomes 0x00302010. A
  // half-transparent colour therefore turns solid.
  return (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
}

// The unset value, 0x1FFFFFFF, lies above this limit and so counts as not plain.
bool skin_color_is_rgb(uint32_t color) { return color <= 0xFFFFFFu; }

// An entry with an unknown part or state is skipped whole, without failing the file. A colour that
// can't be read leaves its slot as it was, so a repeated entry replaces only the colours it gives.
void skin_read_colors(const rTCToken* token, rSkin& skin) {
  const int32_t part = skin_name_index(cnSkinPartNames, skin_property_text(token, "part"));
  const int32_t state = skin_name_index(cnSkinStateNames, skin_property_text(token, "state"));
  if (part < 0 || state < 0) return;
  for (int32_t i = 0; i < 4; ++i) {
    uint32_t color = 0;
    if (tblocks_property_color(skin_property(token, cnSkinColorKeys[i]), color))
      skin.Set(eSkinComponent(part), eSkinState(state), i + 1, skin_platform_color(color));
  }
}

}  // namespace

std::string skin_file_text(const rSkin& skin) {
  std::string text = "~[" + std::string(cnSkinBlock) + " <name=" + zodizero_quoted(skin.name) + ">]\n";
  for (int32_t part = 0; part < SKIN_COMPONENT_COUNT; ++part) {
    for (int32_t state = 0; state < SKIN_STATE_COUNT; ++state) {
      const std::array<uint32_t, 4> colors = skin.Colors(eSkinComponent(part), eSkinState(state));
      bool any = false;
      for (uint32_t color : colors) any = any || skin_color_is_rgb(color);
      // A state without a plain colour gets no entry; it reads back as unset because a new rSkin
      // starts that way.
      if (!any) continue;
      text += "  ~{" + std::string(cnSkinColors) + " <part=" + std::string(cnSkinPartNames[part]) +
              ";state=" + std::string(cnSkinStateNames[state]);
      for (int32_t i = 0; i < 4; ++i) {
        const uint32_t color = colors[size_t(i)];
        text += ";" + std::string(cnSkinColorKeys[i]) + "=";
        // Only plain colours are stored; a system colour or "unset" reads back as unset.
        text += skin_color_is_rgb(color) ? "[" + std::to_string(color & 0xFF) + "," +
                                               std::to_string(color >> 8 & 0xFF) + "," +
                                               std::to_string(color >> 16 & 0xFF) + "]"
                                         : std::string("none");
      }
      text += ">}\n";
    }
  }
  text += "~]\n";
  return text;
}

bool skin_file_read(std::string_view bytes, rSkin& skin) {
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) return false;
  // Collected apart from the caller's skin, which stays untouched unless every check below passes.
  rSkin read;
  bool found = false;
  int32_t code = 0;
  std::string tag;
  const bool done = zef_guarded_code(code, tag, false, [&] {
    rTCMatch block;
    const rTCToken* token = parser.First();
    while (token && !tblocks_structure_match(token, cnSkinBlock, "", &block)) token = token->next;
    // True here only means that parsing did not fail; found, still false, is what rejects input
    // with no skin block.
    if (!token) return true;
    found = true;
    read.name = skin_property_text(token, "name");
    for (token = token->next; token && !tblocks_closes(token, &block); token = token->next)
      if (tblocks_entry_match(token, tc_meta_kinds(TCM_PROPERTIES), cnSkinColors, "", nullptr))
        skin_read_colors(token, read);
    return true;
  });
  if (!done || !found) return false;
  const std::string name = trim(read.name);
  // The name is judged after trimming, so one made of blanks is refused as empty.
  if (name.empty() || zodizero_names_same(name, cnDefaultSkinName)) return false;
  read.name = name;
  skin = std::move(read);
  return true;
}

bool skin_file_load(std::string_view path, rSkin& skin) {
  std::string bytes;
  return file_read_whole(path, bytes, cnSkinFileMaxBytes) && skin_file_read(bytes, skin);
}

bool skin_file_save(std::string_view path, const rSkin& skin) { return file_write_whole(path, skin_file_text(skin)); }

cSkinList::cSkinList() { mSkins.emplace_back(); }

// Returns the new skin's index, or -1 when refused. "Default" needs its own test because Find
// passes over it. The first skin accepted gets index 1.
int32_t cSkinList::Add(const rSkin& skin) {
  if (skin.name.empty() || zodizero_names_same(skin.name, cnDefaultSkinName) || Find(skin.name) >= 0) return -1;
  mSkins.push_back(skin);
  return Count() - 1;
}

int32_t cSkinList::Find(std::string_view name) const {
  // Starts past the built-in skin at index 0, so looking up "Default" gives -1.
  for (int32_t i = 1; i < Count(); ++i)
    if (zodizero_names_same(mSkins[size_t(i)].name, name)) return i;
  return -1;
}

const rSkin* cSkinList::At(int32_t index) const {
  return index >= 0 && index < Count() ? &mSkins[size_t(index)] : nullptr;
}

cSkinList& skin_list() {
  static cSkinList skins;
  return skins;
}
