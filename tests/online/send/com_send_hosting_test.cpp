#include "online/send/com_send_hosting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_random.h"
#include "platform/zef_platform_curl.h"
#include "platform/zef_platform_http.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_servers.h"

namespace {

const std::string kCrLf = "\r\n";

// The upload body as the service reads it, written out piece by piece.
TEST(HostingBody, GoldenBodyAndContentType) {
  const std::vector<std::string> lines = {"Hello", "", "world"};
  const std::string boundary = hosting_boundary(0x1A2F);
  EXPECT_EQ(boundary, "00001A2F_Pictavon_Bounds");
  EXPECT_EQ(hosting_content_type(boundary), "multipart/form-data, boundary=00001A2F_Pictavon_Bounds");
  const std::string image("\x89PNG\r\n\0\xff", 8);
  auto part = [&](const char* name, const std::string& value) {
    return kCrLf + "--" + boundary + kCrLf + "Content-Disposition: Form-Data; Name=\"" + name + "\"" + kCrLf +
           "Content-Type: Text/plain" + kCrLf + kCrLf + value;
  };
  const std::string head = "--" + boundary + kCrLf +
                           "Content-Disposition: Form-Data; Name=\"media\"; filename=\"shot 1.png\"" + kCrLf +
                           "Content-Type: Application/octet-string" + kCrLf + kCrLf + image +
                           part("username", "ann") + part("password", "p\"w;rd");
  const std::string end = kCrLf + "--" + boundary + "--" + kCrLf;
  struct Case {
    const char* what;
    const std::vector<std::string>* message;
    bool just_upload;
    std::string body;
  };
  const std::vector<std::string> none;
  const Case cases[] = {
      {"posted with lines: each followed by CR LF", &lines, false,
       head + part("message", "Hello\r\n\r\nworld\r\n") + end},
      {"just upload: no message part", &lines, true, head + end},
      {"posted, empty memo: no message part", &none, false, head + end},
      {"no lines at all", nullptr, false, head + end},
  };
  const zef_test::TempDir dir;
  const std::string file = dir.path() / "image.png";
  zef_test::write_file(file, image);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const rHostingForm form{.boundary = boundary,
                            .file_name = "shot 1.png",
                            .user = "ann",
                            .password = "p\"w;rd",
                            .message = c.message,
                            .just_upload = c.just_upload};
    EXPECT_EQ(hosting_upload_body(form, image), c.body);
    std::string from_file;
    ASSERT_TRUE(hosting_upload_body_from_file(form, file, from_file));
    EXPECT_EQ(from_file, c.body);
  }
  std::string body = "left over";
  EXPECT_FALSE(hosting_upload_body_from_file({.boundary = boundary}, (dir.path() / "missing.png").string(), body));
  EXPECT_EQ(body, "");
  EXPECT_EQ(hosting_upload_path(true), "/api/upload");
  EXPECT_EQ(hosting_upload_path(false), "/api/uploadAndPost");
}

TEST(HostingStatusText, EscapesBytesAndJoinsLines) {
  // Every byte on its own line: the listed ones escaped, the rest as they are.
  const std::string listed = "\"#%&+/:;<=>?@[\\]^_`{|}~";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = char(byte);
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const bool escaped = byte <= 32 || byte >= 127 || listed.find(c) != std::string::npos;
    const std::string got = hosting_status_text({std::string(1, c)});
    if (escaped) {
      EXPECT_EQ(got, "%" + int_to_hex(NUM_ZERO_PAD, 2, byte)) << byte;
    } else {
      EXPECT_EQ(got, std::string(1, c)) << byte;
      EXPECT_TRUE(alnum || c == '-' || c == '.' || c == '!' || c == '$' || c == '\'' || c == '(' || c == ')' ||
                  c == '*' || c == ',')
          << byte;
    }
  }
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{"a-b.c!"}, "a-b.c!"},
      {{"Hi all", "", "x"}, "Hi%20all%0D%0A%0D%0Ax"},
      {{"100%", ""}, "100%25%0D%0A"},
      {{"caf\xe9"}, "caf%E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(hosting_status_text(c.lines), c.text) << c.text;
  EXPECT_EQ(hosting_status_path({"a b"}), "/statuses/update.xml?status=a%20b");
}

