/*
 * Find resolves a family and style to a file through font_file_find, and Open turns that file into
 * an rFaceFile shared by all who ask for it. Failures of both are kept as null answers. Callers
 * then take a size from the face and select it before using the face's scale.
 */
#include "framework/render/text/zef_font_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <iterator>
#include <new>

#include "framework/core/zef_base_text.h"

// A new size is left active while a cached one is not activated, so callers still need Select. A
// failed height is not stored and is tried again.
FT_SizeRec_* rFaceFile::Size(uint32_t height_64) {
  const auto found = sizes.find(height_64);
  if (found != sizes.end()) return found->second;
  FT_Size size = nullptr;
  // FT_New_Size does not activate the size, and FT_Set_Char_Size scales whichever one is active.
  if (!face || FT_New_Size(face, &size) != 0) return nullptr;
  // At 72 dpi a height in points is one in pixels, fractions kept.
  if (FT_Activate_Size(size) != 0 || FT_Set_Char_Size(face, 0, FT_F26Dot6(height_64), 72, 72) != 0) {
    FT_Done_Size(size);
    return nullptr;
  }
  sizes.emplace(height_64, size);
  return size;
}

void rFaceFile::Select(FT_SizeRec_* size) {
  if (face && size && face->size != size) FT_Activate_Size(size);
}

cFaceFiles::cFaceFiles() {
  if (FT_Init_FreeType(&mLibrary) != 0) mLibrary = nullptr;
}

cFaceFiles::~cFaceFiles() {
  for (const auto& file : mFiles) {
    // Faces must go before the library, since FT_Done_FreeType destroys those still open.
    if (file->face) FT_Done_Face(file->face);
  }
  mFiles.clear();
  if (mLibrary) FT_Done_FreeType(mLibrary);
}

rFaceFile* cFaceFiles::Find(std::string_view family, bool bold, bool italic) {
  const void* configuration = font_configuration();
  for (const rRecent& recent : mRecent) {
    if (recent.configuration == configuration && recent.bold == bold && recent.italic == italic &&
        recent.family == family) {
      return recent.file;
    }
  }
  tFamilyKey key{configuration, upper_trimmed(family), bold, italic};
  auto known = mFamilies.find(key);
  if (known == mFamilies.end()) {
    rFontFile file;
    rFaceFile* found = font_file_find(family, bold, italic, file) ? Open(file) : nullptr;
    known = mFamilies.emplace(std::move(key), found).first;
  }
  rRecent& recent = mRecent[mRecentNext];
  // The ring wraps 0, 1, 2, 3, 0, so a fifth answer replaces the first.
  mRecentNext = (mRecentNext + 1) % std::size(mRecent);
  recent.configuration = configuration;
  recent.family.assign(family);
  recent.bold = bold;
  recent.italic = italic;
  recent.file = known->second;
  return known->second;
}

// Returned pointers survive growth of mFiles, which moves only the unique_ptrs.
rFaceFile* cFaceFiles::Open(const rFontFile& file) {
  for (const auto& opened : mFiles) {
    if (opened->file.path == file.path && opened->file.index == file.index) return opened->face ? opened.get() : nullptr;
  }
  auto made = std::make_unique<rFaceFile>();
  made->file = file;
  if (mLibrary && !file.path.empty()) {
    ++mOpened;
    if (FT_New_Face(mLibrary, file.path.c_str(), FT_Long(file.index), &made->face) != 0) made->face = nullptr;
  }
  // A file that cannot be opened is remembered too, so that it is not tried again.
  mFiles.push_back(std::move(made));
  return mFiles.back()->face ? mFiles.back().get() : nullptr;
}
