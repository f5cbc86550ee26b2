// Skin files (".skn") and the list of loaded skins.
//
// A skin file is a small ZodiZero document naming one skin and, per component and state,
// its four colours; a colour not given (or "none") stays unset:
//
//   ~[skin <name="Dusk">]
//     ~{colors <part=BUTTON;state=HOT;c1=[40,40,48];c2=none;c3=[200,200,210];c4=none>}
//   ~]
//
//   rSkin skin;
//   if (skin_file_load(path, skin) && skins.Add(skin) >= 0) ...   // a new skin
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/scenes/qln_skin.h"

// The largest skin file read.
inline constexpr int64_t cnSkinFileMaxBytes = 64 * 1024;

// The document of a skin: every component and state in order, set colours only.
std::string skin_file_text(const rSkin& skin);
// Reads a skin document: false, the skin untouched, for bytes that do not parse, hold no
// "skin" block or name no skin (an empty name or "Default"). Unknown parts, states and
// colours are passed over.
bool skin_file_read(std::string_view bytes, rSkin& skin);
// The same for a file; false also for a missing or oversized one.
bool skin_file_load(std::string_view path, rSkin& skin);
// Writes the document through a temporary file; false (the old file kept) on failure.
bool skin_file_save(std::string_view path, const rSkin& skin);

// The skins the user can choose: "Default" first, then each loaded skin once by name
// (names compared without regard to ASCII case and trailing blanks).
class cSkinList {
public:
  cSkinList();
  // The new skin's index; -1, the list unchanged, when a skin of its name is listed.
  int32_t Add(const rSkin& skin);
  // The index of the skin of that name, looked up after "Default"; -1 for none.
  int32_t Find(std::string_view name) const;
  int32_t Count() const { return int32_t(mSkins.size()); }
  // Null outside 0 .. Count() - 1.
  const rSkin* At(int32_t index) const;

private:
  std::vector<rSkin> mSkins;
};

// The program's one list of skins, shared by every window that offers them.
cSkinList& skin_list();
