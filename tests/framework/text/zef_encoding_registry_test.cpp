/*
 * Checks the registry that maps encoding keys and aliases to ids and makes encoding objects from
 * them. Registering a class stores its key and aliases; encoding_find turns a text into an id and
 * encoding_create turns an id into an object. encoding_attach combines these: it uses an explicit
 * key, else a key recognised at the start of the data, else the default encoding, else the plain
 * base class. The registry and the default are shared by the process, so the registry tests run in
 * a fixture that renews them. The tests at the end exercise encodings directly, without a
 * registry.
 */
#include "framework/text/zef_encoding_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "framework/core/zef_base_error.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_unicode.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_flow.h"

namespace {

using zef_test::kEnd;
using zef_test::points_of;
using zef_test::tPoints;
using zef_test::walk;

// A 7-bit test encoding: bytes up to 127 are their own TextPoints, the others undefined. It
// plugs into the base as a code page does: translated cursor reads, checked own copies.
class cTestSeven : public cEncoding {
  ZEF_KIND(cTestSeven, cEncoding)

public:
  // The five cursor reads get a raw unit or a negative code from the base and pass it through
  // Translate, so the base keeps track of the position and this class only maps values.
  tTextPoint First() override { return Translate(cEncoding::First()); }
  tTextPoint Last() override { return Translate(cEncoding::Last()); }
  tTextPoint Get(int32_t index) override { return Translate(cEncoding::Get(index)); }
  tTextPoint Next() override { return Translate(cEncoding::Next()); }
  tTextPoint Prior() override { return Translate(cEncoding::Prior()); }
  // A copied unit keeps its value but must be one the encoding defines; byte 0x80 makes the copy
  // fail.
  int32_t StoreUnits(int32_t value, rInsertableReader& reader) override {
    return StoreValues(value, reader, eStoreAs::CheckedUnit);
  }
  // Here the incoming values are text points, so they are mapped back to units before they are
  // stored. With this encoding that refuses 0x20AC.
  int32_t StoreTextPoints(int32_t value, rInsertableReader& reader) override {
    return StoreValues(value, reader, eStoreAs::UnitOfTextPoint);
  }

  // The static getters let the class be registered without an instance; the virtual ones below
  // forward to them so that both give the same texts.
  static void ClassKey(std::string& text) { text = "~{cp<#Test7>}"; }
  static void ClassName(std::string& text) { text = "Test-7"; }
  static void ClassDescription(std::string& text) { text = "<group> Test <region> Nowhere"; }

