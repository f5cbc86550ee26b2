// The SVG element: values, references, the compressed text and its image, drawing, the
// text forms and both readers.
#include "elements/kinds/com_skins_svg.h"

#include <string>
#include <utility>

#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_turn.h"
#include "elements/model/com_skins_copy.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_zlib.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/vector/zef_svg.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// The index is shared by the slot names, the driven fields and mAnimations, so the three must keep
// the same order: "anDX" gives 3, and field 3 is PLACE_WIDTH.
int32_t svg_animation_slot(std::string_view name) {
  for (size_t i = 0; i < cnSvgAnimationSlots.size(); ++i)
    if (cnSvgAnimationSlots[i] == name) return int32_t(i);
  return -1;
}

// The kind is tested before the cast, since it is what tells that the element is an rObjSVG. The
// result can still be null when the entry holds no element.
rObjSVG* svg_of_entry(const rDrawEntry* entry) {
  return entry && entry->kind == DK_SVG ? static_cast<rObjSVG*>(entry->Element()) : nullptr;
}

rObjSVG::rObjSVG() = default;

// The range check lets a caller pass on the -1 of svg_animation_slot and get null.
cAnimation* rObjSVG::Animation(int32_t slot) const {
  return slot >= 0 && slot < int32_t(mAnimations.size()) ? mAnimations[size_t(slot)].get() : nullptr;
}

void rObjSVG::SetAnimation(int32_t slot, std::unique_ptr<cAnimation> animation) {
  // The animation came by value, so one given for a slot out of range is destroyed on return.
  if (slot < 0 || slot >= int32_t(mAnimations.size())) return;
  rAValue& value = box.Value(cnSvgAnimationFields[size_t(slot)]);
  // The value lets go of an animation that goes, so that it reads its own number again.
  if (value.animation == mAnimations[size_t(slot)].get()) {
    // Must come before the assignment below, which destroys the old animation and would leave this
    // raw pointer dangling. The new one is not attached here; DrawHit does that when it next
    // animates the box.
    value.animation = nullptr;
    value.animated = 0;
  }
  mAnimations[size_t(slot)] = std::move(animation);
}

// The data block is a raw pointer and has to be freed by hand; the image, references and
// animations free themselves.
rObjSVG::~rObjSVG() { mem_free(mData); }

// ---- values ----

void rObjSVG::ResetExpressions() { box.Invalidate(); }

void rObjSVG::Reparse(rSkinObject* root, const cDrawEntries* list) { box.Rebind(root, list); }

// ---- references ----

bool rObjSVG::SetTransform(std::string_view name, const cDrawEntries* list) {
  // The old reference goes first, so a name that fails leaves no transform instead of the former
  // one.
  mTransform.reset();
  if (name.empty()) return true;
  auto reference = std::make_unique<rObjRefByName>();
  if (!reference->Resolve(name, list) || !matrix_of_entry(reference->entry)) return false;
  // Kept as wanted, so that RebindTransform finds the entry again after a copy.
  reference->name.assign(name);
  mTransform = std::move(reference);
  return true;
}

void rObjSVG::RebindTransform(rDrawEntry* matrix) {
  if (!mTransform || !matrix_of_entry(matrix)) return;
  // Just the entry pointer moves to the new list's matrix, and only when the names agree after
  // upper_trimmed; a matrix of another name leaves the reference alone.
  if (upper_trimmed(mTransform->name) == upper_trimmed(matrix->name)) mTransform->entry = matrix;
}

bool rObjSVG::SetResource(std::string_view name, rSkinObject* root) {
  // The former resource is given up before any check, so every early return below leaves none in
  // use.
  mResource.reset();
  mResourceGiven = 0;
  use_resource = 0;
  cDrawEntries* resources = name.empty() || !root ? nullptr : root->ListById('0');
  if (!resources) return true;
  auto reference = std::make_unique<rObjRefByName>();
  if (!reference->Resolve(name, resources)) return false;
  const rObjSVG* resource = svg_of_entry(reference->entry);
  // No chains: a resource that uses a resource would make drawing follow references.
  if (!resource || resource->use_resource) return false;
  reference->name.assign(name);
  mResource = std::move(reference);
  use_resource = 1;
  // Reached on success alone: from here Image answers with the resource's picture, and DataCount
  // has no text of this element to store.
  mImage.reset();
  DropData();
  return true;
}

