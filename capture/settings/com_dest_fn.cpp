/*
 * Turns a naming record into the name of an output file, and moves that record to and from
 * settings text. One field table drives writing, reading, copying and comparing, so these four
 * agree on the fields and their order. build_output_name works in two stages: it first forms the
 * counter name in built_name, then picks the answer by kind. It also writes into the record it is
 * given, so a default folder filled in by one build is there for the next build and the next
 * Write.
 */
#include "capture/settings/com_dest_fn.h"

#include <algorithm>

#include "capture/records/com_capture_names.h"
#include "capture/settings/com_installs.h"
#include "controls/jobs/qln_commons_names.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/zodizero/zef_record_fields.h"

namespace {

// Keys after the first carry their own leading ";" because the entry is one run of text. The two
// unkeyed fields have no key in that text, yet stay in the table so that Assign copies them. A
// field added to rDestFN needs a row here, or these operations pass it over.
constexpr tRecordField<rDestFN> cnDestFields[] = {
    field_named<&rDestFN::of_fnkind, file_name_kind_to_name, file_name_kind_from_name>("of_fnkind="),
    field_flag<&rDestFN::of_overex>(";of_overex="),
    field_kept_text<&rDestFN::of_direfn>(";of_direfn="),
    field_kept_text<&rDestFN::of_pathau>(";of_pathau="),
    field_named<&rDestFN::of_format, image_format_to_name, image_format_from_name>(";of_format="),
    field_kept_text<&rDestFN::inc_dpath>(";inc_dpath="),
    field_kept_text<&rDestFN::inc_bsfnm>(";inc_bsfnm="),
    field_integer<&rDestFN::inc_count>(";inc_count="),
    field_flag<&rDestFN::inc_dguse>(";inc_dguse="),
    field_integer<&rDestFN::inc_digts>(";inc_digts="),
    field_flag<&rDestFN::inc_dtuse>(";inc_dtuse="),
    field_flag<&rDestFN::inc_sfuse>(";inc_sfuse="),
    field_kept_text<&rDestFN::inc_sufix>(";inc_sufix="),
    field_unkeyed<&rDestFN::built_name>(),
    field_unkeyed<&rDestFN::last_name>(),
};

// The counter in decimal, padded with zeros to the digits asked (bounded); a longer number
// is not cut.
std::string counter_text(const rDestFN& naming) {
  if (!naming.inc_dguse) return int_to_text(0, 0, naming.inc_count);
  // The clamp turns a settings value of -5 into 0 and 1000 into 32. With inc_digts 3, count 7
  // gives "007" and 1234 stays "1234".
  return int_to_text(NUM_ZERO_PAD, std::clamp(naming.inc_digts, 0, cnCounterDigitsMax), naming.inc_count);
}

// Ends in a slash, so a caller can append a name directly: documents "/home/ann/Docs" gives
// "/home/ann/Docs/Captured/".
std::string captured_folder(const rOutputNameContext& context) {
  const std::string documents = context.documents.empty() ? documents_folder() : std::string(context.documents);
  return path_add_slash(documents) + "Captured/";
}

bool blank_after_trim(std::string_view text) { return trim_right(text).empty(); }

}  // namespace

void rDestFN::Write(cWriteFlow& flow, std::string_view indentation, std::string_view label) const {
  record_write_entry(*this, cnDestFields, flow, indentation, "dest_fn", label);
}

bool rDestFN::Read(const rTCToken* token, std::string_view label) {
  return record_read_entry(*this, cnDestFields, token, "dest_fn", label);
}

void rDestFN::Assign(const rDestFN& source) { record_copy(*this, source, cnDestFields); }

bool rDestFN::Equals(const rDestFN& other) const { return record_equal(*this, other, cnDestFields); }

std::string output_format_extension(uint8_t format) {
  switch (format) {
    case OUTPUT_JPG: return ".jpg";
    case OUTPUT_PNG: return ".png";
    case OUTPUT_BMP: return ".bmp";
    case OUTPUT_PDF: return ".pdf";
    case OUTPUT_GIF: return ".gif";
    case OUTPUT_SSH: return ".screenshot";
    default: return ".jng";
  }
}

