/*
 * Turns each request into a shared exchange, hands it to a transport and completes it in the begin
 * phase. begin() is the common way in: it checks the address, opens the file if there is one, and
 * either starts the exchange or queues it as refused. poll() takes results from active_ and
 * refused_ to complete(), which ends in finalize() at once or, for a file committed in the
 * background, by way of committing_. Only finalize() sets done, and cancelled exchanges are taken
 * out without it.
 */
#include "engine/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/files/data_folder.h"
#include "engine/image/image_decoder.h"
#include "engine/log/log.h"
#include "engine/net/curl_transport.h"
#include "engine/net/fake_http_transport.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  // The unsigned char matters, because std::tolower is undefined for negative values.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct ParsedUrl {
  std::string scheme;
  std::string path;  // decoded
  bool ok = false;
};

// ok means that a scheme was found; the path may still be empty. Schemes unknown to libcurl are
// let through on purpose, so that refusal() can name them. Strings from curl_url_get belong to the
// caller and need curl_free.
ParsedUrl parse(const std::string& url) {
  ParsedUrl out;
  CURLU* u = curl_url();
  if (!u) return out;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) {
      out.scheme = lower(part);
      curl_free(part);
      part = nullptr;
      if (curl_url_get(u, CURLUPART_PATH, &part, CURLU_URLDECODE) == CURLUE_OK && part) {
        out.path = part;
        curl_free(part);
      }
      out.ok = true;
    }
  }
  curl_url_cleanup(u);
  return out;
}

