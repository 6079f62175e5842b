#pragma once
// The maker's older content-download manager. It downloads nothing: a request for a game with
// a base address set only clicks and looks the game up. Nothing in the app uses it; it stands
// as the maker's client has it.

#include <array>
#include <functional>
#include <string>

#include "core/service_init.h"
#include "engine/content/template.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/task/task.h"

class DownloadManager : public engine::Component, public ServiceInit {
 public:
  static constexpr int kSubjects = 6;
  static constexpr int kSlotsPerSubject = 10;
  static constexpr const char* kProgressPath = "default/Prefabs/progress";

  std::string typeName() const override { return "DownloadManager"; }

  static DownloadManager& GetInstance();
  void init() override { Init(); }
  void Init();
  void SetBaseUrl(const std::string& url) { _baseUrl = url; }
  // Without a base address, or for a slot outside the six rows of ten, answers false at once.
  void DownResource(int gameIndex, engine::SceneObject* menuObject,
                    std::function<void(bool)> complete);

  static engine::Ref<DownloadManager> instance;
  engine::TemplateRef _progressPrefab;
  std::string _baseUrl;
  std::string _target;
  std::array<std::array<engine::Ref<engine::SceneObject>, kSlotsPerSubject>, kSubjects>
      _progressArr;

 private:
  engine::Task clickAndLookUp(int subject, int gameIndex);
};
