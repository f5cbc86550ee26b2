/*
 * Keeps recorded outlines with their flattening adaptors, measures them, and combines them into
 * new paths. Each item builds its two AGG storages and its curve converter inside its own byte
 * buffer, and readers pull vertices from there, straight or through the item's transformations.
 * Boxes are cached at two levels, per item and for the group, so a change to an item's path must
 * be reported through Changed() to be seen. The boolean operations feed two such vertex sources to
 * the clipper and drain the result into a fresh storage.
 */
#include "framework/render/geometry/zef_path_group.h"

#include <agg_path_storage.h>

#include <exception>
#include <new>
#include <utility>

#include "framework/core/zef_2D_agg.h"
#include "framework/core/zef_base_error.h"
#include "framework/render/geometry/zef_curves.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_transformations.h"

// The order of the members matters: they are built as declared, and curve is set up over path and
// curveSource over curve. Copying is barred because the adaptors belong to the paths beside them;
// an item copies the vertices instead.
struct rPathGroupItem::rStorage {
  rStorage() : curve(path), curveSource(curve) {}
  rStorage(const rStorage&) = delete;
  rStorage& operator=(const rStorage&) = delete;

  agg::path_storage path;
  agg::path_storage work;
  tCurveConverter<agg::path_storage> curve;
  tVertexSource<tCurveConverter<agg::path_storage>> curveSource;
};

namespace {

// Appends and does not clear, so callers pass an empty target or clear it first. Reading by index
// keeps curve commands as stored.
void copy_vertices(const agg::path_storage& from, agg::path_storage& to) {
  const unsigned count = from.total_vertices();
  for (unsigned i = 0; i < count; ++i) {
    double x = 0, y = 0;
    const unsigned command = from.vertex(i, &x, &y);
    to.vertices().add_vertex(x, y, command);
  }
}

// Every command a source gives, after the vertices already in target.
template <class Source>
void read_vertices(Source& from, agg::path_storage& to) {
  from.rewind(0);
  double x = 0, y = 0;
  for (unsigned command = from.vertex(&x, &y); command != PATH_CMD_STOP; command = from.vertex(&x, &y))
    to.vertices().add_vertex(x, y, command);
}

// The box of every vertex a source gives, taken as cPath::Bounds takes it; false when it
// gives none, or only points that are not numbers.
bool vertex_box(rVertexSource& source, rRectD& box) {
  source.rewind(0);
  bool any = false;
  double x = 0, y = 0;
  for (unsigned command = source.vertex(&x, &y); command != PATH_CMD_STOP; command = source.vertex(&x, &y)) {
    if (!path_cmd_is_vertex(command)) continue;
    if (!any) {
      box = rRectD{y, x, x, y};
      any = true;
      continue;
    }
    if (x < box.x1) box.x1 = x;
    if (x > box.x2) box.x2 = x;
    if (y < box.y1) box.y1 = y;
    if (y > box.y2) box.y2 = y;
  }
  // The box may have been written even when the answer is false, so callers must go by the result.
  return any && box.x1 <= box.x2 && box.y1 <= box.y2;
}

// a op b into target, after what it holds.
void combine_into(rVertexSource& a, rVertexSource& b, int32_t op, agg::path_storage& target) {
  tConvClip<rVertexSource, rVertexSource> clip(a, b, op);
  read_vertices(clip, target);
}

}  // namespace

// ---- items ----

rPathGroupItem::rPathGroupItem() {
  // The buffer's size and alignment are fixed in the header, which cannot see these types; if
  // rStorage outgrows them the build stops here.
  static_assert(sizeof(rStorage) <= sizeof(mStorage) && alignof(rStorage) <= 16);
  source = &(new (mStorage) rStorage())->path;
}

// What was built in place in raw bytes is not destroyed by itself, so the destructor is called by
// hand.
rPathGroupItem::~rPathGroupItem() { Storage().~rStorage(); }

