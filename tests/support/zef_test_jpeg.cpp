/*
 * Writes and reads JPEG data in memory through libjpeg, for tests that need a second opinion on a
 * stream. Both functions install an error handler that jumps back to their setjmp, so a library
 * error becomes a test failure and the cleanup after the branch still runs.
 */
#include "zef_test_jpeg.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "support/zef_test.h"

namespace zef_test {

namespace {

// The library knows only the address of pub, which the handler casts back to the whole struct.
// That works because pub is the first member, so it must stay first.
struct rTestError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// The library does not expect error_exit to return, and its default ends the process. The jump
// makes setjmp answer 1, which selects the failure branch.
void test_error_exit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<rTestError*>(cinfo->err)->jump, 1); }

}  // namespace

Bytes library_write(const rPlainJpeg& plain, int quality, bool progressive, int restart_rows) {
  jpeg_compress_struct cinfo{};
  rTestError error{};
  cinfo.err = jpeg_std_error(&error.pub);
  error.pub.error_exit = test_error_exit;
  // Starting from null and 0 makes jpeg_mem_dest allocate the buffer itself; it then belongs to
  // the caller and is released with free below.
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  Bytes result;
  if (setjmp(error.jump) == 0) {
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = JDIMENSION(plain.width);
    cinfo.image_height = JDIMENSION(plain.height);
    cinfo.input_components = plain.components;
    cinfo.in_color_space = plain.components == 1 ? JCS_GRAYSCALE : plain.components == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on in_color_space, so that is set first; quality, progression and
    // restarts come after because this call would reset them.
    jpeg_set_defaults(&cinfo);
    jpeg_default_colorspace(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    cinfo.restart_in_rows = restart_rows;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      // One row is handed over per call, and the library advances next_scanline. For an RGB
      // picture 10 wide, row 2 begins at sample 60.
      JSAMPROW row =
          const_cast<JSAMPROW>(plain.samples.data()) + size_t(cinfo.next_scanline) * plain.width * plain.components;
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    result.assign(out, out + out_size);
  } else {
    ADD_FAILURE() << "the library could not write the test picture";
  }
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return result;
}

rPlainJpeg library_read(const Bytes& file) {
  jpeg_decompress_struct cinfo{};
  rTestError error{};
  cinfo.err = jpeg_std_error(&error.pub);
  error.pub.error_exit = test_error_exit;
  rPlainJpeg plain;
  if (setjmp(error.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output sizes are read after jpeg_start_decompress, which settles them, and before the
    // buffer is sized from them.
    plain.width = int(cinfo.output_width);
    plain.height = int(cinfo.output_height);
    plain.components = cinfo.output_components;
    plain.samples.resize(size_t(plain.width) * plain.height * plain.components);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = plain.samples.data() + size_t(cinfo.output_scanline) * plain.width * plain.components;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
  } else {
    ADD_FAILURE() << "the library could not read the test picture";
  }
  jpeg_destroy_decompress(&cinfo);
  return plain;
}

}  // namespace zef_test
