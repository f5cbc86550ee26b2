// Vertex sources: the protocol by which the renderer's outlines travel (AGG's: rewind to a
// path, then vertex until a stop command), behind a virtual interface so that a chain of
// converters can be put together at run time, one link per transformation of a list.
//
// The path commands are AGG's numbers, named here so that code which only reads vertices
// needs no AGG header.
#pragma once

enum : unsigned {
  PATH_CMD_STOP = 0,
  PATH_CMD_MOVE_TO = 1,
  PATH_CMD_LINE_TO = 2,
  PATH_CMD_CURVE3 = 3,
  PATH_CMD_CURVE4 = 4,
  PATH_CMD_END_POLY = 0x0F,
  PATH_CMD_MASK = 0x0F,
  PATH_FLAG_CLOSE = 0x40,
};

// Commands 1 to 14 carry a point; stop and end-poly (with its flags) do not.
constexpr bool path_cmd_is_vertex(unsigned command) { return command >= PATH_CMD_MOVE_TO && command < PATH_CMD_END_POLY; }

// A source of vertices. rewind(path_id) starts the walk at a path (for a path storage the
// index of its first vertex; 0 walks every sub-path); vertex() answers the next command
// with its point and PATH_CMD_STOP at the end, after which it keeps answering stop.
class rVertexSource {
public:
  virtual ~rVertexSource() = default;
  virtual void rewind(unsigned path_id) = 0;
  virtual unsigned vertex(double* x, double* y) = 0;

protected:
  rVertexSource() = default;
  rVertexSource(const rVertexSource&) = default;
  rVertexSource& operator=(const rVertexSource&) = default;
};

// Any AGG vertex source (a path storage, a converter) as an rVertexSource; it refers to
// the source and does not own it.
template <class Source>
class tVertexSource final : public rVertexSource {
public:
  explicit tVertexSource(Source& source) : mSource(&source) {}
  void attach(Source& source) { mSource = &source; }
  Source& source() const { return *mSource; }
  void rewind(unsigned path_id) override { mSource->rewind(path_id); }
  unsigned vertex(double* x, double* y) override { return mSource->vertex(x, y); }

private:
  Source* mSource;
};
