// The designer's library pane (TFormDesigner's library members, bodies in
// com_designer_library.cpp): the tree vtLib of the open document's library types with the
// sub-folders of the library folder that hold their items (cLibraryTreeModel, shared with the
// composer's library: a folder whose items lie only deeper is listed too, and lists nothing
// itself), the thumbnails of the selected node's items, the tree's menu that shows an empty
// sub-folder, the folder menu popupLibF ("Browse Folder", the recent folders kept as ~[VLF],
// "Open Library Folder") and the thumbnail-size menu popupThSize that this pane and the
// Browse pane share, each bound to its own pair of settings when it opens. The items are
// added ("Add Library Items"), renamed and deleted through the bodies the composer's panes use
// (library/panels/com_listed_items.h); the design itself is added from the element tree's
// heading ("Add to the Library", form_designer_save.cpp) under a proposed numbered name.
//
// The "Library" tab stays hidden in every state of the window; the pane is kept up to date
// with the document all the same (its thumbnails are where an import starts).
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "elements/model/com_skins_object.h"

// The most recent library folders kept.
inline constexpr int32_t cnDesignerLibraryRecent = 15;
// The tree's image indexes: a library type's is the code of its list id ('5' is 53), a
// folder's 63.
inline constexpr int32_t cnLibraryFolderImage = 63;

// The library types the document answers, 1 to LibraryTypeCount, with the list id of each
// in ids (same order); the caller holds the root's lock.
std::vector<rLibraryType> document_library_types(rSkinObject& root, std::vector<uint8_t>& ids);

// The caption of the tree menu's item for an empty sub-folder: Add "name".
std::string empty_subfolder_caption(const std::string& name);

// The name a new library item is offered under: the caption and the first number from 1 to
// 99999, written with five digits, for which taken(caption + number + extension) is false;
// the caption alone when every number is taken. The second form looks in the folder (any
// entry of the name counts, a dangling link too).
std::string library_proposed_name(const std::string& caption, const std::string& extension,
                                  const std::function<bool(const std::string& file_name)>& taken);
std::string library_proposed_name(const std::string& folder, const std::string& caption, const std::string& extension);
