// Double-byte encodings and the CJK code pages 932, 949, 950 and 936. A character is one
// byte, or a lead byte and the trail byte after it; its code is the byte, or lead * 256 +
// trail. The cursor stands on a character: Position is the current character's number and
// each reading operation answers the TextPoint of the character it moves onto. Own copies
// are 8-bit copies of the bytes, lead byte first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/text/zef_encoding_windows.h"

extern const rCodePage cnCodePage932;
extern const rCodePage cnCodePage949;
extern const rCodePage cnCodePage950;
extern const rCodePage cnCodePage936;

class cEncodingMBCS : public cEncoding {
  ZEF_KIND(cEncodingMBCS, cEncoding)

public:
  // The page's lead bytes and characters. The cursor reads characters through the map's
  // tables directly, so the class's UnitToTextPoint must be the map's (the page classes
  // below fix it).
  explicit cEncodingMBCS(const cCodePageMap& map);

  std::unique_ptr<cEncoding> CreateSame() const override { return nullptr; }

  // Characters; a lead byte that ends the text is none. Counted once, kept until an edit.
  int32_t Length() override;
  tTextPoint First() override;
  tTextPoint Last() override;
  tTextPoint Get(int32_t index) override;
  // Clamped into 1..Length; answers Position.
  int32_t SetPosition(int32_t index) override;
  int32_t Position() override;
  // The character after the current one becomes current; -2 on the last.
  tTextPoint Next() override;
  // The character before the current one becomes current; -2 on the first.
  tTextPoint Prior() override;

  // Edits of the own copy; each turns its TextPoint into a code first (-3 when the page
  // lacks it, and nothing changes). An attached text gives -6.
  // Answers the replaced character's TextPoint.
  tTextPoint Modify(int32_t index, tTextPoint text_point) override;
  // New characters are fill; answers Length. A negative length gives -1.
  int32_t SetLength(int32_t length, tTextPoint fill) override;
  // count characters before index (clamped into 1..Length); answers count.
  int32_t Insert(int32_t index, int32_t count, tTextPoint text_point) override;
  // count characters from index on; fewer left gives -1. Answers count.
  int32_t Delete(int32_t index, int32_t count) override;

  tTextPoint DFRead() override;
  bool Release() override;
  // By reference only byte sources and other encodings; own copies are 8-bit copies.
  bool PrepareAssociation(int32_t request, uint8_t kind, int32_t size, int32_t unit_width) override;
  // The values are code bytes (or whole two-byte codes); a code the page lacks ends with
  // -3, a lead byte left at the end is dropped. Answers the number of characters.
  int32_t StoreUnits(int32_t value, rInsertableReader& reader) override;
  // The values are TextPoints; one the page lacks ends with -3.
  int32_t StoreTextPoints(int32_t value, rInsertableReader& reader) override;

protected:
  int32_t RawUnitIndex(int32_t position) override;

private:
  bool IsLead(int32_t byte) const { return mRowStarts[size_t(byte)] != 0; }
  // The byte at a 0-based offset: -2 past the end, -3 for a unit above 255.
  int32_t ByteAt(int32_t offset);
  // The code of the current character, learning its length; -2 when the text ends inside it.
  int32_t ReadCurrent();
  tTextPoint TextPointOfCurrent();
  // Next for any source and cursor state.
  [[gnu::noinline]] tTextPoint NextRead();
  // Moves the cursor onto character n (from the start when n lies behind it).
  int32_t WalkTo(int32_t n);
  // Moves the cursor onto the character before it (there must be one).
  int32_t StepBack();
  void Rewind();
  // Byte length of the current character, read when not known yet; negative on failure.
  int32_t CurrentLength();
  // Edits need the own copy; -6 for anything else.
  int32_t OwnCopyCheck() const;
  // After an edit of the own copy's bytes.
  void SyncOwnBytes();
  void ForgetRun() {
    mRunFrom = 0;
    mRunTo = -1;
  }
  // One or two bytes for a code, lead byte first.
  static int32_t CodeLength(int32_t code) { return code > 0xFF ? 2 : 1; }
  int32_t StoreCodes(int32_t value, rInsertableReader& reader, bool text_points);

  const uint16_t* mRowStarts;   // the map's, non-zero at every lead byte
  const uint16_t* mCharacters;  // the map's
  int32_t mCount = 0;        // characters; 0 while not counted
  int32_t mCurrent = 1;      // 1-based number of the current character
  int32_t mOffset = 0;       // its byte offset
  int32_t mCharLength = 0;   // its byte length, 0 while not read
  // What StepBack learnt: the bytes mRunFrom..mRunTo are lead bytes, and a character
  // begins at mRunFrom. Empty after an edit or a new association.
  int32_t mRunFrom = 0;
  int32_t mRunTo = -1;
};

// A double-byte encoding that translates through a code page's table.
class cEncodingInt16uMappingMB : public tCodePageMapping<cEncodingMBCS> {
  ZEF_KIND(cEncodingInt16uMappingMB, cEncodingMBCS)

public:
  explicit cEncodingInt16uMappingMB(const cCodePageMap& map) : tCodePageMapping(map, map) {}
  // The cursor's walk reads the same tables without calling this.
  tTextPoint UnitToTextPoint(int32_t unit) const final { return tCodePageMapping::UnitToTextPoint(unit); }
};

ZEF_CODE_PAGE_CLASS(cEncodingShiftJIS, cEncodingInt16uMappingMB);
ZEF_CODE_PAGE_CLASS(cEncodingKorean, cEncodingInt16uMappingMB);
ZEF_CODE_PAGE_CLASS(cEncodingTraditionalBig5, cEncodingInt16uMappingMB);
ZEF_CODE_PAGE_CLASS(cEncodingSimplifiedGBK, cEncodingInt16uMappingMB);

// Registers the fourteen Windows code-page encodings in their fixed order (UIDs 1 to 14
// in a registry that was empty): Windows-1250 .. 1258, 874, then Shift_JIS, Korean, Big5
// and GBK with their Windows code-page aliases. The main program and the tools designer
// call it at start, after the framework's start-up. True when every class registered.
bool encodings_register_windows();
