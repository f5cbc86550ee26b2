// The designer's property pages meet whatever a tool file holds: any bytes are read as the
// list of a callout tool, and every element with a page (groups searched too) gets it,
// shown (and listed, for the pages over a list of entries) over a page host of this target
// that answers every question Yes, then every field's own text applied back, a text of the
// input applied to each field, every switch and option clicked, the list pages' commands
// run over their rows (moves, the path's conversions and copy, new entries of each kind),
// the outline drawn for the conversion to curves, and the page closed, which applies what
// is left pending. The number pages' spin edits are set to their ends and between, each
// written, after which the numbers written lie in their ranges. Nothing crashes or hangs,
// the root's lock is released and its circle flag off at the end of each step, and showing
// a page writes only what the pages may write on show (the defaults of
// allowed_show_writes); every other element reads back as it was.
// The style commands that keep their bytes inline first take the typed line's first two raw
// bytes, so that their pages meet codes past their tables (the file reader never makes
// them): showing keeps those bytes, and a composition past the list stays as it was through
// the close.
// An image's crop dialog is drawn, dragged and applied.
// Groups first take a schema of the list id and role of the typed line's first two raw bytes,
// so that their add menus meet any rules; every item of the menu is picked. Groups are
// compared by their whole block: showing writes only the radius "0" of an upright-hours
// group that has none. An embedded file's "Load" takes the typed line as a file's bytes,
// and its pass phrase is the typed line.
// The masked-text objects first take bytes of the typed line as their alignment, digit style
// and first scale (NaN, or a midpoint out of its range), and the box's memo is typed too.
// Seeds reach: TEditObjText::TEditObjText TEditObjPath::TEditObjPath TEditEach::FormShow
// Seeds reach: TEditEachInEx::FormShow TEditObjDigits::FormShow TEditObjEvent::FormShow TEditObjEmbedd::LoadClicked
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>

#include <QPlainTextEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_each.h"
#include "designer/pages/edit_obj_embedd.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_obj_matrix.h"
#include "designer/pages/edit_obj_path.h"
#include "designer/pages/edit_object_bbox.h"
#include "designer/pages/edit_object_router.h"
#include "designer/pages/form_edit_crop.h"
#include "designer/pages/property_pages.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_pen.h"
#include "elements/kinds/com_skins_shadow.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/geometry/zef_path.h"
#include "fuzz/fuzz_startup.h"
#include "fuzz/fuzz_temporary.h"
#include "platform/zef_platform_print.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

// Answers every question Yes (else OK) and shows nothing.
class cQuietHost : public iPageHost {
public:
  void InsertElement(cDrawEntries*, uint8_t, uint8_t) override {}
  QWidget* DialogOwner() override { return nullptr; }
  rAppCommons& Settings() override { return settings; }
  std::unique_ptr<QWidget> WaitBalloon(int32_t, int32_t, std::string_view) override { return nullptr; }
  std::unique_ptr<QWidget> WaitWindow(std::string_view) override { return nullptr; }
  int32_t Message(const rMessageBoxOptions& options) override {
    return (options.buttons & DLG_BIT_YES) != 0 ? DLG_RESULT_YES : DLG_RESULT_OK;
  }
  // The file of the typed bytes, in the target's own folder.
  std::string AskFileName(const rFileQuestion&) override { return file; }
  rAppCommons settings;
  std::string file;
};

// A callout tool whose lock counts how deep it is held.
class cFuzzTool : public rSkinToolText {
public:
  void Lock() override {
    rSkinToolText::Lock();
    ++depth;
  }
  void Unlock() override {
    --depth;
    rSkinToolText::Unlock();
  }
  int32_t depth = 0;
};

constexpr int32_t cnMostPages = 48;

std::string element_text(const rDrawEntry& entry) {
  rElementRoutines* element = entry.Element();
  if (!element) return {};
  cWriteFlow flow;
  flow.Rewrite();
  element->Write(flow, entry, "");
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!text.empty() && flow.Seek(0)) flow.Read(text.data(), int32_t(text.size()));
  return text;
}

