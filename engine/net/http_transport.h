#pragma once
// HttpTransport: what moves the bytes of the Http service's requests: libcurl for the program,
// a scripted fake for tests. A transport only ever changes exchanges inside poll().

#include "engine/net/http_exchange.h"

namespace engine {

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Starts the transfer at `now` (the world's unscaled clock); it never completes inside.
  virtual void start(HttpExchange& exchange, double now) = 0;
  // Drops it silently.
  virtual void cancel(HttpExchange& exchange) = 0;
  // Moves what is ready, calling the exchanges' receive and finish. `now` is the world's
  // unscaled clock in seconds (a network transport keeps real time of its own).
  virtual void poll(double now) = 0;
};

}  // namespace engine
