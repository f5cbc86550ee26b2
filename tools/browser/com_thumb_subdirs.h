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

#include "framework/system/zef_platform_file_dir.h"

inline constexpr int32_t cnThumbSubdirDepth = 32;
inline constexpr int32_t cnThumbSubdirFolders = 10000;

struct rThumbSubdir {
  std::string path;  // the full path, ending with "/"
  std::string name;
  bool empty = false;
};

// Folder listings shared by scans over the same folders. Within one pass of scans (the
// library tree's roots, one scan a kind) Of lists each folder once: the pass's listings are
// those of its time, so a store used that way is made for the pass. Kept longer (the library
// tree keeps one for as long as its nodes), a listing serves a later scan only through
// Kept, which gives it while the folder's stamp vouches for it; otherwise the scan lists the
// folder again (Take): such a scan sees each folder exactly as a fresh listing would.
class cFolderListings {
public:
  struct rListing {
    bool listed = false;               // false: the folder could not be opened
    rFolderStamp stamp;                // taken before the listing (unsettled when unread)
    std::vector<std::string> folders;     // in the folder's order
    std::vector<uint64_t> folder_inodes;  // each folder's inode as the listing gave it
    std::vector<std::string> others;      // the entries that are not folders, in order
  };
  // The folder's listing (its path ending with "/"), listed at the first call.
  const rListing& Of(const std::string& folder);
  // The kept listing of the folder (its path, ending with "/", is the key) when the folder's
  // stamp now vouches for it; else null, and the folder is to be listed again (Take).
  const rListing* Kept(const std::string& path, const rFolderStamp& now) const;
  // A new listing of the open folder, kept in place of the one before. Null when the folder
  // cannot be listed.
  const rListing* Take(const cOpenFolder& folder, const std::string& path);
  // How many listings the store has taken from the system.
  int64_t ListingsTaken() const { return mTaken; }

private:
  std::unordered_map<std::string, rListing> mListings;
  int64_t mTaken = 0;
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
  // ScanFolder through listings kept from earlier scans (cFolderListings::Kept): a kept
  // listing serves only while its folder's stamp vouches for it, so the scan flags the folders
  // as one without kept listings would now; the folders are reached as ScanFolder reaches them.
  void ScanFolderKept(const std::string& folder, const std::string& pattern, cFolderListings& kept);
  int32_t Count() const { return int32_t(mItems.size()); }
  const rThumbSubdir& Item(int32_t index) const { return mItems[size_t(index - 1)]; }
  int32_t CountNonEmpty() const;
  // The n-th entry (from 1) without the empty flag; null when there is none.
  const rThumbSubdir* NonEmptyItem(int32_t n) const;
  // Clears the empty flag of the entry at the index (from 1), so that it is listed; an index
  // out of range changes nothing.
  void SetHoldsItems(int32_t index);

private:
  void SortByName();

  std::vector<rThumbSubdir> mItems;
};
