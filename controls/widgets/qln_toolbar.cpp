/*
 * Holds a toolbar's entries and their alternative pictures, arranges the entries in columns and
 * carries out clicks and keyboard moves. Layout gives entries their place and marks them placed;
 * KeyEntries relies on those marks, so the keyboard reaches nothing before a layout. Changes made
 * through cToolbarState's setters end in Changed, which redraws at once or, between BeginUpdate
 * and EndUpdate, once at the end. Most of its methods first ask Contains, so a pointer that is not
 * in the list is ignored.
 */
#include "controls/widgets/qln_toolbar.h"

#include <algorithm>

#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/vector/zef_svg.h"

namespace {

bool image_usable(cImage* image) { return image != nullptr && image->IsOpened(); }

}  // namespace

rToolbarAlternative::~rToolbarAlternative() {
  if (owns_image) delete image;
}

void cAlternatives::Add(const std::string& hint, cImage* image, bool owns_image, int32_t key) {
  // An unusable image is dropped without a word and not taken over, even with owns_image set: it
  // stays the caller's.
  if (!image_usable(image)) return;
  auto item = std::make_unique<rToolbarAlternative>();
  item->key = key;
  item->image = image;
  item->owns_image = owns_image;
  item->hint = hint;
  mItems.push_back(std::move(item));
}

// With duplicate keys the one added first is found.
rToolbarAlternative* cAlternatives::Find(int32_t key) const {
  for (const auto& item : mItems)
    if (item->key == key) return item.get();
  return nullptr;
}

// The alternative is only referred to and belongs to cAlternatives, so it is not deleted here.
rToolbarEntry::~rToolbarEntry() {
  if (!owns_images) return;
  delete image;
  delete vector_icon;
}

cImage* rToolbarEntry::CurrentImage() const { return alternative != nullptr ? alternative->image : image; }

const std::string& rToolbarEntry::CurrentHint() const { return alternative != nullptr ? alternative->hint : hint; }

rToolbarEntry* cToolbarEntries::Add(const std::string& hint, int32_t column, cImage* image, bool owns_images,
                                    tToolbarHandler on_click, int32_t group, bool down) {
  // On this null answer the image has not been taken over and remains the caller's to free.
  if (!image_usable(image)) return nullptr;
  // Entries of the group that are down are lifted first, so at most the new one is down
  // afterwards.
  if (group > 0) ReleaseGroup(group);
  auto item = std::make_unique<rToolbarEntry>();
  item->hint = hint;
  item->column = column;
  item->image = image;
  item->owns_images = owns_images;
  item->on_click = std::move(on_click);
  item->group = group;
  item->down = down;
  mItems.push_back(std::move(item));
  // The entry lives in its own allocation, so this pointer stays valid while the list grows.
  return mItems.back().get();
}

// Compares addresses only and does not read through entry.
bool cToolbarEntries::Contains(const rToolbarEntry* entry) const {
  return entry != nullptr &&
         std::any_of(mItems.begin(), mItems.end(), [entry](const auto& item) { return item.get() == entry; });
}

int32_t cToolbarEntries::MaxColumn() const {
  int32_t n = 0;
  for (const auto& item : mItems) n = std::max(n, item->column);
  return n;
}

bool cToolbarEntries::ReleaseGroup(int32_t group, const rToolbarEntry* keep) {
  bool released = false;
  for (const auto& item : mItems)
    if (item.get() != keep && item->group == group && item->down) {
      item->down = false;
      released = true;
    }
  return released;
}

