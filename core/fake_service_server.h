#pragma once
// A stand-in for the maker's service server on loopback, for tests: it answers each path from
// a script (status, body, a delay, or a hang until the server stops) and records every request
// in arrival order with its form fields in the order sent. It listens on a free port of
// 127.0.0.1 from construction to destruction.
//
//   FakeServiceServer server;
//   server.answer("/rpc/mobile/other/main/init/v2/", {200, R"({"time":1,...})"});
//   trova.REAL_SERVER = server.baseUrl();

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

class FakeServiceServer {
 public:
  struct Answer {
    int status = 200;
    std::string body{};
    std::string contentType = "application/json";
    double delaySeconds = 0;  // real seconds before the answer
    bool hang = false;        // never answers while the server runs
  };
  struct Request {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> fields;  // decoded, in the order sent
    std::string body;
  };

  FakeServiceServer();
  ~FakeServiceServer();
  FakeServiceServer(const FakeServiceServer&) = delete;
  FakeServiceServer& operator=(const FakeServiceServer&) = delete;

  // "http://127.0.0.1:<port>", no trailing slash.
  std::string baseUrl() const;
  // Unscripted paths answer 404.
  void answer(const std::string& path, Answer answer);
  std::vector<Request> requests() const;
  size_t requestCount() const;

  // Decodes an application/x-www-form-urlencoded body, keeping the order.
  static std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body);

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::map<std::string, Answer> answers_;
  std::vector<Request> requests_;
};
