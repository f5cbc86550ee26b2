// The program's update: the update information document on the web site, the silent check
// at start, the interactive check with its questions, and the download of the new setup
// program, which runs only when the project signed it.
//
//   auto check = update_check_start(address, "3.20", program_update_key());  // keep it
//   if (check_for_update(program_update_check(main, false)))
//     ... close: the setup program continues with "-update"
//
// Nothing the site sends is used before its signature verified: the update information
// document comes with a detached Ed25519 signature beside it ("<address>.sig", the ".sig"
// before any query), checked over the whole document before a byte of it is read, so a
// cut or altered document, or one signed by another key, counts as not retrievable. The
// setup program comes over https into a new file of the owner's alone in the folder
// "Updates/" of the data folder (itself the owner's alone), named by the plain last part of
// its address (else "setup"); its signature comes beside it as "<file>.sig". Only a file
// whose signature verifies under the key (the build's), and whose own release stamp (cnReleaseStamp)
// names a version newer than the running one, is made executable and started, with the
// one argument "-update": an older release, validly signed, never runs again whatever the
// document says. Without a key nothing is updated, and a failed check or start deletes
// both files.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "online/jobs/com_download.h"

class QWidget;

// The floor below which a setup program counts as not found.
inline constexpr int64_t cnUpdateMinBytes = 10000;
// The signature file's cap: 64 bytes raw or as Base64, with room for line ends.
inline constexpr int64_t cnUpdateSignatureMaxBytes = 4096;

// What the update information document tells; every value empty when it was not there or
// not a quoted text.
struct rUpdateInfo {
  std::string setup_address;
  std::string version;
  std::string history_address;
};

// Reads the document's section "updates" of the class "history": the entries "current"
// (url, version) and "history" (url). False when the bytes do not parse.
bool update_info_read(std::string_view bytes, rUpdateInfo& info);
// The document at the address (https, a 2xx reply) with its signature beside it; false when
// either cannot be had, the signature does not verify under the key, or the document
// cannot be read.
bool update_info_fetch(std::string_view address, std::string_view key, rUpdateInfo& info);

// Where the detached signature of the file at an address lies: ".sig" added to the path,
// before any query; a fragment is dropped ("https://s/a.run?x=1" -> "https://s/a.run.sig?x=1").
std::string update_signature_address(std::string_view address);

// The version a setup program's bytes carry in their release stamp; empty when there is
// none.
std::string update_release_of(std::string_view program_bytes);

// Whether the published version is newer than the running one. Each is read by its dotted
// parts: one to four parts of one to nine digits ("4", "3.20", "3.21.1"); any other form
// (blanks, signs, exponents, commas, "inf") is refused, and a refused version is neither
// newer nor older than any. The first part is a whole number and the second the digits
// after a decimal point, as releases have always been numbered (3.3 is newer than 3.20,
// 3.100 is not); later parts are whole numbers (3.21.1 is newer than 3.21), and a part
// left out counts as 0.
bool update_version_newer(std::string_view running, std::string_view published);

// The name the setup program is stored under: the last part of its address (before any "?"
// or "#"), when that is a plain name; else "setup". Never holds "/" nor starts with ".".
std::string update_file_name(std::string_view setup_address);
// The folder "Updates/" of the data folder, made for the owner alone when missing.
std::string update_folder();

// Whether this user may update the program: the program's folder is writable for them by
// its permissions.
bool update_user_privileged();

// The silent check: sets gUpdateAvailable when the document names a setup program and a
// newer version. Always ends done.
class cUpdatesCheck : public cWorker {
  ZEF_KIND(cUpdatesCheck, cWorker)

public:
  cUpdatesCheck(std::string_view address, std::string_view version, std::string_view key);
  void Run(TWorkerThread* thread) override;

private:
  std::string mAddress, mVersion, mKey;
};

// The silent check on its own thread; the caller keeps the job until the program ends.
std::shared_ptr<cUpdatesCheck> update_check_start(std::string_view address, std::string_view version,
                                                  std::string_view key);

// The download, check and start of the setup program.
class cDownloadUpdate : public cDownloadJob {
  ZEF_KIND(cDownloadUpdate, cDownloadJob)

public:
  // destination: the file in update_folder(); running: the running version, which the
  // program's release stamp must be newer than.
  cDownloadUpdate(std::string_view setup_address, std::string_view destination, std::string_view key,
                  std::string_view running);
  void Run(TWorkerThread* thread) override;

protected:
  std::string ProgressMessage(int64_t received, int64_t size) override;

private:
  // Deletes the setup program and its signature, then fails with the text.
  [[noreturn]] void FailAndDelete(std::string_view text);

  std::string mSetupAddress, mDestination, mKey, mRunning;
};

// The holder of the release-history address behind "Release Version History".
class TFormUpdates {
public:
  TFormUpdates(QWidget* owner, std::string_view history_address) : mOwner(owner), mAddress(history_address) {}
  // Opens the page; a refused or failed open shows "Can't Open Web Page" with the address.
  void OpenHistory();
  const std::string& Address() const { return mAddress; }

private:
  QWidget* mOwner;
  std::string mAddress;
};

struct rUpdateCheck {
  QWidget* owner = nullptr;  // the form the boxes are centred on; null: the screen
  std::string address;       // of the update information
  bool taskbar = false;
  bool wait_window = true;
  bool quiet = false;        // no "Update Check Status", "Insufficient privileges", "Update Check Unsuccessful"
  std::string version;       // the running version
  std::string site;          // the web site the texts link to
  std::string key;           // the public key the document and program are checked against
};

// The public key the program's updates are checked against: the product's, given to the
// build (ZEF_UPDATE_KEY) and compiled in, never read from a user's settings; empty when the
// build had none, and then updates are off.
std::string program_update_key();

// The check of this program: its update information address, version and web site, and
// program_update_key().
rUpdateCheck program_update_check(QWidget* owner, bool taskbar);

// check_for_update: true once the verified setup program was started with "-update"; the
// caller then ends the program. Without a key it asks nothing and says, unless quiet, that
// updates are off.
bool check_for_update(const rUpdateCheck& check);
