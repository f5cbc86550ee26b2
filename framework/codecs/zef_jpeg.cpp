#include "framework/codecs/zef_jpeg.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

// The library's headers need FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_colors.h"

std::unique_ptr<cExceptionString> jpeg_error_string(int32_t code) {
  static constexpr rErrorText entries[] = {{errJPEGError, "errJPEGError", "JPEGLib processing failure."}};
  return unit_error_string(code, jpeg_error_string, entries);
}

// ---- byte sources and sinks ----

tJPEGRead jpeg_flow_read(cFlow* flow, int64_t limit) {
  return [flow, left = limit](uint8_t* buffer, int32_t size) mutable -> int32_t {
    int64_t wanted = size;
    if (left >= 0) wanted = std::min(wanted, left);
    // Asking only for what is there keeps the flow from logging a short read at the end.
    const int64_t total = flow->Size();
    if (total >= 0) wanted = std::min(wanted, std::max<int64_t>(total - flow->Curr(), 0));
    if (wanted <= 0) return 0;
    const int32_t got =
        flow->Read(buffer, int32_t(wanted)) ? int32_t(wanted) : std::clamp(flow->LastIO(), 0, int32_t(wanted));
    if (left >= 0) left -= got;
    return got;
  };
}

tJPEGRead jpeg_memory_read(const void* data, int64_t size) {
  return [at = static_cast<const uint8_t*>(data), left = std::max<int64_t>(size, 0)](uint8_t* buffer,
                                                                                       int32_t size) mutable {
    const int32_t got = int32_t(std::clamp<int64_t>(left, 0, std::max(size, 0)));
    if (got > 0) std::memcpy(buffer, at, size_t(got));
    at += got;
    left -= got;
    return got;
  };
}

tJPEGView jpeg_memory_view(const void* data, int64_t size) {
  return [at = static_cast<const uint8_t*>(data), left = std::max<int64_t>(size, 0)](const uint8_t*& out) mutable {
    out = at;
    const int64_t count = left;
    at += left;
    left = 0;
    return count;
  };
}

tJPEGView jpeg_flow_view(cFlow* flow) {
  auto* memory = dynamic_cast<cMemoryFlow*>(flow);
  const unsigned char* run = nullptr;
  int64_t size = 0;
  if (!memory || !memory->BytesInPlace(run, size)) return nullptr;
  return [memory, view = jpeg_memory_view(run, size), end = memory->Curr() + size](const uint8_t*& data) mutable {
    const int64_t count = view(data);
    // The flow stands after what was handed over, as after a read of it.
    if (count > 0) memory->Seek(end);
    return count;
  };
}

tJPEGWrite jpeg_flow_write(cFlow* flow) {
  return [flow](const uint8_t* data, int32_t size) { return flow->Write(data, size); };
}

// ---- the library's side ----

namespace {

// Rows offered to the library in one call when nobody watches them one by one. It decodes
// a row group (two rows at 4:2:0) or takes all it is given per call, and each call costs
// its entry, progress report and row-group bookkeeping: a call per row cost 0.2 % more
// instructions in a full HD decode and 0.5 % in an encode.
constexpr int64_t cnRowsAtOnce = 16;

// The library decodes an MCU by its fast Huffman path only while the buffer holds 512 bytes
// for each of its blocks (six for 4:2:0): with 4 KiB refills three quarters of the data took
// the slow path.
constexpr int32_t cnSourceBufferSize = 65536;

}  // namespace

struct cJPEGReader::rSource {
  jpeg_source_mgr pub;
  const tJPEGRead* read;  // into buffer, when there is no view
  const tJPEGView* view;
  JOCTET* buffer;
  bool start_of_file;
  bool faked;  // the library is given the end-of-image marker put in for missing data
};

struct cJPEGWriter::rDestination {
  jpeg_destination_mgr pub;
  const tJPEGWrite* write;
  JOCTET* buffer;
};

