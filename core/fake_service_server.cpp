/*
 * Runs an HTTP server on the loopback address that records requests and replies with answers set
 * per path. Handlers on the server's threads and callers on other threads share the requests, the
 * answers and the stop flag, all guarded by mutex_. The constructor returns once the server is
 * running, and the destructor wakes waiting handlers before it stops the server and joins its
 * thread.
 */
#include "core/fake_service_server.h"

#include <httplib.h>

#include <chrono>

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "%41+b" into "A b". A percent sign without two hex digits after it is kept as it stands.
std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// "a=1&b&&c=x%20y" gives (a, 1), (b, empty) and (c, "x y"). Splitting comes before decoding, so an
// encoded & or = stays inside its value, and only the first = divides a pair.
std::vector<std::pair<std::string, std::string>> FakeServiceServer::decodeForm(
    const std::string& body) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    size_t eq = pair.find('=');
    if (!pair.empty())
      fields.emplace_back(
          percentDecode(pair.substr(0, eq)),
          eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return fields;
}

FakeServiceServer::FakeServiceServer() : server_(std::make_unique<httplib::Server>()) {
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    Answer answer;
    bool known = false;
    {
      // Records the request even if its path has no answer, and copies the answer so that a later
      // call to answer can't change it during the reply.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back({req.method, req.path, decodeForm(req.body), req.body});
      if (auto it = answers_.find(req.path); it != answers_.end()) {
        answer = it->second;
        known = true;
      }
    }
    if (!known) {
      res.status = 404;
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (answer.hang) {
      // Waiting releases the mutex, so other requests go on. A hanging request ends when the
      // server is being stopped; a delayed one also ends early then.
      released_.wait(lock, [this] { return stopping_; });
      return;
    }
    if (answer.delaySeconds > 0)
      released_.wait_for(lock, std::chrono::duration<double>(answer.delaySeconds),
                         [this] { return stopping_; });
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType);
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  server_->set_keep_alive_max_count(1);  // no idle connection holds up the stop
  // Binding first makes the port known before the thread starts to listen.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: the flag is set under the lock so that a handler about to wait can't miss it,
// and the handlers must be woken before stop and join or a hanging one would hold them up.
FakeServiceServer::~FakeServiceServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_->stop();
  thread_.join();
}

std::string FakeServiceServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeServiceServer::answer(const std::string& path, Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[path] = std::move(answer);
}

// Returns a copy, which the caller can read while new requests arrive.
std::vector<FakeServiceServer::Request> FakeServiceServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t FakeServiceServer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}
