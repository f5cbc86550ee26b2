/*
 * Turns three kinds of record field into block text and back: a text style set, an owned gradient
 * and an optional owned shadow. The tables in the header bind record members to these static
 * functions, so the generic record code can write, read, drop and copy a part without knowing its
 * type. A per-thread flag, set and put back by a guard object, is handed to each gradient just
 * before it is read.
 */
#include "capture/records/com_attr_blocks.h"

#include "controls/jobs/qln_commons_names.h"
#include "elements/model/com_gradient.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

void rTextStyleKind::Write(std::string& line, uint8_t style) { line += text_style_to_name(style); }

// Any value counts as read, so an unknown word overwrites the old style with the empty set instead
// of keeping it.
bool rTextStyleKind::Read(const rTCProperty& property, uint8_t& style) {
  style = text_style_from_token(&property);
  return true;
}

// ---- gradients ----

namespace {
// One flag per thread, so a guarded read on one thread leaves gradient loading on the others as it
// was.
thread_local bool gGradientFilesOffHere = false;
}  // namespace

// Keeping the earlier value lets guards nest: an inner one saves true and puts true back, and only
// the outermost returns the flag to false.
cGradientFilesOff::cGradientFilesOff() : mBefore(gGradientFilesOffHere) { gGradientFilesOffHere = true; }

cGradientFilesOff::~cGradientFilesOff() { gGradientFilesOffHere = mBefore; }

void rGradientPart::WritePart(cWriteFlow& flow, std::string_view indentation, std::string_view name,
                              const tValue& value) {
  if (value) value->Write(flow, indentation, name, "");
}

bool rGradientPart::ReadPart(const rTCToken*& cursor, std::string_view name, tValue& value) {
  // A block of another name leaves through here with the held gradient untouched.
  if (!tblocks_structure_match(cursor, "gradient", name, nullptr)) return false;
  // A fresh record, so that what the block leaves out is the default, not the last value.
  value = rGradient::Create();
  // Set before Read, so the new record already carries the flag while its keys come in.
  value->file_loading = !gGradientFilesOffHere;
  return value->Read(cursor, name);
}

void rGradientPart::Drop(tValue& value) { value.reset(); }

// Clone runs before reset frees the old gradient, so copying a part onto itself still works.
void rGradientPart::Copy(tValue& target, const tValue& source) {
  target.reset(source ? source->Clone() : nullptr);
}

// ---- shadows ----

void rShadowPart::WritePart(cWriteFlow& flow, std::string_view indentation, std::string_view name,
                            const tValue& value) {
  if (value) value->Write(flow, indentation, name);
}

// A held shadow is read over in place. With none held, a local record is tried and handed over
// only on success, so a failed read leaves the part empty.
bool rShadowPart::ReadPart(const rTCToken*& cursor, std::string_view name, tValue& value) {
  if (value) return value->Read(cursor, name);
  auto shadow = rShadowAttr::Create();
  if (!shadow->Read(cursor, name)) return false;
  value = std::move(shadow);
  return true;
}

void rShadowPart::Drop(tValue& value) { value.reset(); }

void rShadowPart::Copy(tValue& target, const tValue& source) {
  if (!source) {
    target.reset();
    return;
  }
  if (!target) target = rShadowAttr::Create();
  target->Assign(source.get());
}

// When at least one side is null the pointers themselves are compared, which is true only if both
// are null.
bool rShadowPart::Equal(const tValue& a, const tValue& b) { return a && b ? a->Equals(b.get()) : a == b; }
