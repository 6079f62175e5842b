#include "engine/host/host.h"

#include <cctype>

#include "engine/host/desktop_host.h"
#include "engine/host/fake_host.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

using Receivers = std::map<
    std::string,
    std::vector<std::pair<std::type_index, std::function<bool(Component&, const std::string&)>>>>;
Receivers& receivers() {
  static Receivers table;
  return table;
}

Json toJson(const HostValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  if (const HostObject* o = std::get_if<HostObject>(&v)) return o->id;
  return nullptr;
}

bool isWebAddress(const std::string& url) {
  std::string head;
  for (char c : url.substr(0, 8))
    head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (head.rfind("http://", 0) != 0 && head.rfind("https://", 0) != 0) return false;
  if (url.size() <= (head.rfind("https://", 0) == 0 ? 8u : 7u)) return false;
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;
  return true;
}

}  // namespace

Host::Host(World& world) : world_(world) {
  setBackend(std::make_unique<DesktopHost>());
  world.addPhaseHook(Phase::Begin, [this] { deliver(); });
}

Host::~Host() = default;

void Host::setBackend(std::unique_ptr<HostBackend> backend) {
  if (!backend) return;
  backend_ = std::move(backend);
  backend_->setPost([this](std::string object, std::string method, std::string text) {
    post(std::move(object), std::move(method), std::move(text));
  });
}

FakeHost* Host::fake() {
  return dynamic_cast<FakeHost*>(backend_.get());
}

void Host::addReceiver(const std::string& method, std::type_index type, Receiver receiver) {
  auto& list = receivers()[method];
  for (auto& entry : list)
    if (entry.first == type) {
      entry.second = std::move(receiver);
      return;
    }
  list.emplace_back(type, std::move(receiver));
}

// --- the Java bridge ----------------------------------------------------------------------

HostClass Host::findClass(std::string_view name) {
  std::string n(name);
  return backend_->hasClass(n) ? HostClass{n} : HostClass{};
}

HostObject Host::getStaticObject(const HostClass& cls, std::string_view field) {
  if (!cls) return {};
  return backend_->staticField(cls.name, std::string(field));
}

HostResult Host::invoke(const std::string& target, std::string_view method, HostArgs args) {
  Json traced = Json::array();
  for (const auto& a : args) traced.push_back(toJson(a));
  world_.trace().add("host", {{"call", std::string(method)}, {"args", traced}});
  HostResult result = backend_->invoke(target, std::string(method), args);
  if (!result.error.empty())
    log("host call " + std::string(method) + " failed: " + sanitizeLogText(result.error));
  return result;
}

HostObject Host::callStaticObject(const HostClass& cls, std::string_view method, HostArgs args) {
  if (!cls) return {};
  HostResult r = invoke(cls.name, method, std::move(args));
  const HostObject* o = std::get_if<HostObject>(&r.value);
  return o ? *o : HostObject{};
}

void Host::call(const HostObject& object, std::string_view method, HostArgs args) {
  if (object) invoke(object.id, method, std::move(args));
}

int Host::callInt(const HostObject& object, std::string_view method, HostArgs args) {
  if (!object) return 0;
  HostResult r = invoke(object.id, method, std::move(args));
  const int* v = std::get_if<int>(&r.value);
  return v ? *v : 0;
}

bool Host::callBool(const HostObject& object, std::string_view method, HostArgs args) {
  if (!object) return false;
  HostResult r = invoke(object.id, method, std::move(args));
  const bool* v = std::get_if<bool>(&r.value);
  return v ? *v : false;
}

std::string Host::callString(const HostObject& object, std::string_view method, HostArgs args) {
  if (!object) return {};
  HostResult r = invoke(object.id, method, std::move(args));
  const std::string* v = std::get_if<std::string>(&r.value);
  return v ? *v : std::string();
}

HostObject Host::callObject(const HostObject& object, std::string_view method, HostArgs args) {
  if (!object) return {};
  HostResult r = invoke(object.id, method, std::move(args));
  const HostObject* v = std::get_if<HostObject>(&r.value);
  return v ? *v : HostObject{};
}

// --- messages -----------------------------------------------------------------------------

void Host::post(std::string objectName, std::string method, std::string text) {
  messages_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void Host::deliver() {
  const double now = world_.time().unscaledTime();
  std::erase_if(dialogs_, [&](const Dialog& d) {
    if (now + kTimeEpsilon < d.answerAt) return false;
    backend_->answerPermission(d.permission);
    world_.service<Input>().setFocus(true);
    return true;
  });

  // Messages posted while these are delivered wait for the next frame.
  auto pending = std::move(messages_);
  messages_.clear();
  for (const auto& m : pending) {
    SceneObject* target = world_.findObject(m.object);
    bool delivered = false;
    auto it = receivers().find(m.method);
    if (target && it != receivers().end()) {
      Ref<SceneObject> alive(target);
      for (Component* c : target->components()) {
        if (!alive) break;
        Ref<Component> component(c);
        for (auto& [type, receiver] : it->second)
          if (component && receiver(*c, m.text)) delivered = true;
      }
    }
    if (!delivered)
      log("host message " + sanitizeLogText(m.method) + " for " + sanitizeLogText(m.object) +
          " dropped: no receiver");
  }
}

// --- permissions, pages, quit ----------------------------------------------------------------

bool Host::hasPermission(const std::string& name) {
  return backend_->hasPermission(name);
}

void Host::requestPermission(const std::string& name) {
  world_.trace().add("host", {{"call", "requestPermission"}, {"args", Json::array({name})}});
  double seconds = backend_->requestPermission(name);
  world_.service<Input>().setFocus(false);
  dialogs_.push_back({name, world_.time().unscaledTime() + std::max(0.0, seconds)});
}

bool Host::openUrl(const std::string& url) {
  world_.trace().add("host", {{"call", "openURL"}, {"args", Json::array({url})}});
  if (!isWebAddress(url)) {
    log("refused to open " + sanitizeLogText(url) + ": only http and https addresses open");
    return false;
  }
  backend_->openUrl(url);
  return true;
}

void Host::quit() {
  world_.trace().add("host", {{"call", "quit"}, {"args", Json::array()}});
  quitRequested_ = true;
}

}  // namespace engine
