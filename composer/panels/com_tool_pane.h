// What the composer's "Tool" page decides without a window: which attribute editor a kind
// of attribute opens, where the tools library lies, the name "Add to Library" proposes,
// and what a switch or an editor's change does to the current tool.
//
//   if (attr_editor_class(attr->mKind) == ATTR_EDITOR_COLOR) ... open TEditAttrColor ...
//   std::string name = tool_library_proposed_name(folder, "Line", ".VectorLineTool");  // "Line3"
//   tool_attr_set_switch(*attr, root, true);   // the shadow, numbering or router switch
//   tool_attr_refresh(*attr, root);            // after an editor wrote a value
#pragma once

#include <cstdint>
#include <string>

class rSkinSingleRoot;
struct rToolAttr;

// The editor pages by attribute kind; the switches have none.
enum eAttrEditorClass : uint8_t {
  ATTR_EDITOR_NONE = 0,
  ATTR_EDITOR_COLOR,     // COLOR
  ATTR_EDITOR_GRADIENT,  // GRADIENT
  ATTR_EDITOR_VALUE,     // PENWIDTH, TEXTSPACING
  ATTR_EDITOR_FONT,      // FONT
  ATTR_EDITOR_TEXT,      // TEXT, CO_TEXT, CO_CUSTNUMB
  ATTR_EDITOR_ZOOM,      // MG_ZOOM
};
eAttrEditorClass attr_editor_class(uint8_t attr_kind);

// The tools library folder, with a final "/": path_tlib when it names an existing folder,
// else the data folder's "Tools/".
std::string tools_library_folder(const std::string& path_tlib);

// The base of a new library item's name: the name of the file the tool came from (without
// folder and extension), else the kind's caption.
std::string tool_library_base_name(const std::string& tool_source, const std::string& caption);
// base + the first n = 1, 2, 3 ... for which folder (with its final "/") holds no file of
// that name with the extension.
std::string tool_library_proposed_name(const std::string& folder, const std::string& base,
                                       const std::string& extension);

// A switch attribute takes the state: the shadow element's switch, the callout root's
// numbering or router switch (whose merged outline is drawn again), else the stored value
// alone. root may be null (only the stored value changes then).
void tool_attr_set_switch(rToolAttr& attr, rSkinSingleRoot* root, bool state);
// After an editor wrote the attribute's value into its element: the cached values that
// depend on it are dropped, so the next drawing evaluates them again (a text spacing or a
// font: its entry and every later entry of its list; a text: its element). False when the
// root holds no list with the attribute's entry.
bool tool_attr_refresh(const rToolAttr& attr, rSkinSingleRoot* root);
