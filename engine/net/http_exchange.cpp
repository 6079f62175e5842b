/*
 * Keeps the state of one request while a transport feeds it: receiveHeaders() first, then
 * receive() for each piece, then finish(). Problems with size or writing are noted as flags, a
 * false result asks the transport to stop, and finish() turns the flags into the error.
 */
#include "engine/net/http_exchange.h"

#include <algorithm>

namespace engine {

const char* httpErrorName(HttpError error) {
  switch (error) {
    case HttpError::None:
      return "none";
    case HttpError::Transport:
      return "transport";
    case HttpError::Timeout:
      return "timeout";
    case HttpError::Status:
      return "status";
    case HttpError::TooLarge:
      return "too_large";
    case HttpError::Scheme:
      return "scheme";
  }
  return "unknown";
}

// Only the first call counts. A length over the cap just sets the flag, and the next receive()
// refuses.
void HttpExchange::receiveHeaders(int httpStatus, int64_t length) {
  if (headersSeen_) return;
  headersSeen_ = true;
  status = httpStatus;
  expectedBytes = length;
  if (length > 0 && static_cast<uint64_t>(length) > options.maxBytes) {
    tooLarge_ = true;
    return;
  }
  // Reserved after the cap test, so a huge declared length cannot claim memory.
  if (length > 0 && sink != Sink::File) body.reserve(static_cast<size_t>(length));
}

bool HttpExchange::receive(const char* data, size_t size) {
  if (tooLarge_ || writeFailed_) return false;
  // A piece is refused whole: with a cap of 10 and 8 bytes received, 2 more fit but 3 are turned
  // down uncounted.
  if (receivedBytes + size > options.maxBytes) {
    tooLarge_ = true;
    return false;
  }
  receivedBytes += size;
  if (sink == Sink::File) {
    // An error page is never written into the data folder, not even into the temporary file.
    if (statusOk() && file && !file->write(std::string_view(data, size))) {
      writeFailed_ = true;
      return false;
    }
  } else {
    body.append(data, size);
  }
  if (expectedBytes > 0)
    progress =
        std::max(progress, std::min(1.f, static_cast<float>(static_cast<double>(receivedBytes) /
                                                            static_cast<double>(expectedBytes))));
  return true;
}

// The first call wins. The status is judged last, so a completed 404 arrives as None and becomes
// Status.
void HttpExchange::finish(HttpError failure, std::string text) {
  if (finished) return;
  finished = true;
  // What the body checks saw outranks how the transport describes the abort.
  if (tooLarge_) {
    error = HttpError::TooLarge;
    errorText = "answer over " + std::to_string(options.maxBytes) + " bytes";
  } else if (writeFailed_) {
    error = HttpError::Transport;
    errorText = "cannot write the downloaded file";
  } else if (failure != HttpError::None) {
    error = failure;
    errorText = std::move(text);
  } else if (!statusOk()) {
    error = HttpError::Status;
    errorText = "HTTP " + std::to_string(status);
  }
}

}  // namespace engine