// A group's whole block as the document keeps it; empty for any other entry.
std::string group_text(const rDrawEntry& entry) {
  const cDrawEntries* group = entry.Group();
  if (!group) return {};
  cWriteFlow flow;
  flow.Rewrite();
  group->Write(flow, entry.name, "foreach", "", entry.role, true);
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!text.empty() && flow.Seek(0)) flow.Read(text.data(), int32_t(text.size()));
  return text;
}

// What showing the page may write: the empty values of a gradient's box, while it is on,
// become the expression "0"; a partial circle's missing start and sweep become "0" and
// "90"; a rectangle's missing corner values, while its corners are individual, "0"; a
// dash's missing start "0".
void allowed_show_writes(rSkinObject* root, cDrawEntries* list, rDrawEntry& entry) {
  if (rObjCircle* circle = circle_of_entry(&entry); circle && circle->partial) {
    if (!circle->HasStart()) circle->SetStart("0", root, list);
    if (!circle->HasSweep()) circle->SetSweep("90", root, list);
  }
  if (rObjRectangle* rectangle = rectangle_of_entry(&entry); rectangle && rectangle->indc) {
    for (uint8_t corner = 0; corner < 8; ++corner)
      if (!rectangle->HasCorner(corner)) rectangle->SetCorner(corner, "0", root, list);
  }
  if (rObjPenDash* dash = pen_dash_of_entry(&entry)) {
    std::string start;
    dash->StartValue().AsText(start);
    if (start.empty()) dash->SetStart("0", root, list);
  }
  if (rObject* object = entry.kind == DK_OBJECT ? object_of_entry(&entry) : nullptr) {
    // The object pages make an empty position "0"; the box, the router and the alarm their
    // other values; the time digits take the system's locale (told, so kept by the document).
    std::vector<ePlace> places = {PLACE_X, PLACE_Y, PLACE_ANGLE};
    if (entry.role == ROLE_ROUTER || entry.role == ROLE_ROUTING) places = {PLACE_WIDTH, PLACE_HEIGHT};
    if (entry.role == ROLE_ROUTER) places.push_back(PLACE_ANGLE);
    if (entry.role == ROLE_SHAPEBOX || entry.role == ROLE_TEXTBOX || entry.role == ROLE_NUMBBOX ||
        entry.role == ROLE_THUMBBOX)
      places = {PLACE_X, PLACE_Y, PLACE_WIDTH, PLACE_HEIGHT, PLACE_ANGLE};
    for (ePlace place : places) {
      std::string text;
      object->box.Value(place).AsText(text);
      if (text.empty()) object->box.Set(place, "0", root, list);
    }
    if (entry.role == ROLE_ROUTER) {
      if (!object->length) object->SetLength("0", root, list);
      if (!object->space) object->SetSpace("0", root, list);
    }
    if (entry.role == ROLE_ALARM) {
      std::string text;
      if (object->space) object->space->AsText(text);
      if (text.empty()) object->SetSpace("0", root, list);
    }
    if (entry.role == ROLE_DIGITS && object->lang.empty()) {
      std::string language, country, variant;
      locale_default_to_system(language, country, variant);
      object->SetLocale(language, country, variant);
    }
  }
  // The text page makes an empty place "0", as it draws.
  if (rObjString* string = entry.kind == DK_STRING ? string_of_entry(&entry) : nullptr) {
    for (ePlace place : {PLACE_X, PLACE_Y, PLACE_ANGLE}) {
      std::string text;
      string->box.Value(place).AsText(text);
      if (text.empty()) string->box.Set(place, "0", root, list);
    }
  }
  // The SVG page makes an empty rotation "0", as it draws.
  if (auto* svg = svg_of_entry(&entry)) {
    std::string angle;
    svg->box.Value(PLACE_ANGLE).AsText(angle);
    if (angle.empty()) svg->box.Set(PLACE_ANGLE, "0", root, list);
  }
  // So does the picture page.
  if (rObjImage* image = image_of_entry(&entry)) {
    std::string angle;
    image->box.Value(PLACE_ANGLE).AsText(angle);
    if (angle.empty()) image->box.Set(PLACE_ANGLE, "0", root, list);
  }
  if (cDrawEntries* group = entry.Group(); group && entry.role == ROLE_N360) {
    std::string text;
    if (group->radius) group->radius->AsText(text);
    if (text.empty()) group->SetRadius("0", root, list);
  }
  rObjGradient* gradient = entry.kind == DK_GRADIENT ? gradient_of_entry(&entry) : nullptr;
  if (!gradient || !gradient->gbox) return;
  for (ePlace place : {PLACE_X, PLACE_Y, PLACE_WIDTH, PLACE_HEIGHT}) {
    std::string text;
    gradient->box.Value(place).AsText(text);
    if (text.empty()) gradient->box.Set(place, "0", root, list);
  }
}

