#pragma once
// Host: the world's door to the device layer (HostBackend): calls into the host's Java classes
// by name, messages from the host to named objects, runtime permissions, device facts, opening
// a web address and quitting. Every host call is traced as "host" (call, args) under the host
// method it stands for. A missing class or object answers the "without the object" value, and
// an error raised by the host is logged and answered the same way; nothing crosses back.
//
//   auto& host = world.service<Host>();
//   HostObject util = host.callStaticObject(host.findClass("com.trova.rumomain.Util"),
//                                           "getInstance");
//   int version = host.callInt(util, "getVersion");  // 0 without the object

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/host/host_backend.h"
#include "engine/scene/world.h"

namespace engine {

class FakeHost;

// A host class found by name; empty when the host lacks it.
struct HostClass {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
};

class Host : public Service {
 public:
  explicit Host(World& world);
  ~Host() override;

  // The desktop host, recording only, stands until the program or a test sets another.
  void setBackend(std::unique_ptr<HostBackend> backend);
  HostBackend& backend() { return *backend_; }
  // The fake in use, or none.
  FakeHost* fake();

  // --- the Java bridge --------------------------------------------------------------------
  HostClass findClass(std::string_view name);
  HostObject getStaticObject(const HostClass& cls, std::string_view field);
  HostObject callStaticObject(const HostClass& cls, std::string_view method, HostArgs args = {});
  void call(const HostObject& object, std::string_view method, HostArgs args = {});
  int callInt(const HostObject& object, std::string_view method, HostArgs args = {});
  // For a caller that must tell an unknown value from 0 or "": the answer when it is a T; none
  // when the object is missing, the host raised an error or it answered another type.
  template <class T>
  std::optional<T> tryCall(const HostObject& object, std::string_view method, HostArgs args = {}) {
    if (!object) return std::nullopt;
    HostResult r = invoke(object.id, method, std::move(args));
    const T* v = std::get_if<T>(&r.value);
    return v ? std::optional<T>(*v) : std::nullopt;
  }
  bool callBool(const HostObject& object, std::string_view method, HostArgs args = {});
  std::string callString(const HostObject& object, std::string_view method, HostArgs args = {});
  HostObject callObject(const HostObject& object, std::string_view method, HostArgs args = {});

  // --- messages from the host --------------------------------------------------------------
  // Queued and delivered at the start of the next frame to the first active object of that
  // name, to each of its components whose type registered the method; otherwise dropped.
  void post(std::string objectName, std::string method, std::string text);
  template <class T>
  static void registerMessage(const std::string& method, void (T::*handler)(const std::string&)) {
    addReceiver(method, typeid(T), [handler](Component& c, const std::string& text) {
      auto* t = dynamic_cast<T*>(&c);
      if (t) (t->*handler)(text);
      return t != nullptr;
    });
  }
  template <class T>
  static void registerMessage(const std::string& method, void (T::*handler)()) {
    addReceiver(method, typeid(T), [handler](Component& c, const std::string&) {
      auto* t = dynamic_cast<T*>(&c);
      if (t) (t->*handler)();
      return t != nullptr;
    });
  }

  // --- permissions ------------------------------------------------------------------------
  bool hasPermission(const std::string& name);
  // The system dialog: the app loses the input focus now and regains it once answered.
  void requestPermission(const std::string& name);

  // --- device facts and the app's own calls ------------------------------------------------
  const std::string& systemLanguage() const { return backend_->settings().language; }
  bool systemLanguageIsKorean() const { return systemLanguage() == "korean"; }
  const std::string& applicationId() const { return backend_->settings().applicationId; }
  // In the device's browser; only http and https addresses, anything else is refused.
  bool openUrl(const std::string& url);
  // The app ends after the current frame.
  void quit();
  bool quitRequested() const { return quitRequested_; }

 private:
  using Receiver = std::function<bool(Component&, const std::string&)>;
  static void addReceiver(const std::string& method, std::type_index type, Receiver receiver);
  HostResult invoke(const std::string& target, std::string_view method, HostArgs args);
  void deliver();

  World& world_;
  std::unique_ptr<HostBackend> backend_;
  struct Message {
    std::string object, method, text;
  };
  std::deque<Message> messages_;
  struct Dialog {
    std::string permission;
    double answerAt;
  };
  std::vector<Dialog> dialogs_;
  bool quitRequested_ = false;
};

}  // namespace engine
