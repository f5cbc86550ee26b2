/*
 * Checks how a failure travels through the framework: a raise function throws an exError,
 * zef_guarded catches it at the edge of an operation, and the object's log gains a record with
 * code, tag, flag and text provider. The provider stored in a record later turns the code into a
 * name and a message, so a unit can add codes of its own. Further tests cover the mapping of
 * standard exceptions to codes, the base error table and the translation hook. That hook is state
 * shared by the whole program, so the test that sets it also clears it.
 */
#include "framework/core/zef_base_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "framework/core/zef_base_translate.h"

namespace {

// An object that keeps a log and runs one operation the way framework operations do.
class cWorkerStub : public cException {
public:
  bool Run(int32_t code, const char* tag) {
    // zef_guarded answers the lambda's result, or the given false when the lambda throws, after it
    // has logged the failure to this object. As raise_error throws, the return of true is not
    // reached; it gives the lambda its bool type.
    return zef_guarded(this, false, [&] {
      raise_error(code, tag);
      return true;
    });
  }
  template <class E>
  bool RunThrowing(E exception) {
    // The exception is thrown with its static type E, so a std::bad_alloc passed in arrives as
    // std::bad_alloc and keeps its own code. The explicit return type is needed because the body
    // returns nothing.
    return zef_guarded(this, false, [&]() -> bool { throw exception; });
  }
};

TEST(Error, RaiseCarriesCodeTagProviderAndFlag) {
  struct Row {
    int kind;  // 0 raise_error, 1 raise_unit_error, 2 raise_contract_error
    const char* text;
    int32_t code;
    const char* message;
    uint8_t flag;
  } rows[] = {
      {0, "{mem_alloc}", errNEnoughMem, "{mem_alloc}", 0},
      {0, "  {mem_alloc}\t ", errNEnoughMem, "{mem_alloc}", 0},
      {1, "{unit}", 299, "{unit}", 0},
      {2, "{sz<0}", errPreCondition, "{sz<0}", 1},
  };
  // The plus sign turns the lambda into a plain function pointer, which can then be compared with
  // what Provider() answers.
  auto unit_provider = +[](int32_t code) { return base_error_string(code); };
  for (const Row& row : rows) {
    try {
      if (row.kind == 0) raise_error(row.code, row.text);
      if (row.kind == 1) raise_unit_error(row.code, unit_provider, row.text);
      // Reached just by rows of kind 2: for kinds 0 and 1 the call above has already thrown. If
      // one of those calls returned instead, this line would throw with flag 1 and the flag check
      // would fail.
      raise_contract_error(row.code, row.text);
    } catch (const exError& e) {
      EXPECT_EQ(e.Code(), row.code) << row.text;
      EXPECT_STREQ(e.what(), row.message) << row.text;
      EXPECT_EQ(e.Record().flag, row.flag) << row.text;
      EXPECT_EQ(e.Provider(), row.kind == 1 ? unit_provider : &base_error_string) << row.text;
      EXPECT_NE(e.Record().address, nullptr);
      EXPECT_GE(e.Record().year, 2000);
      EXPECT_GE(e.Record().day_of_week, 1);
      EXPECT_LE(e.Record().day_of_week, 7);
    }
  }
}

TEST(Error, TextsAreJoinedInOrder) {
  try {
    raise_error(errZLibCall, "{deflateInit:", "stream error", "}");
  } catch (const exError& e) {
    EXPECT_STREQ(e.what(), "{deflateInit:stream error}");
  }
}

TEST(Error, FailingOperationLogsRecordWithNameAndMessage) {
  cWorkerStub worker;
  EXPECT_EQ(worker.Log(), nullptr);
  EXPECT_FALSE(worker.Run(errInvariant, "{not IsOpened}"));
  EXPECT_FALSE(worker.Run(errPreCondition, "{fl=NIL}"));
  ASSERT_NE(worker.Log(), nullptr);
  // Records are counted from 1 and kept in the order of the failures, so Record(1) is the first
  // failure and LastRecord() the newest.
  ASSERT_EQ(worker.Log()->Count(), 2);
  const rExceptionLog* first = worker.Log()->Record(1);
  EXPECT_EQ(first->code, errInvariant);
  EXPECT_EQ(first->Message(), "{not IsOpened}");
  EXPECT_NE(first->caller, nullptr);
  auto text = first->provider(first->code);
  EXPECT_TRUE(text->valid);
  EXPECT_EQ(text->name, "errInvariant");
  EXPECT_EQ(text->message, "Condition which must always be true is false.");
  EXPECT_EQ(worker.LastErrorCode(), errPreCondition);
  EXPECT_EQ(worker.Log()->LastRecord()->Message(), "{fl=NIL}");
}

// A unit with a code of its own, as later units have.
std::unique_ptr<cExceptionString> test_unit_error_string(int32_t code) {
  // Code 299 lies one past the last code of the base table, 298, so the two cannot clash. A code
  // that this table lacks is answered from the base table, as the row with errRunTime through this
  // provider expects.
  static constexpr rErrorText kTable[] = {{299, "errTestUnitCode", "A code of the test unit."}};
  return unit_error_string(code, test_unit_error_string, kTable);
}

// Each way a step can fail, run inside an object's operation: the operation answers false
// and the log's new record holds the code, the tag and a provider that names the code.
TEST(Error, EachFailingStepLeavesItsRecordInTheLog) {
  struct Row {
    const char* name;
    std::function<void()> step;
    int32_t code;
    const char* message;  // the tag; empty for a run-time exception
    uint8_t flag;
    const char* code_name;
    const char* code_message;
  } rows[] = {
      {"raise_error", [] { raise_error(errInvariant, "{not IsOpened}"); }, errInvariant, "{not IsOpened}", 0,
       "errInvariant", "Condition which must always be true is false."},
      {"raise_error with a value", [] { raise_error(errZLibCall, "{inflate:", "data error", "}"); }, errZLibCall,
       "{inflate:data error}", 0, "errZLibCall", "ZLib Library call was unsuccessfull."},
      {"raise_contract_error", [] { raise_contract_error(errPreCondition, "{fl=NIL}"); }, errPreCondition,
       "{fl=NIL}", 1, "errPreCondition", "Pre-conditions for the invoked method have not been met."},
      {"raise_unit_error", [] { raise_unit_error(299, test_unit_error_string, "{unit}"); }, 299, "{unit}", 0,
       "errTestUnitCode", "A code of the test unit."},
      {"a base code through a unit's provider", [] { raise_unit_error(errRunTime, test_unit_error_string, "{x}"); },
       errRunTime, "{x}", 0, "errRunTime", "User application failed at some point."},
      {"out of memory", [] { throw std::bad_alloc(); }, errNEnoughMem, "", 0, "errNEnoughMem",
       "Not enough free memory in the system."},
      {"other run-time exception", [] { throw std::runtime_error("x"); }, errUnknownException, "", 0,
       "errUnknownException", "Unknown ErrorCode."},
  };
  // One object serves the whole table, so its log grows by one record a row. This shows that a new
  // failure is added after the earlier ones and does not replace them.
  cWorkerStub worker;
  int32_t count = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(zef_guarded(&worker, false, [&] {
      row.step();
      return true;
    }));
    ASSERT_NE(worker.Log(), nullptr);
    ASSERT_EQ(worker.Log()->Count(), ++count);  // appended, earlier records kept
    const rExceptionLog* record = worker.Log()->LastRecord();
    EXPECT_EQ(record->code, row.code);
    EXPECT_EQ(record->Message(), row.message);
    EXPECT_EQ(record->flag, row.flag);
    EXPECT_NE(record->caller, nullptr);
    EXPECT_GE(record->day_of_week, 1);
    EXPECT_LE(record->day_of_week, 7);
    const auto text = record->provider(record->code);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->valid);
    EXPECT_EQ(text->name, row.code_name);
    EXPECT_EQ(text->message, row.code_message);
  }
  // After six more failures the first record still holds its own tag.
  EXPECT_EQ(worker.Log()->Record(1)->Message(), "{not IsOpened}");
}

