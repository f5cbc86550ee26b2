// Character encodings: cEncoding presents a text as a sequence of TextPoints over one data
// source. A TextPoint is a Unicode code point in a signed 32-bit integer; every negative
// value is one of the result codes below, so one integer carries a character or a status.
//
// An encoding either reads its source in place (attached: the caller keeps the source alive
// and unchanged) or holds its own resizable copy (adopted); only an own copy can be edited.
// The base class takes each unit as the TextPoint of the same value; code-page classes
// derive from it and translate units through UnitToTextPoint and TextPointToUnit.
// No operation raises: failures come back as negative results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/zef_base.h"
#include "framework/text/zef_encoding_codes.h"
#include "framework/text/zef_encoding_reader.h"

class cExceptionString;


// Names and messages of -17..-1; every other code goes to the base provider. Other units
// raise these codes with this provider when an encoding operation they call fails.
std::unique_ptr<cExceptionString> encoding_error_string(int32_t code);

// Inside a catch block: the result code for the failure being handled, the unit's own
// codes as they are and anything else as failure (a positive code would read as a
// TextPoint). Operations turn what was raised inside them into their result with it.
int32_t encoding_caught_code(int32_t failure) noexcept;

// Association modes: by reference, an own copy of fixed length (never made), an own
// resizable copy.
enum : uint8_t {
  AM_ATTACHED = 0,
  AM_FIXED_COPY = 1,
  AM_OWN_COPY = 2,
};

// Requests of PrepareAssociation: may the source be attached by reference; prepare an
// empty own copy.
constexpr int32_t cnAssociateByReference = errEncoding_SourceDataCompatibility;
constexpr int32_t cnAssociateOwnCopy = errEncoding_BufferCreate;

// What an encoding is associated with.
struct rDataSource {
  uint8_t unit_width = 0;      // 1, 2 or 4
  uint8_t kind = DS_NONE;      // DS_NONE .. DS_ENCODING
  uint8_t mode = AM_ATTACHED;  // AM_ATTACHED or AM_OWN_COPY
  uint8_t owns = 0;            // the encoding owns what data refers to
  int32_t start = 0;           // where the text begins: units for kinds 1-6, bytes for 7 and 8
  int64_t flow_offset = 0;     // kind 7: byte position of the range inside the flow
  int32_t size = 0;            // the source's size: units for kinds 1-6, bytes for 7 and 8
  int32_t count = 0;           // units of the text
  int32_t position = 0;        // 0-based index of the unit the next forward read returns
  rTextSource data{nullptr};   // the source; an own full-string copy is held here (owned)
  std::string copy8;           // own copy of kind 1
  std::u16string copy16;       // own copy of kind 2
};

class cEncoding : public cBase, public cTextPointSource {
  ZEF_KIND(cEncoding, cBase)

public:
  cEncoding();
  ~cEncoding() override;
  cEncoding(const cEncoding&) = delete;
  cEncoding& operator=(const cEncoding&) = delete;

  // ---- class-level operations ----

  // A new, unassociated encoding of this object's class; null for classes that are only
  // bases of others.
  virtual std::unique_ptr<cEncoding> CreateSame() const;
  // A new encoding of the same class over the same text: an own copy when copy is set or
  // this object holds one, else attached to the same source. Null on failure.
  virtual std::unique_ptr<cEncoding> Adopt(bool copy);
  // The key that names the encoding at the start of a text ("~{cp<#ASCII>}",
  // "~{cp<#UCS-2>}" or "~{cp<#UCS-4>}" by unit width in the base class).
  virtual void Key(std::string& text) const;
  virtual void Name(std::string& text) const;
  // A descriptor text: "<group>", "<region>", "<alias>", "<full>", "<standard>" parts.
  virtual void Description(std::string& text) const;

  virtual bool IsAttached() const { return mDataSource.mode == AM_ATTACHED; }
  virtual bool IsAdopted() const { return mDataSource.mode == AM_FIXED_COPY || mDataSource.mode == AM_OWN_COPY; }
  virtual bool IsResizable() const { return mDataSource.mode == AM_OWN_COPY; }
  virtual bool IsAssociated() const { return mDataSource.kind >= DS_CHARSTRING && mDataSource.kind <= DS_ENCODING; }

  // Unit to TextPoint and back; identity in the base class, -3 for a value the encoding
  // does not define.
  virtual tTextPoint UnitToTextPoint(int32_t unit) const;
  virtual int32_t TextPointToUnit(tTextPoint text_point) const;

