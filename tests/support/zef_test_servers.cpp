/*
 * Runs FTP, SMTP and HTTP servers for tests and reads back what clients did to them. The FTP and
 * SMTP servers are Python child processes: Start launches one and waits for its port line, and the
 * destructor ends it. They leave logs and messages as files in a folder, which the query methods
 * read anew at each call. The HTTP server lives in this process instead, where Answer records each
 * request in a list under a lock before it chooses the reply.
 */
#include "zef_test_servers.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "zef_test_file.h"

extern char** environ;

namespace zef_test {

namespace {

// The module checks and the servers must use the same interpreter, or a check could pass for
// modules the server then fails to import.
const char* const kSystemPython = "/usr/bin/python3";

bool run_quiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A file that is missing gives an empty list, so a log can be asked for before the server has
// written it.
std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter too: tolower is undefined for a negative char.
bool same_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "Name: value" lines: the value of the first of that name.
std::string header_in(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || !same_ascii(std::string_view(line).substr(0, colon), name)) continue;
    // Only blanks after the colon are skipped, and a header with nothing else there answers an
    // empty text, the same as a missing header.
    const size_t value = line.find_first_not_of(' ', colon + 1);
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return {};
}

// %XX decoded (and "+" as a blank in a query's value).
std::string url_decoded(std::string_view text, bool plus_blank = false) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Two hex digits must follow: "a%20b" becomes "a b", while "%4" at the end or "%zz" is copied
    // as it stands. The check also keeps stoi from throwing.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += plus_blank && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

// Empty fields are kept, so a line with n tabs gives n + 1 fields: "a\t\tb" gives "a", "" and "b",
// and an empty line gives one empty field.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t begin = 0;
  for (size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1)
    fields.push_back(line.substr(begin, tab - begin));
  fields.push_back(line.substr(begin));
  return fields;
}

}  // namespace

// The steps build on one another: a self-signed authority, then the server's key and signing
// request, then the certificate signed by that authority. The address goes into subjectAltName
// because clients check the host against it. A failing step skips the later ones and leaves mOk
// false.
TestCa::TestCa() {
  const std::string d = mDir.path().string();
  // The folder is ours and its name has no quote; the subject and names are fixed texts.
  mOk = run_quiet("cd '" + d + "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2"
                  " -subj /CN=zef-test-ca -keyout ca.key -out ca.pem") &&
        run_quiet("cd '" + d + "' && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1"
                  " -keyout server.key -out server.csr") &&
        run_quiet("cd '" + d + "' && printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > ext.cnf"
                  " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
                  " -days 2 -extfile ext.cnf -out server.pem");
}

bool servers_available() {
  // A static local, so Python is started for this check once per process and later calls reuse the
  // answer.
  static const bool available =
      run_quiet(std::string(kSystemPython) + " -c 'import pyftpdlib, OpenSSL, aiosmtpd'");
  return available;
}

bool ftp_server_available() {
  // Leaves out aiosmtpd, so FTP tests can run where only the SMTP module is lacking.
  static const bool available = run_quiet(std::string(kSystemPython) + " -c 'import pyftpdlib, OpenSSL'");
  return available;
}

void ServerProcess::Start(std::vector<std::string> args, const TestCa* tls) {
  args.insert(args.begin(), {kSystemPython, source_file("tests/support/zef_test_servers.py")});
  if (tls) args.insert(args.end(), {"--cert", tls->CertFile(), "--key", tls->KeyFile()});
  // The pointers lead into the strings of args, so args must not change from here until the spawn.
  // The list ends with a null pointer, as posix_spawn requires.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end; the read end is of use to the
  // parent alone.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kSystemPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the read below: while it is open, a child
  // that dies without printing would never give end of file and fgets would hang.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return;
  }
  // Stored before the port is read, so the destructor also ends a server that never reported one.
  mPid = pid;
  // The first line is "port N"; end of file first means the server failed to start.
  FILE* reader = fdopen(out[0], "r");
  char line[64] = {};
  // Blocks until the server prints a line or ends. "port 2121" sets mPort to 2121; any other text
  // leaves it unchanged.
  if (reader && std::fgets(line, sizeof line, reader)) std::sscanf(line, "port %d", &mPort);
  if (reader) std::fclose(reader);
}