rToolbarLayout cToolbarEntries::Layout(double width, double height, int32_t spacing, int32_t row_gap,
                                       double& last_column_width, cRendererSurface* measure) {
  rToolbarLayout out;
  const int32_t n = MaxColumn();
  // n columns have n + 1 gaps: a width of 100 with 2 columns and a spacing of 4 gives (100 - 12) /
  // 2 = 44, and the columns start at x 4 and 52. A column number without entries still takes its
  // width.
  const double w = n > 0 ? (width - static_cast<double>(n + 1) * spacing) / n : 0.0;
  // Measured sizes depend on the column width, so they are kept only while it stays the same. The
  // caller has to hold last_column_width from one call to the next.
  const bool remeasure = !float_equal(w, last_column_width);
  for (const auto& item : mItems) {
    if (remeasure) item->measured = false;
    item->placed = false;
  }
  out.column_width = w;
  if (n > 0 && w > 2.0) {
    double x = spacing;
    double tallest = 0;
    // Columns count from 1; an entry with column 0 or less is not placed.
    for (int32_t c = 1; c <= n; ++c) {
      double y = spacing;
      double column_height = spacing;
      for (const auto& item : mItems) {
        if (item->column != c) continue;
        item->placed = true;
        item->x = x;
        item->y = y;
        if (item->vector_icon != nullptr) {
          // A vector icon can only be measured with a renderer. Without one it is placed with the
          // size it already has and stays unmeasured, so a later call can still do it.
          if (!item->measured && measure != nullptr) {
            rRectD box{};
            measure->SVGBoundsSized(item->vector_icon, box, w, 0, 0, 0);
            if (box.x2 > box.x1 && box.y2 > box.y1) {
              item->width = box.x2 - box.x1;
              item->height = box.y2 - box.y1;
              item->measured = true;
            }
          }
        } else if (!item->measured) {
          cImage* image = item->CurrentImage();
          cBitmap* bm = image != nullptr ? image->Bitmap(0) : nullptr;
          if (bm != nullptr && bm->Width() > 0 && bm->Height() > 0) {
            const double bw = bm->Width();
            const double bh = bm->Height();
            // Wider images shrink to the column in proportion (88 x 44 becomes 44 x 22 in a column
            // of 44); smaller ones are not enlarged.
            if (bw > w) {
              item->width = w;
              item->height = w * bh / bw;
            } else {
              item->width = bw;
              item->height = bh;
            }
            item->measured = true;
          }
        }
        // Images are centred: one 24 wide in a column of 44 starting at 4 lands at x 14. Vector
        // icons keep the column's left edge.
        if (item->vector_icon == nullptr) item->x = x + (w - item->width) / 2;
        y += item->height + row_gap;
        column_height = std::max(column_height, y);
      }
      tallest = std::max(tallest, column_height);
      x += w + spacing;
    }
    if (tallest > 0) {
      // A tallest column of 400 in a height of 300 gives scale 0.75. When there is room to spare
      // the scale is above 1 and scaled is false, so scale is to be read together with that flag.
      out.scale = height / tallest;
      out.scaled = height < tallest;
    }
  }
  last_column_width = w;
  return out;
}

void cToolbarState::Changed() {
  if (mUpdating) {
    mChangedDuringUpdate = true;
    return;
  }
  if (Redraw) Redraw();
}

void cToolbarState::SetEntryAlternative(rToolbarEntry* entry, int32_t key) {
  if (!entries.Contains(entry)) return;
  // An unknown key finds null, which brings back the entry's own image and hint.
  entry->alternative = alternatives.Find(key);
  Changed();
}

void cToolbarState::SetEntryEnabled(rToolbarEntry* entry, bool enabled) {
  if (!entries.Contains(entry) || entry->enabled == enabled) return;
  entry->enabled = enabled;
  // Enabling the entry again does not put it back down.
  if (!enabled) entry->down = false;
  Changed();
}

void cToolbarState::SetEntryDown(rToolbarEntry* entry, bool down) {
  if (!entries.Contains(entry) || entry->down == down) return;
  if (down) entries.ReleaseGroup(entry->group, entry);
  entry->down = down;
  Changed();
}

void cToolbarState::ReleaseGroup(int32_t group) {
  if (entries.ReleaseGroup(group)) Changed();
}

