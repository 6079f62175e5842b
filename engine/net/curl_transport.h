#pragma once
// CurlTransport: requests on libcurl's multi interface. poll() moves what the sockets hold and
// returns; it never waits for the network. A poll keeps going while data flows, for at most
// kPollBudget, so a fast download is not held to one read per frame.

#include <chrono>
#include <memory>
#include <vector>

#include "engine/net/http_transport.h"

typedef void CURLM;

namespace engine {

class CurlTransport : public HttpTransport {
 public:
  static constexpr std::chrono::microseconds kPollBudget{1000};

  CurlTransport();
  ~CurlTransport() override;

  void start(HttpExchange& exchange, double now) override;
  void cancel(HttpExchange& exchange) override;
  void poll(double now) override;

  struct Transfer;

 private:
  void drop(Transfer* transfer);
  CURLM* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;  // each also hangs off its exchange
};

}  // namespace engine
