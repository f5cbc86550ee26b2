// One shadow as the user sets it on the shadow pages of the tool and numbering dialogs:
// whether it is drawn, its kind, heading, blur, offset, colour and the outline option. The
// annotation, text, shape, line, magnifier and numbering records each hold such shadows,
// optional and owned; the shadow profiles hold them alone. It is one entry line in a block:
//
//   ~{shadow_attr@text <shd_using = no;shd_type  = SHADOW_DROP;shd_head  = TRACK_SE;...>}
//
//   auto shadow = rShadowAttr::Create();
//   shadow->Write(flow, "  ", "text");       // the entry above (name "" writes no "@" part)
//   if (shadow->Read(token, "text")) ...      // the entry at the token, nothing else
//   if (shadow->Apply(surface)) surface.Rectangle(...);  // drawn with this shadow
//
// Its names are the converters of controls/jobs/qln_commons_names.h: shadow kinds
// (SHADOW_3D is the renderer's cast shadow) and headings (TRACK_NW ... TRACK_S).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class cRendererSurface;
class cWriteFlow;
struct rTCToken;

struct rShadowAttr {
  static constexpr std::string_view cnTag = "shadow_attr";  // its entry

  bool shd_using = false;   // drawn ("Use Shadow"); a shadow that is not is still kept and written
  uint8_t shd_type = 1;     // the renderer's eShadowMode: 0 none, 1 drop, 2 cast ("3D"), 3 zoom
  uint8_t shd_head = 3;     // the renderer's eShadowDirection: NW 0, NE 1, SW 2, SE 3, N 4, W 5, E 6, S 7
  double shd_radix = 3.0;   // blur radius, pixels
  double shd_ofset = 3.0;   // drop distance, zoom size or cast distance, pixels
  bool shd_usebl = true;    // blurred edge
  uint32_t shd_shclr = 0xFF000000;  // 0xAARRGGBB
  bool shd_sfout = false;   // drawn from the outline (the drawing code's own test, not Apply's)
  double shd_sfosz = 5.0;   // outline width, pixels

  // A new record with the defaults.
  static std::unique_ptr<rShadowAttr> Create();
  // Every field of the source; nothing for none.
  void Assign(const rShadowAttr* source);
  // False for none; else every field equal, the doubles by float_equal.
  bool Equals(const rShadowAttr* other) const;

  // The entry line "~{shadow_attr" ("@" name) " <" keys ">}" after the indentation.
  void Write(cWriteFlow& flow, std::string_view indentation, std::string_view name) const;
  // Reads the entry at the token when it is a shadow entry of that name ("" an entry
  // without one); false, changing nothing, for any other token. Moves no cursor.
  bool Read(const rTCToken* token, std::string_view name);

  // Sets the surface's shadow from the record, with the kind given (0: shd_type; callers
  // pass 1 to draw a line's or arrow's shadow as a drop shadow whatever the record says):
  // the mode of the kind (a cast shadow leans by the heading; a kind of no mode leaves the
  // surface's mode), then blur effect, radius, heading and colour. False, changing nothing,
  // when the shadow is not drawn (shd_using off).
  bool Apply(cRendererSurface& surface, uint8_t kind = 0) const;
};