// Everything the library's callbacks reach through client_data. It lives on the heap
// with the coder, so the library's structures never move while they are in use.
struct cJPEGCoder::rGlue {
  jpeg_error_mgr err;
  jpeg_progress_mgr progress;
  // Counts added to the library's passes; nothing adds to them yet.
  int32_t extra_completed = 0;
  int32_t extra_total = 0;
  std::jmp_buf jump;
  cException* owner = nullptr;
  tJPEGMonitor monitor;
  std::string stop_tag;
  double last_percent = -1.0;
  // A failure raised inside a callback, raised again once the library has been left.
  std::exception_ptr pending;
  char message[JMSG_LENGTH_MAX] = {};
  int code = 0;
  int32_t messages = 0;
  bool decompressor = false;
  bool created = false;
  jpeg_decompress_struct dinfo;
  jpeg_compress_struct cinfo;
  cJPEGReader::rSource source;
  cJPEGWriter::rDestination destination;
};

namespace {

using rGlue = cJPEGCoder::rGlue;

rGlue* glue_of(j_common_ptr cinfo) { return static_cast<rGlue*>(cinfo->client_data); }
rGlue* glue_of(j_decompress_ptr cinfo) { return static_cast<rGlue*>(cinfo->client_data); }
rGlue* glue_of(j_compress_ptr cinfo) { return static_cast<rGlue*>(cinfo->client_data); }

// Runs call (library calls, and nothing that needs unwinding) with the error exit armed:
// false when the library failed and jumped back here. The library is C and cannot carry
// a C++ exception, so its errors come back by longjmp to this frame, which holds no
// object with a destructor.
template <class F>
__attribute__((noinline)) bool jpeg_call(rGlue& glue, F&& call) {
  if (setjmp(glue.jump) != 0) return false;
  call();
  return true;
}

[[noreturn]] void jump_out(rGlue* glue) { std::longjmp(glue->jump, 1); }

// Runs raise (which raises) and leaves the library with what it raised.
template <class F>
[[noreturn]] void fail_with(rGlue* glue, F&& raise) {
  try {
    raise();
  } catch (...) {
    glue->pending = std::current_exception();
  }
  jump_out(glue);
}

void error_exit(j_common_ptr cinfo) {
  rGlue* glue = glue_of(cinfo);
  (*cinfo->err->format_message)(cinfo, glue->message);
  glue->code = cinfo->err->msg_code;
  jump_out(glue);
}

// Warnings (level -1) and trace messages (levels 1 and up) go to the owner's log; the
// work goes on.
void emit_message(j_common_ptr cinfo, int msg_level) {
  rGlue* glue = glue_of(cinfo);
  if (msg_level < 0) ++cinfo->err->num_warnings;
  if (!glue || !glue->owner || glue->messages >= cJPEGCoder::cnMessageLimit) return;
  ++glue->messages;
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  try {
    std::string tag = "{";
    if (msg_level < 0) tag += "Warning:";
    tag.append(text).append("(MsgLevel:").append(std::to_string(msg_level)).append(")}");
    const exError record(errJPEGError, jpeg_error_string, tag, nullptr, 0);
    log_exception(&record, glue->owner);
  } catch (...) {
    // A message that cannot be recorded is dropped: it must not stop the work.
  }
}

void progress_monitor(j_common_ptr cinfo) {
  rGlue* glue = glue_of(cinfo);
  if (glue->decompressor && glue->dinfo.input_scan_number > cJPEGCoder::cnScanLimit) {
    fail_with(glue, [] {
      raise_unit_error(errJPEGError, jpeg_error_string, "{input_scan_number>",
                       std::to_string(cJPEGCoder::cnScanLimit), "}");
    });
  }
  const jpeg_progress_mgr& p = *cinfo->progress;
  const double passes = double(p.total_passes) + glue->extra_total;
  if (passes <= 0.0) return;
  const double in_pass = p.pass_limit > 0 ? double(p.pass_counter) * 100.0 / double(p.pass_limit) : 0.0;
  const double percent = (in_pass + double(p.completed_passes + glue->extra_completed) * 100.0) / passes;
  if (percent == glue->last_percent) return;
  glue->last_percent = percent;
  if (!glue->monitor) return;
  bool go_on = true;
  bool failed = false;
  try {
    go_on = glue->monitor(percent);
  } catch (...) {
    glue->pending = std::current_exception();
    failed = true;
  }
  if (failed) jump_out(glue);
  if (!go_on) fail_with(glue, [glue] { raise_error(errProgressBreak, glue->stop_tag); });
}

// -- source manager --

void init_source(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<cJPEGReader::rSource*>(cinfo->src);
  source->start_of_file = true;
  source->faked = false;
}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
  rGlue* glue = glue_of(cinfo);
  auto* source = reinterpret_cast<cJPEGReader::rSource*>(cinfo->src);
  const uint8_t* data = source->buffer;
  int64_t count = 0;
  bool failed = false;
  try {
    if (source->view) {
      count = (*source->view)(data);
    } else {
      count = std::min((*source->read)(source->buffer, cnSourceBufferSize), cnSourceBufferSize);
    }
  } catch (...) {
    glue->pending = std::current_exception();
    failed = true;
  }
  if (failed) jump_out(glue);
  source->faked = count < 1;
  if (source->faked) {
    if (source->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    static constexpr JOCTET end_of_image[2] = {0xFF, JPEG_EOI};
    data = end_of_image;
    count = 2;
  }
  source->pub.next_input_byte = data;
  source->pub.bytes_in_buffer = size_t(count);
  source->start_of_file = false;
  return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long num_bytes) {
  auto* source = reinterpret_cast<cJPEGReader::rSource*>(cinfo->src);
  if (num_bytes <= 0) return;
  while (num_bytes > long(source->pub.bytes_in_buffer)) {
    num_bytes -= long(source->pub.bytes_in_buffer);
    fill_input_buffer(cinfo);
    // The data ended inside the skipped segment: the end-of-image marker stays to be read
    // instead of being skipped over again and again.
    if (source->faked) return;
  }
  source->pub.next_input_byte += num_bytes;
  source->pub.bytes_in_buffer -= size_t(num_bytes);
}

void term_source(j_decompress_ptr) {}

// -- destination manager --

void put_bytes(j_compress_ptr cinfo, size_t count) {
  rGlue* glue = glue_of(cinfo);
  auto* destination = reinterpret_cast<cJPEGWriter::rDestination*>(cinfo->dest);
  bool written = false;
  bool failed = false;
  try {
    written = (*destination->write)(destination->buffer, int32_t(count));
  } catch (...) {
    glue->pending = std::current_exception();
    failed = true;
  }
  if (failed) jump_out(glue);
  if (!written) ERREXIT(cinfo, JERR_FILE_WRITE);
}

void init_destination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<cJPEGWriter::rDestination*>(cinfo->dest);
  destination->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, cJPEGWriter::cnBlockSize));
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = cJPEGWriter::cnBlockSize;
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<cJPEGWriter::rDestination*>(cinfo->dest);
  put_bytes(cinfo, cJPEGWriter::cnBlockSize);
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = cJPEGWriter::cnBlockSize;
  return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<cJPEGWriter::rDestination*>(cinfo->dest);
  const size_t used = cJPEGWriter::cnBlockSize - destination->pub.free_in_buffer;
  if (used > 0) put_bytes(cinfo, used);
}