// Resolves links and dots, so /a/b/../c becomes /a/c when b is a plain folder, and accepts a path
// whose end does not exist yet. A failure to resolve gives an empty string.
std::string canonicalFolder(const std::string& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return {};
  std::string s = canonical.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// A slash is 0x2F, so it becomes %2F from the digits at 2 and 15. A space becomes %20 and not a
// plus sign. The unsigned char keeps both indexes within 0 to 15.
void appendEscaped(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

}  // namespace

Http::Http(World& world) : world_(world) {
  auto fake = std::make_unique<FakeHttpTransport>();
  // A plain pointer into what transport_ owns, so it must change whenever the transport does.
  fake_ = fake.get();
  transport_ = std::move(fake);
  world.addPhaseHook(Phase::Begin, [this] { poll(); });
}

// The transport may hold bare pointers to started exchanges, so they are cancelled before the list
// lets go of them.
Http::~Http() {
  committing_.clear();  // waits for the files being put in place
  for (auto& x : active_)
    if (x->started) transport_->cancel(*x);
  active_.clear();
}

void Http::useNetwork() {
  setTransport(std::make_unique<CurlTransport>());
  // Must follow setTransport(), which switches it off.
  commitInBackground_ = true;
}

// A null transport is ignored. Running requests are cancelled on the old transport while it still
// exists and leave without a result; refused ones and pending file commits stay and are completed
// by the next poll().
void Http::setTransport(std::unique_ptr<HttpTransport> transport) {
  if (!transport) return;
  for (auto& x : active_) {
    if (x->started) transport_->cancel(*x);
    x->cancelled = true;
  }
  active_.clear();
  // Taken before the move below empties the argument.
  fake_ = dynamic_cast<FakeHttpTransport*>(transport.get());
  transport_ = std::move(transport);
  commitInBackground_ = false;
}

FakeHttpTransport* Http::fake() {
  return fake_;
}

void Http::setFileBase(std::string folderOrUrl) {
  if (folderOrUrl.empty()) {
    fileBase_.clear();
    return;
  }
  std::string path = folderOrUrl;
  if (lower(folderOrUrl.substr(0, 7)) == "file://") {
    ParsedUrl parsed = parse(folderOrUrl);
    // An address that does not parse gives an empty base, which refuses all file addresses.
    path = parsed.ok ? parsed.path : std::string();
  }
  fileBase_ = path.empty() ? std::string() : canonicalFolder(path);
}

// The fields a = "1 2" and b = "" give a=1%202&b= with the equals sign kept for an empty value.
std::string Http::encodeForm(const std::vector<HttpField>& fields) {
  std::string out;
  for (const auto& f : fields) {
    if (!out.empty()) out += '&';
    appendEscaped(out, f.name);
    out += '=';
    appendEscaped(out, f.value);
  }
  return out;
}

std::string Http::refusal(HttpExchange& x) const {
  ParsedUrl parsed = parse(x.url);
  if (!parsed.ok) return "not an address";
  if (parsed.scheme == "http" || parsed.scheme == "https") return {};
  if (parsed.scheme != "file") return "scheme " + parsed.scheme + " is not allowed";
  if (fileBase_.empty()) return "file addresses are not allowed";
  if (parsed.path.find('\0') != std::string::npos) return "not an address";
  std::string path = canonicalFolder(parsed.path);
  // A shared prefix is not enough: with the base /data/pack, the path /data/pack2/x has a 2 where
  // the slash must be and is refused. The base folder itself is refused too, by its length. A base
  // of / already ends in the slash, so that test is skipped.
  if (path.size() <= fileBase_.size() || path.compare(0, fileBase_.size(), fileBase_) != 0 ||
      (fileBase_ != "/" && path[fileBase_.size()] != '/'))
    return "file address outside the content folder";
  x.fileScheme = true;
  return {};
}

HttpRequest Http::begin(std::string method, std::string url, std::vector<HttpField> fields,
                        HttpExchange::Sink sink, std::string fileName, HttpOptions options) {
  auto x = std::make_shared<HttpExchange>();
  x->method = std::move(method);
  x->url = std::move(url);
  x->fields = std::move(fields);
  x->sink = sink;
  x->options = options;
  if (x->method == "POST") x->formBody = encodeForm(x->fields);

  Json traced = Json::array();
  for (const auto& f : x->fields) traced.push_back(Json::array({f.name, f.value}));
  // Traced before the address is checked, so refused requests appear as well.
  world_.trace().add("http", {{"method", x->method}, {"url", x->url}, {"fields", traced}});

  std::string why = refusal(*x);
  if (!why.empty()) {
    x->finish(HttpError::Scheme, why);
  } else if (sink == HttpExchange::Sink::File) {
    auto& folder = world_.service<DataFolder>();
    x->file = folder.beginWrite(fileName);
    if (!x->file) x->finish(HttpError::Transport, "cannot write " + sanitizeLogText(fileName));
  }
  if (x->finished) {
    refused_.push_back(x);  // answered in the next begin phase, like every other result
  } else {
    // A transport may finish the exchange right here when it cannot start. It still joins active_,
    // and the next poll() completes it.
    transport_->start(*x, world_.time().unscaledTime());
    x->started = true;
    active_.push_back(x);
  }
  return HttpRequest(std::move(x));
}

HttpRequest Http::get(std::string url, HttpOptions options) {
  return begin("GET", std::move(url), {}, HttpExchange::Sink::Memory, {}, options);
}

HttpRequest Http::postForm(std::string url, std::vector<HttpField> fields, HttpOptions options) {
  return begin("POST", std::move(url), std::move(fields), HttpExchange::Sink::Memory, {}, options);
}

HttpRequest Http::download(std::string url, std::string fileName, HttpOptions options) {
  return begin("GET", std::move(url), {}, HttpExchange::Sink::File, std::move(fileName), options);
}

HttpRequest Http::getPicture(std::string url, HttpOptions options) {
  return begin("GET", std::move(url), {}, HttpExchange::Sink::Picture, {}, options);
}

void Http::poll() {
  // Requests whose handle went away stop before the transport moves another byte.
  std::erase_if(active_, [&](const std::shared_ptr<HttpExchange>& x) {
    if (!x->cancelled) return false;
    transport_->cancel(*x);
    x->file.reset();
    return true;
  });
  auto refused = std::move(refused_);
  refused_.clear();
  for (auto& x : refused)
    if (!x->cancelled) complete(x);
  std::erase_if(committing_, [&](Commit& c) {
    // A wait of zero only asks whether the task is ready. get() may be called once per future, and
    // the entry is erased right after.
    if (c.written.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    if (std::string why = c.written.get(); !why.empty()) {
      log(why);
      c.exchange->error = HttpError::Transport;
      c.exchange->errorText = "cannot write the downloaded file";
    }
    // A complete download is in place even when its owner has gone; only the news is dropped.
    if (!c.exchange->cancelled) finalize(*c.exchange);
    return true;
  });
  // Comes after the refused requests and the commits, which may need completing while no transfer
  // is running.
  if (active_.empty()) return;
  transport_->poll(world_.time().unscaledTime());
  // Completing may run nothing of the caller's, but take the finished ones out first anyway.
  std::vector<std::shared_ptr<HttpExchange>> finished;
  std::erase_if(active_, [&](const std::shared_ptr<HttpExchange>& x) {
    if (x->cancelled) {
      transport_->cancel(*x);
      x->file.reset();
      return true;
    }
    if (!x->finished) return false;
    finished.push_back(x);
    return true;
  });
  for (auto& x : finished) complete(x);
}

// With a background commit, finalize() is left to a later poll(), so done is not set before the
// file is in place.
void Http::complete(const std::shared_ptr<HttpExchange>& x) {
  if (x->error == HttpError::None && x->file && commitInBackground_) {
    // The task takes the file over by move, so the two threads never share it; the reset below
    // only clears the emptied holder.
    committing_.push_back(
        {x, std::async(std::launch::async, [file = std::move(*x->file)]() mutable -> std::string {
           file.setQuiet();  // no log line from off the main thread
           if (file.commit()) return {};
           return file.error().empty() ? "cannot write the downloaded file" : file.error();
         })});
    x->file.reset();
    return;
  }
  // commit() runs only for a request without an error, and its own failure is recorded before
  // finalize() reports the outcome.
  if (x->error == HttpError::None && x->file && !x->file->commit()) {
    x->error = HttpError::Transport;
    x->errorText = "cannot write the downloaded file";
  }
  x->file.reset();  // an unfinished or failed download leaves nothing behind
  finalize(*x);
}

void Http::finalize(HttpExchange& x) {
  if (x.error == HttpError::None && x.sink == HttpExchange::Sink::Picture) {
    x.picture = ImageDecoder::decode(x.body, x.options.maxBytes);
  }
  // Answers without a length made no progress on the way, so success sets it here. A picture that
  // fails to decode still counts as success.
  if (x.error == HttpError::None) x.progress = 1.f;
  x.done = true;
  world_.trace().add("http_done", {{"url", x.url},
                                   {"status", x.status},
                                   {"bytes", x.receivedBytes},
                                   {"error", httpErrorName(x.error)}});
}

}  // namespace engine
