#pragma once
// HostBackend: the device layer under the app: on a phone, the Android activity and the two
// Java singletons reached through the Java bridge; here, the desktop or a recording fake.
// Calls go by class, object and method name with text, int and bool values, as the bridge's do.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A Java object the host handed out (an activity, a singleton); empty is none.
struct HostObject {
  std::string id;
  explicit operator bool() const { return !id.empty(); }
  bool operator==(const HostObject&) const = default;
};

using HostValue = std::variant<std::monostate, bool, int, std::string, HostObject>;
using HostArgs = std::vector<HostValue>;

// What a host call came back with: a value, or the error the host raised.
struct HostResult {
  HostValue value{};
  std::string error{};  // empty: no error
  static HostResult fail(std::string why) { return {{}, std::move(why)}; }
};

// Device facts and the desktop's stand-ins for the host's pages.
struct HostSettings {
  std::string applicationId = "com.trova.rumomain";
  int versionCode = 1;  // the installed version, compared with the server's newest
  std::string versionName = "1.0";
  int apiLevel = 33;
  std::string language = "korean";  // the system language's English name, lower case
  std::string country = "KR";
  bool wifi = true;
  bool hostObjects = true;  // false: the host's Java classes are absent
  // Where the desktop opens a store page: this plus the store id; empty records only.
  std::string storePage;
  std::string companyPage;
  std::string channelPage;  // plus the channel name
};

class HostBackend {
 public:
  using Post = std::function<void(std::string object, std::string method, std::string text)>;
  virtual ~HostBackend() = default;

  virtual bool hasClass(const std::string& name) = 0;
  virtual HostObject staticField(const std::string& className, const std::string& field) = 0;
  // `target` is a class name (a static method) or an object's id.
  virtual HostResult invoke(const std::string& target, const std::string& method,
                            const HostArgs& args) = 0;

  virtual bool hasPermission(const std::string& name) = 0;
  // The system dialog opens; the answer comes after the seconds returned.
  virtual double requestPermission(const std::string& name) = 0;
  virtual void answerPermission(const std::string& name) = 0;

  // Only ever given an http or https address.
  virtual void openUrl(const std::string& url) = 0;
  virtual const HostSettings& settings() const = 0;

  // Messages back to a named object of the scene (the adverts' callbacks).
  void setPost(Post post) { post_ = std::move(post); }

 protected:
  void post(std::string object, std::string method, std::string text) {
    if (post_) post_(std::move(object), std::move(method), std::move(text));
  }

 private:
  Post post_;
};

}  // namespace engine