// Red, green and blue byte offsets and the bytes of one pixel of a 24-bit or 32-bit bitmap.
void pixel_layout(const cBitmap& bitmap, const uint8_t*& order, int& bytes) {
  order = bitmap.Order();
  if (!order) raise_contract_error(errPreCondition, "{bitmap.Order=NIL}");
  bytes = bitmap.PixelGeometry()->bytes_per_unit;
  if (bytes != 3 && bytes != 4) raise_contract_error(errPreCondition, "{bitmap.PixelGeometry.pixel_format}");
}

// The library's own colour space for pixels laid out as the bitmap's (its three colours in
// that order, a fourth byte passed over), so that rows go between it and the bitmap without
// a copy; JCS_UNKNOWN where it has none. It converts between YCbCr and each of these with
// the same arithmetic as for RGB, so the pixels and files are the same.
J_COLOR_SPACE native_space(const uint8_t* order, int bytes) {
  const bool rgb = order[0] == 0 && order[1] == 1 && order[2] == 2;
  const bool bgr = order[0] == 2 && order[1] == 1 && order[2] == 0;
  if (bytes == 3) return rgb ? JCS_EXT_RGB : bgr ? JCS_EXT_BGR : JCS_UNKNOWN;
  if (rgb) return JCS_EXT_RGBX;
  if (bgr) return JCS_EXT_BGRX;
  if (order[0] == 3 && order[1] == 2 && order[2] == 1) return JCS_EXT_XBGR;
  if (order[0] == 1 && order[1] == 2 && order[2] == 3) return JCS_EXT_XRGB;
  return JCS_UNKNOWN;
}

}  // namespace

