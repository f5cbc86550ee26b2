// The framework's error scheme: numeric codes with a provider that names them, the
// exception exError that carries a code and a location tag, and the exception logs that
// objects keep of their failures.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "framework/core/zef_base.h"
#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_codes.h"

class cExceptionString;

// Turns a code into its name and message; the caller owns the answer. A code the provider
// does not know still gets an object, with valid false.
using tErrorStringProvider = std::unique_ptr<cExceptionString> (*)(int32_t code);


// The text of one error.
class cExceptionString : public cBase {
  ZEF_KIND(cExceptionString, cBase)

public:
  cExceptionString(int32_t code, tErrorStringProvider provider) : code(code), provider(provider) {}
  void SetText(std::string_view name_text, std::string_view message_text);

  int32_t code;
  tErrorStringProvider provider;
  std::string name;
  std::string message;
  bool valid = false;
};

// One recorded error. The message is owned by the record: cExceptionLog releases and
// duplicates it; inside an exError it stays null (the text lives in the exception).
struct rExceptionLog {
  int32_t code;
  tErrorStringProvider provider;
  const void* address;  // where it was raised
  const void* caller;   // where it was recorded; null inside an exError
  uint8_t day;
  uint8_t month;
  uint16_t year;
  uint16_t day_of_week;  // 1 = Sunday
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t millisecond;
  char* message;
  uint8_t flag;  // 1 when raised through raise_contract_error
  const void* os_exception;

  std::string_view Message() const { return message ? std::string_view(message) : std::string_view(); }
};

// The framework exception: a code, its provider and a location tag such as "{flow=NIL}".
class exError : public std::exception {
public:
  exError(int32_t code, tErrorStringProvider provider, std::string_view text, const void* address, uint8_t flag);
  const char* what() const noexcept override { return mMessage.c_str(); }
  const std::string& Message() const { return mMessage; }
  int32_t Code() const { return mRecord.code; }
  tErrorStringProvider Provider() const { return mRecord.provider; }
  const rExceptionLog& Record() const { return mRecord; }

private:
  std::string mMessage;
  rExceptionLog mRecord;
};

// A silent abort: ends an operation without a message for the user.
class exAbort : public std::exception {
public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

class cExceptionLog;

// Base of every object that keeps its own log of failures.
class cException : public cBase {
  ZEF_KIND(cException, cBase)

public:
  cException();
  ~cException() override;
  cException(const cException&) = delete;
  cException& operator=(const cException&) = delete;

  // Null while nothing failed.
  cExceptionLog* Log() const { return mLog.get(); }
  cExceptionLog* EnsureLog();
  // Code of the newest record, 0 when nothing failed.
  int32_t LastErrorCode() const;
  void ClearLog();

private:
  std::unique_ptr<cExceptionLog> mLog;
};

// A list of rExceptionLog records, appended at the end.
class cExceptionLog : public cArray {
  ZEF_KIND(cExceptionLog, cArray)

public:
  cExceptionLog();
  ~cExceptionLog() override;
  const rExceptionLog* Record(int32_t index) const { return static_cast<const rExceptionLog*>(Item(index)); }
  const rExceptionLog* LastRecord() const { return static_cast<const rExceptionLog*>(Last()); }
  // Appends a copy of the record with its own copy of the message; false when the list
  // cannot grow.
  bool AppendRecord(const rExceptionLog& record, std::string_view message);

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;
};

// Raise an exError with the three texts joined; they never return.
[[noreturn]] void raise_error(int32_t code, std::string_view text1, std::string_view text2 = {},
                              std::string_view text3 = {});
[[noreturn]] void raise_unit_error(int32_t code, tErrorStringProvider provider, std::string_view text1,
                                   std::string_view text2 = {}, std::string_view text3 = {});
[[noreturn]] void raise_contract_error(int32_t code, std::string_view text1, std::string_view text2 = {},
                                       std::string_view text3 = {});

// Records the exception in the object's log (a cException, or a cExceptionLog itself).
void log_exception(const std::exception* exception, cBase* object);
void exception_log_append(const std::exception* exception, cExceptionLog* log, const void* caller);
// The exception being handled, null outside a handler.
std::exception_ptr exception_current();
// The framework code of a run-time exception; null means the one being handled.
int32_t exception_code(const std::exception* exception);
// The provider of codes 0..298.
std::unique_ptr<cExceptionString> base_error_string(int32_t code);

// A row of a provider's table: a code, its name and its English message.
struct rErrorText {
  int32_t code;
  const char* name;
  const char* message;
};
// The body of a unit's provider: the row of code in the unit's table, its message
// localized, in an object that names provider; codes the table lacks go to
// base_error_string.
std::unique_ptr<cExceptionString> unit_error_string(int32_t code, tErrorStringProvider provider,
                                                    std::span<const rErrorText> table);

// Runs body inside a guarded block: a std::exception it raises is recorded in self's log
// and the failure value is answered instead.
template <class R, class F>
R zef_guarded(cBase* self, R failure, F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    log_exception(&e, self);
    return failure;
  }
}

// Runs body inside a guarded block for an object that keeps only its last failure instead
// of a log: a std::exception it raises leaves its code and tag (an exError's message, else
// the exception's text) in code and tag, and failure is answered.
template <class R, class F>
R zef_guarded_code(int32_t& code, std::string& tag, R failure, F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    code = exception_code(&e);
    const auto* error = dynamic_cast<const exError*>(&e);
    tag = error ? error->Message() : std::string(e.what());
    return failure;
  }
}
