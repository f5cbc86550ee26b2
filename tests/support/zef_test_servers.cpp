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

#include "zef_test_file.h"

extern char** environ;

namespace zef_test {

namespace {

const char* const kSystemPython = "/usr/bin/python3";

bool run_quiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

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
    const size_t value = line.find_first_not_of(' ', colon + 1);
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return {};
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t begin = 0;
  for (size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1)
    fields.push_back(line.substr(begin, tab - begin));
  fields.push_back(line.substr(begin));
  return fields;
}

}  // namespace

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
  static const bool available =
      run_quiet(std::string(kSystemPython) + " -c 'import pyftpdlib, OpenSSL, aiosmtpd'");
  return available;
}

bool ftp_server_available() {
  static const bool available = run_quiet(std::string(kSystemPython) + " -c 'import pyftpdlib, OpenSSL'");
  return available;
}

void ServerProcess::Start(std::vector<std::string> args, const TestCa* tls) {
  args.insert(args.begin(), {kSystemPython, source_file("tests/support/zef_test_servers.py")});
  if (tls) args.insert(args.end(), {"--cert", tls->CertFile(), "--key", tls->KeyFile()});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kSystemPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return;
  }
  mPid = pid;
  // The first line is "port N"; end of file first means the server failed to start.
  FILE* reader = fdopen(out[0], "r");
  char line[64] = {};
  if (reader && std::fgets(line, sizeof line, reader)) std::sscanf(line, "port %d", &mPort);
  if (reader) std::fclose(reader);
}

ServerProcess::~ServerProcess() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    int status = 0;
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
    if (line == command_word || line.rfind(command_word + " ", 0) == 0) return true;
  }
  return false;
}

SmtpSink::SmtpSink(const SmtpSinkOptions& options) {
  static const char* const modes[] = {"starttls", "implicit", "plain"};
  std::filesystem::create_directory(mDir.path() / "out");
  std::vector<std::string> args = {"smtp",   "--mode", modes[static_cast<int>(options.mode)],
                                   "--out",  mDir / "out",
                                   "--user", options.user,
                                   "--password", options.password};
  for (const std::string& address : options.refuse) args.insert(args.end(), {"--refuse", address});
  if (options.port > 0) args.insert(args.end(), {"--port", std::to_string(options.port)});
  Start(std::move(args), options.mode == eSmtpMode::Plain ? nullptr : options.tls);
}

std::vector<std::string> SmtpSink::Commands() const { return lines_of(mDir / "out/commands.log"); }

bool SmtpSink::Saw(std::string_view verb) const {
  for (const std::string& line : Commands()) {
    const size_t begin = line.find(' ') + 1;
    const size_t end = std::min(line.find(' ', begin), line.size());
    if (same_ascii(std::string_view(line).substr(begin, end - begin), verb)) return true;
  }
  return false;
}

bool SmtpSink::SawInClear(std::string_view verb) const {
  for (const std::string& line : Commands()) {
    if (line.rfind("plain ", 0) != 0) continue;
    const std::string_view rest = std::string_view(line).substr(6);
    if (same_ascii(rest.substr(0, std::min(rest.find(' '), rest.size())), verb)) return true;
  }
  return false;
}

std::vector<SinkMessage> SmtpSink::Messages() const {
  std::vector<SinkMessage> messages;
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
      if (fields.size() < 4) continue;
      message.parts.push_back({fields[1], fields[2], fields[3], read_file((folder / ("part-" + fields[0])).string())});
    }
    message.raw = read_file((folder / "message.eml").string());
    messages.push_back(std::move(message));
  }
  return messages;
}

std::string SinkMessage::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_ascii(key, name)) return value;
  return {};
}

WebServer::WebServer(const WebServerOptions& options) : mTls(options.tls != nullptr) {
  std::filesystem::create_directory(mDir.path() / "root");
  std::filesystem::create_directory(mDir.path() / "out");
  Start({"http", "--root", Root(), "--out", mDir / "out"}, options.tls);
}

std::string WebServer::Url(std::string_view path) const {
  return (mTls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(Port()) + std::string(path);
}

std::vector<WebRequest> WebServer::Requests() const {
  std::vector<WebRequest> requests;
  for (const std::string& line : lines_of(mDir / "out/requests.log")) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::filesystem::path stem = mDir.path() / "out" / line.substr(0, blank);
    requests.push_back({line.substr(blank + 1), read_file(stem.string() + ".head"), read_file(stem.string() + ".body")});
  }
  return requests;
}

std::vector<std::string> WebServer::RequestLines() const {
  std::vector<std::string> lines;
  for (const WebRequest& request : Requests()) lines.push_back(request.line);
  return lines;
}

std::string WebRequest::Header(std::string_view name) const {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end; (end = head.find("\r\n", begin)) != std::string::npos; begin = end + 2)
    lines.push_back(head.substr(begin, end - begin));
  if (!lines.empty()) lines.erase(lines.begin());  // the request line
  return header_in(lines, name);
}

}  // namespace zef_test
