// The tool roots: the one-list document, its section, its slots and the tools' drawing.
#include "elements/files/com_skins_root.h"

#include <exception>
#include <mutex>

#include "controls/jobs/qln_lock.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/model/com_skins_copy.h"
#include "elements/walk/com_skins_draw.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

constexpr uint32_t cnMergeInk = 0x01FFFFFFu;  // white at alpha 1: the merge pass's pen and fill

rLibraryType library_type(std::string_view caption, std::string_view extension, std::string_view header) {
  return {std::string(caption), std::string(extension), std::string(header)};
}

rBranchCaptions branch_captions(std::string_view caption) {
  return {std::string(caption), std::string(caption) + " Branch", " Add to the end of " + std::string(caption) +
                                                                     " Branch "};
}

// The first entry of the kind, at any role, each group searched where it stands.
rDrawEntry* first_of_kind(const cDrawEntries* list, uint8_t kind) {
  // Searches depth first in list order: an entry is tested before its group's members, and those
  // before the next entry. A null list, as a missing group gives, ends the recursion.
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next()) {
    if (entry->kind == kind) return entry;
    if (rDrawEntry* found = first_of_kind(entry->Group(), kind)) return found;
  }
  return nullptr;
}

// Runs the body, holding the root's lock when asked; an error inside ends it quietly.
template <class F>
void guarded_pass(rSkinObject& root, bool take_lock, F&& body) {
  // Unlock comes after the catch block, so a body that ends with a standard exception still
  // releases the lock. Both ends test the same flag: a caller that passes false looks after the
  // locking itself.
  if (take_lock) root.Lock();
  try {
    body();
  } catch (const std::exception&) {
    // A drawing pass reports nothing: the pass ends where it failed.
  }
  if (take_lock) root.Unlock();
}

}  // namespace

// ---- rSkinSingleRoot ----

rSkinSingleRoot::rSkinSingleRoot() : mLock(std::make_unique<TMutexLock>()) {
  // During this constructor a derived Reset cannot be reached, so each tool's constructor calls
  // its own Reset once more to get its size.
  rSkinObject::Reset();
  DeclareNeutralOffset();
}

rSkinSingleRoot::~rSkinSingleRoot() = default;

// The size, the initialize mark and IsElements are written even when the list is left out, because
// Read refuses a section without scdx, scdy and initialize.
void rSkinSingleRoot::Write(cWriteFlow& flow, std::string_view indentation, bool write_all) {
  const std::string in(indentation);
  flow.WriteLine(in + "~<minver = 1 > 2010 (R1)");
  flow.WriteLine(in + "~<scdx = " + float_to_text(4, 0, 0, width) + " >");
  flow.WriteLine(in + "~<scdy = " + float_to_text(4, 0, 0, height) + " >");
  flow.WriteLine(in + "~{initialize}");
  flow.WriteLine(in + "~<IsElements = " + bool_to_text(is_elements != 0, BOOL_YES_NO) + ">");
  // An unselected list is left out unless write_all is set. Reading such a text back gives a root
  // with an empty list.
  if (mList && (mList->selected || write_all)) mList->Write(flow, "", section_word, indentation, ROLE_NONE, write_all);
}

