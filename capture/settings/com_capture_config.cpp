#include "capture/settings/com_capture_config.h"

#include <utility>
#include <vector>

#include "capture/records/com_accounts.h"
#include "capture/records/com_annot_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "controls/jobs/qln_commons_names.h"
#include "controls/scenes/qln_skin.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_record_fields.h"
#include "platform/zef_platform_secrets.h"

namespace {

using C = rCaptureCommons;

// One key line of the file: "  ~<" literal value end. Passwords are enciphered texts.
struct rConfigKey {
  tRecordField<C> field;
  std::string_view end = " >";
  std::string C::*password = nullptr;  // the plain password a password key stands for
  // The server and user the password is for; no server where the program itself names it.
  std::string C::*server = nullptr;
  std::string C::*user = nullptr;
};

template <auto Member>
constexpr rConfigKey flag_key(std::string_view literal, std::string_view end = " >") {
  return {field_flag<Member>(literal), end};
}
template <auto Member>
constexpr rConfigKey integer_key(std::string_view literal, std::string_view end = " >") {
  return {field_integer<Member>(literal), end};
}
template <auto Member>
constexpr rConfigKey text_key(std::string_view literal, std::string_view end = ">") {
  return {field_kept_text<Member>(literal), end};
}
template <auto Member, auto Server, auto User>
constexpr rConfigKey password_key(std::string_view literal) {
  return {field_kept_text<Member>(literal), ">", Member, Server, User};
}
template <auto Member, auto ToName, auto FromName>
constexpr rConfigKey name_key(std::string_view literal, std::string_view end = " >") {
  return {field_named<Member, ToName, FromName>(literal), end};
}

// Every key of the file in its order; the writer writes runs of it between the blocks.
constexpr rConfigKey cnConfigKeys[] = {
    // Ours: written right after the section line, and only when not at their defaults.
    text_key<&C::pass_phrase>("pass_phrase = "),
    // Start-up.
    flag_key<&C::start_ww>("start_ww = "),
    flag_key<&C::sshow_ug>("sshow_ug = "),
    flag_key<&C::sshow_ic>("sshow_ic = "),
    flag_key<&C::sshow_ac>("sshow_ac = "),
    flag_key<&C::sshow_hc>("sshow_hc = "),
    flag_key<&C::donts_dw>("donts_dw = "),
    flag_key<&C::donts_cr>("donts_cr = "),
    flag_key<&C::noask_fu>("noask_fu = "),
    flag_key<&C::check_fu>("check_fu = "),
    flag_key<&C::instr_im>("instr_im = "),
    name_key<&C::cap_what, capture_mode_to_name, capture_mode_from_name>("cap_what = "),
    flag_key<&C::auto_fit>("auto_fit = "),
    flag_key<&C::dont_onf>("dont_onf = "),
    flag_key<&C::dont_znf>("dont_znf = "),
    name_key<&C::scn_canv, canvas_pattern_to_name, canvas_pattern_from_name>("scn_canv = "),
    text_key<&C::app_skin>("app_skin = ", " >"),
    flag_key<&C::use_webc>("use_webc = "),
    integer_key<&C::help_lid>("help_lid = "),
    integer_key<&C::help_tab>("help_tab = "),
    flag_key<&C::keeptool>("keeptool = "),
    // Composer window.
    integer_key<&C::cap_cw>("cap_cw = "),
    integer_key<&C::cap_ch>("cap_ch = "),
    // Remembered files and folders.
    text_key<&C::last_save>("last_save = "),
    text_key<&C::path_bcfn>("path_bcfn = "),
    text_key<&C::path_imgs>("path_imgs = "),
    text_key<&C::path_wmfn>("path_wmfn = "),
    text_key<&C::path_apps>("path_apps = "),
    text_key<&C::path_save>("path_save = "),
    text_key<&C::path_auto>("path_auto = "),
    text_key<&C::path_proj>("path_proj = "),
    text_key<&C::path_skin>("path_skin = "),
    text_key<&C::path_simg>("path_simg = "),
    text_key<&C::path_grad>("path_grad = "),
    text_key<&C::path_glib>("path_glib = "),
    text_key<&C::path_tlib>("path_tlib = "),
    text_key<&C::path_vadd>("path_vadd = "),
    // Thumbnail sizes, in pairs.
    name_key<&C::thkn_grad, size_class_to_name, size_class_from_name>("thkn_grad = "),
    integer_key<&C::thsz_grad>("thsz_grad = "),
    name_key<&C::thkn_brow, size_class_to_name, size_class_from_name>("thkn_brow = "),
    integer_key<&C::thsz_brow>("thsz_brow = "),
    name_key<&C::thkn_vadd, size_class_to_name, size_class_from_name>("thkn_vadd = "),
    integer_key<&C::thsz_vadd>("thsz_vadd = "),
    name_key<&C::thkn_tlib, size_class_to_name, size_class_from_name>("thkn_tlib = "),
    integer_key<&C::thsz_tlib>("thsz_tlib = "),
    // Composer layout.
    integer_key<&C::tab_scene>("tab_scene = ", ">"),
    integer_key<&C::tab_outim>("tab_outim = ", ">"),
    integer_key<&C::file_h>("file_h = ", ">"),
    integer_key<&C::libr_h>("libr_h = ", ">"),
    integer_key<&C::tool_h>("tool_h = ", ">"),
    integer_key<&C::crtl_h>("crtl_h = ", ">"),
    {field_decimals<&C::df_gamma, 2>("df_gamma  = "), " >"},
    // FTP.
    flag_key<&C::df_ftpuse>("df_ftpuse = "),
    text_key<&C::up_server>("up_server = "),
    integer_key<&C::up_port>("up_port   = ", ">"),
    text_key<&C::up_usernm>("up_usernm = "),
    password_key<&C::up_psswrd, &C::up_server, &C::up_usernm>("up_psswrd = "),
    text_key<&C::up_prefix>("up_prefix = "),
    flag_key<&C::up_overex>("up_overex = "),
    // Written only when on, so files read as before.
    {field_flag<&C::up_plain>("up_plain  = ").OmittedWhenEmpty()},
    // SMTP.
    text_key<&C::smtp_serv>("smtp_serv = "),
    flag_key<&C::smtp_puse>("smtp_puse = ", ">"),
    integer_key<&C::smtp_port>("smtp_port = ", ">"),
    text_key<&C::smtp_user>("smtp_user = "),
    password_key<&C::smtp_pssw, &C::smtp_serv, &C::smtp_user>("smtp_pssw = "),
    text_key<&C::smtp_from>("smtp_from = "),
    // Written only when on, so files read as before.
    {field_flag<&C::smtp_plain>("smtp_plain= ").OmittedWhenEmpty()},
    // E-mail.
    flag_key<&C::df_bymail>("df_bymail = "),
    text_key<&C::mail_from>("mail_from = "),
    text_key<&C::mail_to>("mail_to   = "),
    text_key<&C::mail_subj>("mail_subj = "),
    flag_key<&C::mail_temp>("mail_temp = "),
    // After capture and output.
    flag_key<&C::df_doshow>("df_doshow = "),
    flag_key<&C::df_clipcp>("df_clipcp = "),
    name_key<&C::aft_captr, after_capture_to_name, after_capture_from_name>("aft_captr = "),
    flag_key<&C::nw_afcapt>("nw_afcapt = "),
    flag_key<&C::nw_afoutp>("nw_afoutp = "),
    flag_key<&C::cl_afoutp>("cl_afoutp = "),
    flag_key<&C::as_savess>("as_savess = "),
    flag_key<&C::as_savebm>("as_savebm = "),
    flag_key<&C::as_toclip>("as_toclip = "),
    flag_key<&C::as_sendto>("as_sendto = "),
    flag_key<&C::ac_applyp>("ac_applyp = "),
    text_key<&C::ac_profil>("ac_profil = "),
    flag_key<&C::dont_prto>("dont_prto = "),
    flag_key<&C::to_alsoto>("to_alsoto = "),
    text_key<&C::to_pathto>("to_pathto = "),
    flag_key<&C::to_clipcp>("to_clipcp = "),
    flag_key<&C::to_showbm>("to_showbm = "),
    flag_key<&C::to_nwcomp>("to_nwcomp = "),
    flag_key<&C::to_clcomp>("to_clcomp = "),
    flag_key<&C::tw_sendto>("tw_sendto = "),
    // Twitter.
    text_key<&C::tw_usernm>("tw_usernm = "),
    // The hosting service is the program's own (hosting_endpoints), never the file's.
    password_key<&C::tw_psswrd, nullptr, &C::tw_usernm>("tw_psswrd = "),
    flag_key<&C::tw_justup>("tw_justup = "),
    flag_key<&C::tw_justtw>("tw_justtw = "),
    // The composer's output naming.
    name_key<&C::of_fnkind, file_name_kind_to_name, file_name_kind_from_name>("of_fnkind = ", ">"),
    flag_key<&C::of_overex>("of_overex = "),
    text_key<&C::of_direfn>("of_direfn = "),
    name_key<&C::of_format, image_format_to_name, image_format_from_name>("of_format = ", ">"),
    text_key<&C::inc_dpath>("inc_dpath = "),
    text_key<&C::inc_bsfnm>("inc_bsfnm = "),
    integer_key<&C::inc_count>("inc_count = ", ">"),
    flag_key<&C::inc_dguse>("inc_dguse = "),
    integer_key<&C::inc_digts>("inc_digts = ", ">"),
    flag_key<&C::inc_dtuse>("inc_dtuse = "),
    flag_key<&C::inc_sfuse>("inc_sfuse = "),
    text_key<&C::inc_sufix>("inc_sufix = "),
};

constexpr tRecordField<C> cnHotkeyFields[] = {
    field_integer<&C::vkey>("vkey="),  field_flag<&C::alt>(";alt="),   field_flag<&C::ctrl>(";ctrl="),
    field_flag<&C::shft>(";shft="),    field_flag<&C::wink>(";wink="), field_flag<&C::act>(";act="),
};

// The thirteen window placements in the file's order.
constexpr std::pair<std::string_view, rFormConfig C::*> cnFormConfigs[] = {
    {"form_comp", &C::form_comp}, {"form_send", &C::form_send}, {"form_slog", &C::form_slog},
    {"form_twit", &C::form_twit}, {"form_seta", &C::form_seta}, {"form_sett", &C::form_sett},
    {"form_stsh", &C::form_stsh}, {"form_setl", &C::form_setl}, {"form_sets", &C::form_sets},
    {"form_setm", &C::form_setm}, {"form_help", &C::form_help}, {"form_vadd", &C::form_vadd},
    {"form_grad", &C::form_grad},
};

constexpr std::pair<std::string_view, rDestFN C::*> cnDestinations[] = {
    {"savess", &C::savess}, {"savebm", &C::savebm}, {"sendto", &C::sendto}};

constexpr std::string_view cnContent = "Quellon Pictavon capture commons";

// The key's row; null for none.
const rConfigKey* config_key(std::string_view key) {
  for (const rConfigKey& row : cnConfigKeys)
    if (row.field.key == key) return &row;
  return nullptr;
}

// The key a password of the settings' own is kept under in the Secret Service: its key line
// with the server and user it is for, as the stored accounts are keyed, so that a file that
// names another server or user finds nothing there.
std::string settings_secret_key(const rConfigKey& row, const C& commons) {
  std::string key = "settings:" + std::string(row.field.key) + ":";
  if (row.server) key += commons.*row.server + "|";
  return key + commons.*row.user;
}

// Where earlier versions kept it, for whatever server the file named.
std::string settings_unbound_secret_key(const rConfigKey& row) { return "settings:" + std::string(row.field.key); }

template <class A, class F>
bool any_account(const tAccountList<A>& list, F&& holds) {
  for (const A* account = list.FirstRecord(); account; account = list.NextRecord(account))
    if (holds(*account)) return true;
  return false;
}

// Whether an account stored for exactly the server and user the password key names holds
// that password: then the server named has it already, whatever else the file says.
bool account_holds(const C& commons, const rConfigKey& row, std::string_view password) {
  if (row.password == &C::smtp_pssw) {
    return any_account(*commons.emlogin, [&](const rSmtpAccount& a) {
      return a.server == commons.smtp_serv && a.user == commons.smtp_user && a.password == password;
    });
  }
  if (row.password == &C::up_psswrd) {
    return any_account(*commons.uplogin, [&](const rFtpAccount& a) {
      return a.server == commons.up_server && a.user == commons.up_usernm && a.password == password;
    });
  }
  if (row.password == &C::tw_psswrd) {
    return any_account(*commons.twlogin,
                       [&](const rTwitterAccount& a) { return a.user == commons.tw_usernm && a.password == password; });
  }
  return false;
}

// ---- writing ----

void write_key(cWriteFlow& flow, const C& commons, const rConfigKey& row) {
  if (row.field.omit_empty && row.field.empty && row.field.empty(commons)) return;
  std::string line = "  ~<";
  line += row.field.literal;
  if (row.password) {
    line += zodizero_quoted(
        password_for_file(settings_secret_key(row, commons), commons.*row.password, commons.pass_phrase));
  } else {
    row.field.write(commons, line);
  }
  line += row.end;
  flow.WriteLine(line);
}

// The keys from first to last, both included, in the table's order.
void write_keys(cWriteFlow& flow, const C& commons, std::string_view first, std::string_view last) {
  const rConfigKey* from = config_key(first);
  const rConfigKey* to = config_key(last);
  for (const rConfigKey* row = from; row && to && row <= to; ++row) write_key(flow, commons, *row);
}

void write_config(cWriteFlow& flow, const C& commons, const std::vector<std::string>* mru,
                  const std::vector<std::string>* tlf) {
  capture_write_header(flow, cnContent);
  flow.WriteLine("~\\config@capture_commons\\");
  if (commons.pass_phrase != cnDefaultPassPhrase) write_key(flow, commons, *config_key("pass_phrase"));
  flow.WriteLine("");

  write_keys(flow, commons, "start_ww", "keeptool");
  record_write_entry(commons, cnHotkeyFields, flow, "  ", "hotkey");
  flow.WriteLine("");
  for (const auto& [name, member] : cnFormConfigs) (commons.*member).Write(flow, "  ", name);
  flow.WriteLine("");
  write_keys(flow, commons, "cap_cw", "cap_ch");
  flow.WriteLine("");
  write_keys(flow, commons, "last_save", "path_vadd");
  flow.WriteLine("");
  for (std::string_view pair : {"grad", "brow", "vadd", "tlib"}) {
    write_keys(flow, commons, "thkn_" + std::string(pair), "thsz_" + std::string(pair));
    flow.WriteLine("");
  }
  write_keys(flow, commons, "tab_scene", "tab_outim");
  flow.WriteLine("");
  write_keys(flow, commons, "file_h", "crtl_h");
  flow.WriteLine("");
  commons.composition->Write(flow, "  ");
  flow.WriteLine("");
  write_keys(flow, commons, "df_gamma", "df_gamma");
  flow.WriteLine("");

  write_keys(flow, commons, "df_ftpuse", "up_plain");
  commons.uplogin->Write(flow, "  ", "ftp", commons.pass_phrase);
  write_keys(flow, commons, "smtp_serv", "smtp_plain");
  commons.emlogin->Write(flow, "  ", "smtp", commons.pass_phrase);
  write_keys(flow, commons, "df_bymail", "mail_subj");
  teml_write_strings(flow, "  ", commons.mail_text.get(), "mail_text");
  write_keys(flow, commons, "mail_temp", "mail_temp");
  write_keys(flow, commons, "df_doshow", "tw_sendto");
  write_keys(flow, commons, "tw_usernm", "tw_justtw");
  commons.twlogin->Write(flow, "  ", "twitter", commons.pass_phrase);
  write_keys(flow, commons, "of_fnkind", "inc_sufix");

  commons.tool_annot->Write(flow, "  ");
  commons.tool_text->Write(flow, "  ");
  commons.tool_shape->Write(flow, "  ");
  commons.tool_line->Write(flow, "  ");
  commons.shadow_attr->Write(flow, "  ", "");
  commons.tool_magn->Write(flow, "  ");
  commons.skin_files->Write(flow, "  ");

  if (mru) teml_write_paths(flow, "  ", "MRU", "file", *mru);
  if (tlf) teml_write_paths(flow, "  ", "TLF", "path", *tlf);
  std::vector<std::string> bookmarks;
  for (int32_t i = 1; i <= commons.BrowseBookmarks->Count(); ++i)
    bookmarks.emplace_back(cCharStringsList::Text(commons.BrowseBookmarks->At(i)));
  teml_write_paths(flow, "  ", "BrowseBookmarks", "path", bookmarks);
  for (const auto& [label, member] : cnDestinations) (commons.*member).Write(flow, "  ", label);
  flow.WriteLine("");
  flow.WriteLine("~\\\\");
}

// ---- reading ----

// The password keys' texts as the file holds them, read once the server, user and accounts
// they depend on are.
using tStoredPasswords = std::vector<std::pair<const rConfigKey*, std::string>>;

// Reads one property of a key line; a password key's text is kept for read_passwords.
void read_key(C& commons, const rTCProperty& property, tStoredPasswords& passwords) {
  for (const rConfigKey& row : cnConfigKeys) {
    if (!zef_fields_detail::property_is(property, row.field.key)) continue;
    if (!row.password) {
      row.field.read(commons, property);
      return;
    }
    std::string coded;
    if (tblocks_property_text(&property, coded)) passwords.emplace_back(&row, std::move(coded));
    return;
  }
}

// The passwords the file stands for: deciphered under the phrase, or the Secret Service's for
// the server and user the file names. What an earlier version kept for whatever server its
// file named is taken only where an account of that server and user holds the same password,
// since whether the file named this server when it was kept cannot be known; it is left in
// the service otherwise, never handed to the server the file names now.
void read_passwords(C& commons, const tStoredPasswords& passwords) {
  for (const auto& [row, coded] : passwords) {
    std::string& password = commons.*row->password;
    password = password_from_file(settings_secret_key(*row, commons), coded, commons.pass_phrase);
    if (!password.empty() || coded != cnSecretMarker) continue;
    std::string unbound;
    if (secret_lookup(settings_unbound_secret_key(*row), unbound) == eSecretResult::Ok && !unbound.empty() &&
        account_holds(commons, *row, unbound)) {
      password = std::move(unbound);
    }
  }
}

// The section's pass phrase, read before anything that is enciphered under it: the
// section's last pass_phrase key.
void read_pass_phrase(C& commons, const rTCToken* token, const rTCMatch& section) {
  for (; token && !tblocks_closes(token, &section); token = token->next) {
    if (token->type != TCT_PROPERTIES || !token->properties) continue;
    for (const rTCProperty* property = token->properties->First(); property; property = property->next) {
      std::string phrase;
      if (zef_fields_detail::property_is(*property, "pass_phrase") && tblocks_property_text(property, phrase))
        commons.pass_phrase = phrase;
    }
  }
}

// Offers the token to the blocks and entries of the section; true when one took it (the
// cursor then on its last token, or null).
bool read_block(C& commons, const rTCToken*& cursor, std::vector<std::string>* mru, std::vector<std::string>* tlf) {
  const rTCToken* token = cursor;
  if (record_read_entry(commons, cnHotkeyFields, token, "hotkey")) return true;
  for (const auto& [label, member] : cnDestinations) {
    if ((commons.*member).Read(token, label)) {
      commons.savess.of_format = OUTPUT_SSH;
      return true;
    }
  }
  if (commons.shadow_attr->Read(token, "")) return true;
  if (token->type != TCT_STRUCTURE) return false;
  for (const auto& [name, member] : cnFormConfigs)
    if ((commons.*member).Read(cursor, name)) return true;
  if (commons.composition->Read(cursor) || commons.tool_annot->Read(cursor) || commons.tool_text->Read(cursor) ||
      commons.tool_shape->Read(cursor) || commons.tool_line->Read(cursor) || commons.tool_magn->Read(cursor) ||
      commons.uplogin->Read(cursor, "ftp", commons.pass_phrase) ||
      commons.emlogin->Read(cursor, "smtp", commons.pass_phrase) ||
      commons.twlogin->Read(cursor, "twitter", commons.pass_phrase) || commons.skin_files->Read(cursor))
    return true;
  if (tblocks_structure_match(cursor, "mail_text", "", nullptr)) {
    if (!commons.mail_text) commons.mail_text = std::make_unique<std::vector<std::string>>();
    return teml_read_strings(cursor, commons.mail_text.get(), "mail_text");
  }
  return teml_read_paths(cursor, "BrowseBookmarks", "path",
                         [&](const std::string& text) { commons.BrowseBookmarks->Add(text); }) ||
         teml_read_paths(cursor, "MRU", "file",
                         [&](const std::string& text) {
                           if (mru) mru->push_back(text);
                         }) ||
         teml_read_paths(cursor, "TLF", "path", [&](const std::string& text) {
           if (tlf) tlf->push_back(text);
         });
}

}  // namespace

