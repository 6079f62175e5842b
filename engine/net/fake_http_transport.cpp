/*
 * Plays scripted answers against the time passed in and not a real clock, so results fall on
 * repeatable polls. start() notes the request and its script; poll() takes each one through
 * waiting, headers and body, then removes the finished. Entries hold bare pointers, so an exchange
 * must live until it finishes or is cancelled.
 */
#include "engine/net/fake_http_transport.h"

#include <algorithm>

#include "engine/time/time.h"

namespace engine {

void FakeHttpTransport::start(HttpExchange& x, double now) {
  requests_.push_back({x.method, x.url, x.fields});
  Pending p{&x, {}};
  p.startedAt = p.lastActivity = now;
  if (auto it = answers_.find(x.url); it != answers_.end()) {
    // Copied at the start, so a script changed later does not affect a request already under way.
    p.answer = it->second;
    p.known = true;
  }
  pending_.push_back(std::move(p));
}

void FakeHttpTransport::cancel(HttpExchange& x) {
  std::erase_if(pending_, [&](const Pending& p) { return p.exchange == &x; });
}

void FakeHttpTransport::poll(double now) {
  for (auto& p : pending_) {
    HttpExchange& x = *p.exchange;
    const double elapsed = now - p.startedAt;
    const HttpOptions& o = x.options;
    if (!p.known) {
      x.finish(HttpError::Transport, "could not resolve host (no network)");
      continue;
    }
    const FakeHttpAnswer& a = p.answer;
    if (!p.headersSent) {
      // Waiting for the server: the connect, stall and total limits all count.
      bool waiting = a.hang || !reached(elapsed, a.delay);
      if (waiting) {
        // A limit of 0 is off. If delay and limit are reached in the same poll, the answer wins
        // over the connect and stall limits; only the total limit is tested again below.
        if ((o.connectTimeout > 0 && reached(elapsed, o.connectTimeout)) ||
            (o.stallTimeout > 0 && reached(elapsed, o.stallTimeout)) ||
            (o.totalTimeout > 0 && reached(elapsed, o.totalTimeout)))
          x.finish(HttpError::Timeout, "timed out");
        continue;
      }
      if (a.failure != HttpError::None) {
        x.finish(a.failure, "connection failed");
        continue;
      }
      size_t total = a.body.size();
      for (const auto& c : a.chunks) total += c.size();
      x.receiveHeaders(a.status, a.withLength ? static_cast<int64_t>(total) : -1);
      p.headersSent = true;
      p.lastActivity = now;
    }
    if (o.totalTimeout > 0 && reached(elapsed, o.totalTimeout)) {
      x.finish(HttpError::Timeout, "timed out");
      continue;
    }
    if (a.chunks.empty()) {
      if (x.receive(a.body.data(), a.body.size()))
        x.finish(HttpError::None);
      else
        x.finish(HttpError::Transport, "aborted");
      continue;
    }
    // The last chunk and the finish share a poll, so four chunks end on the fourth poll.
    if (p.nextChunk < a.chunks.size()) {
      const std::string& chunk = a.chunks[p.nextChunk++];
      if (!x.receive(chunk.data(), chunk.size())) {
        x.finish(HttpError::Transport, "aborted");
        continue;
      }
      p.lastActivity = now;
    }
    if (p.nextChunk == a.chunks.size()) x.finish(HttpError::None);
  }
  // Erased after the loop, since erasing inside it would invalidate the iteration.
  std::erase_if(pending_, [](const Pending& p) { return p.exchange->finished; });
}

}  // namespace engine