bool rSkinSingleRoot::Read(const rTCToken*& cursor) {
  rTCMatch match;
  // Returns before anything is changed, so a section with other words leaves the root and the
  // cursor's caller free to try something else.
  if (!tblocks_section_match(cursor, type_word, name_word, &match)) return false;
  try {
    // Starts from a fresh list, so reading into a used root replaces its entries and does not add
    // to them.
    mList = std::make_unique<cDrawEntries>(nullptr, list_id, ROLE_NONE);
    bool scdx = false, scdy = false, initialize = false;
    // Walks the tokens up to the one that closes the matched section and leaves the cursor there.
    // Tokens that fit no branch are skipped, the properties may come in any order, and of a
    // repeated one the last readable value counts.
    for (cursor = cursor->next; cursor && !tblocks_closes(cursor, &match); cursor = cursor->next) {
      const rTCProperty* property = nullptr;
      double number = 0;
      bool flag = false;
      if (tblocks_property_find(cursor, "scdx", property)) {
        // A number that cannot be read leaves scdx false, so the section fails at the end and does
        // not carry on with the old width.
        if (tblocks_property_float(property, number)) {
          width = number;
          scdx = true;
        }
      } else if (tblocks_property_find(cursor, "scdy", property)) {
        if (tblocks_property_float(property, number)) {
          height = number;
          scdy = true;
        }
      } else if (tblocks_entry_match(cursor, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), "initialize", "", nullptr)) {
        initialize = true;
      } else if (tblocks_property_find(cursor, "IsElements", property)) {
        if (tblocks_property_boolean(property, flag)) is_elements = flag ? 1 : 0;
      } else if (tblocks_structure_match(cursor, section_word, "", nullptr)) {
        if (!mList) mList = std::make_unique<cDrawEntries>(nullptr, list_id, ROLE_NONE);
        if (!ReadTree(cursor, section_word, mList.get())) raise_error(errRunTime, "");
        // ReadTree moves the cursor and may leave it null at the end of the text; without this
        // break the loop would go on to cursor->next.
        if (!cursor) break;
      }
    }
    // Both sizes and the initialize mark are required. IsElements and the list section are
    // optional.
    if (!scdx || !scdy || !initialize) raise_error(errRunTime, "");
    AfterRead();
    return true;
  } catch (const std::exception& e) {
    // The error is logged in this root, where cLoadSkin picks it up through LogText for its own
    // message.
    log_exception(&e, this);
    return false;
  }
}

bool rSkinSingleRoot::NewLists() {
  // Reset is virtual, so the tool's own size comes back as well: a text tool returns to 250 by
  // 350.
  Reset();
  mList = std::make_unique<cDrawEntries>(nullptr, list_id, ROLE_NONE);
  return true;
}

bool rSkinSingleRoot::LoadFromFlow(cFlow* flow) {
  try {
    return section_read_from_flow(flow, this, type_word, name_word);
  } catch (const std::exception& e) {
    log_exception(&e, this);
    return false;
  }
}

std::unique_ptr<rSkinObject> rSkinSingleRoot::Clone(std::string& error) {
  // The copy goes through text, so it carries what the root writes. State that is not written has
  // to be copied by the derived class, as rSkinToolText::Clone does.
  return root_copy_by_text(*this, type_word, name_word, error);
}

void rSkinSingleRoot::Lock() {
  if (mLock) mLock->Lock();
}

void rSkinSingleRoot::Unlock() {
  if (mLock) mLock->Unlock();
}

// True means that the caller may go on and must call Unlock later. A root without a mutex always
// grants it.
bool rSkinSingleRoot::TryLock() { return !mLock || mLock->try_lock(); }

cDrawEntries* rSkinSingleRoot::FirstList() {
  // The walk's position is kept in the root and not in the caller, so two walks over the lists of
  // one root share it.
  current_list = mList.get();
  current_list_id = list_id;
  return current_list;
}

cDrawEntries* rSkinSingleRoot::NextList() {
  // There is one list, so a loop of FirstList and NextList runs once at most. After a complete
  // walk current_list is null.
  current_list = nullptr;
  return nullptr;
}

cDrawEntries* rSkinSingleRoot::ListById(uint8_t id) { return id == list_id ? mList.get() : nullptr; }

cDrawEntries* rSkinSingleRoot::ListByIndex(int32_t index) { return index == 1 ? ListById(list_id) : nullptr; }

rBranchCaptions rSkinSingleRoot::BranchCaptions(uint8_t id) { return id == list_id ? Captions() : rBranchCaptions{}; }

bool rSkinSingleRoot::ReplaceList(uint8_t id, cDrawEntries* list) {
  // On false nothing was taken over and the list still belongs to the caller. On true the root
  // owns it.
  if (!list || id != list_id) return false;
  // Needed before the reset: resetting the pointer to the list it already holds would delete that
  // list and keep a dangling pointer.
  if (list == mList.get()) return true;
  mList.reset(list);
  return true;
}