  // Has to create the class itself: a derived class that does not override this would hand out
  // objects of its base.
  std::unique_ptr<cEncoding> CreateSame() const override { return std::make_unique<cTestSeven>(); }
  void Key(std::string& text) const override { ClassKey(text); }
  void Name(std::string& text) const override { ClassName(text); }
  void Description(std::string& text) const override { ClassDescription(text); }
  // The lower bound matters too, since a negative value would otherwise pass as a valid unit.
  tTextPoint UnitToTextPoint(int32_t unit) const override {
    return unit >= 0 && unit < 0x80 ? unit : errEncoding_TextPointOutOfRange;
  }
  // The mapping is the identity within 0 to 0x7F, so one function serves both directions.
  int32_t TextPointToUnit(tTextPoint text_point) const override { return UnitToTextPoint(text_point); }

private:
  // Negative values from the base are result codes and pass unchanged. Sending them through
  // UnitToTextPoint would turn the end of the data into an out-of-range error.
  tTextPoint Translate(int32_t unit) const { return unit < 0 ? unit : UnitToTextPoint(unit); }
};

// A second class, named by a key of its own.
class cTestOther : public cTestSeven {
  ZEF_KIND(cTestOther, cTestSeven)

public:
  // Only the key differs. Name and description are inherited, so two classes may share them and
  // still be registered side by side.
  static void ClassKey(std::string& text) { text = "~{cp<#TestOther>}"; }
  std::unique_ptr<cEncoding> CreateSame() const override { return std::make_unique<cTestOther>(); }
  void Key(std::string& text) const override { ClassKey(text); }
};

// The class's UID takes the low 16 bits and the ordinal of the key within the class the high 16.
// Ordinal 1 is the class's own key and aliases follow from 2, so encoding_id(2, 3) is 0x30002, the
// second alias of the second class.
uint32_t encoding_id(uint32_t uid, uint32_t ordinal) { return uid | ordinal << 16; }

// Builds a chain that owns its records. The order matters to the tests because ordinals are handed
// out along the chain.
std::unique_ptr<rEncodingSignature> aliases(std::initializer_list<std::string> texts) {
  std::unique_ptr<rEncodingSignature> chain;
  // Each new record goes in front: add in reverse to keep the given order.
  for (auto it = std::rbegin(texts); it != std::rend(texts); ++it) chain = encoding_signature_add(*it, std::move(chain));
  return chain;
}

class EncodingRegistry : public ::testing::Test {
protected:
  // The test framework builds a new fixture object for each test, so UIDs begin at 1 every time
  // and no class stays registered for the next test.
  zef_test::FreshEncodingRegistry registry;
};

TEST_F(EncodingRegistry, KeysAndAliasesGetIds) {
  // Registration returns how many keys were added: 1 for a class without aliases, and 3 below for
  // a key with two aliases.
  EXPECT_EQ(encoding_register_class<cTestSeven>(), 1);
  EXPECT_EQ(encoding_register_class<cTestOther>(aliases({"~{cp<#Alias1>}", "~{cp<#Alias2>}"})), 3);
  struct Row {
    const char* key;
    // Wide enough for a full 32-bit id without a sign change; 0 stands for a key that is not
    // registered.
    int64_t id;
  } rows[] = {
      {"~{cp<#Test7>}", encoding_id(1, 1)},
      {"~{cp<#TestOther>}", encoding_id(2, 1)},
      {"~{cp<#Alias1>}", encoding_id(2, 2)},
      {"~{cp<#Alias2>}", encoding_id(2, 3)},
      {"~{cp<#test7>}", 0},
      {"~{cp<#Test7>} ", 0},
      {"", 0},
  };
  // Keys are compared exactly: a lower-case t or a trailing blank is enough to miss.
  for (const Row& row : rows) EXPECT_EQ(encoding_find(row.key, false), row.id) << row.key;

  // An alias makes the class of its key.
  std::unique_ptr<cEncoding> made = encoding_create(encoding_id(2, 3));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->Identify(cTestOther::TypeId()));
  made = encoding_create(encoding_id(1, 1));
  ASSERT_NE(made, nullptr);
  // cTestOther derives from cTestSeven, so asking for cTestOther is what tells the two apart.
  EXPECT_FALSE(made->Identify(cTestOther::TypeId()));
  // UID 1 exists but has no alias, so ordinal 2 names nothing and no object is made.
  EXPECT_EQ(encoding_create(encoding_id(1, 2)), nullptr);
  EXPECT_EQ(encoding_create(0), nullptr);
}

// %126 is the ~ character, so the text equals the key only after expansion. Without it the text is
// looked up as written and misses.
TEST_F(EncodingRegistry, FindExpandsReferencesOnRequest) {
  encoding_register_class<cTestSeven>();
  EXPECT_EQ(encoding_find("~(%126){cp<#Test7>}", true), encoding_id(1, 1));
  EXPECT_EQ(encoding_find("~(%126){cp<#Test7>}", false), 0);
}