// The crop dialog of an image meets its margins and box as the file has them: both scenes
// drawn, the frame dragged by the typed bytes and applied with the size.
void use_crop(TEditObjBase& page, cFuzzTool& tool, const std::string& typed) {
  TFormEditCrop dialog(nullptr, false, page);
  dialog.resize(300, 200);
  (void)dialog.grab();
  TCropScene& scene = dialog.CropScene();
  for (size_t i = 0; i + 2 < typed.size() && i < 12; i += 3) {
    const rCropFrame frame = scene.Frame();
    scene.SetFrame(crop_drag(uint8_t(typed[i] % 5), frame, scene.SourceWidth(), scene.SourceHeight(),
                             crop_aspect(frame), (typed[i + 1] - 80) * 7.5, (typed[i + 2] - 80) * 7.5));
    scene.SetFrame(crop_step(uint8_t(typed[i] % 5), scene.Frame(), scene.SourceWidth(), scene.SourceHeight(), 1));
  }
  (void)dialog.grab();
  if (tool.depth != 0) fault();
  dialog.CropSize()->setChecked(true);
  dialog.ApplyClicked();
  if (tool.depth != 0) fault();
}

// The commands of a page over a list of entries, row by row (a few rows), then the path's
// conversions, its copy and a new entry of each kind.
void use_list_page(TEditObjListBase& page) {
  page.RebuildList();
  TPageEntryList& list = page.EntryList();
  for (int32_t row = 1; row <= std::min(list.EntryCount() + 1, 6); ++row) {
    list.SelectRow(row);
    page.MoveDown();
    page.MoveUp();
    page.RedrawTick();
  }
  if (auto* path = dynamic_cast<TEditObjPath*>(&page)) {
    path->ApplyTransformations();
    int32_t answer = 0;
    path->ConvertArcs(answer, affine_identity());
    path->ReloadAll();
    path->CopyAsSvg();
    path->SelectNext();
    path->RefreshCurrent();
    for (uint8_t kind = PATH_MOVETO; kind <= PATH_CLOSE; ++kind) path->AddEntry(kind, kind % 2 == 0);
    path->ApplyTransformations();
    path->DeleteEntry();
  }
  if (auto* matrix = dynamic_cast<TEditObjMatrix*>(&page)) {
    matrix->Copy();
    for (uint8_t kind = MATRIX_TRANSLATE; kind <= MATRIX_SKEW; ++kind) matrix->AddOp(kind, kind % 2 == 0);
    matrix->Paste();
    matrix->DeleteOp();
  }
}

bool within(double number, double minimum, double maximum) { return number >= minimum && number <= maximum; }

// The numbers the number pages write, each in its spin edit's range (a switch that kept a
// size's controls off leaves that size as it was).
bool numbers_within(const rDrawEntry& entry) {
  switch (entry.kind) {
    case DK_PEN_WIDTH: return within(entry.value.number, 0, 999);
    case DK_TEXT_SPACING: return within(entry.value.number, 0, 99);
    case DK_MASTER_ALPHA: return within(entry.value.number, 0, 1);
    default: break;
  }
  const rElementRoutines* element = entry.Element();
  if (const auto* font = dynamic_cast<const rObjFont*>(element)) return within(font->size, 0, 999);
  if (const auto* shadow = dynamic_cast<const rObjShadow*>(element))
    return within(shadow->distance, 0, 999) && (shadow->effect != 1 || within(shadow->blur, 0, 99));
  if (const auto* arrows = dynamic_cast<const rObjPenArrows*>(element))
    return (!arrows->use_begin || within(arrows->begin_size, 10, 999)) &&
           (!arrows->use_final || within(arrows->final_size, 10, 999));
  if (const auto* merge = dynamic_cast<const rObjShapeMerge*>(element))
    return merge->kind != MERGE_MAGNLENS || within(merge->dzoom, 100, 2000);
  return true;
}

