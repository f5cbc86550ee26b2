// What every libcurl transfer of the program shares: the one-time start of the library and
// the certificates TLS peers are verified against. Only this folder calls libcurl.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The CA bundle (a PEM file) that every later transfer verifies servers with; empty, as it
// is at start, means the system's own. Tests point it at a CA of their own; nothing else
// sets it. Safe from any thread.
// The system's own trust is the user's as OpenSSL reads it: libcurl's built-in bundle and
// folder, unless the environment names others (SSL_CERT_FILE, SSL_CERT_DIR; empty counts as
// unset). A variable naming nothing readable leaves no trust there: TLS then fails closed.
void curl_set_ca_bundle(std::string_view pem_file);
std::string curl_ca_bundle();

// Starts libcurl once per process (safe from any thread), and sets a handle's TLS checks:
// peer and host name verified, always, against the CA bundle above (or the system's own
// trust when it is empty). The handle is a CURL*.
void curl_start_once();
void curl_use_tls_checks(void* curl_handle);

// How a command session (FTP, SMTP) comes to TLS: by the server's upgrade command, which
// must succeed (Required) or may be missing (IfOffered: the session goes on in the clear),
// or from the first byte (Implicit: the address's scheme says so, no upgrade is asked).
enum class eCurlTls : uint8_t { Required, IfOffered, Implicit };

// A command session's connections: the time each may take to open (the TCP connection
// alone), whether one ran out of it, and the system's reason why the last one that failed
// did not open (ETIMEDOUT when it ran out of time; 0 while none failed). Lives as long as the
// handle it was given to.
struct rCurlConnect {
  int32_t connect_ms = 30000;
  bool timed_out = false;
  int32_t error_number = 0;
};

// Sets on a handle (a CURL*) what the command sessions share: no signals (they run on
// threads of their own), only the given protocols ("ftp", "smtp,smtps"), TLS as asked
// with the checks above, the times, and no proxy from the environment: the account names
// the server. Each connection has connect.connect_ms to open, each reply reply_s seconds
// and no stretch without a byte moving more than idle_s seconds; the log-in as a whole
// (greeting, TLS, EHLO or USER and PASS) has no limit beyond those, so a server slow on
// each line but within its limit is served (libcurl's connect limit would count them all).
void curl_session_options(void* curl_handle, const char* protocols, eCurlTls tls, rCurlConnect& connect,
                          int32_t reply_s, int32_t idle_s);

// The reason a command session's transfer failed, in libcurl's words (its error buffer, else
// those of the code), with the system's words after them when a connection did not open:
// "Failed to connect to h port 21 after 0 ms: Couldn't connect to server (Connection refused)".
// Neither names the account's user or password.
std::string curl_session_failure(int32_t code, const char* error_buffer, const rCurlConnect& connect);

// A host name or address only: not empty, no user part, no blanks, no control characters,
// no path, query or fragment. What an address is built from must pass this first.
bool curl_host_usable(std::string_view host);
