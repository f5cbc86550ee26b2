// The tool settings file: the values of an attribute list written from the tool, read back,
// matched item by item against the list and applied to the tool.
#include <memory>
#include <string>
#include <vector>

#include "controls/jobs/qln_commons_names.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_shadow.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/system/zef_platform_file_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_record_fields.h"
#include "views/com_tool_attrs.h"

namespace {

// Where a settings walk stops: the file is then not applied.
[[noreturn]] void settings_stop(std::string_view reason) { raise_error(errRunTime, reason); }

// A font's style set: "none" or the list of member names; a value of any other form is
// refused.
struct rAttrStyleKind {
  static void Write(std::string& line, sTextStyle style) { line += text_style_to_name(style); }
  static bool Read(const rTCProperty& property, sTextStyle& style) {
    if (property.value.kind == TCV_LIST) {
      style = text_style_from_token(&property);
      return true;
    }
    std::string text;
    if (!tblocks_property_text(&property, text) || !same_key(text, "none")) return false;
    style = 0;
    return true;
  }
};

// An attribute's own gradient: a copy has its own, none against one is unequal.
struct rAttrGradientKind {
  static void Copy(std::unique_ptr<rGradient>& target, const std::unique_ptr<rGradient>& source) {
    target.reset(source ? source->Clone() : nullptr);
  }
  static bool Equal(const std::unique_ptr<rGradient>& a, const std::unique_ptr<rGradient>& b) {
    return a && b ? a->Equals(b.get()) : a == b;
  }
};

// ~{font <face="Arial";size=20.00;attr=[TEXT_BOLD]>}: attr only when a style is set.
constexpr tRecordField<rToolAttr> cnAttrFontKeys[] = {
    field_text<&rToolAttr::mText>("face=").Tagged("{font face}"),
    field_decimals<&rToolAttr::mValue, 2>(";size=").Tagged("{font size}"),
    field_of<&rToolAttr::mFontAttr, rAttrStyleKind>(";attr=").OmittedWhenEmpty().Tagged("{font attr}"),
};

// ~{text <text="Hello";lang=en;cntr=US;vrnt="";align=ALIGN_LEFT;use=no>}: "use" for the
// custom numbering text only. The locale codes go bare where they are words; an empty one
// is written "", which reads back as empty where a bare "vrnt=" would not read at all.
constexpr tRecordField<rToolAttr> cnAttrTextKeys[] = {
    field_text<&rToolAttr::mText>("text=").Tagged("{text text}"),
    field_word<&rToolAttr::mLang>(";lang=").Tagged("{text lang}"),
    field_word<&rToolAttr::mCntr>(";cntr=").Tagged("{text cntr}"),
    field_word<&rToolAttr::mVrnt>(";vrnt=").Tagged("{text vrnt}"),
    field_named<&rToolAttr::mAlign, align_to_name, align_from_name>(";align=").Tagged("{text align}"),
    field_flag<&rToolAttr::mState>(";use=").Tagged("{text use}"),
};
// The keys of a tool's text (a string element, the text box): all but "use".
constexpr tRecordFields<rToolAttr> cnAttrToolTextKeys = tRecordFields<rToolAttr>(cnAttrTextKeys).first(5);
// The keys the numbering box keeps: its locale and alignment.
constexpr tRecordFields<rToolAttr> cnAttrNumberBoxKeys = tRecordFields<rToolAttr>(cnAttrTextKeys).subspan(1, 4);

// The values of an attribute, as the file carries them.
constexpr tRecordField<rToolAttr> cnAttrValueFields[] = {
    field_unkeyed<&rToolAttr::mState>(),
    field_unkeyed<&rToolAttr::mText>(),
    field_unkeyed<&rToolAttr::mLang>(),
    field_unkeyed<&rToolAttr::mCntr>(),
    field_unkeyed<&rToolAttr::mVrnt>(),
    field_unkeyed<&rToolAttr::mColor>(),
    field_unkeyed<&rToolAttr::mGradient, rAttrGradientKind>(),
    field_unkeyed<&rToolAttr::mValue, tDecimalsKind<4>>(),
    field_unkeyed<&rToolAttr::mZoom>(),
    field_unkeyed<&rToolAttr::mFontAttr>(),
    field_unkeyed<&rToolAttr::mAlign>(),
};

// ---- the elements an attribute names ----

bool is_color_command(const rDrawEntry* entry) { return entry && draw_kind_is_color(entry->kind); }

bool is_number_command(const rDrawEntry* entry, uint8_t attr_kind) {
  return entry && ((attr_kind == ATTR_PENWIDTH && entry->kind == DK_PEN_WIDTH) ||
                   (attr_kind == ATTR_TEXTSPACING && entry->kind == DK_TEXT_SPACING));
}

template <class T>
T* element_as(const rDrawEntry* entry, uint8_t kind) {
  return entry && entry->kind == kind ? dynamic_cast<T*>(entry->Element()) : nullptr;
}

// The locale codes and alignment of a string or a text object.
template <class TText>
void take_text_codes(rToolAttr& values, const TText& text) {
  values.mLang = text.lang;
  values.mCntr = text.cntr;
  values.mVrnt = text.vrnt;
  values.mAlign = text.align;
}

// The tool's current value of the attribute, over what values holds; an entry that holds
// no such element leaves values as they are. Gradients are written and compared where
// they stand, never copied here; the list's own switches have no value in the tool.
void capture_tool_value(rToolAttr& values) {
  const rDrawEntry* entry = values.mEntry;
  switch (values.mKind) {
    case ATTR_COLOR:
      if (is_color_command(entry)) values.mColor = entry->value.color;
      break;
    case ATTR_PENWIDTH:
    case ATTR_TEXTSPACING:
      if (is_number_command(entry, values.mKind)) values.mValue = entry->value.number;
      break;
    case ATTR_USESHADOW:
      if (auto* shadow = element_as<rObjShadow>(entry, DK_SHADOW)) values.mState = shadow->active != 0;
      break;
    case ATTR_FONT:
      if (auto* font = element_as<rObjFont>(entry, DK_FONT)) {
        values.mText = font->face;
        values.mValue = font->size;
        values.mFontAttr = font->attr;
      }
      break;
    case ATTR_TEXT:
      if (rObjString* string = string_of_entry(entry)) {
        values.mText = string->text;
        take_text_codes(values, *string);
      }
      break;
    case ATTR_CO_TEXT:
    case ATTR_CO_CUSTNUMB:
      if (rObject* object = object_of_entry(entry)) {
        if (values.mKind == ATTR_CO_TEXT) values.mText = object->mask;
        take_text_codes(values, *object);
      }
      break;
    case ATTR_MG_ZOOM:
      if (auto* lens = element_as<rObjShapeMerge>(entry, DK_LENS_MERGE)) values.mZoom = lens->dzoom;
      break;
    default:
      break;
  }
}

// What the item holds, with the tool's current value over it.
void current_values(const rToolAttr& item, rToolAttr& values) {
  values.mKind = item.mKind;
  values.mEntry = item.mEntry;
  record_copy(values, item, cnAttrValueFields);
  capture_tool_value(values);
}

// The switch of a callout root an attribute names; null for any other.
uint8_t* callout_switch(rSkinSingleRoot* root, uint8_t kind) {
  auto* callout = dynamic_cast<rSkinToolText*>(root);
  if (!callout) return nullptr;
  if (kind == ATTR_CO_USENUMB) return &callout->show_numbering;
  if (kind == ATTR_CO_USEROUTER) return &callout->show_router;
  return nullptr;
}

// Puts the loaded values into the tool; true when a tool value differed from them. The
// gradient goes to the element (the values give it up).
bool apply_tool_value(rToolAttr& values, rSkinSingleRoot* root) {
  rDrawEntry* entry = values.mEntry;
  rToolAttr now;
  now.mKind = values.mKind;
  now.mEntry = entry;
  capture_tool_value(now);
  bool differed = false;
  switch (values.mKind) {
    case ATTR_COLOR:
      if (!is_color_command(entry)) break;
      differed = entry->value.color != values.mColor;
      entry->value.color = values.mColor;
      break;
    case ATTR_GRADIENT:
      if (rObjGradient* element = gradient_of_entry(entry)) {
        differed = !rAttrGradientKind::Equal(element->gradient, values.mGradient);
        element->gradient = std::move(values.mGradient);
      }
      break;
    case ATTR_PENWIDTH:
    case ATTR_TEXTSPACING:
      if (!is_number_command(entry, values.mKind)) break;
      differed = !float_equal(entry->value.number, values.mValue);
      entry->value.number = values.mValue;
      break;
    case ATTR_USESHADOW:
      if (auto* shadow = element_as<rObjShadow>(entry, DK_SHADOW)) {
        differed = now.mState != values.mState;
        shadow->active = values.mState ? 1 : 0;
      }
      break;
    case ATTR_FONT:
      if (auto* font = element_as<rObjFont>(entry, DK_FONT)) {
        differed = !record_equal(now, values, cnAttrFontKeys);
        font->face = values.mText;
        font->size = values.mValue;
        font->attr = values.mFontAttr;
      }
      break;
    case ATTR_TEXT:
      if (rObjString* string = string_of_entry(entry)) {
        differed = !record_equal(now, values, cnAttrToolTextKeys);
        string->SetText(values.mText);
        string->SetLocale(values.mLang, values.mCntr, values.mVrnt);
        string->align = values.mAlign;
      }
      break;
    case ATTR_CO_TEXT:
    case ATTR_CO_CUSTNUMB:
      if (rObject* object = object_of_entry(entry)) {
        const bool text = values.mKind == ATTR_CO_TEXT;
        differed = !record_equal(now, values, text ? cnAttrToolTextKeys : cnAttrNumberBoxKeys);
        if (text) object->mask = values.mText;
        object->SetLocale(values.mLang, values.mCntr, values.mVrnt);
        object->align = values.mAlign;
        object->Invalidate();
      }
      break;
    case ATTR_CO_USENUMB:
    case ATTR_CO_USEROUTER:
      if (uint8_t* shown = callout_switch(root, values.mKind)) {
        differed = (*shown != 0) != values.mState;
        *shown = values.mState ? 1 : 0;
        // The merged outline was built with the groups the switches showed.
        if (differed)
          if (auto* outline = element_as<rObjShapeMerge>(entry, DK_SHAPE_MERGE)) outline->DropCaches();
      }
      break;
    case ATTR_MG_ZOOM:
      if (auto* lens = element_as<rObjShapeMerge>(entry, DK_LENS_MERGE)) {
        differed = lens->dzoom != values.mZoom;
        lens->dzoom = values.mZoom;
      }
      break;
    default:
      break;
  }
  return differed;
}

// Sets a gradient's image key for the time it is written.
class rRefnScope {
public:
  rRefnScope(rGradient& gradient, int32_t key) : mGradient(gradient), mSaved(gradient.refn) { gradient.refn = key; }
  ~rRefnScope() { mGradient.refn = mSaved; }
  rRefnScope(const rRefnScope&) = delete;
  rRefnScope& operator=(const rRefnScope&) = delete;

private:
  rGradient& mGradient;
  int32_t mSaved;
};

// ---- reading ----

enum eSettingsState : uint8_t { SETTINGS_OUTSIDE, SETTINGS_SECTION, SETTINGS_ENTRY, SETTINGS_VALUE };

struct rSettingsWalk {
  uint8_t state = SETTINGS_OUTSIDE;
  rTCMatch section{};
  rTCMatch list{};
  size_t cursor = 0;  // the item whose entry comes next; the count when past the last
  bool complete = false;
};

}  // namespace

