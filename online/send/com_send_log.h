// The send log: one line in "send.log" of the data folder for every finished FTP upload,
// e-mail and image-hosting post, whether it succeeded or failed, and the list the log
// window shows and edits.
//
//   send_log_append(SEND_FTP, "OK", output_name, true, link);   // the sending frame, UI thread
//
//   cSendLog log;
//   if (!log.Load(send_log_file_name())) ...;       // newest first
//   ... untick, remove ...
//   send_log_save(log, send_log_file_name());        // oldest first again
//
// The file has no header: each line is one entry, ended by CR LF, with no blank but the
// one after "log":
//
//   ~{log <date="0000C0F5A3E6E540";kind=FTP;sfnm="a.png";rmsg="OK";link="ftp://h/a.png";isok=yes>}
//
// The date is the local date and time as a day count from 30 December 1899 with the time
// as fraction, the bytes of that double as 16 hexadecimal digits, lowest byte first. Texts
// are quoted with their double quotes doubled (a control character, which would break the
// line, is written as a code joined to the quoted parts).
//
// Appending never reports a failure. A rewrite goes through a temporary file renamed over
// the old one, so a failed rewrite keeps the old file whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The channels of the log. Sends write FTP, EMAIL and TWITTER; the others are read and
// shown like the rest.
enum eSendKind : uint8_t {
  SEND_NONE = 0,
  SEND_FTP = 1,
  SEND_EMAIL = 2,
  SEND_TWITTER = 3,
  SEND_FACEBOOK = 4,
  SEND_FLICKR = 5,
  SEND_EVERNOTE = 6,
  SEND_PICASA = 7,
};
inline constexpr int32_t cnSendKindCount = 8;

// "FTP", "EMAIL", ... ; "NONE" for any code outside 1 to 7.
std::string send_kind_to_name(uint8_t kind);
// Exact, case-sensitive; any other text is SEND_NONE.
uint8_t send_kind_from_name(std::string_view name);
// The embedded icon of a kind's channel ("..\social_ftp.png"); empty for SEND_NONE and
// codes outside the table.
const char* send_kind_icon(uint8_t kind);

// The log's file name.
inline constexpr std::string_view cnSendLogName = "send.log";
// The data folder followed by "send.log".
std::string send_log_file_name();

// The clock of the log's dates: the local date and time as a day count from 30 December
// 1899 with the time of day as fraction. Replaces the clock (an empty one restores the
// system's) and answers the one it replaced; for tests.
using tSendLogClock = std::function<double()>;
tSendLogClock send_log_clock_set(tSendLogClock clock);
double send_log_now();

struct rSendLogEntry {
  double date = 0;
  uint8_t kind = SEND_NONE;
  std::string file_name{};  // the last component of the name sent
  std::string message{};    // "OK" after a success, else the failure text
  std::string link{};       // empty when there is none
  bool success = false;
  int32_t sequence = 0;   // 1-based position in the file when read
  bool checked = false;   // ticked in the log window; false when read

  bool operator==(const rSendLogEntry& other) const;
};

// One entry line without its line break.
std::string send_log_line(const rSendLogEntry& entry);

// Appends one line for a finished send: now, the kind, the last component of the name
// sent, the message, the link and the result. A file that cannot be opened or written is
// passed over silently.
void send_log_append(uint8_t kind, std::string_view message, std::string_view send_name, bool success,
                     std::string_view link);

class cSendLog {
public:
  // Replaces the entries by those of the file, newest first. False with the list unchanged
  // when the file cannot be read or does not parse.
  bool Load(std::string_view file_name);
  // The same from bytes already read.
  bool LoadBytes(std::string_view bytes);
  // By sequence, highest first.
  void SortNewestFirst();

  std::vector<rSendLogEntry>& Entries() { return mEntries; }
  const std::vector<rSendLogEntry>& Entries() const { return mEntries; }
  int32_t Count() const { return static_cast<int32_t>(mEntries.size()); }

private:
  std::vector<rSendLogEntry> mEntries;
};

// The file's text of the list: its entries from the last to the first, so a list sorted
// newest first is written oldest first.
std::string send_log_text(const cSendLog& list);
// Rewrites the file from the list through a temporary file beside it; false, with the old
// file as it was and no temporary file left, when that fails.
bool send_log_save(const cSendLog& list, std::string_view file_name);
// The entries with the checked flag.
int32_t send_log_checked_count(const cSendLog& list);