// ---- cJPEGCoder ----

cJPEGCoder::cJPEGCoder(cException* owner) : mGlue(std::make_unique<rGlue>()) {
  rGlue& glue = *mGlue;
  glue.owner = owner;
  jpeg_std_error(&glue.err);
  glue.err.error_exit = error_exit;
  glue.err.emit_message = emit_message;
  glue.progress = {};
  glue.progress.progress_monitor = progress_monitor;
}

cJPEGCoder::~cJPEGCoder() {
  rGlue& glue = *mGlue;
  if (!glue.created) return;
  // Destroying never fails; the guard only keeps a stray error exit from jumping into a
  // frame that is gone.
  if (glue.decompressor) {
    jpeg_call(glue, [&] { jpeg_destroy_decompress(&glue.dinfo); });
  } else {
    jpeg_call(glue, [&] { jpeg_destroy_compress(&glue.cinfo); });
  }
}

void cJPEGCoder::SetMonitor(tJPEGMonitor monitor, std::string stop_tag) {
  mGlue->monitor = std::move(monitor);
  mGlue->stop_tag = std::move(stop_tag);
}

void cJPEGCoder::FinalReport() {
  rGlue& glue = *mGlue;
  if (!glue.monitor || glue.last_percent == 100.0) return;
  glue.last_percent = 100.0;
  glue.monitor(100.0);
}

void cJPEGCoder::RaiseFailure() {
  rGlue& glue = *mGlue;
  if (glue.pending) {
    std::exception_ptr pending = std::move(glue.pending);
    glue.pending = nullptr;
    std::rethrow_exception(pending);
  }
  raise_unit_error(errJPEGError, jpeg_error_string, "{", glue.message,
                   "(Code:" + std::to_string(glue.code) + ")}");
}

// ---- cJPEGReader ----

cJPEGReader::cJPEGReader(cException* owner, tJPEGRead read) : cJPEGCoder(owner), mRead(std::move(read)) {
  mGlue->decompressor = true;
}

cJPEGReader::cJPEGReader(cException* owner, tJPEGView view) : cJPEGCoder(owner), mView(std::move(view)) {
  mGlue->decompressor = true;
}

cJPEGReader::~cJPEGReader() = default;

void cJPEGReader::ReadHeader(uint8_t dct_method) {
  rGlue& glue = *mGlue;
  if (glue.created) raise_contract_error(errInvariant, "{IsOpened}");
  if (!mRead && !mView) raise_contract_error(errPreCondition, "{read=NIL}");
  jpeg_decompress_struct* cinfo = &glue.dinfo;
  std::memset(cinfo, 0, sizeof *cinfo);
  cinfo->err = &glue.err;
  cinfo->client_data = &glue;
  glue.created = true;
  if (!jpeg_call(glue, [&] { jpeg_create_decompress(cinfo); })) RaiseFailure();
  cinfo->client_data = &glue;
  cinfo->progress = &glue.progress;

  rSource& source = glue.source;
  source.pub.init_source = init_source;
  source.pub.fill_input_buffer = fill_input_buffer;
  source.pub.skip_input_data = skip_input_data;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = term_source;
  source.pub.bytes_in_buffer = 0;
  source.pub.next_input_byte = nullptr;
  source.read = &mRead;
  source.view = mView ? &mView : nullptr;
  source.buffer = nullptr;
  source.start_of_file = true;
  source.faked = false;
  cinfo->src = &source.pub;
  if (!jpeg_call(glue, [&] {
        if (!source.view) {
          source.buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                            JPOOL_PERMANENT, cnSourceBufferSize));
        }
        jpeg_read_header(cinfo, TRUE);
      })) {
    RaiseFailure();
  }
  cinfo->dct_method = J_DCT_METHOD(dct_method);
  // The library's working memory (whole-picture coefficient buffers of multi-scan
  // streams) stays proportional to the picture the caller agreed to.
  const int64_t pixels = int64_t(cinfo->image_width) * cinfo->image_height;
  cinfo->mem->max_memory_to_use = long(std::min<int64_t>(pixels * 8 + (int64_t(16) << 20), LONG_MAX));
  if (!jpeg_call(glue, [&] {
        jpeg_calc_output_dimensions(cinfo);
        if (cinfo->out_color_space != JCS_GRAYSCALE && cinfo->out_color_space != JCS_RGB) {
          ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
        }
      })) {
    RaiseFailure();
  }
  if (cinfo->output_components != 1 && cinfo->output_components != 3) {
    raise_unit_error(errJPEGError, jpeg_error_string, "{not IsRGB}");
  }
  mHeader = true;
}

