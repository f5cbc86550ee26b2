// The main program's one settings record: everything the user chooses in the tray menu, the
// Image Composer, the option windows and the send windows, the current tool and scene
// settings, and a few values the composer and the scene share while the program runs.
//
//   capture_commons_unit_start();            // before any window: the defaults
//   rCaptureCommons& commons = *gCaptureCommons;
//   load_capture_config(commons.MRU.get(), commons.TLF.get());
//   ...
//   capture_commons_unit_end();              // at exit
//
// The record owns every text, list, attribute record and image it holds; the lists marked
// "always" below exist from creation to the end. All fields are read and written on the
// UI thread; the scene's render thread reads composition, scene_layout and the background
// and watermark images only under the composition lock, under which the composer also
// builds and releases those images.
//
// Passwords are plain in memory. Where no Secret Service keeps them they are written in the
// settings file enciphered under pass_phrase, a setting of its own whose default is the
// phrase every earlier file was written with: anyone who reads the file can decipher them, so
// the file's permissions are their only protection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/settings/com_dest_fn.h"
#include "controls/scenes/qln_commons_teml.h"

class cBitmap;
class cCharStringsList;
class cEmLogin;
class cSkinFiles;
class cTwLogin;
class cUpLogin;
struct rComposition;
struct rShadowAttr;
struct rTAnnotAttr;
struct rTLineAttr;
struct rTMagnAttr;
struct rTShapeAttr;
struct rTTextAttr;

// The pass phrase stored passwords are enciphered under unless the settings name another.
inline constexpr std::string_view cnDefaultPassPhrase = "Qp7#vL2x!";
// The SMTP port of "Port" when nothing else was set; the SMTP window writes it too when it
// clears its fields.
inline constexpr int32_t cnSmtpDefaultPort = 25;
// The capture key's identifier with the window that registers it.
inline constexpr int32_t cnCaptureHotkeyId = 374;

// The background settings the scene images were built from.
struct rBackgroundKey {
  uint32_t color = 0;
  bool image_only = false;
  bool use_color = false;
  std::string image_file;
  bool embedded = false;
  uint8_t placement = 0;
  bool use_scale = false;
  int32_t scale = 100;
  bool use_transparency = false;
  int32_t transparency = 255;
  bool use_offset = false;
  int32_t offset_x = 0;
  int32_t offset_y = 0;
};

// The watermark settings the watermark images were built from.
struct rWatermarkKey {
  std::string image_file;
  bool embedded = false;
  bool use_scale = false;
  int32_t scale = 100;
};

// What the canvas's scene layout leaves for the renderings beside the list: pixels before
// the content, the room added on each side for the aspect ratio, the content's extent after
// the margins and the shared reflection band. Recomputed by every layout; never stored.
struct rSceneLayout {
  int32_t margin_x = 0, margin_y = 0;
  double aspect_dx = 0, aspect_dy = 0;
  double content_dx = 0;  // right edge of the content less the left margin
  double content_dy = 0;  // lowest bottom of the entries in the shared band, less the top margin
  double refl_band_dy = 0;
  int32_t refl_count = 0;  // entries reflected in the shared band
};

// A bitmap the record holds: released, not deleted, when it goes.
struct rBitmapHoldRelease {
  void operator()(cBitmap* bitmap) const;
};
using tBitmapHold = std::unique_ptr<cBitmap, rBitmapHoldRelease>;
using tStringList = std::unique_ptr<std::vector<std::string>>;

struct rCaptureCommons {
  // ---- our own: written right after the section line when not at their defaults ----
  std::string pass_phrase{cnDefaultPassPhrase};