// A flag, not a count: the first EndUpdate ends the update, however many calls began it.
void cToolbarState::BeginUpdate() { mUpdating = true; }

void cToolbarState::EndUpdate() {
  // Both flags are cleared before Redraw runs, so a change made from inside it is not held back.
  const bool changed = mChangedDuringUpdate;
  mUpdating = false;
  mChangedDuringUpdate = false;
  if (changed && Redraw) Redraw();
}

void cToolbarState::ReleaseOver() {
  // A press that is released over another entry, or over none, does not click.
  if (pressed == nullptr || pressed != hovered) return;
  Click(pressed);
}

void cToolbarState::Click(rToolbarEntry* entry) {
  if (!entries.Contains(entry) || !entry->enabled) return;
  // Clicking an entry that is up puts it down and lifts the others of its group; clicking it again
  // leaves the whole group up. The handler runs last and so sees the new state.
  if (entry->group > 0) {
    entry->down = !entry->down;
    entries.ReleaseGroup(entry->group, entry);
    Changed();
  }
  if (entry->on_click) entry->on_click(entry);
}

std::string cToolbarState::HintOf(const rToolbarEntry* entry) const {
  if (entry == nullptr) return {};
  std::string text = entry->CurrentHint();
  // The note about being unavailable takes the place of the one about the menu.
  if (!entry->enabled)
    text += "\r\n(Not available now)";
  else if (entry->on_menu)
    text += "\r\n(Click triangle or Right Click for menu)";
  return text;
}

std::vector<rToolbarEntry*> cToolbarState::KeyEntries() const {
  std::vector<rToolbarEntry*> reachable;
  for (size_t i = 0; i < entries.Count(); ++i) {
    rToolbarEntry* e = entries.Item(i);
    if (e->placed && e->enabled) reachable.push_back(e);
  }
  // List order stacks a column top-down: keep it inside a column.
  std::stable_sort(reachable.begin(), reachable.end(),
                   [](const rToolbarEntry* a, const rToolbarEntry* b) { return a->column < b->column; });
  return reachable;
}

void cToolbarState::KeyStart() {
  const std::vector<rToolbarEntry*> reachable = KeyEntries();
  // Starts on the first reachable entry, unless one is down: then the first of those is taken.
  // Null when nothing can be reached.
  keyed = reachable.empty() ? nullptr : reachable.front();
  for (rToolbarEntry* e : reachable)
    if (e->down) {
      keyed = e;
      break;
    }
}

bool cToolbarState::KeyMove(int32_t steps) {
  const std::vector<rToolbarEntry*> reachable = KeyEntries();
  if (reachable.empty()) return false;
  const auto at = std::find(reachable.begin(), reachable.end(), keyed);
  // An entry that went out of reach (disabled meanwhile) starts from the first.
  const int64_t from = at == reachable.end() ? 0 : at - reachable.begin();
  // Moves stop at the ends and do not wrap: from index 3 of 5, a step of 4 lands on 4. When keyed
  // is out of reach, steps is ignored.
  const int64_t to = std::clamp<int64_t>(at == reachable.end() ? 0 : from + steps, 0, int64_t(reachable.size()) - 1);
  rToolbarEntry* was = keyed;
  keyed = reachable[size_t(to)];
  // False at an end that was already reached, so the caller can tell that nothing moved.
  return keyed != was;
}

bool cToolbarState::KeyEnd(bool last) {
  const std::vector<rToolbarEntry*> reachable = KeyEntries();
  if (reachable.empty()) return false;
  rToolbarEntry* was = keyed;
  keyed = last ? reachable.back() : reachable.front();
  return keyed != was;
}

void cToolbarState::StepGlow() {
  glow_phase += glow_step;
  // The phase goes one step past a limit and then turns: with a step of 10 it runs 150, 160, 150.
  if (glow_phase < -100 || glow_phase > 150) glow_step = -glow_step;
}
