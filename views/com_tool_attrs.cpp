// The attribute list: kind names, captions, the root searches and Collect. The settings
// file is com_tool_attrs_file.cpp.
#include "views/com_tool_attrs.h"

#include <utility>

#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"

namespace {

// Indexed by the eToolAttrKind codes, so the order must follow the enum. The settings file stores
// these names: after a rename, ReadSettings refuses files that hold the former one.
constexpr std::string_view cnAttrKindNames[] = {
    "NONE",          "COLOR",      "GRADIENT",    "PENWIDTH",           "TEXTSPACING",
    "USESHADOW",     "FONT",       "TEXT",        "CO_TEXT",            "CO_CUSTNUMB",
    "CO_USENUMB",    "CO_USEROUTER", "CO_AUTORESIZE_TEXT", "CO_AUTORESIZE_NUMB", "MG_ZOOM",
};

// The user attribute an element kind gives: colour commands, pen width, text spacing, and
// font, shadow and gradient elements; 0 for the others.
uint8_t user_attr_kind(uint8_t kind) {
  // is_color_command applies the same test before a value is read from or written to the entry, so
  // whatever is listed here as a colour is accepted there.
  if (draw_kind_is_color(kind)) return ATTR_COLOR;
  switch (kind) {
    case DK_PEN_WIDTH:
      return ATTR_PENWIDTH;
    case DK_TEXT_SPACING:
      return ATTR_TEXTSPACING;
    case DK_FONT:
      return ATTR_FONT;
    case DK_SHADOW:
      return ATTR_USESHADOW;
    case DK_GRADIENT:
      return ATTR_GRADIENT;
    default:
      return ATTR_NONE;
  }
}

}  // namespace

std::string_view tool_attr_kind_name(uint8_t code) {
  return code < std::size(cnAttrKindNames) ? cnAttrKindNames[code] : cnAttrKindNames[0];
}

uint8_t tool_attr_kind_from_name(std::string_view name) {
  // Starts at 1, so "NONE" ends up as ATTR_NONE just like an unknown name. ReadSettings refuses
  // both, because LoadFromFlow passes it no item of that kind.
  for (uint8_t code = 1; code < std::size(cnAttrKindNames); ++code)
    if (cnAttrKindNames[code] == name) return code;
  return ATTR_NONE;
}

bool user_attr_caption(std::string_view name, std::string& caption) {
  // Cleared before the checks, so a refused name leaves no caption from an earlier call in a
  // reused string.
  caption.clear();
  const size_t bar = name.find('_');
  if (bar == std::string_view::npos || !same_key(name.substr(0, bar), "user")) return false;
  caption.assign(name.substr(bar + 1));
  for (char& c : caption)
    if (c == '_') c = ' ';
  return true;
}

rDrawEntry* find_tool_entry(rSkinObject* root, uint8_t kind, uint8_t role, bool unnamed_only) {
  if (!root) return nullptr;
  for (cDrawEntries* list = root->FirstList(); list; list = root->NextList())
    if (rDrawEntry* entry = entry_find_deep(list, kind, role, unnamed_only)) return entry;
  return nullptr;
}

void tool_root_set_offset(rSkinObject* root, double dx, double dy) {
  if (!root) return;
  root->default_offset_x = dx;
  root->default_offset_y = dy;
}

// ---- the list ----

cToolAttrs::cToolAttrs(std::string_view settings_file, std::string_view tool_source)
    : mSettingsFile(settings_file), mToolSource(tool_source) {}

cToolAttrs::~cToolAttrs() = default;

rToolAttr& cToolAttrs::Add(uint8_t kind, std::string_view caption, bool is_switch, rDrawEntry* entry, bool state) {
  rToolAttr* attr = tRecordList<rToolAttr>::Add();
  // raise_error does not return, so attr is valid below and callers need not check the reference.
  if (!attr) raise_error(errNEnoughMem, "{cToolAttrs.Add}");
  attr->mKind = kind;
  attr->mCaption = caption;
  attr->mIsSwitch = is_switch;
  attr->mEntry = entry;
  attr->mState = state;
  return *attr;
}