int32_t cJPEGReader::Width() const { return mHeader ? int32_t(mGlue->dinfo.output_width) : 0; }
int32_t cJPEGReader::Height() const { return mHeader ? int32_t(mGlue->dinfo.output_height) : 0; }
int32_t cJPEGReader::Components() const { return mHeader ? mGlue->dinfo.output_components : 0; }

void cJPEGReader::Decode(cBitmap& bitmap, const uint8_t* grey_levels, const tJPEGRowHook& before_row) {
  rGlue& glue = *mGlue;
  if (!mHeader) raise_contract_error(errInvariant, "{not ReadHeader}");
  mHeader = false;  // one decode for one header
  jpeg_decompress_struct* cinfo = &glue.dinfo;
  const uint8_t* order = nullptr;
  int bytes = 0;
  pixel_layout(bitmap, order, bytes);
  const int64_t width = cinfo->output_width, height = cinfo->output_height;
  if (bitmap.Width() != width || bitmap.Height() != height) {
    raise_contract_error(errPreCondition, "{cinfo:dims<>Bitmap:dims}");
  }
  const int components = cinfo->output_components;

  // A grey picture keeps its levels as a palette; rows are mapped through it as they come.
  std::unique_ptr<cPalette> palette;
  uint8_t levels[256];
  if (components == 1) {
    palette = std::make_unique<cPalette>();
    rPaletteEntry* entries = palette->Allocate(256);
    if (!entries) raise_error(errZEFCall, "{palette.Create}");
    for (int i = 0; i < 256; ++i) {
      levels[i] = grey_levels ? grey_levels[i] : uint8_t(i);
      entries[i] = {levels[i], levels[i], levels[i], 0};
    }
  }

  // Colour rows of three bytes a pixel are decoded straight into the bitmap; a fourth byte
  // would be written by the library, and it may hold alpha (a JNG's), so those are copied.
  const bool direct = components == 3 && bytes == 3 && native_space(order, bytes) != JCS_UNKNOWN;
  JSAMPARRAY rows = nullptr;
  const JDIMENSION row_size = JDIMENSION((width * components + 3) / 4 * 4);
  if (!jpeg_call(glue, [&] {
        if (direct) cinfo->out_color_space = native_space(order, bytes);
        rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, row_size, 1);
        jpeg_start_decompress(cinfo);
      })) {
    RaiseFailure();
  }
  uint8_t* target = bitmap.Data();
  const int64_t stride = bitmap.Stride();
  const int64_t at_once = direct && !before_row && !glue.monitor ? cnRowsAtOnce : 1;
  mRowsDone = 0;
  while (cinfo->output_scanline < cinfo->output_height) {
    const int64_t y = cinfo->output_scanline;
    if (before_row) before_row(y, height);
    uint8_t* d = target + y * stride;
    JSAMPROW into[cnRowsAtOnce] = {direct ? d : rows[0]};
    const int64_t asked = std::min(at_once, height - y);
    for (int64_t i = 1; i < asked; ++i) into[i] = d + i * stride;
    JDIMENSION got = 0;
    if (!jpeg_call(glue, [&] { got = jpeg_read_scanlines(cinfo, into, JDIMENSION(asked)); })) RaiseFailure();
    if (got < 1) raise_unit_error(errJPEGError, jpeg_error_string, "{jpeg_read_scanlines}");
    mRowsDone = int32_t(y + got);
    if (direct) continue;
    const uint8_t* s = rows[0];
    if (components == 3) {
      for (int64_t x = 0; x < width; ++x, s += 3, d += bytes) {
        d[order[0]] = s[0];
        d[order[1]] = s[1];
        d[order[2]] = s[2];
      }
    } else {
      for (int64_t x = 0; x < width; ++x, ++s, d += bytes) {
        const uint8_t level = levels[*s];
        d[order[0]] = level;
        d[order[1]] = level;
        d[order[2]] = level;
      }
    }
  }
  if (before_row) before_row(height, height);
  if (!jpeg_call(glue, [&] { jpeg_finish_decompress(cinfo); })) RaiseFailure();
  if (palette) bitmap.SetPalette(palette.release());
}

