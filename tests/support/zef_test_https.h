// An https server of the test on 127.0.0.1 whose test CA every transfer of the program trusts
// while the object lives (the CA bundle is the system's again afterwards). Header only: the
// test programs that use it link platform/.
//
//   zef_test::TrustedHttps server([](const zef_test::HttpRequest& r, zef_test::HttpConnection& c) { ... });
//   fetch(server->Url("/a.png"));   // "https://127.0.0.1:<port>/a.png"
#pragma once

#include <utility>

#include "platform/zef_platform_curl.h"
#include "zef_test_http.h"
#include "zef_test_servers.h"

namespace zef_test {

class TrustedHttps {
public:
  explicit TrustedHttps(HttpHandler handler)
      : mServer(std::move(handler), {.cert_file = mCa.CertFile(), .key_file = mCa.KeyFile()}) {
    curl_set_ca_bundle(mCa.CaFile());
  }
  ~TrustedHttps() { curl_set_ca_bundle(""); }
  TrustedHttps(const TrustedHttps&) = delete;
  TrustedHttps& operator=(const TrustedHttps&) = delete;

  HttpServer& operator*() { return mServer; }
  HttpServer* operator->() { return &mServer; }

private:
  TestCa mCa;
  HttpServer mServer;
};

}  // namespace zef_test