void cToolAttrs::ReadSettings(const rTCToken* token, cXFile& container, rSkinSingleRoot* root, rToolAttr* values,
                              size_t count, bool& stored_changed) {
  rSettingsWalk walk;
  const bool callout = dynamic_cast<rSkinToolText*>(root) != nullptr;

  // The value the cursor's item expects: stops unless it is of one of the kinds.
  auto expect = [&](std::initializer_list<uint8_t> kinds) -> rToolAttr& {
    for (uint8_t kind : kinds)
      if (values[walk.cursor].mKind == kind) return values[walk.cursor];
    settings_stop("{value of another kind}");
  };
  auto value_taken = [&] {
    ++walk.cursor;
    walk.state = SETTINGS_ENTRY;
  };

  auto property = [&](const rTCProperty& p) {
    if (p.variable) return;
    const std::string_view name = p.name;
    std::string text;
    switch (walk.state) {
      case SETTINGS_SECTION:
        if (zodizero_names_same(name, "toolsrc")) {
          // A recorded name, compared as names are: not a file looked up.
          if (!tblocks_property_text(&p, text) || !same_key(text, mToolSource)) settings_stop("{toolsrc}");
        } else if (zodizero_names_same(name, "changed")) {
          if (!tblocks_property_boolean(&p, stored_changed)) settings_stop("{changed}");
        }
        return;
      case SETTINGS_ENTRY:
        if (!zodizero_names_same(name, "entry")) return;
        if (walk.cursor >= count) settings_stop("{more entries than attributes}");
        if (!tblocks_property_text(&p, text) || tool_attr_kind_from_name(text) != values[walk.cursor].mKind)
          settings_stop("{entry of another kind}");
        walk.state = SETTINGS_VALUE;
        return;
      case SETTINGS_VALUE:
        if (zodizero_names_same(name, "color")) {
          if (!tblocks_property_color(&p, expect({ATTR_COLOR}).mColor)) settings_stop("{color}");
        } else if (zodizero_names_same(name, "gradient")) {
          expect({ATTR_GRADIENT}).mGradient.reset();
        } else if (zodizero_names_same(name, "value")) {
          if (!tblocks_property_float(&p, expect({ATTR_PENWIDTH, ATTR_TEXTSPACING}).mValue)) settings_stop("{value}");
        } else if (zodizero_names_same(name, "state")) {
          rToolAttr& v = expect({ATTR_USESHADOW, ATTR_CO_USENUMB, ATTR_CO_USEROUTER, ATTR_CO_AUTORESIZE_TEXT,
                                 ATTR_CO_AUTORESIZE_NUMB});
          if ((v.mKind == ATTR_CO_USENUMB || v.mKind == ATTR_CO_USEROUTER) && !callout) settings_stop("{state}");
          if (!tblocks_property_boolean(&p, v.mState)) settings_stop("{state}");
        } else if (zodizero_names_same(name, "zoom")) {
          if (!tblocks_property_integer(&p, expect({ATTR_MG_ZOOM}).mZoom)) settings_stop("{zoom}");
        } else {
          return;
        }
        value_taken();
        return;
      default:
        return;
    }
  };

  for (; token; token = token ? token->next : nullptr) {
    if (token->type == TCT_PROPERTIES) {
      if (token->properties)
        for (const rTCProperty* p = token->properties->First(); p; p = p->next) property(*p);
      continue;
    }
    switch (walk.state) {
      case SETTINGS_OUTSIDE:
        if (tblocks_section_match(token, "tool", "settings", &walk.section)) walk.state = SETTINGS_SECTION;
        break;
      case SETTINGS_SECTION:
        if (tblocks_closes(token, &walk.section)) {
          if (!walk.complete) settings_stop("{fewer entries than attributes}");
          return;
        }
        if (tblocks_structure_match(token, "settings", "", &walk.list)) walk.state = SETTINGS_ENTRY;
        break;
      case SETTINGS_ENTRY:
      case SETTINGS_VALUE:
        if (tblocks_closes(token, &walk.list)) {
          walk.complete = walk.state == SETTINGS_ENTRY && walk.cursor >= count;
          walk.state = SETTINGS_SECTION;
          break;
        }
        if (walk.state != SETTINGS_VALUE) break;
        if (tblocks_structure_match(token, "gradient", "grad", nullptr)) {
          rToolAttr& v = expect({ATTR_GRADIENT});
          auto gradient = std::make_unique<rGradient>();
          // The picture comes from the container alone: the file is outside input, and
          // bmpfn would name any file of the disk.
          gradient->file_loading = false;
          if (!gradient->Read(token, "grad")) settings_stop("{gradient}");
          if (gradient->refn > 0) {
            cBitmap* bitmap = container.ReadImage(gradient->refn, true);
            if (!bitmap) settings_stop("{gradient image}");
            gradient->bitmap_cache.reset(bitmap);
          }
          v.mGradient = std::move(gradient);
          value_taken();
        } else if (tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), "font", "", nullptr)) {
          rToolAttr& v = expect({ATTR_FONT});
          const cTCProperties* keys = token->metadata->kind == TCM_PROPERTIES ? token->metadata->properties : nullptr;
          if (!record_read_properties(v, cnAttrFontKeys, keys).empty()) settings_stop("{font}");
          value_taken();
        } else if (tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), "text", "", nullptr)) {
          rToolAttr& v = expect({ATTR_TEXT, ATTR_CO_TEXT, ATTR_CO_CUSTNUMB});
          const cTCProperties* keys = token->metadata->kind == TCM_PROPERTIES ? token->metadata->properties : nullptr;
          if (!record_read_properties(v, cnAttrTextKeys, keys).empty()) settings_stop("{text}");
          value_taken();
        }
        break;
      default:
        break;
    }
  }
  if (!walk.complete) settings_stop(walk.state == SETTINGS_OUTSIDE ? "{no settings section}" : "{unfinished}");
}