  // Copies the raw units (little-endian), with the key in front when with_key is set.
  // Answers the bytes needed; when size is smaller, size becomes 0 and nothing is copied.
  virtual int32_t ReadRaw(void* buffer, int32_t& size, bool with_key);

  // ---- the cursor ----
  // The cursor stands between TextPoints; Position is the 1-based number of the TextPoint
  // Next returns next (0 for an empty text). -2 means no TextPoint there.

  int32_t Length() override;
  virtual tTextPoint First();
  // Reads the last TextPoint and stands after it.
  virtual tTextPoint Last();
  // The TextPoint at a 1-based index; the cursor stands after it.
  tTextPoint Get(int32_t index) override;
  // An index below 1 moves to the start, one above Length onto the last TextPoint.
  virtual int32_t SetPosition(int32_t index);
  virtual int32_t Position();
  virtual tTextPoint Next();
  // Steps back and answers the TextPoint after the cursor, which Next answers again.
  virtual tTextPoint Prior();

  // ---- editing own copies ----
  // A TextPoint that does not fit the copy's units widens the whole copy first (8-bit to
  // 16-bit, anything to 32-bit). An attached text gives -6.

  // Replaces one TextPoint; answers the previous one.
  virtual tTextPoint Modify(int32_t index, tTextPoint text_point);
  // Cuts or extends to length; new places get fill. Answers the new Length.
  virtual int32_t SetLength(int32_t length, tTextPoint fill);
  // count copies of text_point before index (1..Length); answers count.
  virtual int32_t Insert(int32_t index, int32_t count, tTextPoint text_point);
  // Removes count TextPoints from index on (cut at the end); answers the number removed.
  virtual int32_t Delete(int32_t index, int32_t count);

  // ---- representable TextPoints ----

  virtual tTextPoint FirstTextPoint();
  virtual tTextPoint NextTextPoint(tTextPoint text_point);
  virtual tTextPoint PriorTextPoint(tTextPoint text_point);
  virtual tTextPoint LastTextPoint();
  virtual int32_t TextPointCount();

  // ---- data-feeding session ----
  // A session reads the whole text once, independently of other cursor moves. It stays
  // open until the encoding is destroyed; a second DFStart gives -17.

  // Opens the session and answers its first TextPoint.
  int32_t DFStart();
  virtual tTextPoint DFRead();
  // Up to capacity TextPoints of the session at once, as that many DFRead calls would
  // answer them; a negative value (the end of data, or a failure) is stored last and ends
  // the block. Answers how many values were stored (0 only for a bad buffer or capacity).
  // The base class reads the units of its own kind in bulk; a class that overrides DFRead
  // gets a loop over its DFRead unless it overrides this too (a class that keeps the base
  // DFRead and translates bytes through a table answers with DFReadBlockMapped).
  virtual int32_t DFReadBlock(tTextPoint* buffer, int32_t capacity);
  // For readers that scan bytes and translate only what they keep: true when every
  // TextPoint of the session is one byte of the source translated through a fixed table,
  // which is then stored (table[b] is what DFRead answers for byte b, negative for a byte
  // the encoding leaves undefined). The base class over 1-byte units (each byte its own
  // value) and the single-byte code pages answer true; classes that read otherwise false.
  virtual bool DFByteTable(tTextPoint table[256]);
  // For an encoding whose DFByteTable is true: up to capacity units of the session as they
  // are, the session past them as after as many DFRead calls (an undefined byte does not
  // end the block: the reader's table tells it). 0, with the session untouched, at the
  // end, for a bad buffer or capacity, and where the units cannot be read in bulk: the
  // reader then goes on with DFReadBlock, which delivers the end or the failure.
  int32_t DFReadBytes(uint8_t* buffer, int32_t capacity);
  // The session's 1-based number of the next TextPoint; 0 without session.
  int32_t DFCount() const;
  // The 0-based position of the next TextPoint; 0 without session.
  int32_t DFPosition();
  // The 0-based source position of the session's TextPoint number count (1-based), as
  // DFPosition answered it when that TextPoint was next: a reader that read ahead in
  // blocks finds the position of a TextPoint it has not consumed yet.
  int32_t DFPositionOf(int32_t count);
  // For a flow source: copies length bytes, from where the TextPoint at the 0-based
  // position from begins (as DFPosition counts), into buffer.
  bool DFRawRead(int32_t from, int32_t length, void* buffer);
  // The byte offset, counted from the start of the text, at which the TextPoint at the
  // 0-based position begins (as DFRawRead takes it); the text's size in bytes for the
  // position right after the last TextPoint; -1 for any other position or without session.
  // Raw bytes between two positions are the difference, whatever a TextPoint takes.
  int32_t DFRawOffset(int32_t position);

