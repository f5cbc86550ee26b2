// The sub-folders of a library folder, as the library trees list them: each with whether the
// browser's mask finds anything in it.
//
//   cThumbSubdirs dirs;
//   dirs.Scan("/lib/*.tool");
//   for (int32_t n = 1; n <= dirs.CountNonEmpty(); ++n) show(dirs.NonEmptyItem(n)->name);
//
// A folder counts as non-empty when it or a folder below it holds a matching file: items
// that lie only deeper must stay reachable through the tree. The search follows no link
// and stops at cnThumbSubdirDepth levels and cnThumbSubdirFolders folders per scan (what
// lies beyond counts as empty).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr int32_t cnThumbSubdirDepth = 32;
inline constexpr int32_t cnThumbSubdirFolders = 10000;

struct rThumbSubdir {
  std::string path;  // the full path, ending with "/"
  std::string name;
  bool empty = false;
};

// The listings of one pass of scans over the same folders (the library tree's roots, one
// scan a kind): within the pass each folder is listed once. Made for the pass and dropped
// after it, never kept longer, so that the next pass sees every change.
class cFolderListings {
public:
  struct rListing {
    bool listed = false;              // false: the folder could not be opened
    std::vector<std::string> folders;  // in the folder's order
    std::vector<std::string> others;   // the entries that are not folders, in order
  };
  // The folder's listing (its path ending with "/"), listed at the first call.
  const rListing& Of(const std::string& folder);

private:
  std::unordered_map<std::string, rListing> mListings;
};

class cThumbSubdirs {
public:
  // Lists the folders in the mask's folder, sorted by name without regard to case, each
  // flagged empty when the mask's name and extension find no file in it or below it. With
  // a pass, the folders are listed through it.
  void Scan(std::string_view mask, cFolderListings* pass = nullptr);
  // Scan over a folder as Scan expands one (absolute, ending with "/", no "." or ".." level
  // and no empty one: an item's path is such a folder) and the pattern of the files ("*.tool"),
  // for callers that walk down from a scan and need not parse a mask at every level.
  void ScanFolder(const std::string& folder, const std::string& pattern, cFolderListings* pass = nullptr);
  int32_t Count() const { return int32_t(mItems.size()); }
  const rThumbSubdir& Item(int32_t index) const { return mItems[size_t(index - 1)]; }
  int32_t CountNonEmpty() const;
  // The n-th entry (from 1) without the empty flag; null when there is none.
  const rThumbSubdir* NonEmptyItem(int32_t n) const;
  // Clears the empty flag of the entry at the index (from 1), so that it is listed; an index
  // out of range changes nothing.
  void SetHoldsItems(int32_t index);

private:
  std::vector<rThumbSubdir> mItems;
};
