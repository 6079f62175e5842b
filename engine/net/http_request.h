#pragma once
// HttpRequest: the caller's handle to one request of the Http service. Read it as often as you
// like (done, progress, status, error, body); it only changes in the frame's begin phase, never
// inside the call that made it. Dropping the handle cancels the request silently, so a request
// held by a component or a task ends with it.

#include <memory>
#include <optional>
#include <string>

#include "engine/net/http_exchange.h"

namespace engine {

class HttpRequest {
 public:
  HttpRequest() = default;
  explicit HttpRequest(std::shared_ptr<HttpExchange> exchange) : x_(std::move(exchange)) {}
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
      cancel();
      x_ = std::move(other.x_);
    }
    return *this;
  }
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest() { cancel(); }

  bool valid() const { return x_ != nullptr; }
  bool done() const { return x_ && x_->done; }
  // Done without an error.
  bool ok() const { return done() && x_->error == HttpError::None; }
  // 0..1, never backwards; exactly 1 once done without an error, with or without a length.
  float progress() const { return x_ ? x_->progress : 0.f; }
  // The HTTP status of the final answer (0 before it, and for file addresses).
  int status() const { return x_ ? x_->status : 0; }
  HttpError error() const { return x_ ? x_->error : HttpError::Transport; }
  const std::string& errorText() const { return x_ ? x_->errorText : empty(); }
  // The answer's bytes (kept for an error status too; a download keeps its bytes on disk).
  const std::string& body() const { return x_ ? x_->body : empty(); }
  // A picture request's decoded picture; none when the body was no PNG or JPEG.
  const std::optional<Image>& picture() const;
  const std::string& url() const { return x_ ? x_->url : empty(); }

  // Stops the transfer; nothing more arrives, a download writes nothing.
  void cancel() {
    if (x_ && !x_->done) x_->cancelled = true;
  }

 private:
  static const std::string& empty() {
    static const std::string none;
    return none;
  }
  std::shared_ptr<HttpExchange> x_;
};

inline const std::optional<Image>& HttpRequest::picture() const {
  static const std::optional<Image> none;
  return x_ ? x_->picture : none;
}

}  // namespace engine
