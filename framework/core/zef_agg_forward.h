// Forward declarations of the AGG types that our headers name, so that a header can hold
// or pass them without bringing AGG's templates into every unit that includes it. A unit
// that uses one of them includes AGG's own header in its .cpp (<agg_path_storage.h>).
#pragma once

namespace agg {

// agg_path_storage.h: the path storage with double coordinates.
template <class T, unsigned BlockShift, unsigned BlockPool>
class vertex_block_storage;
template <class VertexContainer>
class path_base;
using path_storage = path_base<vertex_block_storage<double, 8, 256>>;

}  // namespace agg
