// The image-hosting channel's job and its wire forms: the multipart upload body, the status
// text of a status-only post, and the reader of the service's reply.
//
//   auto job = make_worker<cWorkerTwitter>(bitmap, output_name, source_file, OUTPUT_PNG,
//                                          rHostingJobTarget{.user = ..., .password = ...,
//                                                            .message = &lines});
//   job->Start(true);          // under the progress box; Abort(true) is the user's cancel
//   job->MediaUrl();           // the link after an upload
//
// The account password travels in the form and, for a status post, as basic authentication:
// both requests go only to the endpoints of hosting_endpoints(), over https with the
// certificate and host name verified, no proxy, no redirect followed. The password and the
// user name appear in no message, log or error text. Failures are run-time errors (294)
// with the texts below.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "online/jobs/com_output_jobs.h"

class cHttpGet;
struct rHttpLimits;
struct rHttpPost;

inline constexpr std::string_view cnHostNoSourceFile = "Source image file not available for sending to Twitter.";
inline constexpr std::string_view cnHostPostFailed = "HTTP POST send failure.";
inline constexpr std::string_view cnHostTerminated = "Terminated by User.";
inline constexpr std::string_view cnHostBadFileName = "The image's file name holds a line break and cannot be sent.";
inline constexpr std::string_view cnHostParseFailed = "Error parsing Twitter response.";
inline constexpr std::string_view cnHostNoRsp = "Missing \"rsp\" in Twitter response.";
inline constexpr std::string_view cnHostStatusNotOk = "Status is not \"ok\" in Twitter response.";
inline constexpr std::string_view cnHostNoMediaUrl = "Didn't found \"mediaurl\" link in Twitter response.";
inline constexpr std::string_view cnHostStatNotFail = "Stat is not \"fail\" in Twitter response.";
inline constexpr std::string_view cnHostNoErr = "Didn't found \"err\" field in Twitter response.";
inline constexpr std::string_view cnHostUnknownFailure = "Unknown Twitter failure response.";
inline constexpr std::string_view cnHostNoStatus = "Status not found in Twitter response.";

// The base addresses of the two services ("https://host[:port]", no path): the upload
// endpoint's and the status endpoint's. A build is given them (cmake -DZEF_HOSTING_UPLOAD=...
// -DZEF_HOSTING_STATUS=..., both or neither); without them it has no image-hosting service.
// A job with an empty one fails with cnHostPostFailed without a connection. Tests point them
// at their own server.
struct rHostingEndpoints {
  std::string upload{};
  std::string status{};
};
// The addresses the build was given (both empty without).
rHostingEndpoints hosting_build_endpoints();
// The addresses in use: the build's until set.
rHostingEndpoints hosting_endpoints();
void hosting_endpoints_set(const rHostingEndpoints& endpoints);
// Whether there is a service to send to: an address in use.
bool hosting_service_given();
// What the sends say in place of sending when there is none: the box's title and text.
inline constexpr std::string_view cnHostNoServiceTitle = "No Image-Hosting Service";
inline constexpr std::string_view cnHostNoService =
    "This build of the program has no image-hosting service: images and messages cannot be sent to Twitter. "
    "Nothing was sent.";

// A boundary: the number as eight upper-case hexadecimal digits, then "_Pictavon_Bounds".
std::string hosting_boundary(int32_t number);
// The boundary of an upload: 16 random bytes as 32 upper-case hexadecimal digits, then
// "_Pictavon_Bounds", another for every request; empty when no random bytes can be had.
std::string hosting_random_boundary();
// Whether a file name may stand in the form: no CR or LF.
bool hosting_file_name_sendable(std::string_view name);
// The name as the part's head quotes it: '"' as "%22" (as forms send names), the rest,
// UTF-8 included, as it is.
std::string hosting_quoted_file_name(std::string_view name);
// "multipart/form-data, boundary=" and the boundary (a comma, as the service reads it).
std::string hosting_content_type(std::string_view boundary);

// What an upload's form holds besides the image.
struct rHostingForm {
  std::string_view boundary{};
  std::string_view file_name{};  // the name the image is sent under (sendable; quoted here)
  std::string_view user{}, password{};
  const std::vector<std::string>* message = nullptr;  // the per-send lines, or none
  bool just_upload = false;                            // no "message" part, whatever the lines
};
// The upload body around the image bytes, byte for byte.
std::string hosting_upload_body(const rHostingForm& form, std::string_view image);
// The same with the image read from the file straight into place; false when it cannot be
// read (body then empty).
bool hosting_upload_body_from_file(const rHostingForm& form, std::string_view image_file, std::string& body);
// The path of an upload: "/api/upload" when just uploading, else "/api/uploadAndPost".
std::string_view hosting_upload_path(bool just_upload);

// The status text of a status-only post: the lines joined by CR LF (none after the last),
// percent-encoded ("%XX", upper case) for bytes 0-32, 127-255 and the characters
// " # % & + / : ; < = > ? @ [ \ ] ^ _ ` { | } ~.
std::string hosting_status_text(const std::vector<std::string>& lines);
// The status post's path and query: "/statuses/update.xml?status=" and the text above.
std::string hosting_status_path(const std::vector<std::string>& lines);

// What the service's reply says.
struct rHostingReply {
  bool ok = false;
  std::string media_url{};  // after ok
  std::string failure{};    // otherwise: one of the texts above, or the service's own
  bool from_service = false;  // failure is the service's message ("err" element)
};
// Reads a reply: XML read without DTD loading or external entities, entity expansion
// bounded, at most 64 elements deep; the root exactly "rsp", other names in any ASCII case,
// values exact. The service's texts come as Windows-1252 bytes ("?" for what it lacks).
rHostingReply hosting_reply_read(std::string_view bytes);

// The largest reply read.
inline constexpr int64_t cnHostReplyMax = 1024 * 1024;

// What the job is given of the settings, copied when it is made; the message lines are
// read in place while the job runs (the caller keeps them unchanged until it ends).
struct rHostingJobTarget {
  std::string user{}, password{};
  const std::vector<std::string>* message = nullptr;
  bool just_tweet = false;
  bool just_upload = false;
};

class cWorkerTwitter : public cWorkerImage {
  ZEF_KIND(cWorkerTwitter, cWorkerImage)

public:
  cWorkerTwitter(cBitmap* bitmap, std::string_view output_name, std::string_view source_file, uint8_t output_format,
                 const rHostingJobTarget& target);
  ~cWorkerTwitter() override;

  void Run(TWorkerThread* thread) override;
  // Stops the request in progress (an abort before it starts reaches it too), then the job.
  bool Abort(bool user_cancel) override;

  // The link to the uploaded image; empty before, after a failure and after a status post.
  const std::string& MediaUrl() const { return mMediaUrl; }

  // The limits of the requests this job sends (tests shorten them).
  void SetLimits(const rHttpLimits& limits);

private:
  void Upload(const std::string& path);
  void PostStatus();
  // Sends the request; raises cnHostTerminated or cnHostPostFailed unless a reply came.
  void Send(cHttpGet& client, const std::string& address, const rHttpPost& form, std::vector<uint8_t>& reply);

  rHostingJobTarget mTarget;
  std::unique_ptr<rHttpLimits> mLimits;
  std::mutex mClientLock;
  cHttpGet* mClient = nullptr;  // while Run sends; under mClientLock
  std::string mMediaUrl;
};
