// The embedded data element: its block, the password cipher, its text form and its data
// routines.
#include "elements/kinds/com_skins_embedded.h"

#include <cstring>

#include "elements/model/com_skins_copy.h"
#include "elements/model/com_skins_reader.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "platform/zef_platform_cipher.h"

// Holds one block of bytes, freed with mem_free, together with the flag and the password check
// that tell how its bytes are to be taken. Coming in, Read sets the flag, the check and the chunk
// key from the mark-up, and only then can LoadData or TakeData fetch the block by that key. Going
// out, Write puts the key into the text while DataCount and DataAt hand over the bytes. Encipher
// and Decipher change the block in place, whereas DecipheredData works on a copy.
rObjEmbedded::~rObjEmbedded() { mem_free(mData); }

// The old block is freed before the new one is stored, so the block passed in must not be the one
// already held. A null block forces the size to 0.
void rObjEmbedded::Replace(void* block, int32_t size) {
  mem_free(mData);
  mData = block;
  mSize = block ? size : 0;
}

bool rObjEmbedded::SetData(void* block, int32_t size) {
  if (!block || size <= 0) return true;
  Replace(block, size);
  return true;
}

bool rObjEmbedded::SetPlainData(void* block, int32_t size) {
  if (!block || size <= 0) return true;
  Replace(block, size);
  // A flag left set here would make DecipheredData run decrypt_block over plain bytes.
  enciphered = 0;
  mCheck.clear();
  return true;
}

bool rObjEmbedded::Encipher(std::string_view password) {
  if (enciphered || !mData || mSize <= 0) return false;
  // The check stays in a local until encrypt_block has succeeded, so a failure leaves mCheck and
  // the flag as they were.
  std::string check = password_check_make(password);
  if (check.empty() || !encrypt_block(mData, mSize, password)) return false;
  mCheck = std::move(check);
  enciphered = 1;
  return true;
}

bool rObjEmbedded::Decipher(std::string_view password) {
  if (!enciphered || !mData || mSize <= 0) return false;
  // Without a check a wrong password could not be told from a right one: the bytes stay
  // enciphered, so the file keeps what the author stored.
  if (mCheck.empty() || password_check_test(mCheck, password) != PASSWORD_CHECK_RIGHT) return false;
  if (!decrypt_block(mData, mSize, password)) return false;
  enciphered = 0;
  mCheck.clear();
  return true;
}

bool rObjEmbedded::DecipheredData(std::string_view password, std::vector<uint8_t>& out) const {
  // Emptied first, so that each return of false leaves the caller with no bytes, not with those of
  // an earlier call.
  out.clear();
  if (!mData || mSize <= 0) return false;
  if (enciphered && !mCheck.empty() && password_check_test(mCheck, password) != PASSWORD_CHECK_RIGHT) return false;
  out.assign(static_cast<const uint8_t*>(mData), static_cast<const uint8_t*>(mData) + mSize);
  if (enciphered && !decrypt_block(out.data(), int64_t(out.size()), password)) {
    out.clear();
    return false;
  }
  return true;
}

void rObjEmbedded::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(std::string(indentation) + "~{embedded <");
  entry_head_write(flow, entry);
  // Quoted with inner quotes doubled; a control character in a name is written as a code,
  // since the mark-up refuses it raw inside quotes.
  std::string text = ";filename=" + zodizero_quoted(file_name);
  text += ";_discrd=" + bool_to_text(discard != 0, BOOL_YES_NO);
  text += ";_isencr=" + bool_to_text(enciphered != 0, BOOL_YES_NO);
  if (!mCheck.empty()) text += ";_pwchk=" + zodizero_quoted(mCheck);
  // Taken from the entry at this point, since LoadData and TakeData look the block up by it; the
  // member is mutable because this method is const. A key of 3 gives link="uid:3", a key of 0 no
  // link.
  key = int32_t(entry.container_key);
  if (key > 0) text += ";link=\"" + std::string(cnLinkData) + ":" + std::to_string(key) + "\"";
  text += ">}";
  flow.WriteLine(text);
}

bool rObjEmbedded::Read(const rTCToken*& cursor, rSkinObject*, rDrawEntry& entry, cDrawEntries*) {
  if (!tblocks_entry_match(cursor, tc_meta_kinds(TCM_PROPERTIES), "embedded", "", nullptr)) return false;
  const cTCProperties* properties = tblocks_token_properties(cursor);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    const std::string_view name = property->name;
    bool flag = false;
    std::string text;
    if (zodizero_names_same(name, "filename")) {
      file_name.clear();
      tblocks_property_text(property, file_name);
    } else if (zodizero_names_same(name, "_discrd")) {
      if (tblocks_property_boolean(property, flag)) discard = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "_isencr")) {
      if (tblocks_property_boolean(property, flag)) enciphered = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "_pwchk")) {
      mCheck.clear();
      tblocks_property_text(property, mCheck);
    } else if (zodizero_names_same(name, "link")) {
      int32_t link = 0;
      // Both keys change together or not at all: "uid:3" sets them to 3, while text that
      // link_key_from_text refuses leaves them alone.
      if (tblocks_property_text(property, text) && link_key_from_text(text, cnLinkData, link)) {
        entry.container_key = uint32_t(link);
        key = link;
      }
    }
  }
  return true;
}

int32_t rObjEmbedded::DataCount() const { return mData && mSize > 0 ? 1 : 0; }

// The index is ignored, because DataCount reports one block at most.
bool rObjEmbedded::DataAt(int32_t, const void*& data, int64_t& size) const {
  if (!mData) return false;
  data = mData;
  size = mSize;
  return true;
}

bool rObjEmbedded::LoadData(cXFile* file) {
  if (!file || !file->IsOpened() || file->Mode() != xmRead || key <= 0) return true;
  void* block = nullptr;
  int32_t length = 0;
  if (!file->ReadData(key, true, block, length)) return false;
  // The flag and the check stay as Read set them, since they describe the bytes of this very
  // chunk.
  Replace(block, length);
  return true;
}

bool rObjEmbedded::TakeData(cImageList* blocks) {
  if (!blocks || key <= 0) return true;
  rImageListItem* item = blocks->Find(key);
  if (!item || !item->data) return false;
  Replace(item->data, item->data_length);
  // The item lets go of the block because this element now frees it. A second call for the same
  // key therefore finds no data and returns false.
  item->data = nullptr;
  item->data_length = 0;
  return true;
}