std::string capture_config_text(const rCaptureCommons& commons, const std::vector<std::string>* mru,
                                const std::vector<std::string>* tlf) {
  cWriteFlow flow;
  if (!flow.Rewrite()) raise_error(errEInOutError, "{cWriteFlow.Rewrite}");
  write_config(flow, commons, mru, tlf);
  return capture_flow_text(flow);
}

bool capture_config_read(rCaptureCommons& commons, std::string_view bytes, std::vector<std::string>* mru,
                         std::vector<std::string>* tlf) {
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) return false;
  commons.BrowseBookmarks->Clear();
  const rTCToken* token = parser.First();
  rTCMatch section;
  while (token && !tblocks_section_match(token, "config", "capture_commons", &section)) token = token->next;
  if (!token) return true;
  token = token->next;
  read_pass_phrase(commons, token, section);
  int32_t code = 0;
  std::string tag;
  tStoredPasswords passwords;
  return zef_guarded_code(code, tag, false, [&] {
    while (token && !tblocks_closes(token, &section)) {
      if (token->type == TCT_PROPERTIES && token->properties) {
        for (const rTCProperty* property = token->properties->First(); property; property = property->next)
          read_key(commons, *property, passwords);
      } else {
        read_block(commons, token, mru, tlf);  // other tokens are passed over
      }
      if (!token) break;
      token = token->next;
    }
    read_passwords(commons, passwords);
    return true;
  });
}