// ---- cJPEGWriter ----

cJPEGWriter::cJPEGWriter(cException* owner, tJPEGWrite write) : cJPEGCoder(owner), mWrite(std::move(write)) {}

cJPEGWriter::~cJPEGWriter() = default;

void cJPEGWriter::Encode(const cBitmap& bitmap, int32_t quality, const tJPEGRowHook& before_row) {
  rGlue& glue = *mGlue;
  if (glue.created) raise_contract_error(errInvariant, "{IsOpened}");
  if (!mWrite) raise_contract_error(errPreCondition, "{write=NIL}");
  const uint8_t* order = nullptr;
  int bytes = 0;
  pixel_layout(bitmap, order, bytes);
  const int64_t width = bitmap.Width(), height = bitmap.Height();

  jpeg_compress_struct* cinfo = &glue.cinfo;
  std::memset(cinfo, 0, sizeof *cinfo);
  cinfo->err = &glue.err;
  cinfo->client_data = &glue;
  glue.created = true;
  if (!jpeg_call(glue, [&] { jpeg_create_compress(cinfo); })) RaiseFailure();
  cinfo->client_data = &glue;
  cinfo->progress = &glue.progress;

  rDestination& destination = glue.destination;
  destination.pub.init_destination = init_destination;
  destination.pub.empty_output_buffer = empty_output_buffer;
  destination.pub.term_destination = term_destination;
  destination.write = &mWrite;
  destination.buffer = nullptr;
  cinfo->dest = &destination.pub;

  // Rows in a layout the library reads itself go to it as they lie in the bitmap.
  const J_COLOR_SPACE native = native_space(order, bytes);
  JSAMPARRAY rows = nullptr;
  if (!jpeg_call(glue, [&] {
        cinfo->in_color_space = JCS_RGB;
        jpeg_set_defaults(cinfo);
        // The library's own refusal, before a row buffer of an impossible width is asked for.
        if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
          ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, unsigned(JPEG_MAX_DIMENSION));
        }
        rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                           JDIMENSION(width * 3), 1);
        cinfo->input_components = native == JCS_UNKNOWN ? 3 : bytes;
        cinfo->in_color_space = native == JCS_UNKNOWN ? JCS_RGB : native;
        cinfo->data_precision = 8;
        cinfo->image_width = JDIMENSION(width);
        cinfo->image_height = JDIMENSION(height);
        jpeg_default_colorspace(cinfo);
        jpeg_set_quality(cinfo, quality, TRUE);
        jpeg_start_compress(cinfo, TRUE);
      })) {
    RaiseFailure();
  }
  const int64_t at_once = native != JCS_UNKNOWN && !before_row && !glue.monitor ? cnRowsAtOnce : 1;
  for (int64_t y = 0; y < height;) {
    if (before_row) before_row(y, height);
    const uint8_t* s = bitmap.Data() + y * bitmap.Stride();
    if (native != JCS_UNKNOWN) {
      // The library only reads input rows, and takes every row it is given.
      JSAMPROW from[cnRowsAtOnce];
      const int64_t given = std::min(at_once, height - y);
      for (int64_t i = 0; i < given; ++i) from[i] = const_cast<uint8_t*>(s + i * bitmap.Stride());
      if (!jpeg_call(glue, [&] { jpeg_write_scanlines(cinfo, from, JDIMENSION(given)); })) RaiseFailure();
      y += given;
      continue;
    }
    uint8_t* d = rows[0];
    for (int64_t x = 0; x < width; ++x, s += bytes, d += 3) {
      d[0] = s[order[0]];
      d[1] = s[order[1]];
      d[2] = s[order[2]];
    }
    if (!jpeg_call(glue, [&] { jpeg_write_scanlines(cinfo, rows, 1); })) RaiseFailure();
    ++y;
  }
  if (before_row) before_row(height, height);
  if (!jpeg_call(glue, [&] { jpeg_finish_compress(cinfo); })) RaiseFailure();
}