TEST(Error, RunTimeExceptionsAreRecordedWithTheirCode) {
  cWorkerStub worker;
  EXPECT_FALSE(worker.RunThrowing(std::bad_alloc()));
  const rExceptionLog* record = worker.Log()->LastRecord();
  EXPECT_EQ(record->code, errNEnoughMem);
  EXPECT_EQ(record->provider, &base_error_string);
  EXPECT_TRUE(record->Message().empty());
  EXPECT_EQ(record->flag, 0);
}

TEST(Error, ExceptionCodeFollowsTheTable) {
  // Several of these types are related, so the order of the tests inside exception_code matters.
  // std::bad_array_new_length is a std::bad_alloc, and overflow_error and underflow_error are
  // runtime_errors. If the general type were tried first, the special ones would lose their codes;
  // the last row shows that a bare runtime_error is the unknown case.
  struct Row {
    const char* name;
    std::function<void()> raise;
    int32_t code;
  } rows[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, errNEnoughMem},
      {"bad_array_new_length", [] { throw std::bad_array_new_length(); }, errNEnoughMem},
      {"abort", [] { throw exAbort(); }, errEAbort},
      {"io failure", [] { throw std::ios_base::failure("x"); }, errEInOutError},
      {"out_of_range", [] { throw std::out_of_range("x"); }, errERangeError},
      {"overflow", [] { throw std::overflow_error("x"); }, errEIntOverflow},
      {"underflow", [] { throw std::underflow_error("x"); }, errEUnderflow},
      {"bad_cast", [] { throw std::bad_cast(); }, errEInvalidCast},
      {"invalid_argument", [] { throw std::invalid_argument("x"); }, errEConvertError},
      {"framework error", [] { raise_error(errBadCRC, "{crc}"); }, errBadCRC},
      {"anything else", [] { throw std::runtime_error("x"); }, errUnknownException},
  };
  for (const Row& row : rows) {
    try {
      row.raise();
      ADD_FAILURE() << row.name << " did not throw";
    } catch (const std::exception& e) {
      EXPECT_EQ(exception_code(&e), row.code) << row.name;
      // With a null pointer the function looks at the exception being handled, which exists just
      // inside a catch block. Outside, after the loop, the same call answers errUnknownException.
      EXPECT_EQ(exception_code(nullptr), row.code) << row.name << " (the one being handled)";
      EXPECT_TRUE(exception_current() != nullptr);
    }
  }
  EXPECT_EQ(exception_code(nullptr), errUnknownException);
  EXPECT_TRUE(exception_current() == nullptr);
}

