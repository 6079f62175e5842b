/*
 * Runs requests through one libcurl multi handle without blocking the frame. start() ties an easy
 * handle to a Transfer and its exchange; poll() lets libcurl work, and its callbacks push status
 * and body into the exchange. poll() then finishes what libcurl reports as done and what has been
 * silent too long. transfers_ owns each started Transfer while libcurl and the exchange hold bare
 * pointers to it, so removal goes through drop(), which undoes all of these together.
 */
#include "engine/net/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global set-up belongs before its other calls and should happen once per process,
// however many transports are made.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Zero or less becomes 0, which libcurl reads as no limit for the total time and as its own
// default for connecting; 0.25 s becomes 250.
long millis(float seconds) {
  return seconds > 0.f ? static_cast<long>(seconds * 1000.f) : 0L;
}

}  // namespace

struct CurlTransport::Transfer {
  CURL* easy = nullptr;
  HttpExchange* exchange = nullptr;
  Clock::time_point lastActivity;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Past this point of the current poll, body bytes wait for the next frame.
  Clock::time_point deadline = Clock::time_point::max();
  bool paused = false;

  // Called at the first body bytes and not from the header callback, because by then followed
  // redirects are over and the status is the final one. The length stays -1 when the server gave
  // none.
  void noteHeaders() {
    if (exchange->headersSeen()) return;
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    exchange->receiveHeaders(static_cast<int>(code), static_cast<int64_t>(length));
  }
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlTransport::Transfer*>(user);
  const size_t bytes = size * count;
  const auto now = Clock::now();
  // Set before the pause test, so a transfer held back by the frame budget still counts as active.
  t->lastActivity = now;
  // libcurl reads on while the socket holds data; a fast server would keep one frame busy for
  // tens of milliseconds. Pausing hands the rest to the next poll, which resumes it. A file://
  // read cannot be paused (libcurl aborts it), so a local pack is read in its poll.
  if (now >= t->deadline && !t->exchange->fileScheme) {
    t->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // Has to come before receive(): a declared length over the cap marks the exchange, and receive()
  // then refuses even the first bytes.
  t->noteHeaders();
  // Returning less than was given makes libcurl abort the transfer.
  return t->exchange->receive(data, bytes) ? bytes : 0;
}

size_t onHeader(char*, size_t size, size_t count, void* user) {
  static_cast<CurlTransport::Transfer*>(user)->lastActivity = Clock::now();
  return size * count;
}

// Codes without a case of their own become Transport. That includes the abort after onBody returns
// 0, where finish() puts its own, more exact error first.
HttpError kindOf(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return HttpError::None;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpError::TooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpError::Scheme;
    default:
      return HttpError::Transport;
  }
}

}  // namespace

CurlTransport::CurlTransport() {
  globalInit();
  multi_ = curl_multi_init();
}

// Each drop() shortens the list, which ends the loop. It also writes to the exchange, so the
// exchanges must still be alive here.
CurlTransport::~CurlTransport() {
  while (!transfers_.empty()) drop(transfers_.back().get());
  if (multi_) curl_multi_cleanup(multi_);
}

void CurlTransport::start(HttpExchange& x, double) {
  auto owned = std::make_unique<Transfer>();
  Transfer* t = owned.get();
  t->exchange = &x;
  t->lastActivity = Clock::now();
  t->easy = curl_easy_init();
  if (!t->easy || !multi_) {
    x.finish(HttpError::Transport, "no HTTP client");
    if (t->easy) curl_easy_cleanup(t->easy);
    return;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, x.url.c_str());
  // The scheme was checked by the caller; these keep libcurl itself to the same rule.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, x.fileScheme ? "file" : "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its time-outs, which do not mix with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(x.options.connectTimeout));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(x.options.totalTimeout));
  // Refuses early when the size is known in advance; receive() counts the bytes when it is not.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(x.options.maxBytes));
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "rumo");
  // libcurl keeps this address and the t passed below. The Transfer sits on the heap, so both stay
  // valid when transfers_ grows.
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
  curl_easy_setopt(e, CURLOPT_PRIVATE, t);
  if (x.method == "POST") {
    // The size must be set before the copy, because libcurl copies that many bytes on the next
    // call.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(x.formBody.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, x.formBody.c_str());
  }
  if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
    x.finish(HttpError::Transport, "cannot start the request");
    // Transfer does not free its easy handle, so a failed start has to do it here.
    curl_easy_cleanup(e);
    return;
  }
  x.transportData = t;
  transfers_.push_back(std::move(owned));
}

// The easy handle leaves the multi handle before it is cleaned up, as libcurl requires. The erase
// frees t, so callers must not touch it afterwards.
void CurlTransport::drop(Transfer* t) {
  curl_multi_remove_handle(multi_, t->easy);
  curl_easy_cleanup(t->easy);
  if (t->exchange) t->exchange->transportData = nullptr;
  std::erase_if(transfers_,
                [t](const std::unique_ptr<Transfer>& owned) { return owned.get() == t; });
}

void CurlTransport::cancel(HttpExchange& x) {
  if (auto* t = static_cast<Transfer*>(x.transportData)) drop(t);
}

void CurlTransport::poll(double) {
  if (transfers_.empty()) return;
  const auto began = Clock::now();
  for (size_t i = 0; i < transfers_.size(); ++i) {
    Transfer* t = transfers_[i].get();
    // The same deadline for all transfers: they share one budget per poll and do not get one each.
    t->deadline = began + kPollBudget;
    if (t->paused) {
      // Cleared before resuming, since onBody may run inside the call and set it again.
      t->paused = false;
      // May deliver what waited at once, into the callback above.
      curl_easy_pause(t->easy, CURLPAUSE_CONT);
    }
  }
  int running = 0;
  for (;;) {
    // An unchanged byte sum means that nothing more is to be had now, be it dry sockets, paused
    // transfers or a connection still being made, so another round would only spin.
    size_t before = 0;
    for (auto& t : transfers_) before += t->exchange->receivedBytes;
    curl_multi_perform(multi_, &running);
    size_t after = 0;
    for (auto& t : transfers_) after += t->exchange->receivedBytes;
    if (running == 0 || after == before || Clock::now() - began >= kPollBudget) break;
  }

  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t) continue;
    // Copied now, because the message is no longer valid once drop() removes the handle.
    CURLcode code = msg->data.result;
    // An answer without a body, such as a 204, never reached onBody, so its status is read here
    // before finish() judges it.
    t->noteHeaders();
    if (code == CURLE_OK) {
      t->exchange->finish(HttpError::None);
    } else {
      std::string text = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
      t->exchange->finish(kindOf(code), text);
    }
    HttpExchange* x = t->exchange;
    drop(t);
    x->transportData = nullptr;
  }

  // libcurl has no time-out for silence that covers connecting too; this one does.
  const auto now = Clock::now();
  // The index moves on only when nothing was dropped: after dropping entry 1 of 3, the former
  // entry 2 sits in slot 1 and still needs its test.
  for (size_t i = 0; i < transfers_.size();) {
    Transfer* t = transfers_[i].get();
    const float stall = t->exchange->options.stallTimeout;
    if (stall > 0.f && now - t->lastActivity >= std::chrono::duration<float>(stall)) {
      t->exchange->finish(HttpError::Timeout,
                          "no data for " + std::to_string(static_cast<int>(stall)) + " s");
      drop(t);
      continue;
    }
    ++i;
  }
}

}  // namespace engine
