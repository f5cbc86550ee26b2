/*
 * Uploads one rendered image over FTP on the job's worker thread. Run renders to a file, splits
 * the server text, logs in, lists the target folder unless overwriting is allowed, and stores the
 * file; a failure at any of these steps is raised as an error that ends the guarded body. Abort
 * comes from another thread and reaches the running session through mSession, which both sides
 * touch only under mSessionLock.
 */
#include "online/send/com_send_ftp.h"

#include <algorithm>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "online/send/com_ftp_list.h"
#include "platform/zef_platform_ftp.h"

namespace {

// Folds only A to Z, so bytes above 127 must match exactly: "Shot.PNG" equals "shot.png".
bool ascii_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

rFtpServerText ftp_server_split(std::string_view server_text) {
  std::string scheme, host, path;
  url_split(server_text, scheme, host, path, '/', true);
  rFtpServerText out{std::move(host), {}};
  size_t begin = 0;
  // Runs once more at the end of the text, where the empty rest is dropped: "/a//b/" gives "a" and
  // "b".
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin) out.folders.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return out;
}

cWorkerFTP::cWorkerFTP(cBitmap* bitmap, std::string_view output_name, std::string_view source_file,
                       uint8_t output_format, const rFtpJobTarget& target)
    : cWorkerImage(bitmap, output_name, source_file, output_format),
      mTarget(target),
      mLimits(std::make_unique<rFtpLimits>()) {
  SetState(JOB_READY);
}

// Defined here because the header only declares rFtpLimits, and unique_ptr needs the complete type
// to delete it.
cWorkerFTP::~cWorkerFTP() = default;

void cWorkerFTP::SetLimits(const rFtpLimits& limits) { *mLimits = limits; }

bool cWorkerFTP::Abort(bool user_cancel) {
  {
    // The lock is released before the base Abort, so Run can clear mSession and finish while that
    // call is under way.
    std::lock_guard<std::mutex> hold(mSessionLock);
    if (mSession) mSession->Stop();
  }
  return cWorkerImage::Abort(user_cancel);
}

void cWorkerFTP::CheckTerminated() {
  if (CheckStop()) raise_error(errRunTime, cnFtpTerminated);
}

void cWorkerFTP::Run(TWorkerThread*) {
  RunGuarded([&] {
    std::string path;
    if (!RenderToFile(false, path) || path.empty()) raise_error(errRunTime, cnFtpNoSourceFile);
    const rFtpServerText server = ftp_server_split(mTarget.server);
    cFtpSession session({.host = server.host,
                         .port = mTarget.port,
                         .user = mTarget.user,
                         .password = mTarget.password,
                         .allow_plain = mTarget.allow_plain},
                        *mLimits);
    {
      std::lock_guard<std::mutex> hold(mSessionLock);
      mSession = &session;
      // An abort that came before the session existed reaches it here.
      if (StopRequested()) session.Stop();
    }
    // Declared after session and so destroyed first: mSession is cleared before the session goes,
    // also when an error is raised.
    struct rForget {
      cWorkerFTP* job;
      ~rForget() {
        std::lock_guard<std::mutex> hold(job->mSessionLock);
        job->mSession = nullptr;
      }
    } forget{this};

    SetMessage("Connecting to FTP ...");
    const eFtpResult login = session.Login();
    if (login == eFtpResult::Stopped) raise_error(errRunTime, cnFtpTerminated);
    if (login != eFtpResult::Ok) {
      LogReason("FTP", session.ErrorText());
      raise_error(errRunTime, cnFtpLoginFailed);
    }
    CheckTerminated();

    const std::string name = SendName();
    bool exists = false;
    if (!mTarget.overwrite) {
      SetMessage("Querying list of files ...");
      std::string listing;
      const eFtpResult listed = session.List(server.folders, listing);
      if (listed == eFtpResult::Stopped) raise_error(errRunTime, cnFtpTerminated);
      if (listed != eFtpResult::Ok) {
        LogReason("FTP", session.ErrorText());
        raise_error(errRunTime, cnFtpListFailed);
      }
      for (const rFtpListEntry& entry : ftp_list_parse(listing)) {
        CheckTerminated();
        if (!entry.folder && ascii_equal_nocase(entry.name, name)) exists = true;
      }
    }
    CheckTerminated();
    SetMessage("Transferring Output Image ...");
    if (exists) raise_error(errRunTime, cnFtpFileExists);
    const eFtpResult stored = session.Store(server.folders, name, path);
    if (stored != eFtpResult::Ok) {
      // A stop can also surface as an ordinary transfer error, so the request itself is checked
      // before a server fault is reported.
      if (stored == eFtpResult::Stopped || StopRequested()) raise_error(errRunTime, cnFtpTerminated);
      LogReason("FTP", session.ErrorText());
      raise_error(errRunTime, cnFtpUploadFailed);
    }
  });
  // Outside the guarded body, so the session that read the file is already gone.
  DeleteTempFile();
}