// A repeated key is no error: the class keeps its UID and new aliases continue its ordinals. The
// key has 1 and Seven 2, so Sept gets 3 and Sieben 4. The direct call below passes no other
// getters and still answers SystemFailure, so the clash of keys is found before the getters are
// checked.
TEST_F(EncodingRegistry, RegisteringAKeyAgainAddsOnlyAliases) {
  ASSERT_EQ(encoding_register_class<cTestSeven>(aliases({"~{cp<#Seven>}"})), 2);
  EXPECT_EQ(encoding_register_class<cTestSeven>(), 0);
  EXPECT_EQ(encoding_register_class<cTestSeven>(aliases({"~{cp<#Sept>}", "~{cp<#Sieben>}"})), 2);
  EXPECT_EQ(encoding_find("~{cp<#Sept>}", false), encoding_id(1, 3));
  EXPECT_EQ(encoding_find("~{cp<#Sieben>}", false), encoding_id(1, 4));
  // A key that is an alias of another class cannot be a class's key.
  EXPECT_EQ(encoding_register(nullptr, nullptr, nullptr, nullptr, nullptr,
                              [](std::string& text) { text = "~{cp<#Seven>}"; }),
            errEncoding_SystemFailure);
  // The next class still gets the next UID.
  EXPECT_EQ(encoding_register_class<cTestOther>(), 1);
  EXPECT_EQ(encoding_find("~{cp<#TestOther>}", false), encoding_id(2, 1));
}

TEST_F(EncodingRegistry, AnAliasThatIsAlreadyAKeyIsLoggedAndSkipped) {
  encoding_register_class<cTestSeven>();
  cExceptionLog log;
  // The rejected alias is neither counted nor given an ordinal: the result 2 is the class key plus
  // Fine, and Fine gets ordinal 2.
  EXPECT_EQ(encoding_register_class<cTestOther>(aliases({"~{cp<#Test7>}", "~{cp<#Fine>}"}), &log), 2);
  ASSERT_EQ(log.Count(), 1);
  EXPECT_EQ(log.LastRecord()->code, errEncoding_SignatureExists);
  EXPECT_EQ(log.LastRecord()->Message(), "~{cp<#Test7>}");
  EXPECT_EQ(log.LastRecord()->provider, &encoding_error_string);
  EXPECT_EQ(encoding_find("~{cp<#Fine>}", false), encoding_id(2, 2));
  // The key stays with the class that registered it first; the later alias does not take it over.
  EXPECT_EQ(encoding_find("~{cp<#Test7>}", false), encoding_id(1, 1));
  // Without a log the alias is skipped all the same.
  EXPECT_EQ(encoding_register_class<cTestOther>(aliases({"~{cp<#Fine>}"})), 0);
}

// Each refused call leaves out exactly one getter, so every check is reached separately.
TEST_F(EncodingRegistry, RegistrationNeedsEveryGetterForANewKey) {
  auto text = [](std::string& t) { t = "x"; };
  auto factory = [] { return std::unique_ptr<cEncoding>(new cTestSeven()); };
  auto key = [](std::string& t) { t = "~{cp<#New>}"; };
  EXPECT_EQ(encoding_register(nullptr, nullptr, factory, text, text, nullptr), errEncoding_WrongInputParameters);
  EXPECT_EQ(encoding_register(nullptr, nullptr, nullptr, text, text, key), errEncoding_WrongInputParameters);
  EXPECT_EQ(encoding_register(nullptr, nullptr, factory, nullptr, text, key), errEncoding_WrongInputParameters);
  EXPECT_EQ(encoding_register(nullptr, nullptr, factory, text, nullptr, key), errEncoding_WrongInputParameters);
  // The refused calls left no partial entry behind. That is why the complete call below can still
  // add the key and returns 1.
  EXPECT_EQ(encoding_find("~{cp<#New>}", false), 0);
  EXPECT_EQ(encoding_register(nullptr, nullptr, factory, text, text, key), 1);
}

TEST_F(EncodingRegistry, WithoutRegistryEverythingAnswersItsFailure) {
  // Takes the registry away in the middle of the test, so that each function meets its absence.
  encodings_done();
  EXPECT_EQ(encoding_register_class<cTestSeven>(), errEncoding_SystemFailure);
  EXPECT_EQ(encoding_find("~{cp<#Test7>}", false), errEncoding_SystemFailure);
  EXPECT_EQ(encoding_create(encoding_id(1, 1)), nullptr);
  // Even 0, which normally clears the default, is refused without a registry.
  EXPECT_FALSE(encoding_set_default(0));
  const std::string abc = "abc";
  int32_t code = 0;
  // Attaching without a key fails as well and does not fall back to the base class, since looking
  // for a key at the start needs the registry.
  EXPECT_EQ(encoding_attach(abc, "", code), nullptr);
  EXPECT_EQ(code, errEncoding_SystemFailure);
  EXPECT_EQ(encoding_attach(abc, "~{cp<#Test7>}", code), nullptr);
  EXPECT_EQ(code, errEncoding_SystemFailure);
}