bool rSkinSingleRoot::NewList(uint8_t id) {
  // Call this only once another root owns the former list, for instance through its ReplaceList.
  // The list is released here without being deleted, so it needs an owner elsewhere.
  if (id != list_id) return false;
  (void)mList.release();  // the caller handed the former list to another root
  mList = std::make_unique<cDrawEntries>(nullptr, list_id, ROLE_NONE);
  return true;
}

uint8_t rSkinSingleRoot::FirstLibraryType(rLibraryType& type) {
  // Stores the id just returned, which is list_id, so that NextLibraryType knows the single type
  // has been given out.
  mLibraryState = LibraryType(1, type);
  return mLibraryState;
}

uint8_t rSkinSingleRoot::NextLibraryType(rLibraryType&) {
  // Turns the state to 0, the end mark, and leaves the caller's type as it was.
  if (mLibraryState == list_id) mLibraryState = 0;
  return mLibraryState;
}

uint8_t rSkinSingleRoot::LibraryType(int32_t index, rLibraryType& type) {
  if (index != 1) {
    type = {};
    return 0;
  }
  type = Library();
  return list_id;
}

rElementRoutines* rSkinSingleRoot::ThumbnailBox() {
  // Looked up anew on each call; a document without an entry of this role gives null, and the save
  // then takes the whole document for the thumbnail.
  rDrawEntry* entry = object_find_by_role(mList.get(), ROLE_THUMBBOX);
  return entry ? entry->Element() : nullptr;
}

void rSkinSingleRoot::PrepareToolDrawing(cRendererSurface* target, cFont* with_font, const double* displacements,
                                         const uint8_t* enabling, int32_t level, int32_t limit, bool take_lock,
                                         uint8_t hit_mode) {
  guarded_pass(*this, take_lock, [&] {
    root_prepare_drawing(this, target, with_font, displacements, enabling, level, limit, hit_mode);
  });
}

void rSkinSingleRoot::DrawBounds() {
  if (!surface) return;
  surface->NoFill();
  surface->SetLineWidth(surface->UserLength(0.8));
  surface->ClearDashes(false);
  const double dash = surface->UserLength(10);
  surface->AddDash(dash, dash);
  surface->SetLineColor(0xFF0000FFu);
  surface->Rectangle(nullptr, 0, 0, width, height);
}

void rSkinSingleRoot::PrepareStyles() {
  // Uses the surface without a test. Draw has checked it before DrawTool gets here, and a new
  // caller has to do the same.
  surface->ResetStyles();
  surface->SetPixelZoom(1);
  surface->SetFont(font);
}

void rSkinSingleRoot::Draw(bool take_lock, bool draw_all) {
  // Comes before the early return, so that the records of the last drawing are cleared even when
  // this one draws nothing.
  if (hit_recording) clear_hit_tests(this, mList.get());
  if (!mList || !surface || (!mList->selected && !draw_all)) return;
  // DrawTool is virtual: the text tool puts its merge pass in front, the other tools use the plain
  // drawing below.
  guarded_pass(*this, take_lock, [&] { DrawTool(draw_all); });
}

void rSkinSingleRoot::DrawTool(bool draw_all) {
  // An id of 0 means that no tool class has set its kind, and there is no role filter to draw
  // with.
  if (list_id == 0) return;
  ResetTransform();
  PrepareStyles();
  draw_display_list(this, mList.get(), tool_role_filter(list_id), draw_all);
}

// ---- the text tool ----

rSkinToolText::rSkinToolText() {
  // list_id chooses the list and the role filter. The three words are written into the file and
  // matched on reading, so changing one makes files written before unreadable to this class.
  list_id = TOOL_TEXT;
  type_word = "tool";
  name_word = "text";
  section_word = "tooltext";
  Reset();
}

void rSkinToolText::Reset() {
  rSkinSingleRoot::Reset();
  width = 250;
  height = 350;
}

std::unique_ptr<rSkinObject> rSkinToolText::NewInstance() const { return std::make_unique<rSkinToolText>(); }

