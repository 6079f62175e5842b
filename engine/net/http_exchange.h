#pragma once
// HttpExchange: one request and what has come back of it so far. Shared by the caller's
// handle, the Http service and the transport that moves the bytes; everything in it changes
// only in the frame's begin phase, when the service polls the transport.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/atomic_file.h"
#include "engine/image/image.h"

namespace engine {

enum class HttpError { None, Transport, Timeout, Status, TooLarge, Scheme };
const char* httpErrorName(HttpError error);

struct HttpField {
  std::string name;
  std::string value;
};

// Limits of one request, set by its caller. Seconds; 0 switches a limit off.
struct HttpOptions {
  float connectTimeout = 10.f;
  float totalTimeout = 20.f;
  float stallTimeout = 0.f;  // with no byte for this long (connecting included) it fails
  size_t maxBytes = 1024 * 1024;

  // A service-server answer (JSON), a log post.
  static HttpOptions text() { return {}; }
  // A notice or banner picture.
  static HttpOptions picture() { return {10.f, 20.f, 0.f, 8 * 1024 * 1024}; }
  // A content pack: large and slow is fine, silent for 30 s is not.
  static HttpOptions pack() { return {30.f, 0.f, 30.f, 256 * 1024 * 1024}; }
};

class HttpExchange {
 public:
  enum class Sink { Memory, File, Picture };

  // --- the request ----------------------------------------------------------------------
  std::string method;
  std::string url;
  std::vector<HttpField> fields;
  std::string formBody;  // the fields encoded, for a POST
  HttpOptions options;
  Sink sink = Sink::Memory;
  bool fileScheme = false;

  // --- the answer so far ----------------------------------------------------------------
  bool done = false;
  int status = 0;
  HttpError error = HttpError::None;
  std::string errorText;
  std::string body;
  std::optional<Image> picture;
  int64_t expectedBytes = -1;  // from the length header; -1 without one
  size_t receivedBytes = 0;
  float progress = 0.f;

  // --- between the parts ----------------------------------------------------------------
  // The handle is gone or cancel() was called: the transport drops the transfer.
  bool cancelled = false;
  bool started = false;
  std::optional<AtomicFile> file;  // the download's temporary file
  // Set by the transport when the transfer ended; the service completes it in the same poll.
  bool finished = false;
  void* transportData = nullptr;

  // Called by transports, in order: headers (once, before any body byte), body bytes, finish.
  void receiveHeaders(int httpStatus, int64_t length);
  // False when the body must stop here (over its cap, or the file cannot be written).
  bool receive(const char* data, size_t size);
  void finish(HttpError failure, std::string text = {});

  bool headersSeen() const { return headersSeen_; }
  bool statusOk() const { return fileScheme || (status >= 200 && status < 300); }

 private:
  bool headersSeen_ = false;
  bool tooLarge_ = false;
  bool writeFailed_ = false;
};

}  // namespace engine