bool cToolAttrs::Load(rSkinSingleRoot* root, bool changed_before) {
  cFileFlow file(mSettingsFile, cnFileModeRead);
  if (!file.Open()) {
    mFailure = errRunTime;
    mFailureTag = "{open}";
    return false;
  }
  return LoadFromFlow(&file, root, changed_before);
}

bool cToolAttrs::LoadFromFlow(cFlow* flow, rSkinSingleRoot* root, bool changed_before) {
  mFailure = 0;
  mFailureTag.clear();
  return zef_guarded_code(mFailure, mFailureTag, false, [&] {
    cXFile container;
    if (!flow || !container.OpenRead(flow, cnSignature)) settings_stop("{cXFile.OpenRead}");
    cWriteFlow* document = container.ReadDocument(false);
    if (!document) settings_stop("{cXFile.ReadDocument}");
    cParserZodiZero parser;
    if (!parser.Open(document)) settings_stop("{cParserZodiZero.Open}");
    // From here on the document was read: whatever the walk finds, the flag is the caller's.
    mChanged = changed_before;

    // Each item's values start as the tool holds them, so that a key a file leaves out
    // keeps the tool's value.
    std::vector<rToolAttr*> items;
    for (rToolAttr* item = FirstAttr(); item; item = NextAttr(item))
      if (item->mKind != ATTR_NONE) items.push_back(item);
    std::vector<rToolAttr> values(items.size());
    for (size_t i = 0; i < items.size(); ++i) current_values(*items[i], values[i]);

    bool stored_changed = false;
    ReadSettings(parser.First(), container, root, values.data(), values.size(), stored_changed);

    bool differed = false;
    for (size_t i = 0; i < items.size(); ++i) {
      if (apply_tool_value(values[i], root)) differed = true;
      record_copy(*items[i], values[i], cnAttrValueFields);
    }
    if (stored_changed || differed) mChanged = true;
    return true;
  });
}