std::unique_ptr<rSkinObject> rSkinToolText::Clone(std::string& error) {
  std::unique_ptr<rSkinObject> copy = rSkinSingleRoot::Clone(error);
  // The cast gives null for a failed copy, which is then returned as it is, with the reason in
  // error.
  if (auto* tool = dynamic_cast<rSkinToolText*>(copy.get())) {
    tool->show_numbering = show_numbering;
    tool->show_router = show_router;
  }
  return copy;
}

bool rSkinToolText::Property(int32_t id) {
  if (id == TOOL_PROPERTY_NUMBERING) return show_numbering != 0;
  if (id == TOOL_PROPERTY_ROUTER) return show_router != 0;
  return false;
}

rBranchCaptions rSkinToolText::Captions() const { return branch_captions("Callout Tool"); }

rLibraryType rSkinToolText::Library() const {
  return library_type("Callout Tools", ".VectorLib-ToolCallout",
                      "~{ZodiZero <format=\"VectorLib\";type=\"Callout Tools\";version=1.0>}");
}

// Draws in two steps: a merge pass over the parts that form one outline, then the ordinary display
// list. Without a merge element, or with no parts chosen in it, only the second step runs.
void rSkinToolText::DrawTool(bool draw_all) {
  cDrawEntries* list = List();
  ResetTransform();
  PrepareStyles();
  rDrawEntry* entry = first_of_kind(list, DK_SHAPE_MERGE);
  auto* merge = entry ? dynamic_cast<rObjShapeMerge*>(entry->Element()) : nullptr;
  // Clears the marks of the previous drawing before the merge pass sets new ones; old marks would
  // otherwise still stand when the display list is drawn.
  clear_drawn_marks(this, list);
  if (merge && merge->parts != 0) {
    // The ink has alpha 1 of 255, so where the pass paints on the surface itself, on drawings that
    // record nothing, it leaves next to nothing to see.
    surface->SetLineColor(cnMergeInk);
    surface->SetFillColor(cnMergeInk);
    // The parts are recorded once and kept merged until the element drops its caches (a
    // change of the parts); the pass still runs on every drawing to mark what it merged.
    // Recording on every drawing would grow the group with each paint.
    const bool record = merge->Merged() == nullptr;
    if (record) {
      // Empties what the element still holds, so that the recording starts with a clean group and
      // not on top of earlier parts.
      merge->DropCaches();
      surface->BeginRecording(&merge->Group(), false, true);
    }
    // The masks keep the router and the shape apart from the remaining parts. merge->parts is
    // already a mask of role bits, so it joins ROLE_NONE without role_bit.
    draw_merge_pass(this, list, role_bit(ROLE_NONE) | merge->parts, role_bit(ROLE_ROUTER), role_bit(ROLE_SHAPE),
                    draw_all);
    ResetTransform();
    if (record) surface->EndRecording();
    // The merge ink is still set as pen and fill; without this the display list would begin with
    // it.
    PrepareStyles();
  }
  draw_display_list(this, list, tool_role_filter(TOOL_TEXT), draw_all);
}

// ---- the magnifier ----

rSkinToolMagnifier::rSkinToolMagnifier() {
  list_id = TOOL_MAGNIFIER;
  type_word = "tool";
  name_word = "magnifier";
  section_word = "toolmagnifier";
  Reset();
}

void rSkinToolMagnifier::Reset() {
  rSkinSingleRoot::Reset();
  width = 350;
  height = 350;
}

std::unique_ptr<rSkinObject> rSkinToolMagnifier::NewInstance() const {
  return std::make_unique<rSkinToolMagnifier>();
}

// Every magnifier has a router, so this is a fixed answer and does not look at the document.
bool rSkinToolMagnifier::Property(int32_t id) { return id == TOOL_PROPERTY_ROUTER; }

rBranchCaptions rSkinToolMagnifier::Captions() const { return branch_captions("Magnifier Tool"); }

rLibraryType rSkinToolMagnifier::Library() const {
  return library_type("Magnifier Tools", ".VectorLib-ToolMagnifier",
                      "~{ZodiZero <format=\"VectorLib\";type=\"Magnifier Tools\";version=1.0>}");
}

// ---- the type tools ----