// Unlike SetResource, a refusal changes nothing, and success keeps the element's own image and
// data.
bool rObjSVG::UseResourceEntry(rDrawEntry* resource) {
  const rObjSVG* glyph = svg_of_entry(resource);
  if (!glyph || glyph == this || glyph->use_resource) return false;
  if (!mResource) mResource = std::make_unique<rObjRefByName>();
  mResource->entry = resource;
  mResource->name = resource->name;
  mResourceGiven = 1;
  // Remembers the state of the change counter, so that ForgetStaleResource can tell whether the
  // borrowed pointer may still be followed.
  mResourceAt = draw_entries_changes();
  use_resource = 1;
  return true;
}

void rObjSVG::ForgetStaleResource() const {
  // Compares counters without touching the entry, which may already be freed. A resource found by
  // name is left alone, and the name stays for Write.
  if (mResourceGiven && mResource && mResourceAt != draw_entries_changes()) mResource->entry = nullptr;
}

cImageSVG* rObjSVG::Image() const {
  ForgetStaleResource();
  // Once a resource is in use there is no falling back: if its entry is gone the answer is null,
  // not the element's own image. The resource's mImage is read directly, one step deep.
  if (use_resource && mResource) {
    const rObjSVG* resource = svg_of_entry(mResource->entry);
    return resource ? resource->mImage.get() : nullptr;
  }
  return mImage.get();
}

// ---- image and data ----

void rObjSVG::DropData() {
  mem_free(mData);
  mDataSize = 0;
}

// Works in two stages: the new block is prepared and the image checked first, and members change
// only when nothing can fail any more. The call takes over data in every case, so the caller must
// not free it.
bool rObjSVG::SetImage(std::unique_ptr<cImageSVG> image, void* data, bool compress, int32_t size) {
  void* block = nullptr;
  int64_t block_size = 0;
  bool failed = false;
  if (data && size > 0) {
    if (!compress) {
      block = data;
      block_size = size;
      // The block is now held by the other variable; without this the mem_free below would free
      // it.
      data = nullptr;
    } else if (!zlib_compress(data, size, block, block_size, 9) || block_size > INT32_MAX) {
      // The size is kept as an int32_t, so a compressed block beyond INT32_MAX is refused as well.
      failed = true;
    }
  }
  mem_free(data);
  // A null image is no failure: the text is then replaced alone.
  if (!failed && image) {
    if (image->IsOpened())
      mImage = std::move(image);
    else
      failed = true;
  }
  if (failed) {
    // Without compress this block is the caller's own data, which is freed here too.
    mem_free(block);
    return false;
  }
  if (block) {
    mem_free(mData);
    mData = block;
    mDataSize = int32_t(block_size);
  }
  return true;
}

int32_t rObjSVG::DataCount() const { return mData && mDataSize > 0 ? 1 : 0; }

// The index is ignored because an element has at most one block. The pointer is lent and ends when
// the data is replaced.
bool rObjSVG::DataAt(int32_t, const void*& data, int64_t& size) const {
  if (!mData) return false;
  data = mData;
  size = mDataSize;
  return true;
}

bool rObjSVG::TakeCompressed(void* block, int32_t size) {
  if (!block || size <= 0) return false;
  void* text = nullptr;
  int64_t text_size = 0;
  // The limit, 32 << 20, is 33554432 bytes.
  if (!zlib_decompress(block, size, text, text_size, cnSvgTextLimit)) return false;
  auto image = std::make_unique<cImageSVG>();
  bool opened = false;
  {
    // The inner scope ends the flow before the text it reads from is freed.
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text, text_size);
    opened = flow.Open() && image->Open(&flow) && image->IsOpened();
  }
  mem_free(text);
  if (!opened) return false;
  // All steps that can fail lie behind, so the former block can go and the new one becomes the
  // element's.
  mem_free(mData);
  mData = block;
  mDataSize = size;
  mImage = std::move(image);
  return true;
}

