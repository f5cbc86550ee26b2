// The rules of the composer's "Save As Image" panel, with no window: which caption the
// folder button shows for a name kind, which radios show a kind and a format, the save
// dialog a direct name is chosen in, how the shown name follows a format, and where
// "Browse Path" starts.
//
//   output_folder_caption(FILE_NAME_AUTO);                 // "Browse Path"
//   output_name_with_format("/a/b.png", OUTPUT_GIF);        // "/a/b.jng": GIF is written as JNG
//
// A name always takes the extension of what is written (written_format_extension): the
// codes a settings file may hold beyond the four radios are written as JNG, so their names
// and the dialog's filter say JNG; the settings keep the code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "composer/commands/com_compose_window.h"

// The kind radios: 0 "Incremental", 1 "Direct", 2 "Auto" (any other kind).
inline constexpr int32_t cnOutputKindRadios = 3;
// The format radios in their order on the panel.
inline constexpr int32_t cnOutputFormatRadios = 4;
extern const char* const cnOutputFormatCaptions[cnOutputFormatRadios];  // "JPEG", "PNG", "BMP", "JNG"

int32_t output_kind_radio(uint8_t kind);
// "Configure" (incremental), "Browse File" (direct), "Browse Path" (automatic, and any
// other kind, which names as automatic does).
const char* output_folder_caption(uint8_t kind);
// The radio a format code shows: JPEG, PNG, JNG for 0, 1, 2; BMP for any other code.
int32_t output_format_radio(uint8_t format);
// The code a format radio sets.
uint8_t output_radio_format(int32_t radio);

// The direct name's save dialog: its title, the one filter of the format (by what is
// written), asking before overwriting; it starts in path_save when that folder exists,
// else in the documents folder's "Captured/" (documents empty: the user's).
std::string output_format_filter(uint8_t format);
rFileQuestion output_direct_question(uint8_t format, std::string_view path_save, std::string_view documents);

// The name with the written extension of the format in place of its own; empty stays
// empty. A name that would be only an extension is "screenshot" with it.
std::string output_name_with_format(std::string_view name, uint8_t format);
// "Browse Path" starts in the folder of the shown name when it exists, else in the
// documents folder's "Captured/" (with its slash).
std::string output_auto_start_folder(std::string_view name, std::string_view documents);
