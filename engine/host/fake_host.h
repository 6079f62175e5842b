#pragma once
// FakeHost: a host for tests that records every call and answers from a script: results per
// method name (or the host's own error), the permission dialog's answer and how long it stays
// open, and an "absent" mode in which the host has none of its Java classes.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/host/host_backend.h"

namespace engine {

class FakeHost : public HostBackend {
 public:
  struct Call {
    std::string target;
    std::string method;
    HostArgs args;
  };
  struct Dialog {
    bool grants = true;
    double seconds = 0.25;
  };

  HostSettings& config() { return settings_; }
  void setAbsent(bool absent) { settings_.hostObjects = !absent; }
  void answer(std::string method, HostResult result) {
    answers_[std::move(method)] = std::move(result);
  }
  void dialog(std::string permission, Dialog answer) { dialogs_[std::move(permission)] = answer; }
  void grant(std::string permission) { granted_.insert(std::move(permission)); }
  // Sends a message as the host would (an advert closed).
  void send(std::string object, std::string method, std::string text) {
    post(std::move(object), std::move(method), std::move(text));
  }

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<std::string> methods() const;
  const std::vector<std::string>& opened() const { return opened_; }
  const std::vector<std::string>& requested() const { return requested_; }

  bool hasClass(const std::string& name) override;
  HostObject staticField(const std::string& className, const std::string& field) override;
  HostResult invoke(const std::string& target, const std::string& method,
                    const HostArgs& args) override;
  bool hasPermission(const std::string& name) override { return granted_.count(name) > 0; }
  double requestPermission(const std::string& name) override;
  void answerPermission(const std::string& name) override;
  void openUrl(const std::string& url) override { opened_.push_back(url); }
  const HostSettings& settings() const override { return settings_; }

 private:
  HostSettings settings_;
  std::map<std::string, HostResult> answers_;
  std::map<std::string, Dialog> dialogs_;
  std::set<std::string> granted_;
  std::vector<Call> calls_;
  std::vector<std::string> opened_;
  std::vector<std::string> requested_;
};

}  // namespace engine
