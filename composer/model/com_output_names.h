// The names the composer's outputs are written under: the "Save As Image" name from the
// capture settings' output naming, and the "Send To" name from the "sendto" naming. Both are
// built over the settings and a date, with no window; the composer shows them.
//
//   rOutputNames names = build_save_image_names(*gCaptureCommons, today);
//   names.incremental   // "/home/ann/Documents/Captured/screenshot007.png", shown as preview
//   names.name          // the file the next "Save As Image" writes
//
// The extension is that of the content written: the codes written as JNG (the PDF, GIF and
// document codes a settings file may hold) take ".jng"; the settings keep their code.
#pragma once

#include <string>
#include <string_view>

struct rCaptureCommons;
struct rDate;
struct rDestFN;

struct rOutputNames {
  std::string incremental;  // the counter-numbered name, built for every kind
  std::string name;         // the name of the chosen kind; empty for an unknown kind
};

// INCR: inc_dpath (trimmed; empty: the documents folder's "Captured/"), base, counter,
// suffix, date, extension. DIRECT: of_direfn with the format's extension, "screenshot" in
// "Captured/" when empty. AUTO: the capture title (doc_title) made a file name, in
// path_auto when that folder exists, else in "Captured/". Documents empty: the user's.
rOutputNames build_save_image_names(const rCaptureCommons& commons, const rDate& today,
                                    std::string_view documents = {});

// The "Send To" names of the naming: no folder (the destination decides where the file
// goes), "screenshot" for an empty DIRECT name, the capture title for AUTO.
rOutputNames build_send_names(const rDestFN& sendto, std::string_view title, const rDate& today);