// ---- cImageJPEG ----

namespace {

constexpr char cnJPEGOpenTag[] = "{cImageJPEG.Open}";
constexpr char cnJPEGSaveTag[] = "{cImageJPEG.SaveFrom}";

}  // namespace

cImageJPEG::cImageJPEG(uint8_t option, int32_t quality, tImageProgress callback)
    : cImage(0, 0, 0), mOption(option), mQuality(quality) {
  mProgress = std::move(callback);
}

cImage* cImageJPEG::Clone(bool deep, cImage*) {
  auto codec = std::make_unique<cImageJPEG>(mOption, mQuality, mProgress);
  codec->mMaxPixels = mMaxPixels;
  return CloneInto(deep, std::move(codec));
}

bool cImageJPEG::Open(cFlow* flow) {
  return zef_guarded(this, false, [&] {
    if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
    if (!flow) raise_contract_error(errPreCondition, "{flow=NIL}");
    if (!flow->IsOpened()) raise_contract_error(errPreCondition, "{not flow.IsOpened}");
    // A memory flow's bytes are read where they lie; other flows through the reader's buffer.
    std::optional<cJPEGReader> from;
    if (tJPEGView view = jpeg_flow_view(flow)) {
      from.emplace(this, std::move(view));
    } else {
      from.emplace(this, jpeg_flow_read(flow));
    }
    cJPEGReader& reader = *from;
    if (mProgress) reader.SetMonitor([this](double percent) { return mProgress(this, percent); }, cnJPEGOpenTag);
    reader.ReadHeader(mOption);

    // The size comes from the file: it is weighed before any pixel memory is taken.
    const int32_t width = reader.Width(), height = reader.Height();
    if (int64_t(width) * height > mMaxPixels) raise_error(errNEnoughMem, "{width*height>MaxPixels}");
    std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new cBitmap(width, height, bmf_default));
    bitmap->SetBackground(Background());
    // Every byte of a three-byte pixel is written by the decode, so such a bitmap is not
    // cleared first (a pass over all of its memory): the rows a failure leaves undecoded,
    // from the one being read on, are cleared after it. The library writes a row whole
    // once its data is decoded, and the progress report and the errors come before that,
    // so a damaged file shows what a cleared bitmap would, never stale memory.
    const bool written_whole = bitmap->PixelGeometry()->bytes_per_unit == 3;
    const bool allocated = written_whole ? bitmap->AllocateUnfilled(0, 0) : bitmap->Allocate(0, 0);
    if (!allocated || !AdoptBitmap(bitmap.get())) raise_error(errZEFCall, "{mCommonImageSpace.Create}");
    cBitmap& target = *bitmap.release();

    try {
      reader.Decode(target, nullptr, nullptr);
    } catch (...) {
      const int32_t reading = reader.RowsDone();
      if (written_whole && reading < target.Height()) {
        const rRectI rows{.y1 = reading, .x1 = 0, .x2 = target.Width(), .y2 = target.Height()};
        target.Clear(target.Background(), -255, &rows, 0);
      }
      throw;
    }
    reader.FinalReport();
    return true;
  });
}

bool cImageJPEG::SaveFrom(cFlow* flow, cImage* image) {
  return zef_guarded(this, false, [&] {
    cBitmap* bitmap = SaveSource(flow, image);
    cJPEGWriter writer(this, jpeg_flow_write(flow));
    if (mProgress) writer.SetMonitor([this](double percent) { return mProgress(this, percent); }, cnJPEGSaveTag);
    writer.Encode(*bitmap, mQuality, nullptr);
    writer.FinalReport();
    return true;
  });
}