// Every spin edit the user can reach set to its maximum, its minimum and between, each
// written; false when a number written left its range.
bool use_number_spins(TEditObjBase& page, const rDrawEntry& entry) {
  bool moved = false;
  for (QDoubleSpinBox* spin : page.findChildren<QDoubleSpinBox*>()) {
    if (!spin->isVisible() || !spin->isEnabled()) continue;
    moved = true;
    for (double number : {spin->maximum(), spin->minimum(), (spin->minimum() * 2 + spin->maximum()) / 3}) {
      spin->setValue(number);
      page.FlushPending();
    }
  }
  return !moved || numbers_within(entry);
}

bool keeps_inline_bytes(uint8_t kind) {
  switch (kind) {
    case DK_PEN_JOIN:
    case DK_PEN_CAP:
    case DK_FILL_RULE:
    case DK_TEXT_ALIGN:
    case DK_TEXT_MODE:
    case DK_MASTER_COMPOSITION:
      return true;
    default:
      return false;
  }
}

void use_page(cFuzzTool& tool, cDrawEntries* list, rDrawEntry& entry, cQuietHost& host, const std::string& typed,
              const std::string& raw, int32_t& pages) {
  std::unique_ptr<TEditObjBase> page = property_page_create(&entry, list, host);
  if (!page) return;
  ++pages;
  const bool inline_bytes = keeps_inline_bytes(entry.kind);
  if (inline_bytes)
    for (size_t i = 0; i < 2 && i < raw.size(); ++i) entry.value.keywords[i] = uint8_t(raw[i]);
  const uint8_t bytes[2] = {entry.value.keywords[0], entry.value.keywords[1]};
  if (rObject* object = entry.kind == DK_OBJECT ? object_of_entry(&entry) : nullptr; object && raw.size() >= 3) {
    object->align = uint8_t(raw[0]);
    object->style = uint8_t(raw[1]);
    object->scx = (raw[2] & 1) != 0 ? NAN : int8_t(raw[2]) / 10.0;
  }
  if (cDrawEntries* group = entry.Group(); group && raw.size() >= 2)
    group->schema = draw_list_schema(uint8_t(raw[0]), uint8_t(raw[1]));
  page->Attach(&entry, &tool, list, &entry, [](rSkinObject*, cDrawEntries*, rDrawEntry*) {},
               [](rSkinObject*, cDrawEntries*, rDrawEntry*) {});
  allowed_show_writes(&tool, list, entry);
  const std::string before = element_text(entry) + group_text(entry);
  const std::string name = entry.name;
  page->show();
  // The first listing of a list page, which its timer runs 50 ms later.
  auto* listed = dynamic_cast<TEditObjListBase*>(page.get());
  if (listed) listed->RebuildList();
  if (element_text(entry) + group_text(entry) != before || entry.name != name || tool.depth != 0) fault();
  if (inline_bytes && (entry.value.keywords[0] != bytes[0] || entry.value.keywords[1] != bytes[1])) fault();

  if (!use_number_spins(*page, entry) || tool.depth != 0) fault();
  for (const auto& field : page->ValueFields()) {
    field->MarkPending();
    page->FlushPending();
    field->Edit()->setText(QString::fromLatin1(typed.data(), int(typed.size())));
    field->MarkPending();
  }
  page->FlushPending();
  if (auto* group = dynamic_cast<TEditEachBase*>(page.get()))
    for (uint8_t submenu = 0; submenu < 7; ++submenu)
      for (QAction* action : group->AddPanel().Submenu(submenu)->actions()) action->trigger();
  if (auto* embedded = dynamic_cast<TEditObjEmbedd*>(page.get()))
    embedded->EncPsw()->setText(QString::fromLatin1(typed.data(), int(typed.size())));
  if (TPageNameField* name_field = page->NameField()) page->ApplyElementName(*name_field, false);
  for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->isEnabled()) button->click();
  if (tool.depth != 0) fault();
  if (listed) use_list_page(*listed);
  if (tool.depth != 0) fault();
  if (auto* box = dynamic_cast<TEditObjectBBox*>(page.get())) {
    box->MemoText()->setPlainText(QString::fromLatin1(typed.data(), int(typed.size())).replace('|', '\n'));
    box->ApplyMemo();
    box->FitToText();
  }
  if (auto* router = dynamic_cast<TEditObjectRouter*>(page.get())) {
    router->TrackMP()->setValue(raw.empty() ? -3 : int8_t(raw[0]));
    router->Delayed().Tick();
  }
  if (tool.depth != 0) fault();
  build_outline_path(*page, &entry, list);
  if (tool.depth != 0 || tool.circles_as_paths != 0) fault();
  if (image_of_entry(&entry)) use_crop(*page, tool, typed);
  property_page_close(page);
  if (tool.depth != 0) fault();
  // The list is never stepped here, so a mode it could not select is never written.
  if (entry.kind == DK_MASTER_COMPOSITION && bytes[0] > 28 && entry.value.keywords[0] != bytes[0]) fault();
}