ServerProcess::~ServerProcess() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    int status = 0;
    // Waits until the child has really ended and collects its status, so no zombie process stays
    // behind.
    waitpid(mPid, &status, 0);
  }
}

FtpServer::FtpServer(const FtpServerOptions& options) {
  std::filesystem::create_directory(mDir.path() / "root");
  std::vector<std::string> args = {"ftp", "--root", Root(), "--user", options.user, "--password", options.password,
                                   "--log", mDir / "commands.log"};
  if (options.throttle > 0) args.insert(args.end(), {"--throttle", std::to_string(options.throttle)});
  Start(std::move(args), options.tls);
}

std::vector<std::string> FtpServer::Commands() const { return lines_of(mDir / "commands.log"); }

bool FtpServer::Saw(const std::string& command_word) const {
  for (const std::string& line : Commands()) {
    // Matches the whole line or the word followed by a blank: "RETR" finds "RETR a.txt" but not
    // "RETRX". Unlike the SMTP checks, this one minds upper and lower case.
    if (line == command_word || line.rfind(command_word + " ", 0) == 0) return true;
  }
  return false;
}

SmtpSink::SmtpSink(const SmtpSinkOptions& options) {
  // Indexed by the value of eSmtpMode, so the order here must follow that of the enum.
  static const char* const modes[] = {"starttls", "implicit", "plain", "refusetls"};
  std::filesystem::create_directory(mDir.path() / "out");
  std::vector<std::string> args = {"smtp",   "--mode", modes[static_cast<int>(options.mode)],
                                   "--out",  mDir / "out",
                                   "--user", options.user,
                                   "--password", options.password};
  for (const std::string& address : options.refuse) args.insert(args.end(), {"--refuse", address});
  if (options.port > 0) args.insert(args.end(), {"--port", std::to_string(options.port)});
  if (options.delay_ms > 0) args.insert(args.end(), {"--delay", std::to_string(options.delay_ms)});
  // Plain mode gets no certificate even when the options carry one.
  Start(std::move(args), options.mode == eSmtpMode::Plain ? nullptr : options.tls);
}

std::vector<std::string> SmtpSink::Commands() const { return lines_of(mDir / "out/commands.log"); }

bool SmtpSink::Saw(std::string_view verb) const {
  for (const std::string& line : Commands()) {
    // The verb is the second word of a log line: in "plain EHLO x" the blank is at 5, so begin is
    // 6 and end is 10. Without a blank, npos + 1 wraps to 0 and the first word is taken.
    const size_t begin = line.find(' ') + 1;
    const size_t end = std::min(line.find(' ', begin), line.size());
    if (same_ascii(std::string_view(line).substr(begin, end - begin), verb)) return true;
  }
  return false;
}

bool SmtpSink::SawInClear(std::string_view verb) const {
  for (const std::string& line : Commands()) {
    // The first word of a log line tells how the command came; only those marked "plain" count
    // here, and substr(6) drops that word with its blank.
    if (line.rfind("plain ", 0) != 0) continue;
    const std::string_view rest = std::string_view(line).substr(6);
    if (same_ascii(rest.substr(0, std::min(rest.find(' '), rest.size())), verb)) return true;
  }
  return false;
}

