/*
 * Writes, reads and rewrites the send log, one text line an entry. An append stamps the entry with
 * the clock, formats it through send_log_line and adds it to the file's end. A load parses the
 * whole file and fills the list backwards, newest first; a save formats with the same
 * send_log_line but walks the list from its end, so file and list keep opposite orders. The
 * replaceable clock is shared state, and nothing here locks it.
 */
#include "online/send/com_send_log.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <exception>

#include "capture/settings/com_installs.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "online/jobs/com_output_jobs.h"

namespace {

// Indexed by eSendKind, so the order must follow the enum. These words are stored in the file:
// after a change to one, lines written earlier would read back as SEND_NONE.
constexpr const char* cnSendKindNames[cnSendKindCount] = {"NONE",     "FTP",    "EMAIL",    "TWITTER",
                                                          "FACEBOOK", "FLICKR", "EVERNOTE", "PICASA"};
constexpr const char* cnSendKindIcons[cnSendKindCount] = {
    "",
    "..\\social_ftp.png",
    "..\\social_email.png",
    "..\\social_twitter.png",
    "..\\social_facebook.png",
    "..\\social_flickr.png",
    "..\\social_evernote.png",
    "..\\social_picasa.png",
};

// A log is read whole; one line is about 120 bytes, so this holds millions of sends.
constexpr int64_t cnSendLogMaxBytes = int64_t(256) << 20;

// Built on the first call, so it is usable during static initialization too. It starts empty,
// which send_log_now takes as the system's clock.
tSendLogClock& send_log_clock() {
  static tSendLogClock clock;
  return clock;
}

// Days and time of day come from one reading, so midnight cannot fall between them. 1 January 1970
// at 06:00 gives 25569 + 0.25 = 25569.25.
double send_log_system_now() {
  const QDateTime now = QDateTime::currentDateTime();
  const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
  return double(days) + double(now.time().msecsSinceStartOfDay()) / 86400000.0;
}

int64_t send_log_date_bits(double date) {
  int64_t bits = 0;
  std::memcpy(&bits, &date, sizeof(bits));
  return bits;
}

// The keys of one "log" entry, compared without regard to case and trailing blanks; others
// are passed over, a missing one leaves its field.
void send_log_read_entry(rSendLogEntry& entry, const cTCProperties* properties) {
  std::string text;
  // A null properties pointer skips the loop and leaves the entry's defaults. When a key is
  // repeated, the later one is read over the earlier.
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property; property = property->next) {
    if (property->variable) continue;
    const std::string_view name = property->name;
    if (zodizero_names_same(name, "date")) {
      tblocks_property_text(property, text);
      entry.date = hex_to_double(text);
    } else if (zodizero_names_same(name, "kind")) {
      tblocks_property_text(property, text);
      entry.kind = send_kind_from_name(text);
    } else if (zodizero_names_same(name, "sfnm")) {
      tblocks_property_text(property, entry.file_name);
    } else if (zodizero_names_same(name, "rmsg")) {
      tblocks_property_text(property, entry.message);
    } else if (zodizero_names_same(name, "link")) {
      tblocks_property_text(property, entry.link);
    } else if (zodizero_names_same(name, "isok")) {
      tblocks_property_boolean(property, entry.success);
    }
  }
}

}  // namespace

std::string send_kind_to_name(uint8_t kind) {
  return kind < cnSendKindCount ? cnSendKindNames[kind] : cnSendKindNames[SEND_NONE];
}

uint8_t send_kind_from_name(std::string_view name) {
  for (uint8_t kind = SEND_FTP; kind < cnSendKindCount; ++kind)
    if (name == cnSendKindNames[kind]) return kind;
  return SEND_NONE;
}

const char* send_kind_icon(uint8_t kind) { return kind < cnSendKindCount ? cnSendKindIcons[kind] : ""; }

std::string send_log_file_name() { return data_folder() + std::string(cnSendLogName); }

tSendLogClock send_log_clock_set(tSendLogClock clock) {
  tSendLogClock previous = std::move(send_log_clock());
  send_log_clock() = std::move(clock);
  return previous;
}

double send_log_now() {
  const tSendLogClock& clock = send_log_clock();
  return clock ? clock() : send_log_system_now();
}

// A NaN date therefore equals itself, and 0.0 differs from -0.0. Position and tick count as well
// as the content.
bool rSendLogEntry::operator==(const rSendLogEntry& other) const {
  // Dates compare by their bits: the file keeps them so, whatever they hold.
  return send_log_date_bits(date) == send_log_date_bits(other.date) && kind == other.kind &&
         file_name == other.file_name && message == other.message && link == other.link &&
         success == other.success && sequence == other.sequence && checked == other.checked;
}

