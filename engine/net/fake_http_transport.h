#pragma once
// FakeHttpTransport: the network for tests and headless runs that ask for none. Answers are
// scripted per address; every request is recorded. It runs on the world's unscaled clock, so
// delays, hangs and time-outs happen on exact frames.

#include <map>
#include <string>
#include <vector>

#include "engine/net/http_transport.h"

namespace engine {

struct FakeHttpAnswer {
  int status = 200;
  std::string body{};
  // When not empty, the body instead, one chunk per frame.
  std::vector<std::string> chunks{};
  bool withLength = true;               // send a length header
  double delay = 0;                     // unscaled seconds before the answer begins
  bool hang = false;                    // accepts, then never answers
  HttpError failure = HttpError::None;  // e.g. Transport: the connection fails
};

struct FakeHttpRequest {
  std::string method;
  std::string url;
  std::vector<HttpField> fields;
};

class FakeHttpTransport : public HttpTransport {
 public:
  // Unscripted addresses fail as an unreachable host would.
  void answer(std::string url, FakeHttpAnswer answer) {
    answers_[std::move(url)] = std::move(answer);
  }
  const std::vector<FakeHttpRequest>& requests() const { return requests_; }

  void start(HttpExchange& exchange, double now) override;
  void cancel(HttpExchange& exchange) override;
  void poll(double now) override;

 private:
  struct Pending {
    HttpExchange* exchange;
    FakeHttpAnswer answer;
    double startedAt = 0;
    double lastActivity = 0;
    size_t nextChunk = 0;
    bool known = false;
    bool headersSent = false;
  };
  std::map<std::string, FakeHttpAnswer> answers_;
  std::vector<FakeHttpRequest> requests_;
  std::vector<Pending> pending_;
};

}  // namespace engine
