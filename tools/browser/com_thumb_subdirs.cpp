#include "tools/browser/com_thumb_subdirs.h"

#include <algorithm>
#include <optional>
#include <span>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"

namespace {

// One folder's listing as the search needs it: its sub-folders (links are not folders here),
// and whether an entry that is not a folder matches the pattern, in one pass over the names
// (a scan would stat every entry).
struct rFolderLook {
  const std::string* pattern = nullptr;  // null: the sub-folders only
  bool matched = false;
  // The folders' names in the folder's order and their inodes as the listing gave them: a
  // kept listing's own (which stays in place while the search is below it: only deeper paths
  // are listed meanwhile), or those listed here.
  std::span<const std::string> folders;
  std::span<const uint64_t> inodes;
  std::vector<std::string> listed_folders;
  std::vector<uint64_t> listed_inodes;
};

bool look_at_entry(void* context, std::string_view name, eWalkEntry kind, uint64_t inode) {
  auto& look = *static_cast<rFolderLook*>(context);
  if (kind == WALK_FOLDER) {
    look.listed_folders.emplace_back(name);
    look.listed_inodes.push_back(inode);
  } else if (look.pattern && dir_mask_match(*look.pattern, name)) {
    look.matched = true;
    return false;  // found: the folders below need no look
  }
  return true;
}

bool list_folder(const cOpenFolder& folder, rFolderLook& look) {
  const bool listed = folder.List(look_at_entry, &look);
  look.folders = look.listed_folders;
  look.inodes = look.listed_inodes;
  return listed;
}

// A listing's entries taken as a listing would give them.
void take_listing(const cFolderListings::rListing& listing, rFolderLook& look) {
  look.folders = listing.folders;
  look.inodes = listing.folder_inodes;
  if (!look.pattern) return;
  for (const std::string& name : listing.others)
    if (dir_mask_match(*look.pattern, name)) {
      look.matched = true;
      return;
    }
}

// A folder held open: its folders open by name in it, each when first needed. With kept
// listings, its listing is taken through them (path is then its full path, ending with "/"),
// and a folder is opened only when it must be listed again or a folder below can be stamped
// no other way: the top is stamped by its path, as it would open, and a folder below by its
// path while the folder above stands unopened on its kept listing. A stamp by path is taken
// only for the very entry that listing names (its device and inode): whatever the path
// passed through on the way, that folder is the one a stamp through the open folder above
// would find, and never one reached through a link.
class cOpenLook {
public:
  cOpenLook(const std::string& top, cFolderListings* listings) : mKept(listings), mPath(top) {}
  cOpenLook(const cOpenLook& above, const std::string& name, uint64_t inode)
      : mAbove(&above), mName(name), mInode(inode), mKept(above.mKept) {
    if (mKept) mPath = above.mPath + name + "/";
  }
  bool Look(rFolderLook& look) const {
    if (!mKept) return list_folder(Folder(), look);
    rFolderStamp now;
    const cFolderListings::rListing* listing = Stamp(now) ? mKept->Kept(mPath, now) : nullptr;
    if (!listing) listing = mKept->Take(Folder(), mPath);
    if (!listing) return false;
    mDevice = listing->stamp.device;
    take_listing(*listing, look);
    return true;
  }
  cOpenLook Below(const std::string& name, uint64_t inode) const { return cOpenLook(*this, name, inode); }

private:
  const cOpenFolder& Folder() const {
    if (!mFolder) {
      if (mAbove)
        mFolder.emplace(mAbove->Folder(), mName);
      else
        mFolder.emplace(mPath);
    }
    return *mFolder;
  }
  bool Stamp(rFolderStamp& now) const {
    if (!mAbove) return folder_stamp_at(mPath, eLastLink::Follow, now);
    if (!mAbove->mFolder && folder_stamp_at(mPath, eLastLink::Refuse, now) && now.device == mAbove->mDevice &&
        now.inode == mInode)
      return true;
    return mAbove->Folder().StampBelow(mName, now);
  }