TEST_F(EncodingRegistry, DefaultEncoding) {
  encoding_register_class<cTestSeven>();
  // 0 means that no default is set.
  EXPECT_EQ(encoding_get_default(), 0u);
  // No class has UID 5, so the id is refused; an unknown id cannot become the default.
  EXPECT_FALSE(encoding_set_default(encoding_id(5, 1)));
  EXPECT_TRUE(encoding_set_default(encoding_id(1, 1)));
  EXPECT_EQ(encoding_get_default(), encoding_id(1, 1));
  EXPECT_TRUE(encoding_set_default(0));
  EXPECT_EQ(encoding_get_default(), 0u);
}

TEST_F(EncodingRegistry, NoDefaultEncodingClearsTheDefaultForItsThreadOnly) {
  encoding_register_class<cTestSeven>();
  encoding_register_class<cTestOther>();
  const uint32_t other = encoding_id(2, 1);
  ASSERT_TRUE(encoding_set_default(other));
  const std::string hello = "hello";
  {
    // The scope hides the default from this thread and does not change the stored value, which the
    // other thread below still sees.
    cNoDefaultEncoding outer;
    EXPECT_EQ(encoding_get_default(), 0u);
    {
      // Scopes may nest, and the default stays hidden until the outermost one ends. A simple
      // on/off flag cleared by the inner scope would break the check after it.
      cNoDefaultEncoding inner;
      EXPECT_EQ(encoding_get_default(), 0u);
    }
    EXPECT_EQ(encoding_get_default(), 0u) << "the outer scope still holds";
    // A text without key is read without the default meanwhile.
    int32_t code = 0;
    std::unique_ptr<cEncoding> read = encoding_attach(hello, "", code);
    ASSERT_NE(read, nullptr);
    // With the default in force this would be a cTestOther, which is also a cTestSeven; the result
    // must be the plain base.
    EXPECT_FALSE(read->Identify(cTestSeven::TypeId()));
    // Another thread reads with the process-wide default all along.
    uint32_t seen = 0;
    int32_t seen_type = 0;
    // Joined at once, so the variables captured by reference outlive the thread and its results
    // are complete before they are compared.
    std::thread([&] {
      seen = encoding_get_default();
      int32_t other_code = 0;
      std::unique_ptr<cEncoding> e = encoding_attach(hello, "", other_code);
      seen_type = e && e->Identify(cTestOther::TypeId()) ? cTestOther::TypeId() : 0;
    }).join();
    EXPECT_EQ(seen, other);
    EXPECT_EQ(seen_type, cTestOther::TypeId());
  }
  EXPECT_EQ(encoding_get_default(), other);
  // A default set meanwhile is what the thread reads afterwards: the scope keeps no copy.
  {
    cNoDefaultEncoding scope;
    // Setting a default inside the scope succeeds and is stored, although this thread goes on
    // reading 0 until the scope ends.
    ASSERT_TRUE(encoding_set_default(encoding_id(1, 1)));
    EXPECT_EQ(encoding_get_default(), 0u);
  }
  EXPECT_EQ(encoding_get_default(), encoding_id(1, 1));
  // The default belongs to the whole process, so the test leaves none set.
  encoding_set_default(0);
}

