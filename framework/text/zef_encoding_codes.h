// What a TextPoint is and the result codes of the encoding unit, apart from the classes so
// that the reader below the encodings answers with the same codes.
#pragma once

#include <cstdint>

// A Unicode code point in a signed 32-bit integer; every negative value is a result code.
using tTextPoint = int32_t;

// Result codes of the encoding unit. -2 is the normal end of data, not a failure.
enum : int32_t {
  errEncoding_ExistingSession = -17,
  errEncoding_CantCreate = -16,
  errEncoding_NotFound = -15,
  errEncoding_NotAssociated = -14,
  errEncoding_BufferCreate = -13,
  errEncoding_CantReAssociate = -12,
  errEncoding_SourceDataCompatibility = -11,
  errEncoding_SignatureExists = -10,
  errEncoding_ExhaustedUID = -9,
  errEncoding_SystemFailure = -8,
  errEncoding_InsertableParse = -7,
  errEncoding_DataWriteFailure = -6,
  errEncoding_DataReadFailure = -5,
  errEncoding_IllegalSourceData = -4,
  errEncoding_TextPointOutOfRange = -3,
  errEncoding_NoDataAtThatPosition = -2,
  errEncoding_WrongInputParameters = -1,
};