  const cOpenLook* mAbove = nullptr;  // lives longer: the search goes down the stack
  std::string mName;                  // in the folder above
  uint64_t mInode = 0;                // as the folder above listed it
  cFolderListings* mKept = nullptr;
  std::string mPath;  // the top's path; with kept listings, every folder's
  mutable std::optional<cOpenFolder> mFolder;
  mutable uint64_t mDevice = 0;  // of the listing Look took
};

// A folder listed through a pass: the entries of its kept listing taken as a listing would
// give them.
struct rPassLook {
  cFolderListings* pass;
  std::string path;  // ending with "/"
  bool Look(rFolderLook& look) const {
    const cFolderListings::rListing& listing = pass->Of(path);
    if (!listing.listed) return false;
    take_listing(listing, look);
    return true;
  }
  rPassLook Below(const std::string& name, uint64_t) const { return rPassLook{pass, path + name + "/"}; }
};

// Whether the folder or one below it holds a file of the pattern; budget counts the folders
// still to be looked into.
template <class Folder>
bool holds_match(const Folder& folder, const std::string& pattern, int32_t depth, int32_t& budget) {
  if (budget <= 0) return false;
  --budget;
  rFolderLook look;
  look.pattern = &pattern;
  if (!folder.Look(look)) return false;
  if (look.matched) return true;
  if (depth >= cnThumbSubdirDepth) return false;
  for (size_t n = 0; n < look.folders.size(); ++n)
    if (holds_match(folder.Below(look.folders[n], look.inodes[n]), pattern, depth + 1, budget)) return true;
  return false;
}

template <class Folder>
void scan_folders(const Folder& top, const std::string& folder, const std::string& pattern,
                  std::vector<rThumbSubdir>& items) {
  rFolderLook look;
  if (!top.Look(look)) return;
  int32_t budget = cnThumbSubdirFolders;
  for (size_t n = 0; n < look.folders.size(); ++n) {
    const std::string& sub = look.folders[n];
    rThumbSubdir entry;
    entry.path = folder + sub + "/";
    entry.name = sub;
    entry.empty = !holds_match(top.Below(sub, look.inodes[n]), pattern, 1, budget);
    items.push_back(std::move(entry));
  }
}

bool keep_entry(void* context, std::string_view name, eWalkEntry kind, uint64_t inode) {
  auto& listing = *static_cast<cFolderListings::rListing*>(context);
  if (kind != WALK_FOLDER) {
    listing.others.emplace_back(name);
    return true;
  }
  listing.folders.emplace_back(name);
  listing.folder_inodes.push_back(inode);
  return true;
}

// Lists the open folder into the listing, its stamp first (so that a change during the
// listing leaves the stamp behind and vouches for nothing).
void list_stamped(const cOpenFolder& folder, cFolderListings::rListing& listing) {
  listing = {};
  folder.Stamp(listing.stamp);
  listing.listed = folder.List(keep_entry, &listing);
}

}  // namespace

const cFolderListings::rListing& cFolderListings::Of(const std::string& folder) {
  auto [found, made] = mListings.try_emplace(folder);
  if (made) {
    list_stamped(cOpenFolder(folder), found->second);
    ++mTaken;
  }
  return found->second;
}

const cFolderListings::rListing* cFolderListings::Kept(const std::string& path, const rFolderStamp& now) const {
  const auto found = mListings.find(path);
  if (found == mListings.end() || !found->second.listed || !found->second.stamp.Vouches(now)) return nullptr;
  return &found->second;
}

const cFolderListings::rListing* cFolderListings::Take(const cOpenFolder& folder, const std::string& path) {
  rListing& listing = mListings[path];
  list_stamped(folder, listing);
  ++mTaken;
  return listing.listed ? &listing : nullptr;
}

void cThumbSubdirs::Scan(std::string_view mask, cFolderListings* pass) {
  mItems.clear();
  const cFileName name(mask);
  const std::string pattern = name.NameWithExtension().empty() ? "*" : name.NameWithExtension();
  // The folder as a scan of it would expand it.
  cFileName expanded(name.FullPath() + "*");
  expanded.Expand();
  if (expanded.LastError() != errNone) return;
  ScanFolder(expanded.FullPath(), pattern, pass);
}

void cThumbSubdirs::ScanFolder(const std::string& folder, const std::string& pattern, cFolderListings* pass) {
  mItems.clear();
  if (pass)
    scan_folders(rPassLook{pass, folder}, folder, pattern, mItems);
  else
    scan_folders(cOpenLook(folder, nullptr), folder, pattern, mItems);
  SortByName();
}

void cThumbSubdirs::ScanFolderKept(const std::string& folder, const std::string& pattern, cFolderListings& kept) {
  mItems.clear();
  scan_folders(cOpenLook(folder, &kept), folder, pattern, mItems);
  SortByName();
}

void cThumbSubdirs::SortByName() {
  std::stable_sort(mItems.begin(), mItems.end(), [](const rThumbSubdir& a, const rThumbSubdir& b) {
    return chars_compare(a.name, b.name, TEXT_IGNORE_CASE) < 0;
  });
}

int32_t cThumbSubdirs::CountNonEmpty() const {
  return int32_t(std::count_if(mItems.begin(), mItems.end(), [](const rThumbSubdir& d) { return !d.empty; }));
}

const rThumbSubdir* cThumbSubdirs::NonEmptyItem(int32_t n) const {
  for (const rThumbSubdir& d : mItems)
    if (!d.empty && --n == 0) return &d;
  return nullptr;
}

void cThumbSubdirs::SetHoldsItems(int32_t index) {
  if (index >= 1 && index <= Count()) mItems[size_t(index - 1)].empty = false;
}
