// The tool bar's entries and their state: radio groups, alternatives (another icon and hint
// switched in by key), enabled and down flags, the hint text, the column layout and the
// pulsing glow phase. The owner-drawn control draws and hit-tests what this keeps; keeping
// it apart lets the canvas drive a tool bar's state and lets tests check it exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cImage;
class cBitmap;
class cImageSVG;
class cRendererSurface;

struct rToolbarEntry;
using tToolbarHandler = std::function<void(rToolbarEntry* entry)>;

// An icon and hint that entries can show instead of their own.
struct rToolbarAlternative {
  rToolbarAlternative() = default;
  rToolbarAlternative(const rToolbarAlternative&) = delete;
  rToolbarAlternative& operator=(const rToolbarAlternative&) = delete;
  ~rToolbarAlternative();

  int32_t key = 0;
  cImage* image = nullptr;
  bool owns_image = false;
  std::string hint;
};

class cAlternatives {
public:
  // Appends when the image is present and opened; otherwise nothing.
  void Add(const std::string& hint, cImage* image, bool owns_image, int32_t key);
  // The first alternative with the key, or null.
  rToolbarAlternative* Find(int32_t key) const;
  size_t Count() const { return mItems.size(); }

private:
  std::vector<std::unique_ptr<rToolbarAlternative>> mItems;
};

struct rToolbarEntry {
  rToolbarEntry() = default;
  rToolbarEntry(const rToolbarEntry&) = delete;
  rToolbarEntry& operator=(const rToolbarEntry&) = delete;
  ~rToolbarEntry();

  // The image and hint shown: the alternative's when one is set.
  cImage* CurrentImage() const;
  const std::string& CurrentHint() const;

  std::string hint;
  int32_t column = 0;  // 1 = leftmost; below 1 is never placed
  // Drawn instead of the image when set (the owner sets it after AddEntry); it fills the
  // column's width with its own aspect ratio and starts at the column's left edge.
  cImageSVG* vector_icon = nullptr;
  cImage* image = nullptr;
  bool owns_images = false;  // the image and the vector icon
  rToolbarAlternative* alternative = nullptr;
  int32_t group = 0;  // 0 or less: a plain button
  bool down = false;
  tToolbarHandler on_click;
  bool enabled = true;
  bool placed = false;
  bool measured = false;
  double x = 0, y = 0, width = 0, height = 0;
  bool hovered = false;
  std::string label;
  uint32_t label_color = 0xFF000000;
  bool triangle_hovered = false;
  tToolbarHandler on_menu;  // an entry shows a menu triangle exactly when this is set
};

// What the layout found: when scaled, every entry shrinks by scale about its own centre.
struct rToolbarLayout {
  double column_width = 0;
  bool scaled = false;
  double scale = 1.0;
};

class cToolbarEntries {
public:
  // Null (and nothing added) when the image is null or not opened. A grouped entry releases
  // every other entry of its group, whether or not it is down itself.
  rToolbarEntry* Add(const std::string& hint, int32_t column, cImage* image, bool owns_images,
                     tToolbarHandler on_click, int32_t group, bool down);
  bool Contains(const rToolbarEntry* entry) const;
  int32_t MaxColumn() const;
  size_t Count() const { return mItems.size(); }
  rToolbarEntry* Item(size_t index) const { return mItems[index].get(); }
  // Releases every down entry of the group except keep; true when one was released.
  bool ReleaseGroup(int32_t group, const rToolbarEntry* keep = nullptr);

  // Places the entries for a bar of width x height pixels. Sizes are measured again only
  // when the column width changed (last_column_width carries it between layouts). Vector
  // icons are measured with the drawing context; without one they keep their size.
  rToolbarLayout Layout(double width, double height, int32_t spacing, int32_t row_gap, double& last_column_width,
                        cRendererSurface* measure = nullptr);

private:
  std::vector<std::unique_ptr<rToolbarEntry>> mItems;
};

// The tool bar's state operations; Redraw is called where the bar must be drawn again, once
// per EndUpdate for everything changed between BeginUpdate and EndUpdate.
class cToolbarState {
public:
  std::function<void()> Redraw;

  cToolbarEntries entries;
  cAlternatives alternatives;
  rToolbarEntry* hovered = nullptr;
  rToolbarEntry* pressed = nullptr;
  // The keyboard's current entry while the bar has the focus (null without), shown in the
  // hover look.
  rToolbarEntry* keyed = nullptr;
  int32_t glow_phase = 0;
  int32_t glow_step = 10;

  rToolbarEntry* AddEntry(const std::string& hint, int32_t column, cImage* image, bool owns_images,
                          tToolbarHandler on_click, int32_t group, bool down) {
    return entries.Add(hint, column, image, owns_images, std::move(on_click), group, down);
  }
  void AddAlternative(const std::string& hint, cImage* image, bool owns_image, int32_t key) {
    alternatives.Add(hint, image, owns_image, key);
  }
  // An unknown key clears the alternative, which shows the entry's own image and hint again.
  void SetEntryAlternative(rToolbarEntry* entry, int32_t key);
  void SetEntryEnabled(rToolbarEntry* entry, bool enabled);
  // Setting down releases every other entry with the same group number, 0 included.
  void SetEntryDown(rToolbarEntry* entry, bool down);
  void ReleaseGroup(int32_t group);
  void BeginUpdate();
  void EndUpdate();

  // The mouse button went up over hovered (pressed stays until the capture ends): a grouped
  // entry toggles and releases the rest of its group, then on click fires. Released
  // elsewhere, nothing happens.
  void ReleaseOver();
  // A click released on the entry (the keyboard's Space and Return): as ReleaseOver.
  void Click(rToolbarEntry* entry);
  // The hint the control shows for the hovered entry (empty for none).
  std::string HintText() const { return HintOf(hovered); }
  std::string HintOf(const rToolbarEntry* entry) const;

  // ---- the keyboard ----
  // The entries the keyboard moves over, placed and enabled, column by column from the left
  // and top-down inside a column.
  std::vector<rToolbarEntry*> KeyEntries() const;
  // keyed := the down entry the keyboard can reach, else the first one (none without).
  void KeyStart();
  // keyed moves by steps over KeyEntries (held at the ends); KeyEnd(false) goes to the
  // first, KeyEnd(true) to the last. True when keyed changed.
  bool KeyMove(int32_t steps);
  bool KeyEnd(bool last);
  // One glow step; the phase swings between -110 and 160.
  void StepGlow();

private:
  void Changed();
  bool mUpdating = false;
  bool mChangedDuringUpdate = false;
};
