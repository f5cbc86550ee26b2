// The font element: its text form and reading.
#include "elements/kinds/com_skins_font.h"

#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// The tag is gathered in one string and handed to the flow in a single WriteLine. The keys face,
// size and attr are the ones font_read_properties matches, so a key renamed here has to be renamed
// there too.
void rObjFont::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  std::string text(indentation);
  text += "~{font <face=" + zodizero_quoted(face);
  text += ";size=" + float_to_text(2, 0, 0, size);
  if (attr != 0) text += ";attr=" + text_style_to_text(attr);
  // A name that is no bare word (a blank, a quote, a ">") would end the line early or
  // break it: it goes quoted.
  if (!entry.name.empty()) text += ";name=" + zodizero_word_or_quoted(entry.name);
  text += ">}";
  flow.WriteLine(text);
}

// Leaves the cursor where it is; the values come in through font_read_properties, which works from
// the token instead.
bool rObjFont::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void font_read_properties(rObjFont& font, const rTCToken* token) {
  bool has_face = false, has_size = false;
  const cTCProperties* properties = tblocks_token_properties(token);
  // A token without a property list skips the loop and so ends in "PE106".
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    // A property marked variable is passed over, so a face given only that way does not count as
    // present.
    if (property->variable) continue;
    const std::string_view name = property->name;
    if (zodizero_names_same(name, "face")) {
      if (!tblocks_property_text(property, font.face)) reader_fail("PE103");
      has_face = true;
    } else if (zodizero_names_same(name, "size")) {
      if (!tblocks_property_float(property, font.size)) reader_fail("PE104");
      has_size = true;
    } else if (zodizero_names_same(name, "attr")) {
      if (!text_style_from_list(property, font.attr)) reader_fail("PE105");
    }
  }
  // The order of the properties does not matter. A missing attr is accepted and leaves the field
  // as it was, 0 in a new font.
  if (!has_face || !has_size) reader_fail("PE106");
}
