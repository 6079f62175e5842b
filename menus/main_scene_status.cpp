// What the main menu does with the service server's answer: the event banners of the first
// answer one after another, then the screen, the notice popup, the update alert or the
// service-check alert.

#include <string>

#include "core/android_manager.h"
#include "core/my_alert.h"
#include "core/my_button.h"
#include "core/my_string.h"
#include "core/util.h"
#include "engine/content/instantiate.h"
#include "engine/host/host.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tweens.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "menus/main_scene.h"

using Trova::TrovaSystem;
using EStatus = Trova::Network::EStatus;

namespace {

// Does nothing when the object or its Text is missing, so a popup template may leave a label out.
void setText(engine::SceneObject* object, const std::string& text) {
  if (auto* label = object ? object->getComponent<engine::ui::Text>() : nullptr) label->text = text;
}

// Addresses in banners come from the server: only a well-formed web address opens.
void openLink(const std::string& url) {
  if (!AndroidManager::isWebLink(url)) {
    // The address is server text, so it is sanitized before it reaches the log.
    engine::log("event link ignored: not an http or https address: " +
                engine::sanitizeLogText(url));
    return;
  }
  engine::World::current().service<engine::Host>().openUrl(url);
}

// A null root, an unknown path and a missing component all give null, so callers need a single
// check.
template <class T>
T* componentAt(engine::SceneObject* root, const char* path) {
  engine::SceneObject* object = root ? root->find(path) : nullptr;
  return object ? object->getComponent<T>() : nullptr;
}

void destroy(engine::SceneObject* object) {
  if (object) engine::World::current().destroy(object);
}

}  // namespace

// The answer is handled in a task, not in the callback itself, because showing the banners can
// take many frames.
void MainScene::RequestTrovaService() {
  TrovaSystem::instance().GetSystemInfo([self = engine::Ref<MainScene>(this)](EStatus status) {
    // The client outlives the menu: an answer that comes after the scene went finds nobody.
    if (MainScene* menu = self.get())
      engine::startTask(menu, menu->CTrovaService(status), "CTrovaService");
  });
}

// The order matters: a failure leaves early, banners come before whatever the status brings, and
// isFirst is cleared last so that it still holds while the banners are chosen.
engine::Task MainScene::CTrovaService(EStatus status) {
  if (status == EStatus::Fail) {
    // isFirst stays set: the first answer that comes through still brings its notices.
    BuildScreen();
    co_return;
  }

  // An update ends the app with its alert, so banners before it would only delay that.
  if (TrovaSystem::instance().isFirst && status != EStatus::Update) {
    // A copy: the banners are those of this answer, whatever the client holds meanwhile.
    const std::vector<TrovaSystem::EventInfo> events = TrovaSystem::instance().eventInfoList;
    for (const auto& event : events) {
      // One flag per banner, shared with both button handlers; whichever is tapped sets it and
      // lets the loop go on to the next event.
      auto closed = std::make_shared<bool>(false);
      ShowEventBanner(event, closed);
      // By reference: GCC 12 destroys an owning capture of a lambda made inside a co_await
      // twice; the frame keeps `closed` alive for as long as the wait.
      co_await engine::until([&closed] { return *closed; });
    }
  }

  switch (status) {
    case EStatus::Success:
      BuildScreen();
      break;
    // No BuildScreen here: the popup's buttons call it, so the screen comes only after the popup
    // is answered.
    case EStatus::Popup:
      engine::log("Trova.Network.EStatus.Popup");
      ShowNoticePopup();
      break;
    case EStatus::Review:
      engine::log("Trova.Network.EStatus.Review");
      break;
    case EStatus::Update:
      engine::log("Trova.Network.EStatus.Update");
      ShowQuitAlert(MyString::MSG_Update, [this] {
        AndroidManager::GetInstance().ShowAppPage(world().service<engine::Host>().applicationId());
      });
      break;
    case EStatus::Pause:
      engine::log("Trova.Network.EStatus.Pause");
      // A paused service builds no screen; without a word the child would face a dead menu.
      ShowQuitAlert(MyString::MSG_Server_Check, nullptr);
      break;
    // A status without a case of its own still gets the normal screen.
    default:
      BuildScreen();
      break;
  }
  // Reached by every status but Fail. ShowNoticePopup and ShowQuitAlert return at once, so this
  // runs while their windows are still open.
  TrovaSystem::instance().isFirst = false;
}

// Returns at once; the popup opens when the picture arrives, and the caller waits on `closed`
// instead.
void MainScene::ShowEventBanner(const TrovaSystem::EventInfo& event, std::shared_ptr<bool> closed) {
  Util::getInstance().DownloadTexture(
      event.img_url, [self = engine::Ref<MainScene>(this), event,
                      closed](std::shared_ptr<engine::Texture> picture) {
        MainScene* menu = self.get();
        // The download may end after the scene is gone, and then there is no panel to open a popup
        // on.
        if (!menu) return;
        TrovaSystem::instance().SetEventLog(event.event_name, "show");
        menu->OpenPopup(
            std::move(picture), "", event.btn_text,
            [event, closed](engine::SceneObject* popup) {
              // Logs the click and opens the link before the popup goes; the flag is set last
              // because it releases the next banner.
              TrovaSystem::instance().SetEventLog(event.event_name, "click");
              openLink(event.event_link);
              destroy(popup);
              *closed = true;
            },
            [closed](engine::SceneObject* popup) {
              // Closing logs nothing, so a closed banner leaves a "show" entry without a "click".
              destroy(popup);
              *closed = true;
            });
      });
  TrovaSystem& trova = TrovaSystem::instance();
  // Stamped when the banner is asked for, without waiting for its picture, under a key of its own
  // for each event and in device time.
  world().service<engine::Prefs>().set(
      std::string(TrovaSystem::AFFILIATE_LAST_SHOW_TIME) + event.tbl_key,
      std::to_string(trova.deviceNowMillis()));
}