rSkinToolShape::rSkinToolShape(uint8_t kind) : subtype(kind) {
  list_id = TOOL_TYPE;
  type_word = "tool";
  name_word = "type";
  section_word = "tooltype";
  Reset();
}

void rSkinToolShape::Reset() {
  rSkinSingleRoot::Reset();
  width = 350;
  height = 350;
}

// The subtype is handed on, because it decides the captions and the Property answers and is not
// given by the words "tool" and "type".
std::unique_ptr<rSkinObject> rSkinToolShape::NewInstance() const { return std::make_unique<rSkinToolShape>(subtype); }

bool rSkinToolShape::Property(int32_t id) {
  if (id != TOOL_PROPERTY_SHAPE) return false;
  if (subtype == TYPE_TOOL_ELLIPSE) {
    // For an ellipse tool the answer tells whether its circle entry is a true circle: the entry
    // must exist and its ellipse flag be off. A document without one answers false.
    rDrawEntry* entry = entry_find_deep(List(), DK_CIRCLE, ROLE_NONE, false);
    const auto* circle = entry ? dynamic_cast<const rObjCircle*>(entry->Element()) : nullptr;
    return circle && !circle->ellipse;
  }
  if (subtype == TYPE_TOOL_SHAPE) {
    rDrawEntry* entry = object_find_by_role(List(), ROLE_SHAPEBOX);
    rObjectArea area;
    // For a shape tool the answer is the onpath flag of the shape box. A missing entry, element or
    // area gives false, and so do the other subtypes below.
    return entry && entry->Element() && entry->Element()->ObjectArea(area) && area.onpath;
  }
  return false;
}

rBranchCaptions rSkinToolShape::Captions() const {
  switch (subtype) {
    case TYPE_TOOL_LINE:
      return branch_captions("Line Tool");
    case TYPE_TOOL_ELLIPSE:
      return branch_captions("Ellipse Tool");
    case TYPE_TOOL_RECTANGLE:
      return branch_captions("Rectangle Tool");
    case TYPE_TOOL_SHAPE:
      return branch_captions("Shape Tool");
    case TYPE_TOOL_TEXT:
      return branch_captions("Text Tool");
    default:
      return branch_captions("Type Tool");
  }
}

rLibraryType rSkinToolShape::Library() const {
  return library_type("Type Tools", ".VectorLib-ToolType",
                      "~{ZodiZero <format=\"VectorLib\";type=\"Type Tools\";version=1.0>}");
}

// ---- helpers ----

sDrawRoles tool_role_filter(uint8_t id) {
  // Each role is one bit, and a display list drawing takes the roles in the mask. ROLE_SHAPE is
  // missing from the text tool's mask, as its DrawTool hands that role to the merge pass. An
  // unknown id gives 0, a mask with no role in it.
  switch (id) {
    case TOOL_TEXT:
      return role_bit(ROLE_NONE) | role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_NUMBERING) | role_bit(ROLE_ROUTER) |
             role_bit(ROLE_SKIPSECTION);
    case TOOL_MAGNIFIER:
      return role_bit(ROLE_NONE) | role_bit(ROLE_SAMPLER) | role_bit(ROLE_DISPLAY) | role_bit(ROLE_ROUTER) |
             role_bit(ROLE_SKIPSECTION);
    case TOOL_TYPE:
      return role_bit(ROLE_NONE) | role_bit(ROLE_SKIPSECTION);
    default:
      return 0;
  }
}

std::unique_ptr<rSkinSingleRoot> tool_root_create(uint8_t kind, uint8_t subtype) {
  // The subtype matters to the type tool alone and is not checked: an unlisted one still gives a
  // root, captioned "Type Tool". An unknown kind gives null, which cLoadSkin turns into its code
  // 5b error.
  switch (kind) {
    case TOOL_TEXT:
      return std::make_unique<rSkinToolText>();
    case TOOL_MAGNIFIER:
      return std::make_unique<rSkinToolMagnifier>();
    case TOOL_TYPE:
      return std::make_unique<rSkinToolShape>(subtype);
    default:
      return nullptr;
  }
}
