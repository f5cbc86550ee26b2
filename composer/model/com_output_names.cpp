/*
 * Turns output settings into the two names of an output by filling a local naming record and
 * letting build_output_name work on it. The builder returns the name of the chosen kind and leaves
 * the counter-numbered one in the record's built_name. Because the record is a local copy, nothing
 * the builder fills in reaches the caller's settings.
 */
#include "composer/model/com_output_names.h"

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "framework/core/zef_base_text.h"

rOutputNames build_save_image_names(const rCaptureCommons& commons, const rDate& today, std::string_view documents) {
  // The composer's naming is kept as plain keys; as a naming it builds like any other.
  rDestFN naming;
  naming.of_fnkind = commons.of_fnkind;
  naming.of_direfn = commons.of_direfn;
  naming.of_pathau = commons.path_auto;
  naming.of_format = commons.of_format;
  naming.inc_dpath = trim_right(commons.inc_dpath);
  naming.inc_bsfnm = commons.inc_bsfnm;
  naming.inc_count = commons.inc_count;
  naming.inc_dguse = commons.inc_dguse;
  naming.inc_digts = commons.inc_digts;
  naming.inc_dtuse = commons.inc_dtuse;
  naming.inc_sfuse = commons.inc_sfuse;
  naming.inc_sufix = commons.inc_sufix;
  rOutputNames names;
  // A default folder filled in here stays in the local naming, so commons keeps an empty inc_dpath
  // empty.
  names.name = build_output_name(naming, {.default_folder = true,
                                          .title = commons.doc_title,
                                          .documents = documents,
                                          .today = &today,
                                          .written_extension = true});
  // Read only after the build, since built_name is a result of that call.
  names.incremental = trim_right(naming.built_name);
  return names;
}

rOutputNames build_send_names(const rDestFN& sendto, std::string_view title, const rDate& today) {
  rDestFN naming;
  // The copy comes first and the clearing after it, so the caller's naming keeps its folders. With
  // default_folder false below, the builder does not put "Captured/" in their place.
  naming.Assign(sendto);
  // The folders of this naming have no effect on sending.
  naming.inc_dpath.clear();
  naming.of_pathau.clear();
  rOutputNames names;
  names.name = build_output_name(
      naming, {.default_folder = false, .title = title, .documents = {}, .today = &today, .written_extension = true});
  names.incremental = trim_right(naming.built_name);
  return names;
}