TEST(Error, LogExceptionIgnoresObjectsWithoutLogAndNulls) {
  const exError error(errRunTime, base_error_string, "{x}", nullptr, 0);
  cBase plain;
  log_exception(&error, &plain);  // keeps no log: nothing, no failure
  log_exception(nullptr, &plain);
  log_exception(&error, nullptr);

  cExceptionLog log;
  log_exception(&error, &log);  // a log itself takes the record directly
  ASSERT_EQ(log.Count(), 1);
  EXPECT_EQ(log.Record(1)->Message(), "{x}");
  exception_log_append(nullptr, &log, nullptr);
  exception_log_append(&error, nullptr, nullptr);
  EXPECT_EQ(log.Count(), 1);
}

TEST(Error, LogCopiesOwnTheirMessages) {
  cExceptionLog log;
  const exError error(errRunTime, base_error_string, "Failed to Login to FTP.", nullptr, 0);
  exception_log_append(&error, &log, nullptr);
  // Clone hands over a new list that the caller must delete, hence the unique_ptr.
  std::unique_ptr<cArray> copy(log.Clone());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->Identify(cExceptionLog::TypeId()));
  // The original is emptied before the copy is read. A copy that shared the message with the
  // original would now show a lost text.
  log.Clear();
  auto* record = static_cast<const rExceptionLog*>(copy->Item(1));
  EXPECT_EQ(record->Message(), "Failed to Login to FTP.");
  EXPECT_EQ(record->code, errRunTime);
}

TEST(Error, BaseErrorStringTable) {
  // An unknown code still yields an object that carries the code and the provider, but with valid
  // false and both texts empty. Code 1 is a gap inside the table, 299 lies just past its end and
  // -1 before its start.
  struct Row {
    int32_t code;
    bool valid;
    const char* name;
    const char* message;
  } rows[] = {
      {0, true, "errNone", "Error Code Zero."},
      {2, true, "errFileNF", "File not found."},
      {100, true, "errDiskRead", "Attempt to read past the end of the file."},
      {203, true, "errNEnoughMem", "Not enough free memory in the system."},
      {271, true, "errUnknownException", "Unknown ErrorCode."},
      {272, true, "errArrayNullChunk", "Algorithm logic error."},
      {294, true, "errRunTime", "User application failed at some point."},
      {297, true, "errProgressBreak", "Processing stopped by user (not error)."},
      {298, true, "errLast_zef_base", "[zef_base] Last Code of the unit for the errXxx constants."},
      {1, false, "", ""},
      {299, false, "", ""},
      {-1, false, "", ""},
  };
  for (const Row& row : rows) {
    auto text = base_error_string(row.code);
    EXPECT_EQ(text->code, row.code);
    EXPECT_EQ(text->provider, &base_error_string);
    EXPECT_EQ(text->valid, row.valid) << row.code;
    EXPECT_EQ(text->name, row.name) << row.code;
    EXPECT_EQ(text->message, row.message) << row.code;
  }
}

TEST(Translate, AnswersTheEnglishText) {
  std::string out;
  localize_text(0, "File not found.", 0, 0, out);
  EXPECT_EQ(out, "File not found.");
  ui_text("Paste Color", 7, out);
  EXPECT_EQ(out, "Paste Color");
  ui_caption("Wait Please ...", 0, out);
  EXPECT_EQ(out, "Wait Please ...");
}

TEST(Translate, InstalledFunctionServesOnlyOtherDomains) {
  // The three domains take the three ways out: domain 1 delivers a translation, 2 throws and 3
  // asks for the default. Domain 3 sets the text as well, so the English answer shows that
  // use_default wins over a text already written. Domain 0 would get the translated text if it
  // reached this function.
  set_translation_function([](int32_t domain, int32_t& use_default, int32_t, int32_t, std::string& text) {
    if (domain == 2) throw std::runtime_error("broken");
    use_default = domain == 3;
    text = "übersetzt";
  });
  std::string out;
  localize_text(0, "English", 0, 0, out);
  EXPECT_EQ(out, "English");
  localize_text(1, "English", 0, 0, out);
  EXPECT_EQ(out, "übersetzt");
  localize_text(2, "English", 0, 0, out);
  EXPECT_EQ(out, "English");
  localize_text(3, "English", 0, 0, out);
  EXPECT_EQ(out, "English");
  // Clears the shared hook, as otherwise tests that run later in the same process would get this
  // function. The checks above are EXPECTs, which do not leave the test early, so this line is
  // reached after a failed one too.
  set_translation_function(nullptr);
  localize_text(1, "English", 0, 0, out);
  EXPECT_EQ(out, "English");
}

}  // namespace
