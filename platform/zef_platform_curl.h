// What every libcurl transfer of the program shares: the one-time start of the library and
// the certificates TLS peers are verified against. Only this folder calls libcurl.
#pragma once

#include <string>
#include <string_view>

// The CA bundle (a PEM file) that every later transfer verifies servers with; empty, as it
// is at start, means the system's own. Tests point it at a CA of their own; nothing else
// sets it. Safe from any thread.
void curl_set_ca_bundle(std::string_view pem_file);
std::string curl_ca_bundle();

// Starts libcurl once per process (safe from any thread), and sets a handle's TLS checks:
// peer and host name verified, against the CA bundle above. The handle is a CURL*.
void curl_start_once();
void curl_use_tls_checks(void* curl_handle);

// A host name or address only: not empty, no user part, no blanks, no control characters,
// no path, query or fragment. What an address is built from must pass this first.
bool curl_host_usable(std::string_view host);
