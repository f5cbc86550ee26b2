// What the attribute records of the tools, shadows, numbering and scenes share as field
// kinds of their tables (framework/zodizero/zef_record_fields.h): a text style key, and the
// parts a record holds inside its block (an owned gradient, an optional owned shadow, a
// nested record).
//
//   constexpr tRecordField<rTLineAttr> cnLineFields[] = {
//       field_decimals<&rTLineAttr::pen_width, 2>("pen_width = "),
//       ...
//       field_gradient<&rTLineAttr::pen_grad>("pen_grad"),   // ~[gradient@pen_grad <...>]
//       field_shadow<&rTLineAttr::shadow>(""),               // ~{shadow_attr <...>}
//   };
//   record_write_block(line, cnLineFields, flow, indentation, "tool_line");
//   record_read_block(line, cnLineFields, cursor, "tool_line");
//
// The rules the parts keep:
// - A gradient is written only when the record holds one. Reading a block first lets go of
//   every gradient, so the record holds just those of the block: a document's tool without
//   a gradient must not keep the one the user had set. A copy holds clones of the source's
//   (none where it has none); comparisons never look at gradients.
// - A shadow is likewise written only when held and let go before a block is read, so it
//   comes back only when the block holds its entry. A copy makes the target's when the
//   source has one (and frees it when not); both none are equal, one none unequal.
// - A nested record is always there: written by its Write, read by its Read when its block
//   comes (a block without it leaves it as it was), copied by Assign, compared by Equals.
//
// The shape keys (shp_usebo to shp_bgclr) are the same in the shape, annotation and text
// records: shape_key_fields<R>() makes that run of rows for any of them, to be joined into
// its table with record_fields_join.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_shadow_attr.h"
#include "framework/zodizero/zef_record_fields.h"

struct rGradient;

// A set of TEXT_BOLD and TEXT_ITALIC: "none" or "[TEXT_BOLD,TEXT_ITALIC]"; read from a list
// of those words, any other value (a bare word, "none") giving the empty set.
struct rTextStyleKind {
  static void Write(std::string& line, uint8_t style);
  static bool Read(const rTCProperty& property, uint8_t& style);
};

// While one lives, the gradients the records read on this thread may not load their image
// files (rGradient::file_loading off): a document from outside names no file of the disk.
class cGradientFilesOff {
public:
  cGradientFilesOff();
  ~cGradientFilesOff();
  cGradientFilesOff(const cGradientFilesOff&) = delete;
  cGradientFilesOff& operator=(const cGradientFilesOff&) = delete;

private:
  bool mBefore;
};

struct rGradientPart {
  using tValue = std::unique_ptr<rGradient>;
  static void WritePart(cWriteFlow& flow, std::string_view indentation, std::string_view name, const tValue& value);
  static bool ReadPart(const rTCToken*& cursor, std::string_view name, tValue& value);
  static void Drop(tValue& value);
  static void Copy(tValue& target, const tValue& source);
};

struct rShadowPart {
  using tValue = std::unique_ptr<rShadowAttr>;
  static void WritePart(cWriteFlow& flow, std::string_view indentation, std::string_view name, const tValue& value);
  static bool ReadPart(const rTCToken*& cursor, std::string_view name, tValue& value);
  static void Drop(tValue& value);
  static void Copy(tValue& target, const tValue& source);
  static bool Equal(const tValue& a, const tValue& b);
};

// A record T with Write (flow, indentation), Read (cursor), Assign and Equals of its own.
template <class T>
struct tNestedRecordPart {
  static void WritePart(cWriteFlow& flow, std::string_view indentation, std::string_view, const T& value) {
    value.Write(flow, indentation);
  }
  static bool ReadPart(const rTCToken*& cursor, std::string_view, T& value) { return value.Read(cursor); }
  static void Copy(T& target, const T& source) { target.Assign(&source); }
  static bool Equal(const T& a, const T& b) { return a.Equals(&b); }
};

template <auto Member>
constexpr auto field_text_style(std::string_view literal) {
  return field_of<Member, rTextStyleKind>(literal);
}
// The gradient block of that name; never compared.
template <auto Member>
constexpr auto field_gradient(std::string_view name) {
  return field_part<Member, rGradientPart>(name).NotCompared();
}
// The shadow entry of that class ("" for an entry without one).
template <auto Member>
constexpr auto field_shadow(std::string_view name) {
  return field_part<Member, rShadowPart>(name);
}
template <auto Member>
constexpr auto field_nested_record() {
  using T = typename zef_fields_detail::tMemberOf<decltype(Member)>::Value;
  return field_part<Member, tNestedRecordPart<T>>({});
}

enum eKeyRun : uint8_t { KEYS_FIRST, KEYS_FOLLOW };

// The fourteen shape keys in written order; KEYS_FIRST when they open the key list (no ";"
// before shp_usebo).
template <class R>
constexpr std::array<tRecordField<R>, 14> shape_key_fields(eKeyRun run) {
  return {
      field_flag<&R::shp_usebo>(run == KEYS_FIRST ? "shp_usebo = " : ";shp_usebo = "),
      field_decimals<&R::shp_borsz, 2>(";shp_borsz = "),
      field_color<&R::shp_boclr>(";shp_boclr = "),
      field_named<&R::shp_kind, shape_kind_to_name, shape_kind_from_name>(";shp_kind = "),
      field_flag<&R::shp_rcorn>(";shp_rcorn = "),
      field_decimals<&R::shp_round, 2>(";shp_round = "),
      field_flag<&R::shp_circl>(";shp_circl = "),
      field_flag<&R::shp_small>(";shp_small = "),
      field_decimals<&R::shp_angle, 2>(";shp_angle = "),
      field_integer<&R::shp_corns>(";shp_corns = "),
      field_integer<&R::shp_rlong>(";shp_rlong = "),
      field_integer<&R::shp_rshrt>(";shp_rshrt = "),
      field_integer<&R::shp_sides>(";shp_sides = "),
      field_color<&R::shp_bgclr>(";shp_bgclr = "),
  };
}