std::string capture_config_seed_text(bool start_ww, bool only_current_user) {
  std::string text = "~\\config@capture_commons\\\r\n\r\n";
  text += std::string("  ~<start_ww = ") + (start_ww ? "true" : "false") + ">\r\n";
  text += std::string("  ~<OnlyCurr = ") + (only_current_user ? "true" : "false") + ">\r\n";
  text += "\r\n~\\\\\r\n";
  return text;
}

bool save_capture_config_seed(std::string_view folder, bool start_ww, bool only_current_user) {
  if (folder.empty()) return false;
  // Written by the setup program, root's among them, into a folder others may have had
  // their hands on: a link in the file's place is replaced, never written through. The seed
  // holds no secret, and every user's first start copies it.
  return file_write_whole(path_add_slash(folder) + std::string(cnCaptureConfigName),
                          capture_config_seed_text(start_ww, only_current_user), {.mode = 0644, .follow_link = false});
}

bool save_capture_config(const std::vector<std::string>* mru, const std::vector<std::string>* tlf,
                         std::string_view last_save) {
  if (!gCaptureCommons) return false;
  rCaptureCommons& commons = *gCaptureCommons;
  commons.last_save = last_save;
  commons.app_skin = skin_current().name;
  std::string text;
  int32_t code = 0;
  std::string tag;
  if (!zef_guarded_code(code, tag, false, [&] {
        text = capture_config_text(commons, mru, tlf);
        return true;
      }))
    return false;
  const std::string folder = data_folder();
  if (folder.empty()) return false;
  // The settings hold passwords: the file is the owner's alone, and a link in its place is
  // replaced rather than written through.
  return file_write_whole(folder + std::string(cnCaptureConfigName), text, {.mode = 0600, .follow_link = false});
}

bool load_capture_config(std::vector<std::string>* mru, std::vector<std::string>* tlf) {
  if (!gCaptureCommons) return false;
  const std::string folder = data_folder();
  std::string bytes;
  if (folder.empty() || !file_read_whole(folder + std::string(cnCaptureConfigName), bytes, cnCaptureConfigMaxBytes))
    return false;
  return capture_config_read(*gCaptureCommons, bytes, mru, tlf);
}

void capture_write_header(cWriteFlow& flow, std::string_view content) {
  rDate date{};
  rTime time{};
  datetime_now(date, time);
  zodizero_write_publisher_header(flow, content, date, time);
}

std::string capture_flow_text(cWriteFlow& flow) {
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!text.empty() && (!flow.Seek(0) || !flow.Read(text.data(), int32_t(text.size()))))
    raise_error(errEInOutError, "{cWriteFlow.Read}");
  return text;
}
