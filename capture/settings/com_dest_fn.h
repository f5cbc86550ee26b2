// How a file the program writes without asking is named: a counter-numbered name in a
// folder (INCR), one fixed name (DIRECT), or the composition's title (AUTO). The settings
// keep three such namings, each as one entry:
//
//   ~{dest_fn@savess <of_fnkind=INCR;of_overex=no;of_direfn="";of_pathau="";of_format=SSH;
//     inc_dpath="";inc_bsfnm="screenshot";inc_count=1;inc_dguse=yes;inc_digts=3;inc_dtuse=no;
//     inc_sfuse=no;inc_sufix="">}                                          (one line)
//
//   rDestFN naming;
//   naming.inc_dpath = "/home/ann/Shots";
//   build_output_name(naming, {.default_folder = false});   // "/home/ann/Shots/screenshot001.png"
//
// After a successful write of an INCR name the caller counts inc_count up; when of_overex
// is off and the file exists, the caller asks before overwriting. Building makes no folder
// and looks at no file but AUTO's folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cWriteFlow;
struct rDate;
struct rTCToken;

enum eFileNameKind : uint8_t { FILE_NAME_INCR = 0, FILE_NAME_DIRECT = 1, FILE_NAME_AUTO = 2 };

// Image formats of a naming; the format also sets the extension.
enum eOutputFormat : uint8_t {
  OUTPUT_JPG = 0,
  OUTPUT_PNG = 1,
  OUTPUT_JNG = 2,
  OUTPUT_BMP = 3,
  OUTPUT_PDF = 4,
  OUTPUT_GIF = 5,
  OUTPUT_SSH = 6,  // a composition document
};

// Counters are padded to at most this many digits, whatever a settings file asks: the
// padding is the one length of a built name that a single number could make unbounded.
inline constexpr int32_t cnCounterDigitsMax = 32;

// A title (another program's window caption) gives at most this many bytes of a name, so
// that a name never exceeds what the file system takes.
inline constexpr size_t cnTitleNameBytesMax = 200;

struct rDestFN {
  uint8_t of_fnkind = FILE_NAME_INCR;
  bool of_overex = false;  // overwrite an existing file without asking
  std::string of_direfn;   // DIRECT's name
  std::string of_pathau;   // AUTO's folder
  uint8_t of_format = OUTPUT_PNG;
  std::string inc_dpath;   // INCR's folder
  std::string inc_bsfnm = "screenshot";
  int32_t inc_count = 1;
  bool inc_dguse = true;   // pad the counter with zeros
  int32_t inc_digts = 3;   // to this many digits
  bool inc_dtuse = false;  // append today's date as "_yyyy-mm-dd"
  bool inc_sfuse = false;  // append inc_sufix
  std::string inc_sufix;
  std::string built_name;  // run time: INCR's name of the last build
  std::string last_name;   // run time: the name the last build answered

  // "  ~{dest_fn@" + label + " <...>}" after the indentation.
  void Write(cWriteFlow& flow, std::string_view indentation, std::string_view label) const;
  // False, changing nothing, unless the token is a dest_fn entry of the label; else takes
  // every key it knows (names compared without regard to case; a value of the wrong type
  // leaves its field) and answers true.
  bool Read(const rTCToken* token, std::string_view label);
  // Every field, run-time ones included.
  void Assign(const rDestFN& source);
  bool Equals(const rDestFN& other) const;
};

// ".jpg", ".png", ".bmp", ".pdf", ".gif", ".screenshot" for 0, 1, 3, 4, 5, 6; ".jng" for
// every other code.
std::string output_format_extension(uint8_t format);
// The extension of what write_image_file stores: ".jpg", ".png", ".bmp" for 0, 1, 3; ".jng"
// for every other code, as those are written as JNG.
std::string written_format_extension(uint8_t format);

// What a build needs besides the naming.
struct rOutputNameContext {
  bool default_folder = false;  // fill an empty folder or name with the documents' "Captured/"
  std::string_view title;       // the composition's title, for AUTO
  std::string_view documents;   // the documents folder; empty: documents_folder()
  const rDate* today = nullptr; // the date appended; null: today
  bool written_extension = false;  // written_format_extension, not output_format_extension
};

// Builds the name (built_name is formed for every kind), stores it as last_name and
// answers it; empty for an unknown kind. A title keeps its folder: it gives no "/" and no
// dot, and at most cnTitleNameBytesMax bytes. A DIRECT name without a name before its
// extension takes "screenshot", so that no name is only an extension.
std::string build_output_name(rDestFN& naming, const rOutputNameContext& context);