  // ---- start-up, help centre and composer behaviour ----
  bool start_ww = false;    // start at login (asked for only); kept in step with the autostart entry
  bool sshow_ug = true;     // stored and read back only
  bool sshow_ic = true;     // open the Image Composer at start
  bool sshow_ac = false;    // help-centre option
  bool sshow_hc = false;    // open the help centre at start (asked for only)
  bool donts_dw = false;    // help-centre option
  bool donts_cr = false;    // do not ask "Image Cropping" again
  bool noask_fu = false;    // do not ask "Check for Updates ?" again
  bool check_fu = false;    // check for updates at start
  bool instr_im = true;     // instructions on the interactive capture overlay
  uint8_t cap_what = 5;     // eCaptureMode: IOBJECT
  bool auto_fit = false;    // the canvas zooms to fit
  bool dont_onf = false;    // inverse of "Preview Save As Image Options"
  bool dont_znf = false;    // do not warn "Going to zoom large ..." again
  uint8_t scn_canv = 8;     // eCanvasPattern: TICTAC
  std::string app_skin = "Xito";
  bool use_webc = false;    // web-safe colours in the colour menus
  int32_t help_lid = 0;
  int32_t help_tab = -1;
  bool keeptool = false;    // keep the tool selected after placing an object

  // ---- capture key (the "hotkey" entry) ----
  int32_t hotkey_id = cnCaptureHotkeyId;  // run time
  int32_t vkey = 44;        // Print Screen
  bool alt = false;
  bool ctrl = false;
  bool shft = true;
  bool wink = false;
  bool act = false;         // the capture key is in use

  // ---- window placements ----
  rFormConfig form_comp, form_send, form_slog, form_twit, form_seta, form_sett, form_stsh, form_setl, form_sets,
      form_setm, form_help, form_vadd, form_grad;

  // ---- remembered files and folders ----
  std::string last_save, path_bcfn, path_imgs, path_wmfn, path_apps, path_save, path_auto, path_proj, path_skin,
      path_simg, path_grad, path_glib, path_tlib, path_vadd;

  // ---- composer layout ----
  int32_t tab_scene = 0, tab_outim = 0;
  int32_t file_h = -1, libr_h = -1, tool_h = -1, crtl_h = -1;
  uint8_t thkn_grad = 3;  // size classes: SMALL 0, MEDIUM 1, LARGE 2, CUSTOM 3
  int32_t thsz_grad = 30;
  uint8_t thkn_brow = 1;
  int32_t thsz_brow = 100;
  uint8_t thkn_vadd = 1;
  int32_t thsz_vadd = 100;
  uint8_t thkn_tlib = 0;
  int32_t thsz_tlib = 36;
  int32_t cap_cw = -1, cap_ch = -1;

  // ---- scene and gamma ----
  std::unique_ptr<rComposition> composition;  // always
  double df_gamma = 1.0;

  // ---- FTP, e-mail and Twitter ----
  bool df_ftpuse = false;
  std::string up_server;
  int32_t up_port = 21;
  std::string up_usernm;
  std::string up_psswrd;
  std::string up_prefix;
  bool up_overex = false;
  bool up_plain = false;  // plain FTP allowed when the server offers no TLS
  std::unique_ptr<cUpLogin> uplogin;  // always
  std::string smtp_serv;
  bool smtp_puse = false;
  int32_t smtp_port = cnSmtpDefaultPort;
  std::string smtp_user;
  std::string smtp_pssw;
  std::string smtp_from;
  bool smtp_plain = false;  // plain SMTP allowed when the server offers no STARTTLS
  std::unique_ptr<cEmLogin> emlogin;  // always
  bool df_bymail = false;
  std::string mail_from, mail_to, mail_subj;
  tStringList mail_text;  // made when first needed
  bool mail_temp = false;

  // ---- composer output and after-capture behaviour ----
  bool df_doshow = true;
  bool df_clipcp = false;
  uint8_t aft_captr = 0;  // eAfterCapture: TOCOMPOSE
  bool nw_afcapt = false, nw_afoutp = false, cl_afoutp = false;
  bool as_savess = true, as_savebm = false, as_toclip = false, as_sendto = false;
  bool ac_applyp = true;
  std::string ac_profil = "<Default>";
  bool dont_prto = false;
  bool to_alsoto = false;
  std::string to_pathto;
  bool to_clipcp = false, to_showbm = false, to_nwcomp = false, to_clcomp = false;
  bool tw_sendto = false;
  std::string tw_usernm;
  std::string tw_psswrd;
  bool tw_justup = false, tw_justtw = false;
  std::unique_ptr<cTwLogin> twlogin;  // always

