// The client against a real server on loopback (cpp-httplib, started by each test).
#include "engine/net/http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/files/data_folder.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Handlers run on the server's own threads while the test drives frames. Whatever a handler
// captures by reference has to be declared before the server, so that it still exists until the
// destructor has joined the thread.
class LoopbackServer {
 public:
  using Routes = std::function<void(httplib::Server&, const std::atomic<bool>& released)>;
  // Routes are registered before the port opens, and the port is bound before the thread starts,
  // so url() is right from the start. The constructor returns only once the server is running, so
  // a first request cannot come too early.
  explicit LoopbackServer(const Routes& routes) {
    routes(server, release);
    server.set_keep_alive_max_count(1);  // no idle connection holds up the stop
    // The system picks a free port, so test runs side by side do not collide.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // This has to come before the stop and the join: a handler that loops until `released` would
    // otherwise never return, and the destructor would wait for ever.
    release = true;
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::atomic<bool> release{false};  // lets hanging handlers go before the server stops
};

class HttpTest : public ::testing::Test {
 protected:
  HttpTest() { http.useNetwork(); }
  // Frames until the request is done; real time passes (a few ms per frame) for the socket.
  bool finish(const HttpRequest& r, double maxSeconds = 5.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    // Waiting alone would never finish a request, because the exchange changes only inside a
    // frame.
    while (!r.done() && std::chrono::steady_clock::now() < until) {
      world.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // False at the deadline, so a stuck request fails the caller's ASSERT_TRUE instead of hanging
    // the run.
    return r.done();
  }
  // Declared before the two references, which are fetched from it while the fixture is being
  // built.
  World world;
  Http& http = world.service<Http>();
  DataFolder& folder = world.service<DataFolder>();
};

TEST_F(HttpTest, FormPostKeepsFieldOrderAndEscapes) {
  // Filled on a server thread and read only after finish() has seen the answer, which is sent
  // after the handler has set both.
  std::string body, type;
  LoopbackServer server(
      [&](httplib::Server& s, [[maybe_unused]] const std::atomic<bool>& released) {
        s.Post("/rpc/mobile/other/main/init/v2/",
               [&](const httplib::Request& req, httplib::Response& res) {
                 body = req.body;
                 type = req.get_header_value("Content-Type");
                 res.set_content("{\"time\":1}", "application/json");
               });
      });
  // The last value holds the characters that would spoil a form body if left bare: & and =
  // separate fields, + and % have a meaning of their own, and the Korean letter is not ASCII.
  auto r = http.postForm(server.url("/rpc/mobile/other/main/init/v2/"),
                         {{"package_name", "com.trova.rumomain"},
                          {"os", "android"},
                          {"language", "korean"},
                          {"q", "a b&c=d/+%한"}});
  EXPECT_FALSE(r.done()) << "never answered inside the call";
  ASSERT_TRUE(finish(r));
  EXPECT_TRUE(r.ok()) << r.errorText();
  EXPECT_EQ(r.status(), 200);
  EXPECT_EQ(r.body(), "{\"time\":1}");
  EXPECT_EQ(type, "application/x-www-form-urlencoded");
  // A space becomes %20, not +, and the Korean letter becomes its three UTF-8 bytes, ED 95 9C. The
  // underscore and the dots stay as they are.
  EXPECT_EQ(body,
            "package_name=com.trova.rumomain&os=android&language=korean&q=a%20b%26c%3Dd%2F%2B%25%"
            "ED%95%9C");
  // The trace keeps the fields as given, before encoding. They are an array of pairs, so their
  // order is part of the comparison.
  EXPECT_EQ(world.trace().count(
                "http",
                {{"method", "POST"},
                 {"fields",
                  Json::array({Json::array({"package_name", "com.trova.rumomain"}),
                               Json::array({"os", "android"}), Json::array({"language", "korean"}),
                               Json::array({"q", "a b&c=d/+%한"})})}}),
            1u);
  // The body {"time":1} is 10 characters long, hence the 10 bytes.
  EXPECT_EQ(world.trace().count("http_done", {{"status", 200}, {"bytes", 10}, {"error", "none"}}),
            1u);
}

// One server plays every status and redirect, and a table says how each path must end. A redirect
// that is not followed to its end keeps the status of the last answer received, 302.
TEST_F(HttpTest, StatusCodesAndRedirects) {
  LoopbackServer server(
      [&](httplib::Server& s, [[maybe_unused]] const std::atomic<bool>& released) {
        s.Get(R"(/code/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
          res.status = std::stoi(req.matches[1]);
          // A 204 answer has no body by the HTTP standard, so none is set.
          if (res.status != 204)
            res.set_content("page " + std::string(req.matches[1]), "text/plain");
        });
        // /hop/N answers after N redirects.
        s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
          // From /hop/5 the client goes through 4, 3, 2, 1 and 0, which is five redirects and
          // still allowed. /hop/6 needs a sixth and ends as a Transport error.
          int n = std::stoi(req.matches[1]);
          if (n == 0) return res.set_content("arrived", "text/plain");
          res.set_redirect("/hop/" + std::to_string(n - 1));
        });
        // The first address is plain http, so only a check on the redirect's target can refuse
        // this one.
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
          res.set_redirect("file:///etc/passwd");
        });
        s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
          res.set_redirect("ftp://127.0.0.1/x");
        });
      });
  struct Case {
    std::string path;
    HttpError error;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/code/200", HttpError::None, 200, "page 200"},
      {"/code/204", HttpError::None, 204, ""},
      {"/code/404", HttpError::Status, 404, "page 404"},
      {"/code/500", HttpError::Status, 500, "page 500"},
      {"/hop/5", HttpError::None, 200, "arrived"},
      {"/hop/6", HttpError::Transport, 302, ""},
      {"/to-file", HttpError::Scheme, 302, ""},
      {"/to-ftp", HttpError::Scheme, 302, ""},
  };
  for (const auto& c : cases) {
    auto r = http.get(server.url(c.path));
    ASSERT_TRUE(finish(r)) << c.path;
    EXPECT_EQ(r.error(), c.error) << c.path << ": " << r.errorText();
    EXPECT_EQ(r.status(), c.status) << c.path;
    // The body is compared only where a final answer arrived; for a refused redirect its content
    // is left open.
    if (c.error == HttpError::None || c.error == HttpError::Status) {
      EXPECT_EQ(r.body(), c.body) << c.path;
    }
    // Exactly 1 is required only without an error, which includes the 204 with no body at all. A
    // failed request is compared with itself and passes with whatever progress it had reached.
    EXPECT_EQ(r.progress(), c.error == HttpError::None ? 1.f : r.progress()) << c.path;
  }
}