bool rObjSVG::LoadData(cXFile* file) {
  // Having nothing to load counts as success; false is kept for a key whose block cannot be read
  // or parsed.
  if (!file || !file->IsOpened() || file->Mode() != xmRead || link_key <= 0) return true;
  void* block = nullptr;
  int32_t size = 0;
  if (!file->ReadData(link_key, true, block, size)) return false;
  if (TakeCompressed(block, size)) return true;
  // A refused block still belongs to this method.
  mem_free(block);
  return false;
}

bool rObjSVG::TakeData(cImageList* blocks) {
  if (!blocks || link_key <= 0) return true;
  rImageListItem* item = blocks->Find(link_key);
  if (!item || !TakeCompressed(item->data, item->data_length)) return false;
  // The element owns the block now, so the item must let go of it or two owners would hold the
  // same memory.
  item->data = nullptr;
  item->data_length = 0;
  return true;
}

// ---- drawing ----

void rObjSVG::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjSVG::DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) {
  cImageSVG* image = Image();
  if (!surface || !image) return;
  // If usetransf is set but the reference leads to no matrix, the element is drawn by its box and
  // angle instead.
  rObjMatrix* matrix = usetransf && mTransform ? matrix_of_entry(mTransform->entry) : nullptr;
  // Must run before the box is read below, so that the position and size include this moment's
  // animated values.
  for (size_t slot = 0; slot < mAnimations.size(); ++slot)
    if (mAnimations[slot]) box.Value(cnSvgAnimationFields[slot]).Animate(mAnimations[slot].get(), root);
  const double left = X(), top = Y(), w = Width(), h = Height();
  // With a matrix only left and top are passed on; width, height and angle play no part.
  if (matrix) {
    rAffineMatrix placement;
    matrix->Compute(placement);
    surface->DrawSVG(image, &placement, hit, left, top);
    return;
  }
  // Has to be a named object that lives until the draw call below has finished. With x=10, y=10,
  // width=64 and height=32 the centre is 42, 26.
  cTurn turn(root, Angle(), left + w / 2, top + h / 2);
  surface->DrawSVGSized(image, hit, w, h, left, top);
}

bool svg_turned_size_matrix(cRendererSurface& surface, cImageSVG* image, double angle, double width, double height,
                            rAffineMatrix& matrix) {
  rAffineMatrix size = affine_identity();
  // Leaves before matrix is written, so on false the caller's matrix is unchanged.
  if (!image || !surface.SVGSizeMatrix(image, size, width, height)) return false;
  rRectD own{};
  image->Bounds(own);
  const double cx = (own.x1 + own.x2) / 2, cy = (own.y1 + own.y2) / 2;
  matrix = affine_identity();
  // The order matters: the centre moves to the origin, the turn happens there, the centre moves
  // back, and the sizing comes last. For a box from 0, 0 to 100, 50 the centre 50, 25 stays in
  // place while the picture turns.
  matrix_translate(matrix, -cx, -cy);
  matrix_rotate(matrix, angle);
  matrix_translate(matrix, cx, cy);
  matrix_multiply(matrix, size);
  return true;
}

void rObjSVG::DrawPreview(cRendererSurface* surface, rSkinObject*, double dw, double dh, double dx, double dy) {
  cImageSVG* image = Image();
  if (!surface || !image) return;
  rGraphicsState& state = surface->State();
  // Colour and alpha are saved from the surface's shared state and put back after drawing, so the
  // preview's blue does not reach later pictures.
  const rPaintColor saved_color = state.svgColor;
  const uint8_t saved_alpha = state.svgAlpha;
  surface->SetSvgColorRGB(0x0000FF, 120);
  surface->DrawSVGSized(image, nullptr, Width() + dw, Height() + dh, X() + dx, Y() + dy);
  state.svgColor = saved_color;
  state.svgAlpha = saved_alpha;
}

// ---- text forms ----