TEST(HostingReply, EachReplyGivesItsText) {
  struct Case {
    const char* what;
    const char* reply;
    bool ok;
    const char* text;  // the link, or the failure
  };
  const Case cases[] = {
      {"ok with mediaurl", "<?xml version=\"1.0\"?><rsp status=\"ok\"><a><mediaurl> https://img.test/x1 </mediaurl></a>"
                           "<mediaurl>second</mediaurl></rsp>", true, "https://img.test/x1"},
      {"names in any case", "<rsp STATUS=\"ok\"><MediaUrl>https://img.test/&amp;</MediaUrl></rsp>", true,
       "https://img.test/&"},
      {"ok without mediaurl", "<rsp status=\"ok\"><media>u</media></rsp>", false,
       "Didn't found \"mediaurl\" link in Twitter response."},
      {"the root is RSP", "<RSP status=\"ok\"><mediaurl>u</mediaurl></RSP>", false,
       "Missing \"rsp\" in Twitter response."},
      {"status other than ok", "<rsp status=\"OK\"><mediaurl>u</mediaurl></rsp>", false,
       "Status is not \"ok\" in Twitter response."},
      {"fail with code, no message", "<rsp stat=\"fail\"><err code=\"1001\"/></rsp>", false, "(Code 1001)"},
      {"fail with message and code", "<rsp stat=\"fail\"><x><ERR msg=\"Invalid user\" code=\"1001\"/></x></rsp>", false,
       "Invalid user (Code 1001)"},
      {"err without attributes", "<rsp stat=\"fail\"><err/></rsp>", false, "Unknown Twitter failure response."},
      {"err with a blank message", "<rsp stat=\"fail\"><err msg=\"  \"/></rsp>", false,
       "Unknown Twitter failure response."},
      {"fail without err", "<rsp stat=\"fail\"><error/></rsp>", false, "Didn't found \"err\" field in Twitter response."},
      {"stat other than fail", "<rsp stat=\"failed\"><err code=\"1\"/></rsp>", false,
       "Stat is not \"fail\" in Twitter response."},
      {"neither attribute", "<rsp><mediaurl>u</mediaurl></rsp>", false, "Status not found in Twitter response."},
      {"not XML", "status 500", false, "Error parsing Twitter response."},
      {"empty", "", false, "Error parsing Twitter response."},
      {"broken after the link", "<rsp status=\"ok\"><mediaurl>u</mediaurl>", false, "Error parsing Twitter response."},
      {"an external entity", "<!DOCTYPE rsp [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><rsp status=\"ok\">"
                             "<mediaurl>&e;</mediaurl></rsp>", false, "Error parsing Twitter response."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const rHostingReply reply = hosting_reply_read(c.reply);
    EXPECT_EQ(reply.ok, c.ok);
    EXPECT_EQ(c.ok ? reply.media_url : reply.failure, c.text);
  }
  // Deeper than the reader goes, and entities that would grow without bound.
  std::string deep = "<rsp status=\"ok\">";
  for (int i = 0; i < 100; ++i) deep += "<a>";
  deep += "<mediaurl>u</mediaurl>";
  for (int i = 0; i < 100; ++i) deep += "</a>";
  deep += "</rsp>";
  EXPECT_EQ(hosting_reply_read(deep).failure, "Error parsing Twitter response.");
  std::string laughs = "<!DOCTYPE rsp [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  const char* previous = "a";
  for (const char* name : {"b", "c", "d", "e", "f", "g", "h"}) {
    laughs += std::string("<!ENTITY ") + name + " \"";
    for (int i = 0; i < 16; ++i) laughs += std::string("&") + previous + ";";
    laughs += "\">";
    previous = name;
  }
  laughs += "]><rsp status=\"ok\"><mediaurl>&h;</mediaurl></rsp>";
  EXPECT_EQ(hosting_reply_read(laughs).failure, "Error parsing Twitter response.");
}

// The job against a local https server that records what arrives.
class HostingJob : public send_test::SendFolder {
protected:
  void SetUp() override {
    SendFolder::SetUp();
    TrustCa();
    ASSERT_TRUE(mOther.Ok());
    ASSERT_NE(mWeb.Port(), 0);
    std::filesystem::create_directories(mWeb.Root() + "/up/api");
    std::filesystem::create_directories(mWeb.Root() + "/tw/statuses");
    zef_test::write_file(mWeb.Root() + "/up/api/upload", kOkReply);
    zef_test::write_file(mWeb.Root() + "/up/api/uploadAndPost", kOkReply);
    zef_test::write_file(mWeb.Root() + "/tw/statuses/update.xml", "<status/>");
    zef_test::write_file(mSource, kImage);
  }
  void TearDown() override {
    hosting_endpoints_set({});
    SendFolder::TearDown();
  }

  static constexpr const char* kOkReply = "<rsp status=\"ok\"><mediaurl>https://img.test/a1</mediaurl></rsp>";
  static constexpr const char* kImage = "\x89PNG image bytes\r\n";
  static constexpr const char* kPassword = "s3cr#t pw";

  zef_test::TestCa mOther;
  zef_test::WebServer mWeb{{.tls = &Ca()}};
  std::string mSource = Data() + "saved.png";
  zef_test::BitmapPtr mImage = zef_test::bitmap_of(16, 12, bmf_default, zef_test::smooth);
};

TEST_F(HostingJob, RequestsArriveAsBuiltAndGoNowhereElse) {
  const std::vector<std::string> lines = {"Hello there", "#2"};
  const std::string http = "http://127.0.0.1:" + std::to_string(mWeb.Port());
  std::set<std::string> boundaries;
  struct Case {
    const char* what;
    rHostingEndpoints endpoints;
    bool just_tweet, just_upload;
    bool other_ca;
    const char* failure;  // empty: done
    const char* request;  // the request line that arrives; null: none
  };
  const Case cases[] = {
      {"upload and post", {mWeb.Url("/up"), ""}, false, false, false, "", "POST /up/api/uploadAndPost HTTP/1.0"},
      {"just upload", {mWeb.Url("/up"), ""}, false, true, false, "", "POST /up/api/upload HTTP/1.0"},
      {"status post", {"", mWeb.Url("/tw")}, true, false, false, "",
       "POST /tw/statuses/update.xml?status=Hello%20there%0D%0A%232 HTTP/1.0"},
      {"status post refused: 401", {"", mWeb.Url("/status/401")}, true, false, false, "HTTP POST send failure.",
       "POST /status/401/statuses/update.xml?status=Hello%20there%0D%0A%232 HTTP/1.0"},
      {"status post, server fault: 500", {"", mWeb.Url("/status/500")}, true, false, false, "HTTP POST send failure.",
       "POST /status/500/statuses/update.xml?status=Hello%20there%0D%0A%232 HTTP/1.0"},
      {"upload to an error page", {mWeb.Url("/status/500"), ""}, false, false, false, "HTTP POST send failure.",
       "POST /status/500/api/uploadAndPost HTTP/1.0"},
      // A server fault whose body says "ok" is still a fault.
      {"upload answered 500 with \"ok\"", {mWeb.Url("/status/500/up"), ""}, false, false, false,
       "HTTP POST send failure.", "POST /status/500/up/api/uploadAndPost HTTP/1.0"},
      {"upload over http", {http + "/up", ""}, false, false, false, "HTTP POST send failure.", nullptr},
      {"status over http", {"", http + "/tw"}, true, false, false, "HTTP POST send failure.", nullptr},
      {"upload, another CA", {mWeb.Url("/up"), ""}, false, false, true, "HTTP POST send failure.", nullptr},
      {"status, another CA", {"", mWeb.Url("/tw")}, true, false, true, "HTTP POST send failure.", nullptr},
      {"no upload service", {"", mWeb.Url("/tw")}, false, false, false, "HTTP POST send failure.", nullptr},
      {"no status service", {mWeb.Url("/up"), ""}, true, false, false, "HTTP POST send failure.", nullptr},
      {"upload redirected", {mWeb.Url("/redirect?to=") + mWeb.Url("/up"), ""}, false, true, false,
       "HTTP POST send failure.", nullptr},
      {"status redirected", {"", mWeb.Url("/redirect?to=") + mWeb.Url("/tw")}, true, false, false,
       "HTTP POST send failure.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hosting_endpoints_set(c.endpoints);
    curl_set_ca_bundle((c.other_ca ? mOther : Ca()).CaFile());
    const size_t before = mWeb.Requests().size();
    random_seed(1);  // the generator's first value from seed 1 is 41
    auto job = make_worker<cWorkerTwitter>(mImage.get(), "/home/ann/shot 1.png", mSource, OUTPUT_PNG,
                                           rHostingJobTarget{.user = "ann", .password = kPassword, .message = &lines,
                                                             .just_tweet = c.just_tweet, .just_upload = c.just_upload});
    job->Start(false);
    std::string failure;
    job->GetErrorText(errRunTime, failure);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(job->State(), *c.failure ? JOB_FAILED : JOB_DONE);
    EXPECT_EQ(job->MediaUrl(), !*c.failure && !c.just_tweet ? "https://img.test/a1" : "");
    // Neither the password nor the user name in any text the job keeps.
    const std::string log = zef_test::log_text(*job);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find("ann"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(mSource));  // the caller's file stays

    const std::vector<zef_test::WebRequest> requests = mWeb.Requests();
    const bool redirect = std::string(c.what).find("redirected") != std::string::npos;
    if (!c.request) {
      // A redirect's own request arrives; its target never does.
      ASSERT_EQ(requests.size(), before + (redirect ? 1 : 0));
      if (redirect) EXPECT_EQ(requests.back().line.rfind("POST /redirect?", 0), 0u);
      continue;
    }
    ASSERT_EQ(requests.size(), before + 1);
    const zef_test::WebRequest& got = requests.back();
    EXPECT_EQ(got.line, c.request);
    EXPECT_EQ(got.Header("Proxy-Authorization"), "");
    if (c.just_tweet) {
      // The account as basic authentication; the image is never sent.
      EXPECT_EQ(got.Header("Authorization"), "Basic YW5uOnMzY3IjdCBwdw==");
      EXPECT_EQ(got.body, "");
      continue;
    }
    EXPECT_EQ(got.Header("Authorization"), "");
    const std::string type = got.Header("Content-Type");
    ASSERT_EQ(type.rfind("multipart/form-data, boundary=", 0), 0u) << type;
    const std::string boundary = type.substr(30);
    EXPECT_EQ(boundary.size(), 32u + 16u) << boundary;
    EXPECT_EQ(boundary.find_first_not_of("0123456789ABCDEF"), 32u) << boundary;
    EXPECT_EQ(boundaries.count(boundary), 0u) << "a boundary of its own for each request";
    boundaries.insert(boundary);
    EXPECT_EQ(got.body, hosting_upload_body({.boundary = boundary,
                                             .file_name = "shot 1.png",
                                             .user = "ann",
                                             .password = kPassword,
                                             .message = &lines,
                                             .just_upload = c.just_upload},
                                            kImage));
  }
}

TEST_F(HostingJob, FileNamesAreQuotedAndLineBreaksRefused) {
  hosting_endpoints_set({mWeb.Url("/up"), ""});
  struct Case {
    const char* output_name;
    const char* failure;    // empty: sent
    const char* head_name;  // the filename parameter as it arrives
  };
  const Case cases[] = {
      {"/home/ann/a \"b\".png", "", "a %22b%22.png"},
      {"/home/ann/Größe 1.png", "", "Größe 1.png"},
      {"/home/ann/a\r\nX-Injected: yes.png", "The image's file name holds a line break and cannot be sent.",
       nullptr},
      {"/home/ann/a\nb.png", "The image's file name holds a line break and cannot be sent.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output_name);
    const size_t before = mWeb.Requests().size();
    const rHostingJobTarget target{.user = "ann", .password = kPassword, .just_upload = true};
    auto job = make_worker<cWorkerTwitter>(mImage.get(), c.output_name, mSource, OUTPUT_PNG, target);
    job->Start(false);
    std::string failure;
    job->GetErrorText(errRunTime, failure);
    EXPECT_EQ(failure, c.failure);
    const std::vector<zef_test::WebRequest> requests = mWeb.Requests();
    if (!c.head_name) {
      EXPECT_EQ(requests.size(), before) << "nothing sent";
      continue;
    }
    ASSERT_EQ(requests.size(), before + 1);
    const std::string& body = requests.back().body;
    const std::string expected = std::string("filename=\"") + c.head_name + "\"\r\n";
    EXPECT_NE(body.find(expected), std::string::npos) << body.substr(0, 200);
  }
  EXPECT_EQ(hosting_quoted_file_name("x\"y\"z"), "x%22y%22z");
  EXPECT_TRUE(hosting_file_name_sendable("a b\t.png"));
  EXPECT_FALSE(hosting_file_name_sendable("a\rb"));
}

// A user's cancel ends a request the server never answers, as "Terminated by User.", and
// leaves no temporary file.
TEST_F(HostingJob, AbortEndsARequestInProgress) {
  hosting_endpoints_set({mWeb.Url("/silent"), mWeb.Url("/silent")});
  for (const bool just_tweet : {false, true}) {
    SCOPED_TRACE(just_tweet ? "status post" : "upload");
    const size_t before = mWeb.Requests().size();
    auto job = make_worker<cWorkerTwitter>(mImage.get(), "/home/ann/shot.png", "", OUTPUT_PNG,
                                           rHostingJobTarget{.user = "ann", .password = kPassword,
                                                             .just_tweet = just_tweet});
    ASSERT_TRUE(job->Start(true));
    // The server has the request (its body read) before the cancel comes.
    for (int i = 0; i < 1000 && mWeb.Requests().size() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(mWeb.Requests().size(), before + 1);
    job->Abort(true);
    EXPECT_EQ(job->State(), JOB_FAILED);
    EXPECT_TRUE(job->UserCancelled());
    std::string failure;
    job->GetErrorText(errRunTime, failure);
    EXPECT_EQ(failure, "Terminated by User.");
    EXPECT_EQ(job->TempFile(), "");
    for (const std::string& name : zef_test::entries(Data())) EXPECT_NE(name.rfind("~temp~", 0), 0u) << name;
  }
}

}  // namespace