TEST_F(HttpTest, OnlyHttpHttpsAndTheContentFolder) {
  // The content folder lies beside the data folder, not in it, and the process id in its name
  // keeps parallel runs apart.
  fs::path base =
      fs::path(folder.root()).parent_path() / ("rumo-content-" + std::to_string(::getpid()));
  fs::create_directories(base / "aos");
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // request reads it.
  std::ofstream(base / "aos" / "repairrumo") << "pack bytes";
  std::ofstream(fs::path(folder.root()) / "secret") << "not content";
  http.setFileBase("file://" + base.string());

  struct Case {
    std::string url;
    HttpError error;
  };
  // Scheme means the address itself was refused, Transport that it was allowed but no file was
  // there. The refused ones include climbing out with .., plain or as %2E%2E, and the bare base
  // folder. The scheme's letter case makes no difference, as the last row shows.
  const Case cases[] = {
      {"ftp://127.0.0.1/pack", HttpError::Scheme},
      {"gopher://127.0.0.1/", HttpError::Scheme},
      {"javascript:alert(1)", HttpError::Scheme},
      {"not an address", HttpError::Scheme},
      {"file://" + folder.root() + "/secret", HttpError::Scheme},
      {"file://" + base.string() + "/aos/../../secret", HttpError::Scheme},
      {"file://" + base.string() + "/aos/%2E%2E/%2E%2E/secret", HttpError::Scheme},
      {"file://" + base.string(), HttpError::Scheme},
      {"file://" + base.string() + "/aos/missing", HttpError::Transport},
      {"file://" + base.string() + "/aos/repairrumo", HttpError::None},
      {"FILE://" + base.string() + "/aos/repairrumo", HttpError::None},
  };
  for (const auto& c : cases) {
    auto r = http.get(c.url);
    EXPECT_FALSE(r.done()) << c.url << ": answered in the next frame, not in the call";
    ASSERT_TRUE(finish(r)) << c.url;
    EXPECT_EQ(r.error(), c.error) << c.url << ": " << r.errorText();
    if (c.error == HttpError::None) {
      EXPECT_EQ(r.body(), "pack bytes");
    }
  }
  http.setFileBase("");
  // The same address gave the pack a moment ago and the file is still on disk, so only the changed
  // base can make it fail.
  auto r = http.get("file://" + base.string() + "/aos/repairrumo");
  ASSERT_TRUE(finish(r));
  EXPECT_EQ(r.error(), HttpError::Scheme) << "no content folder, no file addresses";
  fs::remove_all(base);
}