std::vector<SinkMessage> SmtpSink::Messages() const {
  std::vector<SinkMessage> messages;
  // Message folders are numbered from 1 and the loop stops at the first one without an envelope,
  // so a finished message 3 stays unseen until 2 is complete.
  for (int n = 1;; ++n) {
    const std::filesystem::path folder = mDir.path() / "out" / std::to_string(n);
    // The envelope is written last: without it the message is not there yet.
    if (!std::filesystem::exists(folder / "envelope")) break;
    SinkMessage message;
    for (const std::string& line : lines_of(folder / "envelope")) {
      const size_t blank = line.find(' ');
      const std::string key = line.substr(0, blank);
      const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
      if (key == "from") message.from = value;
      // Each "to" line adds a recipient, whereas a repeated "from" or "auth" replaces the earlier
      // value.
      if (key == "to") message.to.push_back(value);
      if (key == "auth") message.auth_user = value;
      if (key == "tls") message.tls = value == "yes";
    }
    for (const std::string& line : lines_of(folder / "headers")) {
      const size_t colon = line.find(": ");
      if (colon != std::string::npos) message.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    for (const std::string& line : lines_of(folder / "parts")) {
      const std::vector<std::string> fields = split_tabs(line);
      // The first field is the number in the name of the file with the part's content: "2" leads
      // to "part-2". Shorter lines are skipped, as four fields are read.
      if (fields.size() < 4) continue;
      message.parts.push_back({fields[1], fields[2], fields[3], read_file((folder / ("part-" + fields[0])).string())});
    }
    message.raw = read_file((folder / "message.eml").string());
    messages.push_back(std::move(message));
  }
  return messages;
}

std::string SinkMessage::Header(std::string_view name) const {
  // The first header of that name wins, with case ignored.
  for (const auto& [key, value] : headers)
    if (same_ascii(key, name)) return value;
  return {};
}

WebServer::WebServer(const WebServerOptions& options) {
  std::filesystem::create_directory(mDir.path() / "root");
  HttpTls tls;
  if (options.tls) tls = {.cert_file = options.tls->CertFile(), .key_file = options.tls->KeyFile()};
  try {
    mServer = std::make_unique<HttpServer>(
        [this](const HttpRequest& request, HttpConnection& connection) { Answer(request, connection); }, tls);
  } catch (const std::exception&) {
    mServer.reset();  // Port() 0: the test fails on it
  }
}

// Stopped before the requests and their lock go.
WebServer::~WebServer() { mServer.reset(); }

std::string WebServer::Url(std::string_view path) const { return mServer ? mServer->Url(path) : std::string(path); }

void WebServer::Answer(const HttpRequest& request, HttpConnection& connection) {
  {
    // Held just for the append: the stalling replies below can last long, and Requests() must not
    // wait for them.
    std::lock_guard hold(mLock);
    mRequests.push_back({request.line, request.head, request.body});
  }
  const size_t mark = request.target.find('?');
  const std::string path = url_decoded(request.target.substr(0, mark));
  const std::string query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
  const bool head_only = request.method == "HEAD";
  // A HEAD request gets its head written by hand, with the length the body would have but no body.
  const auto reply = [&](int status, std::string_view type, std::string_view body, std::string_view extra = {}) {
    if (!head_only) return connection.Reply(status, type, body, extra);
    return connection.Send("HTTP/1.1 " + std::to_string(status) + " Reply\r\nContent-Type: " + std::string(type) +
                           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                           std::string(extra) + "\r\n");
  };
  // A service's base address may stand before its own path: "/status/401/api/x".
  if (path.rfind("/status/", 0) == 0) {
    // The code runs from position 8 to the next slash: "/status/401/api/x" gives "401", and the
    // rest is "/api/x".
    const std::string code = path.substr(8, path.find('/', 8) == std::string::npos ? std::string::npos
                                                                                 : path.find('/', 8) - 8);
    // At most three digits, so stoi can neither throw nor overflow. Anything else falls through
    // and is looked up as a file.
    if (!code.empty() && code.size() <= 3 && std::all_of(code.begin(), code.end(), ::isdigit)) {
      // A file of the root at the rest of the path is the body: an error that reads well.
      const std::string rest = path.substr(std::min(path.size(), 8 + code.size()));
      const std::filesystem::path file = Root() + rest;
      std::error_code failed;
      if (!rest.empty() && rest.find("..") == std::string::npos && std::filesystem::is_regular_file(file, failed)) {
        reply(std::stoi(code), "text/plain", read_file(file.string()));
      } else {
        reply(std::stoi(code), "text/plain", "status " + code);
      }
      return;
    }
  }
  if (path == "/redirect") {
    std::string to = "/";
    // Takes the first "to=" pair: "x=1&to=%2Fa" redirects to "/a", and a query without one to "/".
    // After the last pair begin is size + 1, which ends the loop.
    for (size_t begin = 0; begin <= query.size();) {
      const size_t end = std::min(query.find('&', begin), query.size());
      const std::string pair = query.substr(begin, end - begin);
      if (pair.rfind("to=", 0) == 0) {
        to = url_decoded(pair.substr(3), true);
        break;
      }
      begin = end + 1;
    }
    reply(302, "text/plain", "", "Location: " + to + "\r\n");
    return;
  }
  if (path == "/stall") {
    // Announces 1000000 bytes but sends 100, then holds the connection, so the client is left
    // waiting in mid-body.
    if (connection.Send("HTTP/1.1 200 Reply\r\nContent-Length: 1000000\r\n\r\n" + std::string(100, 'x')))
      connection.WaitClosed(3600 * 1000);
    return;
  }
  // Nothing is sent at all, not even a status line, so the client waits for the start of a reply.
  if (path == "/silent" || path.rfind("/silent/", 0) == 0) {
    connection.WaitClosed(3600 * 1000);
    return;
  }
  const bool nolength = path.rfind("/nolength/", 0) == 0;
  // Cuts "/nolength" but keeps the slash after it: "/nolength/a.bin" becomes "/a.bin".
  std::string relative = nolength ? path.substr(9) : path;
  // With a leading slash the path would be absolute, and the / operator below would then drop the
  // root.
  relative.erase(0, relative.find_first_not_of('/'));
  // Only regular files below the root, whatever the path says.
  std::error_code failed;
  const std::filesystem::path root = std::filesystem::canonical(Root(), failed);
  const std::filesystem::path file = std::filesystem::weakly_canonical(root / relative, failed);
  // Compares whole path components, after links and ".." are resolved: the file lies below the
  // root only if all the root's components were matched. A sibling such as "root2" does not pass
  // for "root".
  const auto [inside, unused] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (failed || inside != root.end() || file == root || !std::filesystem::is_regular_file(file, failed)) {
    reply(404, "text/plain", "not found");
    return;
  }
  const std::string bytes = read_file(file.string());
  if (!nolength || head_only) {
    reply(200, "application/octet-stream", bytes);
    return;
  }
  // Without a Content-Length, the closing of the connection is what marks the end of the body.
  if (connection.Send("HTTP/1.1 200 Reply\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n"))
    connection.Send(bytes);
}

std::vector<WebRequest> WebServer::Requests() const {
  // Answers a copy made under the lock, so callers can go through it while further requests
  // arrive.
  std::lock_guard hold(mLock);
  return mRequests;
}

std::vector<std::string> WebServer::RequestLines() const {
  std::vector<std::string> lines;
  for (const WebRequest& request : Requests()) lines.push_back(request.line);
  return lines;
}

std::string WebRequest::Header(std::string_view name) const {
  std::vector<std::string> lines;
  size_t begin = 0;
  // Each line must end in CRLF to be taken; text after the last one is left out. The request line
  // is dropped afterwards, since a colon in its target could make it look like a header.
  for (size_t end; (end = head.find("\r\n", begin)) != std::string::npos; begin = end + 2)
    lines.push_back(head.substr(begin, end - begin));
  if (!lines.empty()) lines.erase(lines.begin());  // the request line
  return header_in(lines, name);
}

}  // namespace zef_test
