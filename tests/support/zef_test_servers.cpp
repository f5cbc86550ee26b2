#include "zef_test_servers.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace zef_test {

namespace {

const char* const kSystemPython = "/usr/bin/python3";

bool run_quiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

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

bool ftp_server_available() {
  return run_quiet(std::string(kSystemPython) + " -c 'import pyftpdlib, OpenSSL'");
}

FtpServer::FtpServer(const FtpServerOptions& options) {
  std::filesystem::create_directory(mDir.path() / "root");
  std::vector<std::string> args = {kSystemPython, source_file("tests/support/zef_test_servers.py"), "ftp",
                                   "--root", Root(), "--user", options.user, "--password", options.password,
                                   "--log", mDir / "commands.log"};
  if (options.tls) {
    args.insert(args.end(), {"--cert", options.tls->CertFile(), "--key", options.tls->KeyFile()});
  }
  if (options.throttle > 0) args.insert(args.end(), {"--throttle", std::to_string(options.throttle)});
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

FtpServer::~FtpServer() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
  }
}

std::vector<std::string> FtpServer::Commands() const {
  std::vector<std::string> lines;
  std::ifstream in(mDir / "commands.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool FtpServer::Saw(const std::string& command_word) const {
  for (const std::string& line : Commands()) {
    if (line == command_word || line.rfind(command_word + " ", 0) == 0) return true;
  }
  return false;
}

}  // namespace zef_test