// Two ways of hanging: a server that never answers, caught by the total limit, and one that sends
// a little and then goes quiet, caught by the stall limit.
TEST_F(HttpTest, TimeOutsWithAHangingServer) {
  LoopbackServer server(
      [&](httplib::Server& s, [[maybe_unused]] const std::atomic<bool>& released) {
        s.Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
          while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          res.set_content("late", "text/plain");
        });
        s.Get("/trickle-then-stop", [&](const httplib::Request&, httplib::Response& res) {
          res.set_chunked_content_provider(
              "application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
                // The offset counts the bytes already sent: it is 0 on the first call, which
                // writes, and 5 on the next, which hangs until the server is released.
                if (offset == 0) return sink.write("first", 5);
                while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return false;
              });
        });
      });
  // The stall limit is off by default and connecting may take 10 s, so only the 0.3 s total can
  // end this request within finish()'s 5 s.
  HttpOptions total;
  total.totalTimeout = 0.3f;
  auto a = http.get(server.url("/silent"), total);
  // pack() has no total limit, so the 0.3 s stall is the one limit that can end this download in
  // time.
  HttpOptions stall = HttpOptions::pack();
  stall.stallTimeout = 0.3f;
  // Both requests run at once, and the frames spent waiting for the first also move the second.
  auto b = http.download(server.url("/trickle-then-stop"), "pack", stall);
  ASSERT_TRUE(finish(a));
  ASSERT_TRUE(finish(b));
  EXPECT_EQ(a.error(), HttpError::Timeout) << a.errorText();
  EXPECT_EQ(b.error(), HttpError::Timeout) << b.errorText();
  EXPECT_FALSE(folder.exists("pack")) << "a failed download writes nothing";
  // The temporary file beside the target has to be gone as well.
  EXPECT_FALSE(fs::exists(folder.root() + "/pack.part"));
}