std::string written_format_extension(uint8_t format) {
  switch (format) {
    case OUTPUT_JPG: return ".jpg";
    case OUTPUT_PNG: return ".png";
    case OUTPUT_BMP: return ".bmp";
    default: return ".jng";
  }
}

// With base "screenshot", count 7, three digits, suffix "-a" and the date 5 March 2024, a PNG
// naming gives "screenshot007-a_2024-03-05.png". The counter is read but not advanced, so building
// twice gives the same name.
std::string build_output_name(rDestFN& naming, const rOutputNameContext& context) {
  std::string answer;
  const std::string extension = context.written_extension ? written_format_extension(naming.of_format)
                                                          : output_format_extension(naming.of_format);

  if (!blank_after_trim(naming.inc_dpath)) {
    naming.built_name = path_add_slash(naming.inc_dpath) + naming.inc_bsfnm;
  } else if (context.default_folder) {
    // Stored in the record, not just used. This runs before the kind is looked at, so a DIRECT or
    // AUTO build fills inc_dpath too.
    naming.inc_dpath = captured_folder(context);
    naming.built_name = path_add_slash(naming.inc_dpath) + naming.inc_bsfnm;
  } else {
    naming.built_name = naming.inc_bsfnm;
  }
  naming.built_name += counter_text(naming);
  if (naming.inc_sfuse) naming.built_name += naming.inc_sufix;
  if (naming.inc_dtuse) {
    rDate date;
    if (context.today)
      date = *context.today;
    else
      date_now(date);
    naming.built_name += "_" + int_to_text(NUM_ZERO_PAD, 4, date.year) + "-" + int_to_text(NUM_ZERO_PAD, 2, date.month) +
                         "-" + int_to_text(NUM_ZERO_PAD, 2, date.day);
  }
  naming.built_name += extension;

  switch (naming.of_fnkind) {
    case FILE_NAME_INCR:
      answer = naming.built_name;
      break;
    case FILE_NAME_DIRECT: {
      if (blank_after_trim(naming.of_direfn)) {
        if (context.default_folder) {
          // No extension yet: the steps below add it, as they do for a name the user gave.
          naming.of_direfn = captured_folder(context) + "screenshot";
          answer = naming.of_direfn;
        } else {
          answer = "screenshot";
        }
      } else {
        answer = naming.of_direfn;
      }
      // The format decides the extension, so the name's own is cut off first: "shot.jpg" with PNG
      // becomes "shot.png". What is left may be empty or end in a slash, as with "/tmp/", which
      // then becomes "/tmp/screenshot.png".
      const std::string old = string_extension(answer);
      answer.resize(answer.size() - old.size());
      if (answer.empty() || answer.back() == '/') answer += "screenshot";
      answer += extension;
      break;
    }
    case FILE_NAME_AUTO: {
      std::string base = filename_sanitize(trim_right(context.title));
      // Cut before the extension is added, so a long title can't push it off: 250 bytes become 200
      // plus ".png", 204 in all.
      if (base.size() > cnTitleNameBytesMax) base.resize(cnTitleNameBytesMax);
      if (base.empty()) base = "screenshot";
      if (!naming.of_pathau.empty() && dir_exists(path_add_slash(naming.of_pathau))) {
        answer = path_add_slash(naming.of_pathau) + base;
      } else {
        // Reached when of_pathau is empty or names no existing folder. With default_folder the
        // stored folder is replaced; without it a missing folder is kept in the answer, and an
        // empty one leaves a bare name.
        if (context.default_folder) naming.of_pathau = captured_folder(context);
        answer = (naming.of_pathau.empty() ? std::string() : path_add_slash(naming.of_pathau)) + base;
      }
      answer += extension;
      break;
    }
    // The answer stays empty and so clears last_name, though built_name has already been formed.
    default:
      break;
  }
  answer = trim_right(answer);
  naming.last_name = answer;
  return answer;
}