void cToolAttrs::Collect(rSkinSingleRoot* root) {
  // Drops the values that live in the items alone: after a new Collect the autoresize switches are
  // on again and the custom numbering text is empty and switched off.
  Clear();
  if (!root) return;
  if (dynamic_cast<rSkinToolMagnifier*>(root)) {
    if (rDrawEntry* lens = find_tool_entry(root, DK_LENS_MERGE, ROLE_NONE, false))
      Add(ATTR_MG_ZOOM, "Magnifier Zoom", false, lens);
  } else if (dynamic_cast<rSkinToolText*>(root)) {
    rDrawEntry* text_box = find_tool_entry(root, DK_OBJECT, ROLE_TEXTBOX, false);
    // May be null. The numbering and router items are added all the same: their value is a flag of
    // the callout root, and the entry only lets apply_tool_value drop the outline's caches when
    // that flag changes.
    rDrawEntry* outline = find_tool_entry(root, DK_SHAPE_MERGE, ROLE_NONE, false);
    // The order of the Add calls is the order of entries in the settings file. A full callout
    // gives CO_TEXT, CO_AUTORESIZE_TEXT, CO_USENUMB, CO_CUSTNUMB, CO_AUTORESIZE_NUMB,
    // CO_USEROUTER; ReadSettings compares position by position, so moving one makes saved files
    // fail to match.
    if (text_box) {
      Add(ATTR_CO_TEXT, "Annotation Text", false, text_box);
      Add(ATTR_CO_AUTORESIZE_TEXT, "Autoresize Callout", true, nullptr, true);
      // Numbering is offered only beside the text it numbers.
      if (find_tool_entry(root, DK_GROUP, ROLE_NUMBERING, false))
        Add(ATTR_CO_USENUMB, "Use Numbering", true, outline, true);
    }
    if (rDrawEntry* number_box = find_tool_entry(root, DK_OBJECT, ROLE_NUMBBOX, false)) {
      Add(ATTR_CO_CUSTNUMB, "Use Custom Numbering Text", true, number_box, false);
      Add(ATTR_CO_AUTORESIZE_NUMB, "Autoresize Numbering", true, nullptr, true);
    }
    if (find_tool_entry(root, DK_GROUP, ROLE_ROUTER, false)) Add(ATTR_CO_USEROUTER, "Use Router", true, outline, true);
  } else if (auto* type_tool = dynamic_cast<rSkinToolShape*>(root); type_tool && type_tool->subtype == TYPE_TOOL_TEXT) {
    if (rDrawEntry* string = find_tool_entry(root, DK_STRING, ROLE_NONE, false))
      Add(ATTR_TEXT, "Annotation Text", false, string);
  }
  for (cDrawEntries* list = root->FirstList(); list; list = root->NextList()) CollectUserAttrs(list, 0);
}

// Goes into a group before its next sibling, so items come in depth-first order. The root's lists
// have depth 0, and a list at cnMaxGroupDepth itself is still read.
void cToolAttrs::CollectUserAttrs(cDrawEntries* list, int32_t depth) {
  // The reader makes no deeper lists; hand-made ones stop here too.
  if (!list || depth > cnMaxGroupDepth) return;
  std::string caption;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    // A group is only walked through: its own name gives no attribute, even one that starts with
    // "user_".
    if (entry->kind == DK_GROUP) {
      CollectUserAttrs(entry->Group(), depth + 1);
      continue;
    }
    const uint8_t kind = user_attr_kind(entry->kind);
    if (kind == ATTR_NONE || !user_attr_caption(entry->name, caption)) continue;
    // Definitions count only with their element: there is nothing to edit otherwise.
    if ((kind == ATTR_FONT || kind == ATTR_USESHADOW || kind == ATTR_GRADIENT) && !entry->Element()) continue;
    // Only a shadow is a switch here. Its item starts as on; the element's active flag is the
    // value that capture_tool_value reads on load and save.
    Add(kind, caption, kind == ATTR_USESHADOW, entry, kind == ATTR_USESHADOW);
  }
}

rToolAttr* cToolAttrs::FindKind(const cToolAttrs* list, uint8_t kind) {
  if (!list) return nullptr;
  for (rToolAttr* attr = list->FirstAttr(); attr; attr = list->NextAttr(attr))
    if (attr->mKind == kind) return attr;
  return nullptr;
}

// ---- the editors' binding ----

cToolRootLock::cToolRootLock(rSkinObject* root) : mRoot(root) {
  if (mRoot) mRoot->Lock();
}

// Runs also when an exception leaves the scope, so a failed write does not keep the root locked.
cToolRootLock::~cToolRootLock() {
  if (mRoot) mRoot->Unlock();
}

// Stores plain pointers without taking ownership. Collect destroys the list's items, so an editor
// must be bound again after it.
void TEditAttrBase::Bind(void* node, rToolAttr* attr, tOnChange on_change, rSkinObject* root) {
  mNode = node;
  mAttr = attr;
  mOnChange = std::move(on_change);
  mRoot = root;
}

void TEditAttrBase::NotifyChange() {
  // Calling an empty std::function throws, hence the test of the handler as well as of the
  // attribute.
  if (mAttr && mOnChange) mOnChange(mAttr);
}
