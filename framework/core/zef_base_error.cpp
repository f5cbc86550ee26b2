/*
 * Carries a failure from the point where it is raised to a record in an object's log, and turns
 * its numeric code back into readable text. The raise functions join up to three texts, note their
 * own return address and throw an exError holding a time-stamped record without a message. A
 * handler, such as the one in zef_guarded, passes the caught exception to log_exception, which
 * finds the object's log and appends the record with its own heap copy of the text. Foreign C++
 * exceptions are first mapped to framework codes. The providers at the end look codes up in
 * constant tables and localize the message.
 */
#include "framework/core/zef_base_error.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

#include "framework/core/zef_base_translate.h"
#include "framework/core/zef_platform.h"

// ---- cExceptionString ----

void cExceptionString::SetText(std::string_view name_text, std::string_view message_text) {
  name = name_text;
  message = message_text;
  // This is the step that marks a code as known: an object whose provider finds no row never gets
  // here and keeps valid false.
  valid = true;
}

// ---- records ----

namespace {

void stamp_now(rExceptionLog& record) {
  rDate date;
  rTime time;
  datetime_now(date, time);
  record.day = date.day;
  record.month = date.month;
  record.year = date.year;
  record.day_of_week = date.day_of_week;
  record.hour = time.hour;
  record.minute = time.minute;
  record.second = time.second;
  record.millisecond = time.millisecond;
}

// A raised message loses blanks and control characters at both ends (a tag passed with a
// line break or tab still reads as the tag); trim proper keeps everything but spaces.
std::string trim_blanks(std::string_view text) {
  // The kept part is the half-open range first to last. For a tab, "{flow=NIL}" and a CR LF, 13
  // characters, first stops at 1 and last at 11, so 10 characters remain. A text of blanks only
  // ends with first equal to last and gives an empty string. The casts to unsigned char keep bytes
  // from 80 hex up, such as those of UTF-8 letters, from comparing as negative and being cut off.
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return std::string(text.substr(first, last - first));
}

// The copy comes from malloc because cExceptionLog releases messages with free. An empty text and
// a failed allocation both give null, which rExceptionLog::Message reads as an empty text, so
// callers need no check.
char* duplicate_text(std::string_view text) {
  if (text.empty()) return nullptr;
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace

// The time stamp is that of the raise, not of the later logging. The record's message stays null
// because mMessage owns the text; copying the exception therefore never leaves two records
// pointing at one heap block.
exError::exError(int32_t code, tErrorStringProvider provider, std::string_view text, const void* address,
                 uint8_t flag)
    : mMessage(trim_blanks(text)), mRecord{} {
  mRecord.code = code;
  mRecord.provider = provider;
  mRecord.address = address;
  mRecord.caller = nullptr;
  mRecord.flag = flag;
  mRecord.message = nullptr;
  mRecord.os_exception = nullptr;
  stamp_now(mRecord);
}

// ---- cException ----

cException::cException() = default;
// Defined here, where cExceptionLog is a complete type, because the unique_ptr member has to
// delete it; at the class definition it is only forward declared.
cException::~cException() = default;

// The log is made on first use, so an object that never fails carries only a null pointer. The
// object keeps ownership; callers must not delete the result.
cExceptionLog* cException::EnsureLog() {
  if (!mLog) mLog = std::make_unique<cExceptionLog>();
  return mLog.get();
}

// A log that was never made and a log without a last record both answer 0.
int32_t cException::LastErrorCode() const {
  const rExceptionLog* record = mLog ? mLog->LastRecord() : nullptr;
  return record ? record->code : 0;
}

void cException::ClearLog() {
  // Only the records go; the log object stays, so a pointer obtained from Log or EnsureLog remains
  // usable.
  if (mLog) mLog->Clear();
}

// ---- cExceptionLog ----

cExceptionLog::cExceptionLog() : cArray(static_cast<int32_t>(sizeof(rExceptionLog)), 5, ARRAY_PLAIN) {}

// Clear has to run in this destructor: once the base destructor runs, virtual calls no longer
// reach the FinalizeItems below, and the messages would leak.
cExceptionLog::~cExceptionLog() { Clear(); }

void cExceptionLog::FinalizeItems(void* first, int32_t) {
  // Plain items: the list hands them over one at a time.
  if (auto* record = static_cast<rExceptionLog*>(first)) {
    std::free(record->message);
    // With the pointer nulled, finalizing the same record again is harmless, since free accepts
    // null.
    record->message = nullptr;
  }
}

bool cExceptionLog::CopyItems(const void* source, void* target, int32_t count) {
  // Like FinalizeItems, this handles one record at a time; any other count is refused before the
  // target is touched.
  if (!source || !target || count != 1) return false;
  const auto* from = static_cast<const rExceptionLog*>(source);
  auto* to = static_cast<rExceptionLog*>(target);
  // The target's old message must be released before the assignment overwrites the pointer to it.
  // The target therefore has to hold either null or a malloc block of its own.
  std::free(to->message);
  *to = *from;
  // The assignment has just copied the source's pointer as well. Replacing it gives each record
  // its own block; otherwise both lists would free the same one. If memory runs out here, the
  // copied record has no message but still counts as copied.
  to->message = duplicate_text(from->Message());
  return true;
}

cArray* cExceptionLog::NewEmptyCopy() const { return new (std::nothrow) cExceptionLog(); }

// The text is taken from the message argument; record.message is neither read as text nor taken
// over, so the caller keeps whatever it owned.
bool cExceptionLog::AppendRecord(const rExceptionLog& record, std::string_view message) {
  auto* item = static_cast<rExceptionLog*>(Append(1));
  if (!item) return false;
  *item = record;
  // Replaces the pointer that came along with the plain copy of the record.
  item->message = duplicate_text(message);
  return true;
}

// ---- raising ----

namespace {

// The address is passed in because it has to be read in the public function; read here, it would
// point into that function instead of the code that raised the error.
[[noreturn]] void raise_with(int32_t code, tErrorStringProvider provider, std::string_view text1,
                             std::string_view text2, std::string_view text3, const void* address, uint8_t flag) {
  std::string text;
  text.reserve(text1.size() + text2.size() + text3.size());
  text.append(text1).append(text2).append(text3);
  throw exError(code, provider, text, address, flag);
}

}  // namespace

// Must not be inlined: the return address of level 0 would then belong to the surrounding function
// and name its caller, not the place of the raise. The same holds for the other functions here
// that read it.
__attribute__((noinline)) void raise_error(int32_t code, std::string_view text1, std::string_view text2,
                                           std::string_view text3) {
  raise_with(code, base_error_string, text1, text2, text3, __builtin_return_address(0), 0);
}

__attribute__((noinline)) void raise_unit_error(int32_t code, tErrorStringProvider provider, std::string_view text1,
                                                std::string_view text2, std::string_view text3) {
  // A null provider falls back to the base unit's, so the code can still be looked up later.
  raise_with(code, provider ? provider : base_error_string, text1, text2, text3, __builtin_return_address(0), 0);
}

__attribute__((noinline)) void raise_contract_error(int32_t code, std::string_view text1, std::string_view text2,
                                                    std::string_view text3) {
  // Differs from raise_error only in the flag of 1, which travels with the record into the log.
  raise_with(code, base_error_string, text1, text2, text3, __builtin_return_address(0), 1);
}

// ---- logging ----

namespace {

void append_record(const std::exception* exception, cExceptionLog* log, const void* caller) {
  rExceptionLog record{};
  std::string_view message;
  if (const auto* error = dynamic_cast<const exError*>(exception)) {
    // The exError's record brings its code, provider, raise address and time of raise. In the
    // other branch the time is that of logging and the message stays empty: the text of what() is
    // not stored.
    record = error->Record();
    message = error->Message();
  } else {
    record.code = exception_code(exception);
    record.provider = base_error_string;
    record.address = nullptr;  // C++ reports no address for its exceptions
    stamp_now(record);
  }
  record.message = nullptr;
  // Fills in the field that an exError leaves null, so a logged record can show both where the
  // error was raised and where it was recorded.
  record.caller = caller;
  log->AppendRecord(record, message);  // a log that cannot grow drops the record
}

}  // namespace

__attribute__((noinline)) void exception_log_append(const std::exception* exception, cExceptionLog* log,
                                                    const void* caller) {
  if (!exception || !log) return;
  append_record(exception, log, caller ? caller : __builtin_return_address(0));
}

__attribute__((noinline)) void log_exception(const std::exception* exception, cBase* object) {
  if (!exception || !object) return;
  // Read before the branches and handed down, so that both kinds of object record the code that
  // called log_exception.
  const void* caller = __builtin_return_address(0);
  // The kind checks are what make the static_casts valid. An object of neither kind has no log to
  // write to, and the exception is dropped without notice.
  if (is_framework_object(object, cException::TypeId())) {
    append_record(exception, static_cast<cException*>(object)->EnsureLog(), caller);
  } else if (is_framework_object(object, cExceptionLog::TypeId())) {
    append_record(exception, static_cast<cExceptionLog*>(object), caller);
  }
}

std::exception_ptr exception_current() { return std::current_exception(); }

namespace {

// The rows of the code table, special kinds before the kinds they belong to.
int32_t classify(const std::exception& e) {
  if (dynamic_cast<const exAbort*>(&e)) return errEAbort;
  // The code comes back as it was raised, possibly from another unit's range; the provider that
  // can name it is not part of the answer.
  if (const auto* error = dynamic_cast<const exError*>(&e)) return error->Code();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return errNEnoughMem;  // bad_array_new_length too
  // This row and the next must stay above the std::system_error row, because both types derive
  // from it. Moved below, a filesystem_error would answer errEExternal instead of errEInOutError.
  if (dynamic_cast<const std::ios_base::failure*>(&e)) return errEInOutError;
  if (dynamic_cast<const std::filesystem::filesystem_error*>(&e)) return errEInOutError;
  if (dynamic_cast<const std::out_of_range*>(&e)) return errERangeError;
  if (dynamic_cast<const std::length_error*>(&e)) return errERangeError;
  if (dynamic_cast<const std::range_error*>(&e)) return errERangeError;
  if (dynamic_cast<const std::overflow_error*>(&e)) return errEIntOverflow;
  if (dynamic_cast<const std::underflow_error*>(&e)) return errEUnderflow;
  if (dynamic_cast<const std::domain_error*>(&e)) return errEInvalidOp;
  if (dynamic_cast<const std::bad_variant_access*>(&e)) return errEVariantError;
  if (dynamic_cast<const std::bad_cast*>(&e)) return errEInvalidCast;
  if (dynamic_cast<const std::invalid_argument*>(&e)) return errEConvertError;
  if (dynamic_cast<const std::bad_function_call*>(&e)) return errEAbstractError;
  if (dynamic_cast<const std::system_error*>(&e)) return errEExternal;
  // Types without a row end here, among them a plain std::runtime_error or std::logic_error.
  return errUnknownException;
}

}  // namespace

int32_t exception_code(const std::exception* exception) {
  if (exception) return classify(*exception);
  std::exception_ptr current = std::current_exception();
  if (!current) return errUnknownException;
  try {
    // An exception_ptr gives no access to its object, so the exception is thrown again and caught
    // by reference to learn its type. Something thrown that is not a std::exception lands in the
    // second handler.
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return classify(e);
  } catch (...) {
    return errUnknownException;
  }
}

// ---- the base unit's provider ----

namespace {

// Searched from the top for an equal code, so the order of rows does not affect the result, but a
// repeated code would hide the later row. Gaps are allowed: 7 has no row.
constexpr rErrorText cnBaseCodes[] = {
    {0, "errNone", "Error Code Zero."},
    {2, "errFileNF", "File not found."},
    {3, "errPathNF", "Invalid file name."},
    {4, "errTMOpenFiles", "Too many open files."},
    {5, "errAccessDenied", "Access denied."},
    {6, "errBadHandle", "Invalid file handle."},
    {8, "errExecMemory", "Not enough memory to execute."},
    {12, "errBadMode", "Invalid file access code."},
    {15, "errBadDrive", "Invalid drive number."},
    {100, "errDiskRead", "Attempt to read past the end of the file."},
    {101, "errDiskWrite", "Disk becomes full."},
    {102, "errFileNAssign", "File not assigned."},
    {103, "errFileNOpen", "File not open."},
    {104, "errFileNOInput", "File not open for input."},
    {105, "errFileNOOutput", "File not open for output."},
    {106, "errInvNumFormat", "Invalid numeric format."},
    {150, "errWrProtect", "Disk is write-protected."},
    {152, "errDriveNReady", "Drive not ready."},
    {154, "errBadCRC", "CRC error in data."},
    {156, "errDiskSeek", "Disk seek error."},
    {158, "errSectorNF", "Sector not found."},
    {159, "errPrOffLine", "Printer out of paper or off line."},
    {162, "errHrdwFailure", "Hardware failure."},
    {200, "errEDivByZero", "Integer division by zero."},
    {201, "errERangeError", "Range check error."},
    {202, "errEStackOverflow", "Stack overflow."},
    {203, "errNEnoughMem", "Not enough free memory in the system."},
    {204, "errEInvalidPointer", "Application has attempted an invalid pointer operation."},
    {205, "errEOverflow", "Floating-point overflow."},
    {206, "errEUnderflow", "Floating-point underflow."},
    {207, "errEInvalidOp", "Invalid floating-point operation."},
    {210, "errEAbstractError", "Application tries to call an abstract method."},
    {215, "errEIntOverflow", "Integer overflow."},
    {216, "errEAccessViolation", "Access violation."},
    {217, "errEControlC", "Application was interrupted by Ctrl+C."},
    {218, "errEPrivilege", "Privileged instruction."},
    {219, "errEInvalidCast", "Invalid type cast."},
    {220, "errEVarErrTypeCast", "Invalid variant type conversion."},
    {221, "errEVarErrOperation", "Invalid variant operation."},
    {222, "errEVarErrNoDisp", "Variant method call without a dispatch interface."},
    {223, "errEVarErrVarArr", "Invalid variant array."},
    {224, "errEVarErrNotArr", "Variant is not an array."},
    {225, "errEVarErrBounds", "Variant array index out of bounds."},
    {226, "errTLSInit", "Thread-local storage could not be initialised."},
    {227, "errEAssertionFailed", "Assertion failed."},
    {228, "errEIntfCastError", "Invalid interface type cast."},
    {229, "errSafeCall", "Error in a safe call."},
    {256, "errEAbort", "Error that should not display an error message dialog box."},
    {257, "errEHeapException", "Error related to heap-allocated memory."},
    {258, "errEInOutError", "Input/output error."},
    {259, "errEIntError", "Integer arithmetic error."},
    {260, "errEInvalidArgument", "Invalid argument."},
    {261, "errEZeroDivide", "Floating-point division by zero."},
    {262, "errEMathError", "Floating-point error."},
    {263, "errEConvertError", "Conversion error."},
    {264, "errEVariantError", "Variant error."},
    {265, "errEPropReadOnly", "Attempt to write a read-only property."},
    {266, "errEPropWriteOnly", "Attempt to read a write-only property."},
    {267, "errEPackageError", "Package error."},
    {268, "errEWin32Error", "Operating system call failed."},
    {269, "errEExternalException", "Unrecognised operating-system exception."},
    {270, "errEExternal", "Processor or operating-system exception."},
    {271, "errUnknownException", "Unknown ErrorCode."},
    {272, "errArrayNullChunk", "Algorithm logic error."},
    {273, "errArrayNoDataSpace", "Failure to allocate data entry memory."},
    {274, "errArrayCloneNew", "Clone failed due to the new instance copy is NULL."},
    {275, "errArrayCloneAppend", "Clone failed when trying to duplicate the number of entries."},
    {276, "errArrayCloneCopy", "Clone failed when copying the content of entries."},
    {277, "errArrayWrite", "A failure to write cArray into the flow."},
    {278, "errArrayRead", "A failure to read cArray from the flow."},
    {279, "errPreCondition", "Pre-conditions for the invoked method have not been met."},
    {280, "errPostCondition", "Invoked method didn't delivered promissed results."},
    {281, "errInvariant", "Condition which must always be true is false."},
    {282, "errWinAPICall",
     "WinAPI call was unsuccessfull. GetLastError should contain Windows extended error information."},
    {283, "errX11Call", "X11 library call was unsuccessfull."},
    {284, "errCarbonCall", "Carbon Framework call was unsuccessfull."},
    {285, "errRTLCall", "Run Time Library call was unsuccessfull."},
    {286, "errZLibCall", "ZLib Library call was unsuccessfull."},
    {287, "errZEFCall", "Varnholt AF function call was unsuccessfull."},
    {288, "errSubFnCall", "Local subfunction call was unsuccessfull."},
    {289, "errCallbackCall", "Call of the provided function was unsuccessfull."},
    {290, "errMethodCall", "The method call was unsuccessfull."},
    {291, "errPrivateCall", "Call of the private method was unsuccessfull."},
    {292, "errProtectedCall", "Call of the protected method was unsuccessfull."},
    {293, "errAbstractCall", "An abstract method call which should be overriden by descendant."},
    {294, "errRunTime", "User application failed at some point."},
    {295, "errNotExpected", "Unexpected condition causing function to generally fail."},
    {296, "errAlgorithmBreak", "Natural exit condition of algorithm (not error)."},
    {297, "errProgressBreak", "Processing stopped by user (not error)."},
    {298, "errLast_zef_base", "[zef_base] Last Code of the unit for the errXxx constants."},
};

// Only the message is localized; the name stays the same in every language and can serve as a
// fixed identifier.
void set_error_text(cExceptionString& text, const rErrorText& entry) {
  std::string message;
  localize_text(0, entry.message, 0, 0, message);
  text.SetText(entry.name, message);
}

}  // namespace

// The object is made before the search, so the answer is never null. Code 201 gets the name
// errERangeError, while code 7 leaves the loop without SetText and comes back with just its number
// and provider.
std::unique_ptr<cExceptionString> base_error_string(int32_t code) {
  auto text = std::make_unique<cExceptionString>(code, base_error_string);
  for (const rErrorText& entry : cnBaseCodes) {
    if (entry.code == code) {
      set_error_text(*text, entry);
      break;
    }
  }
  return text;
}

// The unit's table is asked first, so its row wins over a base row with the same code. The
// provider argument is stored in the object only on a match.
std::unique_ptr<cExceptionString> unit_error_string(int32_t code, tErrorStringProvider provider,
                                                    std::span<const rErrorText> table) {
  for (const rErrorText& entry : table) {
    if (entry.code != code) continue;
    auto text = std::make_unique<cExceptionString>(code, provider);
    set_error_text(*text, entry);
    return text;
  }
  // The object made here names base_error_string as its provider, not the unit's. A unit whose
  // table lacks 201 thus still answers errERangeError, and a code unknown to both comes back with
  // valid false.
  return base_error_string(code);
}
