// The editable attributes of the current vector tool and the tool settings file that keeps
// the user's values of them between runs.
//
// A tool's list holds a few fixed attributes that follow from the kind of its root (the
// callout's text, numbering and router switches, the text tool's text, the magnifier's
// zoom) and one attribute for every element whose name starts with "user_" (a colour, a
// gradient, a pen width ...). Values live in the tool's elements, which the editors change
// through the attribute's entry; a few switches live in the attribute alone.
//
//   cToolAttrs attrs(data_folder + "/Callout.settings", library_path);
//   attrs.Collect(root);                   // the list, from the tool as it is
//   attrs.Load(root, changed_before);      // the user's values, when the file fits exactly
//   ... the user edits ...
//   attrs.Save();                          // the tool's current values
//
// The settings file is a container whose document lists one entry per attribute, in list
// order; a file written for another version of the tool (other attributes, another order,
// another tool source) is never applied, not even in part:
//
//   ~\tool@settings\                           (the section)
//     ~<toolsrc="/home/u/Tools/Callout.VectorCalloutTool">
//     ~<changed=no>
//     ~[settings]
//       ~<entry=COLOR>
//       ~<color=[255,0,0,255]>
//       ~<entry=FONT>
//       ~{font <face="Arial";size=20.00;attr=[TEXT_BOLD]>}
//     ~]
//   ~\\                                         (its end)
//
// Saving writes a temporary file beside the settings file and puts it in its place once
// complete, so a failed save keeps the user's previous values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_gradient.h"
#include "elements/model/com_skins_records.h"
#include "framework/render/text/zef_font.h"

class cDrawEntries;
class cFlow;
class cWriteFlow;
class cXFile;
class rSkinObject;
class rSkinSingleRoot;
struct rDrawEntry;
struct rTCToken;

// The kinds of attributes, with the names the settings file writes.
enum eToolAttrKind : uint8_t {
  ATTR_NONE = 0,
  ATTR_COLOR = 1,                // a colour command's colour (pen, fill, shadow, text, SVG)
  ATTR_GRADIENT = 2,             // a gradient element's gradient, or none
  ATTR_PENWIDTH = 3,             // a pen-width command's number
  ATTR_TEXTSPACING = 4,          // a text-spacing command's number
  ATTR_USESHADOW = 5,            // a shadow element's on switch
  ATTR_FONT = 6,                 // a font element's face, size and style
  ATTR_TEXT = 7,                 // a text tool's string: text, locale, alignment
  ATTR_CO_TEXT = 8,              // the callout's TEXTBOX object: its text, locale, alignment
  ATTR_CO_CUSTNUMB = 9,          // switch and numbering text here; locale, alignment: NUMBBOX
  ATTR_CO_USENUMB = 10,          // the callout root's numbering switch
  ATTR_CO_USEROUTER = 11,        // the callout root's router switch
  ATTR_CO_AUTORESIZE_TEXT = 12,  // here only (the callout view reads it)
  ATTR_CO_AUTORESIZE_NUMB = 13,  // here only
  ATTR_MG_ZOOM = 14,             // the magnifier lens's zoom in percent
};

// "COLOR" ... "MG_ZOOM"; "NONE" for any other code.
std::string_view tool_attr_kind_name(uint8_t code);
// The code of a name, compared exactly (case matters); 0 for any other name.
uint8_t tool_attr_kind_from_name(std::string_view name);

// Whether an element's name marks a user attribute, with the caption it shows: the part
// before the first "_", trailing blanks removed, must be "user" in any case; what follows
// is the caption, each "_" a blank. "user_Line_Color" -> "Line Color", "USER_" -> "".
bool user_attr_caption(std::string_view name, std::string& caption);

// The first entry of the element kind and role in the root's lists (first, then next), each
// searched depth first as entry_find_deep does: role 0 matches only entries without a role,
// unnamed_only only entries without a name. Null when none.
rDrawEntry* find_tool_entry(rSkinObject* root, uint8_t kind, uint8_t role, bool unnamed_only);
// The translation the root's drawing starts with (its default offset).
void tool_root_set_offset(rSkinObject* root, double dx, double dy);