void rObjSVG::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  // Needed before the reference is written, since an entry freed in the meantime must not be
  // followed; its name remains.
  ForgetStaleResource();
  flow.WriteText(std::string(indentation) + "~[draw_svg <");
  entry_head_write(flow, entry);
  flow.WriteText(box.Text());
  if (mTransform) {
    flow.WriteText(";transform=");
    reference_write(flow, *mTransform);
  }
  flow.WriteText(";usetransf=" + bool_to_text(usetransf != 0, BOOL_YES_NO));
  if (use_resource && mResource) {
    flow.WriteText(";resource=");
    reference_write(flow, *mResource);
  }
  // The key of this save, which the save job put into the entry: a key read from the
  // document may name another block in the new file.
  link_key = int32_t(entry.container_key);
  // A container key of 2 gives link="svg:2"; with 0 no link is written, whatever key was read
  // earlier.
  if (link_key > 0) flow.WriteText(";link=\"" + std::string(cnLinkSvg) + ":" + std::to_string(link_key) + "\"");
  flow.WriteLine(">]");
  const std::string inner = std::string(indentation) + "  ";
  for (size_t slot = 0; slot < mAnimations.size(); ++slot)
    if (mAnimations[slot]) mAnimations[slot]->Write(flow, inner, cnSvgAnimationSlots[slot]);
  flow.WriteLine("~]");
}

namespace {

void read_link(const rTCProperty* property, rObjSVG& svg, rDrawEntry& entry) {
  std::string text;
  int32_t key = 0;
  // The key goes to the entry and the element together, and a text that is no link of this type
  // changes neither. The data itself comes later, through LoadData or TakeData.
  if (tblocks_property_text(property, text) && link_key_from_text(text, cnLinkSvg, key)) {
    entry.container_key = uint32_t(key);
    svg.link_key = key;
  }
}

}  // namespace

bool rObjSVG::Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) {
  rTCMatch match;
  if (!tblocks_structure_match(cursor, "draw_svg", "", &match)) return false;
  const cTCProperties* properties = tblocks_token_properties(cursor);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    uint8_t seen = 0;
    // The structure form checks no setter: what fails is passed over.
    if (box.Read(property, root, list, seen, false) != PLACE_READ_OTHER) continue;
    const std::string_view name = property->name;
    std::string text;
    bool flag = false;
    if (zodizero_names_same(name, "resource")) {
      // The result is ignored here, so a name that finds no usable resource leaves the element
      // without one and reading goes on.
      if (tblocks_property_text(property, text)) SetResource(text, root);
    } else if (zodizero_names_same(name, "transform")) {
      if (tblocks_property_text(property, text)) SetTransform(text, list);
    } else if (zodizero_names_same(name, "usetransf")) {
      if (tblocks_property_boolean(property, flag)) usetransf = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "link")) {
      read_link(property, *this, entry);
    }
  }
  // The body: animation entries of the five slots; everything else is passed over.
  for (;;) {
    // Advancing first steps off the opening token, and later off the entry just handled.
    cursor = cursor->next;
    if (!cursor || tblocks_closes(cursor, &match)) return true;
    for (size_t slot = 0; slot < cnSvgAnimationSlots.size(); ++slot) {
      auto animation = std::make_unique<cAnimation>();
      if (!animation->Read(cursor, cnSvgAnimationSlots[slot])) continue;
      animation->ResolvePath(list);
      // A second entry for the same slot replaces the first.
      SetAnimation(int32_t(slot), std::move(animation));
      break;
    }
  }
}

void svg_entry_read_properties(rObjSVG& svg, rDrawEntry& entry, const rTCToken* token, rSkinObject* root,
                               cDrawEntries* list) {
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    uint8_t seen = 0;
    // Here the box is called without the false that Read passes, so a failing setter raises its
    // tag.
    if (svg.box.Read(property, root, list, seen) != PLACE_READ_OTHER) continue;
    const std::string_view name = property->name;
    std::string text;
    bool flag = false;
    if (zodizero_names_same(name, "transform")) {
      if (!tblocks_property_text(property, text)) reader_fail("PE85s2");
      // An empty name passes, since SetTransform answers true for it and leaves no matrix.
      if (!svg.SetTransform(text, list)) reader_fail("PE85s1");
    } else if (zodizero_names_same(name, "usetransf")) {
      if (!tblocks_property_boolean(property, flag)) reader_fail("PE85s3");
      svg.usetransf = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "link")) {
      // Only a value that is no text raises; a text that is no valid link is passed over by
      // read_link.
      if (!tblocks_property_text(property, text)) reader_fail("PE85s4");
      read_link(property, svg, entry);
    }
  }
}