TEST_F(EncodingRegistry, AttachRecognisesTheKeyAtTheStart) {
  encoding_register_class<cTestSeven>();
  encoding_register_class<cTestOther>(aliases({"~{cp<#Win>}"}));
  struct Row {
    const char* name;
    std::string text;
    std::string key;
    // The encoding used when the text names none; 0 clears what the row before had set.
    uint32_t default_id;
    int32_t type_id;  // the class made; cEncoding means exactly the base class
    // Where the data begins, in bytes. A recognised key is skipped: ~{cp<#Test7>} is 13 bytes and
    // ~{cp<#Win>} is 11. With an explicit key, or when no key is recognised, it is 0 and the bytes
    // tried for a key are read as data.
    int32_t start;
    std::string read;
  } rows[] = {
      {"key at the start", "~{cp<#Test7>}abc", "", 0, cTestSeven::TypeId(), 13, "abc"},
      {"alias at the start", "~{cp<#Win>}abc", "", 0, cTestOther::TypeId(), 11, "abc"},
      {"only the key", "~{cp<#Test7>}", "", 0, cTestSeven::TypeId(), 13, ""},
      {"no key, no default", "hello", "", 0, cEncoding::TypeId(), 0, "hello"},
      {"no key, a default", "hello", "", encoding_id(2, 1), cTestOther::TypeId(), 0, "hello"},
      {"the start of a key", "~{cp<#Wi", "", 0, cEncoding::TypeId(), 0, "~{cp<#Wi"},
      {"a key that goes on differently", "~{cp<#Wine>}x", "", 0, cEncoding::TypeId(), 0, "~{cp<#Wine>}x"},
      {"an explicit key reads from the first byte", "~{cp<#Win>}abc", "~{cp<#Test7>}", 0, cTestSeven::TypeId(), 0,
       "~{cp<#Win>}abc"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(encoding_set_default(row.default_id)) << row.name;
    // Starts with a value that is no success, so the check for 0 proves that the code was written.
    int32_t code = 99;
    std::unique_ptr<cEncoding> e = encoding_attach(row.text, row.key, code);
    ASSERT_NE(e, nullptr) << row.name;
    EXPECT_EQ(code, 0) << row.name;
    EXPECT_TRUE(e->Identify(row.type_id)) << row.name;
    // Identifying as the base is not enough here, because the derived encodings would do so too.
    if (row.type_id == cEncoding::TypeId()) {
      EXPECT_FALSE(e->Identify(cTestSeven::TypeId())) << row.name;
    }
    EXPECT_EQ(e->DataSource().start, row.start) << row.name;
    EXPECT_EQ(e->DataSource().unit_width, EU_BYTE) << row.name;
    EXPECT_TRUE(e->IsAttached()) << row.name;
    EXPECT_EQ(walk(*e), points_of(row.read)) << row.name;
  }
}

TEST_F(EncodingRegistry, AttachFailures) {
  encoding_register_class<cTestSeven>();
  const std::string abc = "abc", empty;
  int32_t code = 0;
  EXPECT_EQ(encoding_attach(abc, "~{cp<#nothing>}", code), nullptr);
  // An unknown key is an error only when the caller names it. An unknown key at the start of a
  // text is just read as data.
  EXPECT_EQ(code, errEncoding_NotFound);
  EXPECT_EQ(encoding_attach(empty, "", code), nullptr);
  EXPECT_EQ(code, kEnd) << "an empty text has no first byte to recognise";
  EXPECT_EQ(encoding_attach_flow(nullptr, EU_BYTE, "", code), nullptr);
  EXPECT_EQ(code, errEncoding_WrongInputParameters);
  // A class whose factory makes nothing.
  encoding_register(nullptr, nullptr, [] { return std::unique_ptr<cEncoding>(); },
                    [](std::string& t) { t = "x"; }, [](std::string& t) { t = "x"; },
                    [](std::string& t) { t = "~{cp<#Void>}"; });
  EXPECT_EQ(encoding_attach(abc, "~{cp<#Void>}", code), nullptr);
  // The class was registered although its factory yields nothing; the failure shows only when an
  // object is wanted, and is kept apart from NotFound.
  EXPECT_EQ(code, errEncoding_CantCreate);
}

TEST_F(EncodingRegistry, AttachAFlow) {
  encoding_register_class<cTestSeven>();
  zef_test::VectorFlow flow;
  const std::string key = "~{cp<#Test7>}";
  flow.bytes.assign(key.begin(), key.end());
  // The key is written in single bytes while the data after it has two-byte units: a is 61 00. The
  // key is 13 bytes long, so the first unit starts at an odd offset and must not be aligned to the
  // unit width.
  flow.bytes.insert(flow.bytes.end(), {'a', 0, 'b', 0});
  int32_t code = 99;
  std::unique_ptr<cEncoding> e = encoding_attach_flow(&flow, EU_WIDE, "", code);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(e->Identify(cTestSeven::TypeId()));
  EXPECT_EQ(walk(*e), points_of("ab"));
}

// Byte-order marks are data unless a class registers them as aliases.
TEST_F(EncodingRegistry, ByteOrderMarksAreData) {
  // The fixture starts without any registered key, the Unicode ones included, so nothing could
  // recognise a mark.
  EXPECT_EQ(encoding_find(cnKeyUTF8, false), 0);
  EXPECT_EQ(encoding_find(cnKeyUTF16LE, false), 0);
  const std::string text = std::string(cnBomUTF8) + "ab";
  int32_t code = 99;
  std::unique_ptr<cEncoding> e = encoding_attach(text, "", code);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(e->Identify(cTestSeven::TypeId()));
  // The three bytes of the UTF-8 mark come out as separate values, since the base class does not
  // decode them.
  EXPECT_EQ(walk(*e), (tPoints{0xEF, 0xBB, 0xBF, 'a', 'b', kEnd}));
}

// The UTF-16 little-endian mark begins the UTF-32 one: recognition takes the longest key
// the text begins with.
TEST_F(EncodingRegistry, RecognitionPrefersTheLongerOfTwoKeys) {
  // The marks are FF FE and FF FE 00 00. After FF FE the search has a match but must read on, in
  // case the longer key follows.
  encoding_register_class<cTestSeven>(aliases({std::string(cnBomUTF16LE)}));
  encoding_register_class<cTestOther>(aliases({std::string(cnBomUTF32LE)}));
  struct Row {
    const char* name;
    std::string text;
    int32_t type_id;
    // Shows how far recognition has to fall back. For FF FE 00 x three bytes fit the longer key
    // before x rules it out; the data must still start at 2, so that the zero is not lost.
    int32_t start;
  } rows[] = {
      {"UTF-32 mark", std::string(cnBomUTF32LE) + "x", cTestOther::TypeId(), 4},
      {"only the UTF-32 mark", std::string(cnBomUTF32LE), cTestOther::TypeId(), 4},
      {"UTF-16 mark", std::string(cnBomUTF16LE) + "x", cTestSeven::TypeId(), 2},
      {"UTF-16 mark and a zero", std::string(cnBomUTF16LE) + std::string(1, '\0') + "x", cTestSeven::TypeId(), 2},
      {"only the UTF-16 mark", std::string(cnBomUTF16LE), cTestSeven::TypeId(), 2},
  };
  for (const Row& row : rows) {
    int32_t code = 99;
    std::unique_ptr<cEncoding> e = encoding_attach(row.text, "", code);
    ASSERT_NE(e, nullptr) << row.name;
    EXPECT_TRUE(e->Identify(row.type_id)) << row.name;
    // The check on the type alone would accept a cTestOther as well, so the wrong choice is
    // excluded explicitly.
    if (row.type_id == cTestSeven::TypeId()) {
      EXPECT_FALSE(e->Identify(cTestOther::TypeId())) << row.name;
    }
    EXPECT_EQ(e->DataSource().start, row.start) << row.name;
  }
}

TEST_F(EncodingRegistry, DetectReportsTheKeyLength) {
  encoding_register_class<cTestSeven>();
  // The key without its ~, because the first byte is passed to encoding_detect separately.
  const std::string rest = "{cp<#Test7>}abc";
  size_t at = 0;
  const tEncodingByteReader reader = [&]() -> int32_t {
    // The cast keeps bytes above 0x7F positive, so they cannot be mistaken for a negative code
    // such as the end.
    return at < rest.size() ? static_cast<unsigned char>(rest[at++]) : int32_t(kEnd);
  };
  int32_t key_length = -1;
  std::unique_ptr<cEncoding> e = encoding_detect('~', reader, key_length);
  ASSERT_NE(e, nullptr);
  // The length counts the byte passed in: 1 for ~ plus the 12 taken from the reader. Thus the next
  // byte of the reader is the a of the data.
  EXPECT_EQ(key_length, 13);
  EXPECT_EQ(at, 12u) << "reads no further than the key";
  // No key begins with x. The key length is reset to 0, so the 13 of the call before does not
  // linger.
  EXPECT_EQ(encoding_detect('x', reader, key_length), nullptr);
  EXPECT_EQ(key_length, 0);
  EXPECT_EQ(encoding_detect('~', nullptr, key_length), nullptr);
}

TEST(EncodingPlugIn, ADerivedEncodingTranslatesItsUnits) {
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  const std::string text = "a\x80" "b";
  cTestSeven seven;
  seven.AttachCharString(text, 0);
  // The walk ends at the first error, whereas the DFRead calls below report the same byte and then
  // go on to b.
  EXPECT_EQ(walk(seven), (tPoints{'a', errEncoding_TextPointOutOfRange}));
  EXPECT_EQ(seven.DFStart(), 'a');
  EXPECT_EQ(seven.DFRead(), errEncoding_TextPointOutOfRange);
  EXPECT_EQ(seven.DFRead(), 'b');
  EXPECT_EQ(seven.DFRead(), kEnd);

  // Own copies keep only units the encoding defines.
  EXPECT_EQ(seven.AdoptCharString(text, 0, false), errEncoding_TextPointOutOfRange);
  // A refused copy still replaces the attached source and leaves an empty own text; the a before
  // the bad byte is not kept.
  EXPECT_TRUE(seven.IsAdopted());
  EXPECT_EQ(seven.Length(), 0);
  // Expansion happens before the values are checked and stored, so the count is 2, for a and B.
  EXPECT_EQ(seven.AdoptCharString("a~($42)", 0, true), 2);
  EXPECT_EQ(walk(seven), points_of("aB"));
  const int32_t euro[] = {'a', 0x20AC, 0};
  cEncoding wide;
  wide.AdoptFullChars(euro, 0, false);
  // Copying from another encoding goes by text points, and 0x20AC has no unit in a 7-bit encoding.
  EXPECT_EQ(seven.AdoptEncoding(&wide, false), errEncoding_TextPointOutOfRange);
  const int32_t plain[] = {'o', 'k', 0};
  wide.AdoptFullChars(plain, 0, false);
  EXPECT_EQ(seven.AdoptEncoding(&wide, false), 2);
  EXPECT_EQ(walk(seven), points_of("ok"));
  std::unique_ptr<cEncoding> copy = seven.Adopt(false);
  ASSERT_NE(copy, nullptr);
  // The copy has the class of its source, so it keeps translating units in the same way.
  EXPECT_TRUE(copy->Identify(cTestSeven::TypeId()));
  EXPECT_EQ(walk(*copy), points_of("ok"));
}

// Text points up to 0xFF become one byte each. The euro sign, 0x20AC, does not fit and empties the
// whole result, so a caller gets no shortened text.
TEST(EncodingToCharString, OneBytePerTextPoint) {
  struct Row {
    const char* name;
    std::vector<int32_t> text;
    std::string expected;
  } rows[] = {
      {"ASCII", {'a', 'b'}, "ab"},
      {"Latin-1", {'a', 0xFF}, "a\xFF"},
      {"euro sign", {'a', 0x20AC}, ""},
  };
  for (const Row& row : rows) {
    std::vector<int32_t> chars = row.text;
    // AdoptFullChars is given no length here, so the zero marks the end of the text.
    chars.push_back(0);
    cEncoding e;
    e.AdoptFullChars(chars.data(), 0, false);
    std::string out = "old";
    encoding_to_charstring(&e, out);
    EXPECT_EQ(out, row.expected) << row.name;
  }
  std::string out = "old";
  // A null encoding counts as a text that cannot be converted: the old content is cleared.
  encoding_to_charstring(nullptr, out);
  EXPECT_EQ(out, "");
  cTestSeven seven;
  const std::string high = "a\x80";
  seven.AttachCharString(high, 0);
  out = "old";
  encoding_to_charstring(&seven, out);
  EXPECT_EQ(out, "") << "a byte the encoding leaves undefined";
}

}  // namespace
