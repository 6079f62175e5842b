#pragma once
// Http: the world's HTTP client. Requests run on libcurl's multi interface, polled once per
// frame in the begin phase on the main thread, so a frame never waits on the network. Until
// the program asks for the network, a scripted fake answers (tests need no server).
//
//   auto request = world.service<Http>().postForm(url, {{"os", "android"}});
//   while (!request.done()) co_await engine::nextFrame();
//   if (request.ok()) use(request.body());
//
// Only http and https addresses go out (file:// only below the configured content folder);
// redirects are followed at most 5 times and only to http or https; each request has its own
// time-outs and body cap (HttpOptions). Traced as "http" and "http_done".

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/http_request.h"
#include "engine/net/http_transport.h"
#include "engine/scene/world.h"

namespace engine {

class FakeHttpTransport;

class Http : public Service {
 public:
  explicit Http(World& world);
  ~Http() override;

  // The real network (libcurl).
  void useNetwork();
  void setTransport(std::unique_ptr<HttpTransport> transport);
  // The fake in use (the default), or none once another transport took over.
  FakeHttpTransport* fake();

  // file:// addresses are served only from below this folder (the content base), a folder
  // path or a file:// address; empty refuses them all.
  void setFileBase(std::string folderOrUrl);

  HttpRequest get(std::string url, HttpOptions options = HttpOptions::text());
  // application/x-www-form-urlencoded, fields in the order given, names and values escaped.
  HttpRequest postForm(std::string url, std::vector<HttpField> fields,
                       HttpOptions options = HttpOptions::text());
  // Into the data folder under `fileName`, put in place only when complete and successful.
  HttpRequest download(std::string url, std::string fileName,
                       HttpOptions options = HttpOptions::pack());
  // Decoded as a PNG or JPEG picture when done.
  HttpRequest getPicture(std::string url, HttpOptions options = HttpOptions::picture());

  static std::string encodeForm(const std::vector<HttpField>& fields);
  size_t activeCount() const { return active_.size(); }

 private:
  HttpRequest begin(std::string method, std::string url, std::vector<HttpField> fields,
                    HttpExchange::Sink sink, std::string fileName, HttpOptions options);
  // The scheme test: empty when allowed, else why not.
  std::string refusal(HttpExchange& x) const;
  void poll();
  void complete(const std::shared_ptr<HttpExchange>& x);
  void finalize(HttpExchange& x);

  World& world_;
  std::unique_ptr<HttpTransport> transport_;
  FakeHttpTransport* fake_ = nullptr;
  std::string fileBase_;  // canonical folder, no trailing slash
  std::vector<std::shared_ptr<HttpExchange>> active_;
  std::vector<std::shared_ptr<HttpExchange>> refused_;  // completed at the next poll
  // Downloads whose file is being synced and put in place off the main thread: syncing a
  // large pack takes tens of milliseconds that no frame should wait for.
  struct Commit {
    std::shared_ptr<HttpExchange> exchange;
    std::future<std::string> written;  // the error, "" when in place
  };
  std::vector<Commit> committing_;
  bool commitInBackground_ = false;  // on the real network; the fake stays frame-exact
};

}  // namespace engine