void MainScene::ShowNoticePopup() {
  TrovaSystem& trova = TrovaSystem::instance();
  trova.SetLog(Trova::Log::Type::Show, Trova::Log::Kind::Popup, trova.popupInfo.action);
  auto self = engine::Ref<MainScene>(this);
  // Both buttons end in BuildScreen, since CTrovaService left the screen to this popup.
  OpenPopup(
      trova.GetTxture(TrovaSystem::ETextureKind::Popup), trova.popupInfo.text, kGoStore,
      [self](engine::SceneObject* popup) {
        TrovaSystem& t = TrovaSystem::instance();
        AndroidManager::GetInstance().ShowAppPage(t.popupInfo.action);
        t.SetLog(Trova::Log::Type::Click, Trova::Log::Kind::Popup, t.popupInfo.action);
        destroy(popup);
        // The menu may be gone by the time of the tap, so it is held by a Ref and checked.
        if (self) self->BuildScreen();
      },
      [self](engine::SceneObject* popup) {
        destroy(popup);
        if (self) self->BuildScreen();
      });
  // Uses the server's time from the status answer, unlike the banners, which are stamped with the
  // device clock.
  world().service<engine::Prefs>().set(TrovaSystem::POPUP_TIME_KEY,
                                       std::to_string(trova.statusInfo.serverTime));
}

// Shared by the event banners and the notice popup. The buttons get their actions only when the
// grow animation has ended; the actions themselves must destroy the popup, as nothing here does.
engine::SceneObject* MainScene::OpenPopup(std::shared_ptr<engine::Texture> picture,
                                          const std::string& title, const std::string& confirm,
                                          PopupAction onGo, PopupAction onClose) {
  Util& util = Util::getInstance();
  engine::SceneObject* parent = topPanel("");
  if (!util.popupPrefab || !parent) {
    engine::log("MainScene: no popup template or no top panel");
    return nullptr;
  }
  engine::SceneObject* popup = engine::instantiate(
      *util.popupPrefab, parent,
      {.localPosition = engine::Vec3{0.f, 0.f, 0.f}, .localScale = engine::Vec3{1.f, 1.f, 1.f}});
  engine::SceneObject* layer = popup->findChild("Layer");
  if (!layer) {
    engine::log("MainScene: the popup template has no Layer");
    return popup;
  }
  if (auto* bg = componentAt<engine::ui::RawImage>(layer, "bg")) {
    bg->texture = picture;
    // Without a picture there is no native size to take, so the template's own size stays.
    if (picture) bg->setNativeSize();
  }
  setText(layer->findChild("title"), title);
  setText(layer->find("gobtn/confirm"), confirm);

  layer->setLocalScale(engine::Vec3{kPopupStartScale, kPopupStartScale, 1.f});
  engine::Ref<engine::SceneObject> popupRef = popup;
  // The popup may be destroyed while it grows, so the end of the animation looks it up again
  // through popupRef before touching its buttons.
  engine::scaleTo(layer, engine::Vec2{1.f, 1.f}, kPopupGrowSeconds)
      .setEase(engine::Ease::OutBack)
      .onComplete([this, popupRef, onGo = std::move(onGo), onClose = std::move(onClose)] {
        engine::SceneObject* at = popupRef.get();
        if (!at) return;
        auto* go = componentAt<MyButton>(at, "Layer/gobtn");
        auto* close = componentAt<MyButton>(at, "Layer/close");
        if (go) {
          go->setEnabled(true);
          go->onClick.add(this, [popupRef, onGo] {
            // The first tap destroys the popup, and a later call then finds popupRef empty and
            // does nothing.
            if (popupRef && onGo) onGo(popupRef.get());
          });
        }
        if (close) {
          close->setEnabled(true);
          close->clickSound = MyButton::ClickSound::NONE;
          close->onClick.add(this, [popupRef, onClose] {
            if (popupRef && onClose) onClose(popupRef.get());
          });
        }
      })
      .setOwner(this);
  return popup;
}

// beforeQuit may be null, as it is for the service check; then the answer just quits.
void MainScene::ShowQuitAlert(const char* message, std::function<void()> beforeQuit) {
  Util& util = Util::getInstance();
  engine::SceneObject* parent = topPanel("");
  if (!util.alertPrefab || !parent) {
    engine::log("MainScene: no alert template or no top panel");
    return;
  }
  engine::SceneObject* alert = engine::instantiate(*util.alertPrefab, parent);
  auto* box = alert->getComponent<MyAlert>();
  if (!box) {
    engine::log("MainScene: the alert template has no MyAlert");
    return;
  }
  box->setAlert(message, MyString::Confirm, "");
  // The index of the pressed button is ignored, so any answer ends the app. beforeQuit runs first
  // because the store page has to be asked for before quit.
  box->alertEvent.add(this, [this, beforeQuit = std::move(beforeQuit)](int) {
    if (beforeQuit) beforeQuit();
    world().service<engine::Host>().quit();
  });
}