// ---- writing ----

void cToolAttrs::WriteDocument(cWriteFlow& document, cXFile& container) {
  rDate date{};
  rTime time{};
  datetime_now(date, time);
  zodizero_write_header(document, "Annotation tool settings", date, time);
  zodizero_write_section_start(document, "tool", "settings");
  if (!mToolSource.empty()) document.WriteLine("  ~<toolsrc=" + zodizero_quoted(mToolSource) + ">");
  document.WriteLine("  ~<changed=" + bool_to_text(mChanged, BOOL_YES_NO) + ">");
  document.WriteLine("");
  document.WriteLine("  ~[settings]");
  std::string line;
  for (rToolAttr* item = FirstAttr(); item; item = NextAttr(item)) {
    if (item->mKind == ATTR_NONE) continue;
    rToolAttr values;
    current_values(*item, values);
    document.WriteLine("");
    document.WriteLine("    ~<entry=" + std::string(tool_attr_kind_name(item->mKind)) + ">");
    switch (item->mKind) {
      case ATTR_COLOR:
        document.WriteLine("    ~<color=" + color_to_text(values.mColor) + ">");
        break;
      case ATTR_GRADIENT: {
        rObjGradient* element = gradient_of_entry(item->mEntry);
        rGradient* gradient = element ? element->Gradient() : values.mGradient.get();
        if (!gradient) {
          document.WriteLine("    ~<gradient=NONE>");
          break;
        }
        // A bitmap gradient's picture goes into the container; the block names its key.
        int32_t key = 0;
        if (gradient->bitmap_cache) {
          key = container.AddImage(gradient->bitmap_cache.get());
          if (key == 0) settings_stop("{cXFile.AddImage}");
        }
        rRefnScope keyed(*gradient, key);
        gradient->Write(document, "    ", "grad", "");
        break;
      }
      case ATTR_PENWIDTH:
      case ATTR_TEXTSPACING:
        document.WriteLine("    ~<value=" + float_to_text(4, 0, 0, values.mValue) + ">");
        break;
      case ATTR_USESHADOW:
      case ATTR_CO_USENUMB:
      case ATTR_CO_USEROUTER:
      case ATTR_CO_AUTORESIZE_TEXT:
      case ATTR_CO_AUTORESIZE_NUMB:
        document.WriteLine("    ~<state=" + bool_to_text(values.mState, BOOL_YES_NO) + ">");
        break;
      case ATTR_FONT:
        line = "    ~{font <";
        record_write_keys(values, cnAttrFontKeys, line);
        document.WriteLine(line + ">}");
        break;
      case ATTR_TEXT:
      case ATTR_CO_TEXT:
      case ATTR_CO_CUSTNUMB:
        line = "    ~{text <";
        record_write_keys(values, item->mKind == ATTR_CO_CUSTNUMB ? tRecordFields<rToolAttr>(cnAttrTextKeys)
                                                                   : cnAttrToolTextKeys,
                          line);
        document.WriteLine(line + ">}");
        break;
      case ATTR_MG_ZOOM:
        document.WriteLine("    ~<zoom=" + int_to_text(0, 0, values.mZoom) + ">");
        break;
      default:
        break;
    }
  }
  document.WriteLine("");
  document.WriteLine("  ~]");
  document.WriteLine("");
  zodizero_write_section_end(document);
}