  // ---- association ----

  // Drops the association and frees what the encoding owns.
  virtual bool Release();
  // request cnAssociateByReference: may a source of this kind be attached (the base class
  // accepts every kind). request cnAssociateOwnCopy: prepare an empty own copy; size is the
  // expected number of units, a capacity hint only.
  virtual bool PrepareAssociation(int32_t request, uint8_t kind, int32_t size, int32_t unit_width);
  // Fill the prepared own copy from a reader, value being its current value: units for
  // StoreUnits, TextPoints of another encoding for StoreTextPoints. Answer the number of
  // values stored or a negative code; -2 from the reader ends the text.
  virtual int32_t StoreUnits(int32_t value, rInsertableReader& reader);
  virtual int32_t StoreTextPoints(int32_t value, rInsertableReader& reader);

  // Attach by reference; each answers Length or a negative code. start counts units for
  // texts and bytes for flows and memory blocks.
  int32_t AttachCharString(const std::string& text, int32_t start);
  int32_t AttachWideString(const std::u16string& text, int32_t start);
  // A temporary would be gone before the encoding reads it.
  int32_t AttachCharString(std::string&& text, int32_t start) = delete;
  int32_t AttachWideString(std::u16string&& text, int32_t start) = delete;
  int32_t AttachFullString(const tFullChar* text, int32_t start);
  // The whole flow.
  int32_t AttachFlow(cFlow* flow, int32_t unit_width, int32_t start);
  int32_t AttachFlowRange(cFlow* flow, int32_t unit_width, int64_t offset, int64_t size, int32_t start);
  int32_t AttachBuffer(const void* buffer, int32_t unit_width, int32_t size, int32_t start);
  int32_t AttachChars(const char* text, int32_t start);
  int32_t AttachWideChars(const char16_t* text, int32_t start);
  int32_t AttachFullChars(const int32_t* text, int32_t start);
  int32_t AttachEncoding(cEncoding* other);

  // Adopt an own copy; each answers the number of TextPoints stored (0 for an empty
  // source) or a negative code. skip values the reader delivers first are dropped; expand
  // replaces character references by their TextPoints.
  int32_t AdoptCharString(const std::string& text, int32_t skip, bool expand);
  int32_t AdoptWideString(const std::u16string& text, int32_t skip, bool expand);
  int32_t AdoptFullString(const tFullChar* text, int32_t skip, bool expand);
  // Answers Length.
  int32_t AdoptFlowRange(cFlow* flow, int32_t unit_width, int64_t offset, int64_t size, int32_t start, bool expand);
  // A null buffer is accepted with size 0 and gives an empty own copy.
  int32_t AdoptBuffer(const void* buffer, int32_t unit_width, int32_t size, int32_t start, bool expand);
  int32_t AdoptChars(const char* text, int32_t skip, bool expand);
  int32_t AdoptWideChars(const char16_t* text, int32_t skip, bool expand);
  int32_t AdoptFullChars(const int32_t* text, int32_t skip, bool expand);
  int32_t AdoptEncoding(cEncoding* other, bool expand);

  const rDataSource& DataSource() const { return mDataSource; }

protected:
  // ---- for derived encodings ----