// One attribute (the list keeps the link to the next one before it). Collect sets the
// kind, caption, switch flag, entry and a switch's state;
// Load fills the values from the text on. Afterwards the attribute tree keeps each
// switch's state here and the text editor the custom numbering text; every other value is
// read and written in the tool through the entry.
struct rToolAttr {
  uint8_t mKind = ATTR_NONE;
  std::string mCaption;
  bool mIsSwitch = false;
  rDrawEntry* mEntry = nullptr;  // the entry whose element holds the value; not owned
  bool mState = false;           // a switch's value; CO_CUSTNUMB: the custom text is used
  std::string mText, mLang, mCntr, mVrnt;
  uint32_t mColor = 0;
  std::unique_ptr<rGradient> mGradient;
  double mValue = 0;
  int32_t mZoom = 0;
  sTextStyle mFontAttr = 0;
  uint8_t mAlign = 0;  // eAlign
};

// The attribute list of one tool, with its settings file. Items stay where they are while
// they are in the list; the list owns them, not the entries they name.
class cToolAttrs : public tRecordList<rToolAttr> {
  ZEF_KIND(cToolAttrs, cArray)

public:
  // The container signature of settings files.
  static constexpr std::string_view cnSignature = "~{ZodiZero <format=\"Pictavon Tool Settings\";version=1.0>}";

  cToolAttrs(std::string_view settings_file, std::string_view tool_source);
  ~cToolAttrs() override;

  rToolAttr* FirstAttr() const { return FirstRecord(); }
  rToolAttr* NextAttr(const rToolAttr* item) const { return NextRecord(item); }

  // A new item at the end; raises 203 when memory is short.
  rToolAttr& Add(uint8_t kind, std::string_view caption, bool is_switch, rDrawEntry* entry, bool state = false);
  // Empties the list and fills it from the root: the fixed attributes of its kind, then the
  // user attributes in walk order. A null root leaves it empty.
  void Collect(rSkinSingleRoot* root);
  // Reads the settings file and, when it matches the list exactly, applies its values to
  // the tool. False without a change to anything when the file cannot be read as a settings
  // document; false after mChanged took changed_before when it does not match. On success
  // mChanged is changed_before, or true when the file says so or a value differed.
  bool Load(rSkinSingleRoot* root, bool changed_before);
  // The same from an opened flow holding a settings container.
  bool LoadFromFlow(cFlow* flow, rSkinSingleRoot* root, bool changed_before);
  // Writes the settings file from the tool's current values; false on any failure, the
  // previous file then as it was.
  bool Save();
  // The same into an opened, empty, writable and readable flow.
  bool SaveToFlow(cFlow* flow);

  // The first item of the kind; null when none (or for a null list).
  static rToolAttr* FindKind(const cToolAttrs* list, uint8_t kind);

  // Why the last Load or Save failed: 0 and "" after a success.
  int32_t LastFailure() const { return mFailure; }
  const std::string& LastFailureTag() const { return mFailureTag; }

  std::string mSettingsFile;
  std::string mToolSource;  // may be empty
  bool mChanged = false;    // the user changed this tool's settings

private:
  void CollectUserAttrs(cDrawEntries* list, int32_t depth);
  // The walk of the document from its first token: the values of the count items of a kind
  // (in list order, their kinds in values) read into values. Returns when the file held
  // exactly those items; raises 294 with the reason where it stops.
  void ReadSettings(const rTCToken* first, cXFile& container, rSkinSingleRoot* root, rToolAttr* values,
                    size_t count, bool& stored_changed);
  void WriteDocument(cWriteFlow& document, cXFile& container);

  int32_t mFailure = 0;
  std::string mFailureTag;
};

// Holds a tool root's lock while it lives: the canvas and the tool preview may draw the root
// on a render thread, so whoever writes its elements (or reads them for a save) holds it. A
// null root holds nothing. Never held across a change handler, which renders.
class cToolRootLock {
public:
  explicit cToolRootLock(rSkinObject* root);
  ~cToolRootLock();
  cToolRootLock(const cToolRootLock&) = delete;
  cToolRootLock& operator=(const cToolRootLock&) = delete;

private:
  rSkinObject* mRoot;
};

// What an attribute editor knows of the attribute it edits: the tree node it belongs to (a
// handle the tree gives), the attribute, the handler it calls after a change it made to
// the tool, and the tool's root, whose lock it holds while it writes. The editors' windows
// derive from it.
class TEditAttrBase {
public:
  using tOnChange = std::function<void(rToolAttr* attr)>;

  virtual ~TEditAttrBase() = default;

  // root may be null (an attribute of no drawn tool: nothing to lock).
  void Bind(void* node, rToolAttr* attr, tOnChange on_change, rSkinObject* root = nullptr);
  // Calls the handler with the attribute, when both are there; an editor calls it only when
  // a value really changed.
  void NotifyChange();

  void* mNode = nullptr;
  rToolAttr* mAttr = nullptr;
  tOnChange mOnChange;
  rSkinObject* mRoot = nullptr;
};
