// "Copy Shadow" and "Paste Shadow" on the headings of a dialog's shadow pages, over the
// program-wide shadow clipboard: a copy marks its own tool and unmarks the others of the
// dialog and enables every paste tool; a paste loads the group again. Another dialog that
// opens later enables its paste tools from the clipboard (ShowPasteEnabled).
//
//   cShadowHeadings tools;
//   tools.OnChanged = [this] { SyncProfile(); Redraw(); };
//   tools.Add(text_heading, &text_group, false);
//   tools.Add(line_heading, &line_group, true);     // a pasted shadow becomes a drop shadow
//   tools.ShowPasteEnabled();                        // as the dialog shows
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class TQLNHeading;
class cShadowGroup;
struct rToolItem;

class cShadowHeadings {
public:
  std::function<void()> OnChanged;

  // Adds the two tools on the heading for the group. The tools may be null where the
  // images cannot be loaded; the actions still work.
  void Add(TQLNHeading* heading, cShadowGroup* group, bool paste_as_drop);
  // The paste tools are enabled exactly when the clipboard holds a shadow.
  void ShowPasteEnabled();
  // The tools' actions on the group at index (order of Add).
  void Copy(int32_t index);
  void Paste(int32_t index);

  int32_t Count() const { return int32_t(mEntries.size()); }
  rToolItem* CopyTool(int32_t index) const { return mEntries.at(size_t(index)).copy; }
  rToolItem* PasteTool(int32_t index) const { return mEntries.at(size_t(index)).paste; }

private:
  struct rEntry {
    TQLNHeading* heading;
    cShadowGroup* group;
    bool as_drop;
    rToolItem* copy;
    rToolItem* paste;
  };
  std::vector<rEntry> mEntries;
};

// Adds "Copy ..." and "Paste ..." tools to a heading with the dialogs' clipboard images.
void heading_clipboard_tools(TQLNHeading* heading, const char* copy_hint, const char* paste_hint,
                             std::function<void()> on_copy, std::function<void()> on_paste, rToolItem*& copy,
                             rToolItem*& paste);