  // Units of the text, whatever the class counts as its Length; -14 when not associated.
  int32_t UnitLength() const;
  // The unit at a 0-based index of the text (index inside 0..UnitLength-1); -5 when it
  // cannot be read, -14 when not associated. Does not move the cursor.
  int32_t ReadUnit(int32_t index);
  // The text's units when they are bytes in memory (an 8-bit copy or string, a
  // zero-terminated 8-bit text, a memory block of 1-byte units), with their number in
  // count; null for other sources, where ReadUnit reads them. For loops over many units.
  const unsigned char* ByteUnits(int32_t& count) const {
    const rDataSource& ds = mDataSource;
    if (ds.unit_width != EU_BYTE) return nullptr;
    switch (ds.kind) {
      case DS_CHARSTRING: {
        if (ds.mode == AM_OWN_COPY) {
          count = static_cast<int32_t>(ds.copy8.size());
          return reinterpret_cast<const unsigned char*>(ds.copy8.data());
        }
        // A referenced string that has shrunk since it was attached is read unit by unit.
        const std::string& text = *ds.data.charstring;
        if (int64_t(text.size()) < int64_t(ds.start) + ds.count) return nullptr;
        count = ds.count;
        return reinterpret_cast<const unsigned char*>(text.data()) + ds.start;
      }
      case DS_CHARS:
        count = ds.count;
        return reinterpret_cast<const unsigned char*>(ds.data.chars) + ds.start;
      case DS_BUFFER:
        count = ds.count;
        return ds.data.buffer + ds.start;
      default:
        return nullptr;
    }
  }
  // Prepares an empty own copy of the width (kind 1, 2 or 3), remembering the hint.
  bool PrepareOwnCopy(int32_t unit_width, int32_t capacity_hint);
  // How StoreValues takes each value: as it is; as a unit that must translate
  // (UnitToTextPoint not negative); as a TextPoint stored as its unit (TextPointToUnit).
  enum class eStoreAs : uint8_t { Value, CheckedUnit, UnitOfTextPoint };
  // Collects the reader's values until -2 (another negative value, or a failed
  // translation, ends with that code) and makes them the own copy in the narrowest unit
  // width that holds them. Answers the number stored.
  int32_t StoreValues(int32_t value, rInsertableReader& reader, eStoreAs store_as);
  // Replaces the own copy by these bytes (kind 1, unit width 1).
  void TakeOwnBytes(std::string&& bytes);
  // The 0-based unit index at which the TextPoint at a 0-based position begins; -1 when
  // there is none. Units and TextPoints are one to one here; classes whose characters
  // take several units answer their own. DFRawRead takes its start through this.
  virtual int32_t RawUnitIndex(int32_t position);
  // DFReadBlock for a class whose DFRead is the base one: the units in bulk, each turned
  // into its TextPoint through the table when one is given (units above 255 through
  // UnitToTextPoint), else taken as they are. A unit that translates to a negative value
  // ends the block with it, the session past that unit, as DFRead leaves it.
  int32_t DFReadBlockMapped(tTextPoint* buffer, int32_t capacity, const tTextPoint* table);
  // For classes with a DFRead of their own: one step of the session, the unit delivered
  // (the next number grows by one), or a negative value when its data ended.
  void SessionStep(int32_t unit);

  // What a store reserves up front: the hint, which comes from the source's size, held to
  // 65536 so that a huge one takes no memory before values arrive; 30 without hint.
  size_t ReserveForHint() const {
    constexpr int32_t cnMostReserved = int32_t(1) << 16;
    return size_t(mCapacityHint <= 0 ? 30 : mCapacityHint < cnMostReserved ? mCapacityHint : cnMostReserved);
  }

  rDataSource mDataSource;
  int32_t mCapacityHint = 0;

private:
  struct rSession {
    int32_t next = 1;       // 1-based number of the next TextPoint
    int32_t last_unit = 0;  // 0 once the data ended
  };

  // Checks shared by every attach; answers 0 to go on or the failure code.
  int32_t BeginAttach(uint8_t kind, int32_t unit_width);
  int32_t FinishAttach(uint8_t kind, int32_t unit_width, int32_t start, int32_t size, int32_t count,
                       const void* data, int64_t flow_offset);
  // The attach of a text of length units (a string or a zero-terminated text), read from
  // the unit start on.
  int32_t AttachText(uint8_t kind, int32_t unit_width, const void* text, int64_t length, int32_t start);
  // Shared steps of every adopt: release, prepare, read skip values, store.
  template <class Open>
  int32_t AdoptFrom(uint8_t kind, int32_t unit_width, int64_t expected, int32_t skip, bool text_points, Open&& open);
  // count units from the 0-based index on into out, without translation; answers count
  // or the negative code of the first unit that could not be read.
  int32_t ReadUnits(int32_t index, int32_t count, tTextPoint* out);
  // Raises -3 when the own copy cannot take text_point after widening.
  void WidenFor(tTextPoint text_point);
  void ChangeUnitWidth(int32_t unit_width, int32_t length, int32_t fill);
  void FreeOwnedFullString();
  // Drops what the encoding held and makes it an own copy of the kind holding length units;
  // the caller puts the units in.
  rDataSource& NewOwnCopy(uint8_t kind, int32_t unit_width, int32_t length);
  bool ChainReaches(const cEncoding* target) const;

  std::unique_ptr<rSession> mSession;
};
