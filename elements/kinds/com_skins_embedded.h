// The embedded data element (draw entries of kind 43): a block of bytes carried inside a
// tool file, such as a file the author attaches to a design, with the name of the file it
// came from. The block is stored as a data chunk of the tool file's container; the text
// form names the chunk by key. It draws nothing.
//
//   ~{embedded <entry;name="notes";filename="notes.txt";_discrd=no;_isencr=no;link="uid:1">}
//
// The author may protect the block with a password: it is then enciphered in place
// (encrypt_block, same size) and stays enciphered in the file until deciphered with the
// same password. The password is never stored; a check value of it (_pwchk, a salted
// PBKDF2 value) is, so that a wrong password is refused instead of turning the block into
// wrong bytes that the next save would store as plain data. Blocks enciphered before the
// check existed carry none: their bytes can be had deciphered (DecipheredData), but the
// element stays enciphered, so a save never replaces them with bytes nobody verified.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elements/model/com_skins.h"

class rObjEmbedded : public rElementRoutines {
public:
  rObjEmbedded() = default;
  ~rObjEmbedded() override;

  // Takes ownership of a block of mem_alloc (the old one freed); the enciphered flag stays
  // as it was. A null block or a size of 0 or less changes nothing. True.
  bool SetData(void* block, int32_t size);
  // The same for content that is plain whatever the element held before (a file loaded
  // anew): the enciphered flag and the password check are dropped with the old block. A
  // null block or a size of 0 or less changes nothing. True.
  bool SetPlainData(void* block, int32_t size);
  // Enciphers a block that is neither empty nor enciphered yet, with a new password check.
  // True when it did; false when there was nothing to do or no check could be made (the
  // block then stays as it was).
  bool Encipher(std::string_view password);
  // Deciphers an enciphered block whose password check the password passes, and drops the
  // check. False, with nothing changed, for a wrong password, a block without a usable
  // check, or nothing to decipher.
  bool Decipher(std::string_view password);
  // The block's plain bytes into out: as they are when not enciphered; deciphered when the
  // check passes or the block has no check (wrong bytes for a wrong password, as such
  // blocks always gave). The element does not change. False for no block, a wrong
  // password or an unreadable check.
  bool DecipheredData(std::string_view password, std::vector<uint8_t>& out) const;

  const void* Data() const { return mData; }
  int32_t Size() const { return mSize; }
  bool Enciphered() const { return enciphered != 0; }
  const std::string& PasswordCheck() const { return mCheck; }

  // indent + "~{embedded <" + the entry head + filename, _discrd, _isencr, _pwchk (when
  // there is a check) + the link "uid:" and the entry's container key when it is above 0
  // (the key becomes the element's) + ">}".
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Reads an entry "embedded": filename (emptied first), _discrd, _isencr, _pwchk (emptied
  // first), and link ("uid:N", into the entry's container key and the element's key).
  // False for any other token.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  int32_t DataCount() const override;
  bool DataAt(int32_t index, const void*& data, int64_t& size) const override;
  // The chunk of the key from a container open for reading; false when reading fails (the
  // block stays), true otherwise.
  bool LoadData(cXFile* file) override;
  // The block of the item of the key from a list of blocks (the item gives it up); false
  // when there is no such item or it holds no block, true when there was nothing to look up.
  bool TakeData(cImageList* blocks) override;

  mutable int32_t key = 0;  // the data chunk's key; set from the entry's key when written
  std::string file_name;
  uint8_t discard = 0;      // "_discrd": kept and written back
  uint8_t enciphered = 0;   // "_isencr"

private:
  void Replace(void* block, int32_t size);

  void* mData = nullptr;  // owned, mem_alloc
  int32_t mSize = 0;
  std::string mCheck;     // "_pwchk"; empty when none
};