TEST_F(HttpTest, ProgressWithAndWithoutALengthAndDownloads) {
  // 3 MiB go out as 48 blocks of 64 KiB with 2 ms before each, so the transfer spans many frames
  // and progress can be watched on the way.
  const std::string big(3 * 1024 * 1024, 'p');
  LoopbackServer server([&](httplib::Server& s,
                            [[maybe_unused]] const std::atomic<bool>& released) {
    s.Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
      // Giving the size makes the server send a length header, which is what progress is measured
      // against.
      res.set_content_provider(big.size(), "application/zip",
                               [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                 return sink.write(big.data() + offset,
                                                   std::min<size_t>(length, 64 * 1024));
                               });
    });
    // A chunked answer carries no length. The provider has to call done() itself, or the answer
    // would never end.
    s.Get("/unsized", [&](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/zip", [&](size_t offset,
                                                              httplib::DataSink& sink) {
        if (offset >= big.size()) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return sink.write(big.data() + offset, std::min<size_t>(big.size() - offset, 64 * 1024));
      });
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such pack", "text/plain");
    });
  });
  // finish() is not used here, because progress has to be noted after each frame.
  for (const char* path : {"/sized", "/unsized"}) {
    auto r = http.download(server.url(path), "repairrumo");
    std::vector<float> seen;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r.done() && std::chrono::steady_clock::now() < until) {
      world.frame();
      seen.push_back(r.progress());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r.ok()) << path << ": " << r.errorText();
    EXPECT_EQ(r.progress(), 1.f) << path;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << path << ": never backwards";
    bool between =
        std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.f && p < 1.f; });
    // Only the answer with a length may show values strictly between 0 and 1; without one,
    // progress goes from 0 straight to 1.
    EXPECT_EQ(between, std::string(path) == "/sized") << path;
    EXPECT_EQ(folder.readAll("repairrumo"), big) << path;
    EXPECT_TRUE(r.body().empty()) << "a download keeps its bytes on disk";
    // Removed so that the second path cannot pass on the file left by the first.
    folder.remove("repairrumo");
  }

  // An error page never lands in the data folder; the old file stays.
  folder.writeAll("repairrumo", "old pack");
  auto missing = http.download(server.url("/missing"), "repairrumo");
  ASSERT_TRUE(finish(missing));
  EXPECT_EQ(missing.error(), HttpError::Status);
  EXPECT_EQ(folder.readAll("repairrumo"), "old pack");

  // Over the cap: refused, nothing written.
  HttpOptions small = HttpOptions::pack();
  // The cap is 1 MiB against a 3 MiB body. One answer announces its size in the header, the other
  // shows it only as bytes arrive, and both have to end as TooLarge.
  small.maxBytes = 1024 * 1024;
  for (const char* path : {"/sized", "/unsized"}) {
    auto r = http.download(server.url(path), "repair_common", small);
    ASSERT_TRUE(finish(r, 10)) << path;
    EXPECT_EQ(r.error(), HttpError::TooLarge) << path << ": " << r.errorText();
    EXPECT_FALSE(folder.exists("repair_common"));
    EXPECT_LT(r.progress(), 1.f);
  }
  // A name that leads out of the data folder is reported through the handle like any other
  // failure.
  auto bad = http.download(server.url("/sized"), "../escape");
  ASSERT_TRUE(finish(bad));
  EXPECT_EQ(bad.error(), HttpError::Transport);
}

TEST_F(HttpTest, CancelAndDroppedHandlesStopSilently) {
  // Atomic because the handlers of both transfers count on server threads while the test reads it.
  std::atomic<int> served{0};
  LoopbackServer server(
      [&](httplib::Server& s, [[maybe_unused]] const std::atomic<bool>& released) {
        s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
          // An endless body, 10 bytes about every 5 ms, until the server is released or the write
          // fails because the client has gone.
          res.set_chunked_content_provider("application/zip", [&](size_t, httplib::DataSink& sink) {
            ++served;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return !released && sink.write("0123456789", 10);
          });
        });
      });
  auto r = http.download(server.url("/slow"), "pack");
  {
    // The inner block is there for this handle: it is destroyed at the closing brace, and its
    // destructor cancels the request.
    auto dropped = http.get(server.url("/slow"));
    // Runs until three chunks were asked for, by both transfers together, or for 20 frames at
    // most, so that the cancelling meets transfers under way.
    for (int i = 0; i < 20 && served < 3; ++i) {
      world.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  r.cancel();
  // cancel() only sets a flag; the transfers are dropped in the frames that follow.
  for (int i = 0; i < 5; ++i) world.frame();
  // A cancelled request never becomes done, so finish() would only run into its deadline here.
  EXPECT_FALSE(r.done());
  EXPECT_EQ(http.activeCount(), 0u);
  EXPECT_FALSE(folder.exists("pack"));
  EXPECT_FALSE(fs::exists(folder.root() + "/pack.part"));
  EXPECT_EQ(world.trace().count("http_done"), 0u) << "ended silently";
}

}  // namespace
}  // namespace engine