void use_list(cFuzzTool& tool, cDrawEntries* list, cQuietHost& host, const std::string& typed,
              const std::string& raw, int32_t& pages, int32_t depth) {
  if (!list || depth > cnMaxGroupDepth) return;
  for (rDrawEntry* entry = list->FirstEntry(); entry && pages < cnMostPages; entry = entry->Next()) {
    use_page(tool, list, *entry, host, typed, raw, pages);
    use_list(tool, entry->Group(), host, typed, raw, pages, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a runtime folder Qt makes one in the temporary folder and leaves it there.
    if (!getenv("XDG_RUNTIME_DIR")) {
      const std::string runtime = zef_fuzz::temporary_folder("designer_pages_fuzz_") + "runtime";
      mkdir(runtime.c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    zef_fuzz::start_with_test_fonts();
    static int argc = 1;
    static char name[] = "designer_pages";
    static char* argv[] = {name, nullptr};
    auto* made = new QApplication(argc, argv);
    platform_ui_startup();
    return made;
  }();
  (void)application;
  if (size > 65536) return 0;
  // The last line is what is typed into each field; the rest is the tool's list.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.rfind('\n');
  // A character the pinned faces lack sends Qt's line edit to a fallback face, whose
  // fontconfig pattern Qt keeps and never frees (a leak of Qt's). Typed texts are printable
  // ASCII; the pages show the tool's own texts too (a value's text that does not parse, a
  // name), so the tool's control characters and the code page's five unused bytes, which
  // no face draws, become "?". The tool reader meets every byte in its own target.
  std::string entries = cut == std::string::npos ? input : input.substr(0, cut);
  for (char& c : entries) {
    const uint8_t b = uint8_t(c);
    const bool drawn = (b >= 0x20 && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) ||
                       b == '\t' || b == '\r' || b == '\n';
    if (!drawn) c = '?';
  }
  const std::string raw = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  std::string typed = raw;
  for (char& c : typed) c = char(0x20 + uint8_t(c) % 95);
  const std::string text = "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~[tooltext<group>]" +
                           entries + "~]\r\n~\\\\\r\n";
  cFuzzTool tool;
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !tool.LoadFromFlow(&flow)) return 0;
  cQuietHost host;
  host.settings.path_embe = zef_fuzz::temporary_folder("designer_pages_fuzz_");
  host.file = host.settings.path_embe + "typed.bin";
  std::ofstream(host.file, std::ios::binary | std::ios::trunc) << raw;
  int32_t pages = 0;
  use_list(tool, tool.List(), host, typed, raw, pages, 0);
  return 0;
}
