// The face files of one font: every font file (and face of a collection) is opened once and
// shared by everything that draws or shapes with the font: the glyph engine's outlines, the
// line metrics and the font instances of the script faces. A size of a face (its scale at
// one height) is made once too, and a user selects it before it asks the face for glyphs,
// since one face serves every height.
//
//   cFaceFiles files;
//   rFaceFile* bold = files.Find("DejaVu Sans", true, false);  // fontconfig asked once
//   FT_Size size = bold->Size(16 * 64);                        // 16 pixels, made once
//   bold->Select(size);                                        // before FT_Load_Glyph
//
// Which file draws a family at a style is asked of fontconfig once per family, style and
// fontconfig configuration, so that a style change costs a lookup, never a search or a
// load. The files belong to the FreeType library of the object: one thread at a time uses
// them, as it uses the font.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/render/text/zef_font_files.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_SizeRec_;

// One opened face: its file, the FreeType face and its sizes by height.
struct rFaceFile {
  rFaceFile() = default;
  rFaceFile(const rFaceFile&) = delete;
  rFaceFile& operator=(const rFaceFile&) = delete;

  // The face's size at a height in 1/64 pixel (its em height), made on first need; null
  // when FreeType cannot scale the face to it.
  FT_SizeRec_* Size(uint32_t height_64);
  // Makes a size of this face the one its glyphs, advances and kerning are scaled by.
  void Select(FT_SizeRec_* size);

  rFontFile file;
  FT_FaceRec_* face = nullptr;
  std::map<uint32_t, FT_SizeRec_*> sizes;
  // What the owner of the face files keeps per face and em height (the font: its line
  // metrics as three integers), so that a style change reads no tables.
  std::map<int32_t, std::tuple<int32_t, int32_t, int32_t>> metrics;
};

class cFaceFiles {
public:
  cFaceFiles();
  // Closes every face (and with them their sizes) and the library.
  ~cFaceFiles();
  cFaceFiles(const cFaceFiles&) = delete;
  cFaceFiles& operator=(const cFaceFiles&) = delete;

  // The face fontconfig chooses for a family at a weight (700 bold, else 400) and slant,
  // opened once; null when no file is found or FreeType cannot open it.
  rFaceFile* Find(std::string_view family, bool bold, bool italic);
  // The face of a file (and face index), opened on its first use; null when it cannot be.
  rFaceFile* Open(const rFontFile& file);
  // How many faces were opened from files so far: each file and face index once.
  int32_t OpenedCount() const { return mOpened; }
  FT_LibraryRec_* Library() const { return mLibrary; }

private:
  using tFamilyKey = std::tuple<const void*, std::string, bool, bool>;
  struct rRecent {
    const void* configuration = nullptr;
    std::string family;  // as asked
    bool bold = false;
    bool italic = false;
    rFaceFile* file = nullptr;
  };

  FT_LibraryRec_* mLibrary = nullptr;
  std::vector<std::unique_ptr<rFaceFile>> mFiles;
  // The file of each family and style under a fontconfig configuration; null when none
  // could be found or opened.
  std::map<tFamilyKey, rFaceFile*> mFamilies;
  // The last few answers, as asked: styled text goes back and forth between a few faces.
  rRecent mRecent[4];
  size_t mRecentNext = 0;
  int32_t mOpened = 0;
};
