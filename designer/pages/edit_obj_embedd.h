// TEditObjEmbedd: the page of an embedded file (element kind 43, rObjEmbedded, "Embedded
// File"): its name, the file it holds ("Load" takes any readable file whole, read-only),
// whether the file is discarded after use, and the pass phrase that enciphers or deciphers
// the content in place.
//
// The pass phrase is typed into a masked field; the button takes it as typed (a trailing
// blank counts; blanks alone do nothing), empties the field and wipes its own copy once the
// element has used it. It goes nowhere but through the element to the cipher: the element
// keeps a check of it beside the enciphered bytes, never the phrase, so a wrong phrase is
// refused ("Can't Decrypt") and changes nothing. A block enciphered before the check existed
// can be deciphered only after the user agrees that a wrong phrase gives wrong bytes.
//
// A load replaces the content whatever it held, enciphered or not: the new content is plain.
// The file is read by a job behind the wait window; a file that cannot be read, is empty or
// is of 2 GiB or more gives "Can't Load" and the element keeps what it had. The next "Load"
// starts in the folder of the file last chosen (path_embe).
//
// Layout (286 x 224): "Name" embName; "File Name" fileName (read-only); btnLoad ("Load");
// discAfter ("Discard After Use"); isEncr ("Is Encrypted", read-only); "Pass Phrase" encPsw;
// btEncr ("Encrypt" or "Decrypt").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/jobs/qln_worker.h"
#include "designer/pages/edit_obj_base.h"

class QLineEdit;
class QPushButton;
class rObjEmbedded;

// ---- reading the file ----

// An element holds at most this many bytes: its size is a 32-bit count.
inline constexpr int64_t cnEmbedMaxBytes = (int64_t(1) << 31) - 1;

// The whole content of a regular file, opened for reading only, into a new block of
// mem_alloc that the caller owns. False, with no block, for a file that cannot be opened or
// read, an empty one, one larger than cnEmbedMaxBytes (refused before any memory is taken),
// memory short, or a stop asked between the pieces it reads.
bool embed_file_read(std::string_view name, void*& block, int32_t& size, const std::function<bool()>& stop = {});

// The read as a background job: Run reads (embed_file_read, stopping when asked) and ends
// JOB_DONE with the block, or JOB_FAILED.
class cEmbedFileRead : public cWorker {
public:
  explicit cEmbedFileRead(std::string name);
  ~cEmbedFileRead() override;  // frees a block nobody took
  void Run(TWorkerThread* thread) override;
  // The block read, now the caller's (null, size 0, when there is none); once the job ended.
  void* TakeBlock(int32_t& size);

private:
  std::string mName;
  void* mBlock = nullptr;
  int32_t mSize = 0;
};

// ---- the page ----

class TEditObjEmbedd : public TEditObjBase {
public:
  explicit TEditObjEmbedd(iPageHost& host);
  ~TEditObjEmbedd() override;

  rObjEmbedded* Element() const { return mElement; }
  TPageNameField& EmbName() const { return *NameField(); }
  QLineEdit* FileName() const { return mFileName; }
  QPushButton* BtnLoad() const { return mLoad; }
  QCheckBox* DiscAfter() const { return mDiscard; }
  QCheckBox* IsEncr() const { return mIsEncr; }
  QLineEdit* EncPsw() const { return mPassPhrase; }
  QPushButton* BtEncr() const { return mCipher; }

  // "Load": the file question, the read behind the wait window, the hand-over under the
  // root's lock; notified with the root only.
  void LoadClicked();
  // "Encrypt" / "Decrypt" with the pass phrase typed; notified with the root only when the
  // content changed.
  void CipherClicked();

protected:
  void FormShow() override;

private:
  void ShowState();
  void ApplyDiscard();
  void NotifyRootOnly();

  rObjEmbedded* mElement = nullptr;
  QLineEdit* mFileName = nullptr;
  QPushButton* mLoad = nullptr;
  QCheckBox* mDiscard = nullptr;
  QCheckBox* mIsEncr = nullptr;
  QLineEdit* mPassPhrase = nullptr;
  QPushButton* mCipher = nullptr;
};