bool cToolAttrs::SaveToFlow(cFlow* flow) {
  mFailure = 0;
  mFailureTag.clear();
  return zef_guarded_code(mFailure, mFailureTag, false, [&] {
    // The document outlives the container, which reads it when it closes.
    cWriteFlow document;
    cXFile container;
    if (!document.Rewrite()) settings_stop("{cWriteFlow.Rewrite}");
    if (!flow || !container.OpenWrite(flow, cnSignature)) settings_stop("{cXFile.OpenWrite}");
    WriteDocument(document, container);
    if (!container.AddDocument(&document, true)) settings_stop("{cXFile.AddDocument}");
    if (!container.Close()) settings_stop("{cXFile.Close}");
    return true;
  });
}

bool cToolAttrs::Save() {
  mFailure = 0;
  mFailureTag.clear();
  // A temporary file beside the settings file takes the container and replaces the file
  // only when complete: a failure on the way leaves the user's previous values and no
  // temporary file.
  if (mSettingsFile.empty()) {
    mFailure = errRunTime;
    mFailureTag = "{no settings file}";
    return false;
  }
  cFileFlow file(mSettingsFile, cnFileModeReadWrite);
  if (!file.RewriteTemporary()) {
    mFailure = errRunTime;
    mFailureTag = "{RewriteTemporary}";
    return false;
  }
  if (!SaveToFlow(&file)) return false;
  if (!file.Commit()) {
    mFailure = errRunTime;
    mFailureTag = "{Commit}";
    return false;
  }
  return true;
}