// The sequence and the tick are not written: a load numbers the entries anew and starts them
// unticked.
std::string send_log_line(const rSendLogEntry& entry) {
  std::string line = "~{log <date=\"";
  line += int64_to_hex(send_log_date_bits(entry.date));
  line += "\";kind=";
  line += send_kind_to_name(entry.kind);
  line += ";sfnm=" + zodizero_quoted(entry.file_name);
  line += ";rmsg=" + zodizero_quoted(entry.message);
  line += ";link=" + zodizero_quoted(entry.link);
  line += ";isok=" + bool_to_text(entry.success, BOOL_YES_NO);
  line += ">}";
  return line;
}

void send_log_append(uint8_t kind, std::string_view message, std::string_view send_name, bool success,
                     std::string_view link) {
  rSendLogEntry entry;
  entry.date = send_log_now();
  entry.kind = kind;
  entry.file_name = output_send_name(send_name, cnOutputNotWritten);
  entry.message = message;
  entry.link = link;
  entry.success = success;
  const std::string line = send_log_line(entry);

  const std::string name = send_log_file_name();
  rTextFile file;
  textfile_init(file);
  const bool opened = file_exists(name) ? textfile_append(file, name) : textfile_create(file, name, cnFilePrivate);
  if (!opened) return;
  textfile_write_line(file, line.data(), static_cast<int32_t>(line.size()));
  textfile_close(file);
}

bool cSendLog::Load(std::string_view file_name) {
  std::string bytes;
  if (!file_read_whole(file_name, bytes, cnSendLogMaxBytes)) return false;
  return LoadBytes(bytes);
}

bool cSendLog::LoadBytes(std::string_view bytes) {
  try {
    cMemoryFlow input = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
    cParserZodiZero parser;
    if (!input.Open() || !parser.Open(&input)) return false;
    // Both passes use this one test. The second counts down from the first's total, so a differing
    // test would run below index 0 or leave blank entries at the front.
    const auto is_entry = [](const rTCToken* token) {
      return tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), "log", "", nullptr);
    };
    // Counted first: a log of many thousand lines is then read into its place once.
    size_t count = 0;
    for (const rTCToken* token = parser.First(); token; token = token->next) count += is_entry(token) ? 1 : 0;
    std::vector<rSendLogEntry> entries(count);
    size_t at = count;
    for (const rTCToken* token = parser.First(); token; token = token->next) {
      if (!is_entry(token)) continue;
      // Newest first: the file's last entry is the list's first.
      rSendLogEntry& entry = entries[--at];
      // The sequence keeps the file position while the index runs the other way: of 3 entries the
      // first read goes to index 2 with sequence 3 - 2 = 1, the last to index 0 with sequence 3.
      entry.sequence = static_cast<int32_t>(count - at);
      send_log_read_entry(entry, tblocks_token_properties(token));
    }
    // Reached after every entry has been read, so an earlier return or exception leaves the old
    // list as it was.
    mEntries = std::move(entries);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void cSendLog::SortNewestFirst() {
  // Entries with equal sequences, such as ones added with the default 0, keep their order among
  // themselves.
  std::stable_sort(mEntries.begin(), mEntries.end(),
                   [](const rSendLogEntry& a, const rSendLogEntry& b) { return a.sequence > b.sequence; });
}

std::string send_log_text(const cSendLog& list) {
  std::string text;
  const auto& entries = list.Entries();
  // The list's order alone decides the file's: sequences 3, 2, 1 are written 1, 2, 3. A list
  // sorted otherwise needs SortNewestFirst first, or the next load numbers it in that other order.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    text += send_log_line(*entry);
    text += "\r\n";
  }
  return text;
}

bool send_log_save(const cSendLog& list, std::string_view file_name) {
  try {
    // The text is built whole before the file is touched, and mode 0600 gives access to the owner
    // alone.
    return file_write_whole(file_name, send_log_text(list), {.mode = 0600, .follow_link = false});
  } catch (const std::exception&) {
    return false;
  }
}

int32_t send_log_checked_count(const cSendLog& list) {
  return static_cast<int32_t>(std::count_if(list.Entries().begin(), list.Entries().end(),
                                            [](const rSendLogEntry& entry) { return entry.checked; }));
}