rPathGroupItem::rStorage& rPathGroupItem::Storage() const {
  return *std::launder(reinterpret_cast<rStorage*>(const_cast<unsigned char*>(mStorage)));
}

// The storage must exist before the assignment clears it. As the delegated constructor has
// finished by then, the destructor still runs if the copying throws.
rPathGroupItem::rPathGroupItem(const rPathGroupItem& other) : rPathGroupItem() { *this = other; }

rPathGroupItem& rPathGroupItem::operator=(const rPathGroupItem& other) {
  // Without this the clearing below would empty the very paths to be copied.
  if (&other == this) return *this;
  Storage().path.remove_all();
  Storage().work.remove_all();
  copy_vertices(other.Path(), Storage().path);
  copy_vertices(other.Work(), Storage().work);
  // A pointer to the other item's own path is turned to this item's path; copied as it is, it
  // would tie this item to the other one's lifetime.
  source = other.source == &other.Path() ? &Storage().path : other.source;
  use = other.use;
  dx = other.dx;
  dy = other.dy;
  drawOffsetX = other.drawOffsetX;
  drawOffsetY = other.drawOffsetY;
  bounds = other.bounds;
  boundsValid = other.boundsValid;
  transformations.reset();
  if (other.transformations) {
    transformations = std::make_unique<cTransformations>();
    transformations->Assign(*other.transformations);
  }
  return *this;
}

agg::path_storage& rPathGroupItem::Path() const { return Storage().path; }
agg::path_storage& rPathGroupItem::Work() const { return Storage().work; }
// The same adaptor on each call, not a fresh one, so a reader has to rewind it first.
rVertexSource& rPathGroupItem::Curve() const { return Storage().curveSource; }

rVertexSource& rPathGroupItem::Transformed() {
  if (!transformations) return Storage().curveSource;
  return *transformations->ChainAdaptors(&Storage().curveSource);
}

// ---- the group ----

rPathGroupItem* cPathGroup::NewItem() {
  rPathGroupItem* item = Add();
  mBoundsValid = false;
  return item;
}

rPathGroupItem* cPathGroup::AddCopy(const rPathGroupItem* other) {
  if (!other) return nullptr;
  rPathGroupItem* item = NewItem();
  if (!item) return nullptr;
  // Work, the drawing offsets and the box stay as in a new item; the box is computed when Bounds
  // next needs it.
  copy_vertices(other->Path(), item->Path());
  item->use = other->use;
  item->dx = other->dx;
  item->dy = other->dy;
  return item;
}

void cPathGroup::Changed(rPathGroupItem* item) {
  // With a null item only the group's box is dropped, and the items keep theirs.
  if (item) item->boundsValid = false;
  mBoundsValid = false;
}

const rRectD& cPathGroup::Bounds() {
  if (mBoundsValid) return mBounds;
  mBounds = rRectD{};
  bool any = false;
  for (int32_t i = 1; i <= Count(); ++i) {
    rPathGroupItem* item = At(i);
    if (!item->boundsValid) {
      rRectD box{};
      // An item that gives no box stays invalid and is read again whenever the group's box is next
      // computed.
      if (vertex_box(item->Transformed(), box)) {
        item->bounds = box;
        item->boundsValid = true;
      }
    }
    if (!item->boundsValid) continue;
    const rRectD& box = item->bounds;
    // The first item with a box sets the start, so the zero box does not count: x 10 to 20 and 30
    // to 40 give 10 to 40, not 0 to 40.
    if (!any) {
      mBounds = box;
      any = true;
      continue;
    }
    if (box.x1 < mBounds.x1) mBounds.x1 = box.x1;
    if (box.y1 < mBounds.y1) mBounds.y1 = box.y1;
    if (box.x2 > mBounds.x2) mBounds.x2 = box.x2;
    if (box.y2 > mBounds.y2) mBounds.y2 = box.y2;
  }
  mBoundsValid = true;
  return mBounds;
}