  // ---- composer output naming: rDestFN's keys but of_pathau ----
  uint8_t of_fnkind = FILE_NAME_INCR;
  bool of_overex = false;
  std::string of_direfn;
  uint8_t of_format = OUTPUT_PNG;
  std::string inc_dpath;
  std::string inc_bsfnm = "screenshot";
  int32_t inc_count = 1;
  bool inc_dguse = true;
  int32_t inc_digts = 3;
  bool inc_dtuse = false;
  bool inc_sfuse = false;
  std::string inc_sufix;

  // ---- current tool settings, each always ----
  std::unique_ptr<rTAnnotAttr> tool_annot;
  std::unique_ptr<rTTextAttr> tool_text;
  std::unique_ptr<rTShapeAttr> tool_shape;
  std::unique_ptr<rTLineAttr> tool_line;
  std::unique_ptr<rShadowAttr> shadow_attr;
  std::unique_ptr<rTMagnAttr> tool_magn;

  // ---- lists and destinations ----
  std::unique_ptr<cSkinFiles> skin_files;              // always
  std::unique_ptr<cCharStringsList> BrowseBookmarks;   // always
  tStringList MRU;  // run time: recently used compositions
  tStringList TLF;  // run time: recently used tool-library folders
  rDestFN savess;   // its format is always SSH
  rDestFN savebm;
  rDestFN sendto;

  // ---- run time, shared by the composer, the scene and the send outputs ----
  tBitmapHold embedded_background;
  rSceneLayout scene_layout;
  std::string doc_title;
  std::string out_fname;
  std::string send_from, send_to, send_subject;
  tStringList send_text;
  int32_t bg_width = 0, bg_height = 0;
  tBitmapHold bg_image, bg_image2, bg_image3;
  rBackgroundKey bg_key;
  int32_t wm_width = 0, wm_height = 0;
  tBitmapHold wm_image, wm_image2, wm_image3;
  rWatermarkKey wm_key;

  // Every field at its default, the lists and records made, savess's format SSH.
  rCaptureCommons();
  ~rCaptureCommons();
  rCaptureCommons(const rCaptureCommons&) = delete;
  rCaptureCommons& operator=(const rCaptureCommons&) = delete;

  static std::unique_ptr<rCaptureCommons> Create();
  // Releases everything the record owns (texts, records, lists, images); the record is
  // then only freed.
  void FreeParts();

  bool HasBackgroundImage() const;
  // composition's df_backgr and bc_useimg both on.
  bool UsesBackgroundImage() const;
  void ClearBackgroundKey();
  // Frees the three background images and clears the key; embedded_background stays.
  void ReleaseBackgroundImages();
  // bg_width and bg_height -1, the key taken from composition; the caller then stores the
  // size it built for.
  void StoreBackgroundKey();
  // The size or a value the images depend on differs from the key: the scale counts only
  // for the placements TILE, TILE_REFLECT and CENTER, the offsets only for the two TILEs.
  bool BackgroundKeyChanged(int32_t width, int32_t height) const;

  bool HasWatermarkImage() const;
  // composition's df_waterm and wm_imguse both on.
  bool UsesWatermarkImage() const;
  void ClearWatermarkKey();
  void StoreWatermarkKey();
  bool WatermarkKeyChanged() const;
  // Frees wm_image unless the watermark is embedded, then the two derived images; clears
  // the key.
  void ReleaseWatermarkImages();
  void ReleaseImages();

  // No server or user name for FTP; no SMTP server; no Twitter user or password (each
  // after trailing spaces are removed).
  bool FtpUnset() const;
  bool SmtpUnset() const;
  bool TwitterUnset() const;
};

// The one record, from the unit start to the unit end.
extern rCaptureCommons* gCaptureCommons;

// Creates the record with its defaults (before any window); a second call keeps the first.
void capture_commons_unit_start();
// Releases and frees the record.
void capture_commons_unit_end();

// build_output_name for the program: the title of the current composition, today's date
// and the documents folder; written_extension names a picture by what write_image_file
// writes for its format code.
std::string build_output_name(rDestFN& naming, bool default_folder, bool written_extension = false);
