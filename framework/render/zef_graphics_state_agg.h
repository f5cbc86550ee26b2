// The AGG side of the graphics state: the image-line pattern with its two pattern filters.
// Include it from .cpp files only.
#pragma once

// The reserved image-line pattern of the pen: no operation gives it an image, but pen
// snapshots copy it. It is made on the bilinear filter while anti-aliased and on the
// nearest-pixel one otherwise.
struct rLinePatternSet {
  // Makes the pattern again, empty, on the filter of the anti-alias setting.
  void Rebuild(bool anti_alias) { nearest = !anti_alias; }

  bool nearest = false;
};

// A pen snapshot's own copy of the line pattern.
struct rLinePatternCopy {
  // Makes this a deep copy of the state's pattern; false when it cannot be had.
  bool CopyFrom(const rLinePatternSet& source) {
    nearest = source.nearest;
    return true;
  }

  bool nearest = false;
};