void cPathGroup::Transform(const rAffineMatrix& matrix) {
  const agg::trans_affine affine = affine_to_agg(matrix);
  for (int32_t i = 1; i <= Count(); ++i) {
    rPathGroupItem* item = At(i);
    agg::path_storage& path = *item->source;
    if (item->transformations) {
      const cTransformationsStack& list = item->transformations->List();
      for (int32_t k = 1; k <= list.Count(); ++k) {
        const rTransformEntry* entry = list.Entry(k);
        // Kinds above this one are passed over, so the list is applied as Transformed() reads it.
        if (entry->kind > TRANSFORM_WARP_MAGNIFIER) continue;
        // Each entry maps all vertices before the next entry sees them. Stored vertices are
        // mapped, curve controls included, whereas Transformed() maps points already flattened.
        for (unsigned v = 0; v < path.total_vertices(); ++v) {
          double x = 0, y = 0;
          if (!path_cmd_is_vertex(path.vertex(v, &x, &y))) continue;
          entry->Transform(x, y);
          path.modify_vertex(v, x, y);
        }
      }
      // Now part of the vertices, the entries must go, or Bounds and CombineAll would apply them a
      // second time.
      item->transformations.reset();
    }
    path.transform_all_paths(affine);
    item->boundsValid = false;
  }
  mBoundsValid = false;
}

std::unique_ptr<cPath> cPathGroup::GetPath(int32_t index) const {
  const rPathGroupItem* item = At(index);
  if (!item) return nullptr;
  auto path = std::make_unique<cPath>();
  copy_vertices(*item->source, path->Vertices());
  // Filling the path through Vertices() goes past its commands, so it has to be told of the
  // change.
  path->Changed();
  return path;
}

std::unique_ptr<cPath> cPathGroup::Combine(int32_t index_a, int32_t index_b, int32_t op) {
  rPathGroupItem* a = At(index_a);
  rPathGroupItem* b = At(index_b);
  if (!a || !b) return nullptr;
  // A failed clip gives no path: part of one would look like a result.
  try {
    auto path = std::make_unique<cPath>();
    combine_into(a->Curve(), b->Curve(), op, path->Vertices());
    path->Changed();
    return path;
  } catch (const std::exception& e) {
    // The partly filled path was local to the try block and is already destroyed here; only the
    // code of the failure remains.
    SetLastError(exception_code(&e));
    return nullptr;
  }
}

std::unique_ptr<cPath> cPathGroup::CombineAll(int32_t op) {
  const int32_t n = Count();
  if (n == 0) return nullptr;
  auto path = std::make_unique<cPath>();
  if (n == 1) {
    // A single item never reaches the clipper, so op has no effect on it.
    read_vertices(At(1)->Transformed(), path->Vertices());
  } else {
    auto accumulator = std::make_unique<agg::path_storage>();
    // With three items, the first pass puts p1 op p2 into the accumulator and the second puts that
    // op p3 into the path. The order counts for differences: op 3 gives (p1 - p2) - p3.
    for (int32_t i = 1; i < n; ++i) {
      // Made anew on each pass because the accumulator is replaced; the first pass does not read
      // it.
      tVertexSource<agg::path_storage> folded(*accumulator);
      rVertexSource& first = i == 1 ? At(1)->Transformed() : folded;
      rVertexSource& second = At(i + 1)->Transformed();
      if (i == n - 1) {
        combine_into(first, second, op, path->Vertices());
      } else {
        // The clipper may still be reading the accumulator while results come out, so they go to a
        // storage of their own. The swap below frees the old one, and folded must not be read
        // after it.
        auto next = std::make_unique<agg::path_storage>();
        combine_into(first, second, op, *next);
        accumulator = std::move(next);
      }
    }
  }
  path->Changed();
  return path;
}

// Gives null instead of throwing when memory runs out.
cArray* cPathGroup::NewEmptyCopy() const { return new (std::nothrow) cPathGroup(); }
