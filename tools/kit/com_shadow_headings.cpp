/*
 * Puts copy and paste tools on headings and links them to shadow groups through one shared shadow
 * clipboard. Add keeps an entry for each group, and the tools' callbacks find it by index. Copy
 * fills the clipboard and refreshes marks and paste tools; Paste writes into the group's bound
 * record, loads its controls and reports the change.
 */
#include "tools/kit/com_shadow_headings.h"

#include "controls/widgets/qln_heading.h"
#include "tools/kit/com_shadow_group.h"
#include "tools/kit/com_tool_clipboards.h"

void heading_clipboard_tools(TQLNHeading* heading, const char* copy_hint, const char* paste_hint,
                             std::function<void()> on_copy, std::function<void()> on_paste, rToolItem*& copy,
                             rToolItem*& paste) {
  copy = paste = nullptr;
  if (!heading) return;
  copy = heading->AddTool("..\\menu_copy1.png", copy_hint, [on_copy = std::move(on_copy)](TQLNHeading*) { on_copy(); });
  paste = heading->AddTool("..\\menu_paste1.png", paste_hint, [on_paste = std::move(on_paste)](TQLNHeading*) { on_paste(); });
}

void cShadowHeadings::Add(TQLNHeading* heading, cShadowGroup* group, bool paste_as_drop) {
  // The index is taken before push_back, so it is the new entry's position. Callbacks keep the
  // index rather than a pointer, as the vector may move its entries when it grows.
  const int32_t index = int32_t(mEntries.size());
  rEntry entry{heading, group, paste_as_drop, nullptr, nullptr};
  heading_clipboard_tools(heading, "Copy Shadow", "Paste Shadow", [this, index] { Copy(index); },
                          [this, index] { Paste(index); }, entry.copy, entry.paste);
  mEntries.push_back(entry);
}

void cShadowHeadings::ShowPasteEnabled() {
  for (const rEntry& entry : mEntries)
    if (entry.paste) entry.heading->SetToolEnabled(entry.paste, gShadowClipboard != nullptr);
}

void cShadowHeadings::Copy(int32_t index) {
  if (index < 0 || index >= Count()) return;
  const rShadowAttr* shadow = mEntries[size_t(index)].group->Shadow();
  if (!shadow) return;
  shadow_clipboard_copy(*shadow);
  for (int32_t i = 0; i < Count(); ++i) {
    const rEntry& entry = mEntries[size_t(i)];
    if (entry.copy) entry.heading->SetToolMarked(entry.copy, i == index);
  }
  ShowPasteEnabled();
}

void cShadowHeadings::Paste(int32_t index) {
  if (index < 0 || index >= Count()) return;
  const rEntry& entry = mEntries[size_t(index)];
  rShadowAttr* shadow = entry.group->Shadow();
  if (!shadow || !shadow_clipboard_paste(*shadow, entry.as_drop)) return;
  // Load runs under the guard, so the group's own handlers stay silent and the change has to be
  // reported here.
  entry.group->Load();
  if (OnChanged) OnChanged();
}
