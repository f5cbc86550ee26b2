/*
 * Ties each numeric error code of the PNG unit to its symbolic name and message, and raises errors
 * by code. A raise passes the lookup function along with the code and the caller's tag, so that
 * the shared error code can find this unit's texts without knowing the table.
 */
#include "framework/codecs/zef_png_codes.h"

#include "framework/core/zef_base_error.h"

namespace {

// Each row carries its own code, so a code added to the enum also needs a row here: the compiler
// does not report a missing one. The rows now cover 299 to 321 in the enum's order.
constexpr rErrorText cnPNGErrors[] = {
    {errPNGFlowCorrupted, "errPNGFlowCorrupted", "Failed to read required number of bytes from flow."},
    {errPNGFlowWrite, "errPNGFlowWrite", "Failed to write required number of bytes to flow."},
    {errPNGInvalidChunkType, "errPNGInvalidChunkType", "Invalid chunk type."},
    {errPNGInvalidImageDims, "errPNGInvalidImageDims", "Invalid image dimensions."},
    {errPNGIHDRNotFirst, "errPNGIHDRNotFirst", "IHDR chunk is not first."},
    {errPNGNonConsecutiveIDAT, "errPNGNonConsecutiveIDAT", "Non consecutive IDAT chunk found."},
    {errPNGMissingNextIDAT, "errPNGMissingNextIDAT", "Missing next IDAT chunk."},
    {errPNGIHDRNotFound, "errPNGIHDRNotFound", "IHDR chunk not found."},
    {errPNGInvalidChunkSize, "errPNGInvalidChunkSize", "Invalid chunk size."},
    {errPNGLoadChunkFailed, "errPNGLoadChunkFailed", "Loading of chunk failed."},
    {errPNGSaveChunkFailed, "errPNGSaveChunkFailed", "Saving of chunk failed."},
    {errPNGUnknownCriticalChunk, "errPNGUnknownCriticalChunk",
     "Encountered an unknown critital chunk - cannot interpret properly the image."},
    {errPNGInvalidCRC, "errPNGInvalidCRC", "Encountered invalid CRC checksum - data may be corrupted."},
    {errPNGLoadNonInterlaced, "errPNGLoadNonInterlaced", "Loading Non Interlaced failed."},
    {errPNGLoadAdam7Interlaced, "errPNGLoadAdam7Interlaced", "Loading Adam7 Interlaced failed."},
    {errPNGLoadRow, "errPNGLoadRow", "Loading single image row failed."},
    {errPNGSaveRow, "errPNGSaveRow", "Saving single image row failed."},
    {errPNGSaveIDAT, "errPNGSaveIDAT", "Saving IDAT chunk failed."},
    {errPNGTooBigMemRequirement, "errPNGTooBigMemRequirement",
     "Encountered too big memory allocation requirement in chunk header."},
    {errPNGInvalidCTypeDepth, "errPNGInvalidCTypeDepth",
     "Encountered invalid combination of Color Type and Bit Depth."},
    {errPNGFailedCreatingAlpha, "errPNGFailedCreatingAlpha", "Failed to build the alpha channel buffer."},
    {errPNGPaletteChunkNF, "errPNGPaletteChunkNF", "PLTE chunk Not Found & is required."},
    {errPNGInvalidPaletteTrans, "errPNGInvalidPaletteTrans", "tRNS chunk contains too much entries for palette."},
};


}  // namespace

// Passes itself on as the provider, next to the table to search.
std::unique_ptr<cExceptionString> png_error_string(int32_t code) {
  return unit_error_string(code, png_error_string, cnPNGErrors);
}

// Callers rely on this never returning: cPNG_IDAT::LoadChunk, for one, dereferences list->IHDR
// straight after the check that raises errPNGIHDRNotFound. The tag tells apart places that share a
// code, as "{f.Read}" and "{z.avail_in<=0}" do for errPNGFlowCorrupted.
void raise_png_error(int32_t code, std::string_view tag) { raise_unit_error(code, png_error_string, tag); }

