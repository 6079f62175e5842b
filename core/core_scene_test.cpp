// A small headless scene of the app core: music and effects play, an alert, a progress bar and
// a sparkle show; the trace tells what happened and core_scene.png shows it to a person.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/bling_bling.h"
#include "core/core_test_scene.h"
#include "core/my_alert.h"
#include "core/my_progress.h"
#include "core/my_string.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/image/image_decoder.h"
#include "engine/render/renderer.h"

namespace {

// Starts everything first, lets a quarter of a second pass once, then checks the trace and the
// drawn picture. The false turns fixed text metrics off, because this scene is drawn to be looked
// at.
TEST(CoreSceneTest, PlaysShowsAndTracesWhatItDid) {
  CoreTestScene s(false);
  auto& world = s.h.world();
  Util& util = Util::getInstance();
  SoundManager& sound = SoundManager::getInstance();

  // The game's panel: design units, origin bottom-left, as the host lays it out.
  engine::SceneObject* stage = world.createObject("stage");
  // Half of 1024 x 614, negated: design point (0, 0) falls on the lower left corner of a view
  // centred on the world origin, and the sky's (512, 307) comes back to the origin.
  stage->setPosition(engine::Vec2{-512.f, -307.f});
  engine::SceneObject* sky = world.createObject("sky", stage);
  sky->setLocalPosition(engine::Vec2{512.f, 307.f});
  ASSERT_TRUE(util.layerSprite);
  engine::Vec2 layer = util.layerSprite->unitSize();
  // Dividing by the sprite's own unit size makes the sky 2048 x 1228 units whatever the texture
  // measures, twice the design size in both directions.
  sky->setLocalScale(engine::Vec3{2048.f / layer.x, 1228.f / layer.y, 1.f});  // edges off screen
  auto* skyRenderer = sky->addComponent<engine::SpriteRenderer>();
  skyRenderer->sprite = util.layerSprite;
  skyRenderer->color = {0.55f, 0.78f, 0.95f, 1.f};
  skyRenderer->sortingOrder = -100;

  sound.playBackground("Sound/bgm/bgm_main");
  int jump = sound.playEffect("Sound/snd_jump");

  auto progressPrefab = world.service<engine::Content>().loadTemplate("default/Prefabs/progress");
  ASSERT_TRUE(progressPrefab);
  engine::InstantiateOptions at;
  at.localPosition = engine::Vec3{250.f, 80.f, 0.f};
  engine::SceneObject* progress = engine::instantiate(*progressPrefab, stage, at);
  auto* bar = progress->find("progress")->getComponent<MyProgress>();
  // The fill takes 0.2 s, so it has ended by the check after 0.25 s.
  bar->progressTo(60.f, 0.2f);

  auto* bling = world.createObject("bling", stage)->addComponent<BlingBling>();
  bling->playBlingBling({800.f, 450.f}, {300.f, 200.f}, 1, 1000, 1.3f, 0.f, 1.f);

  ASSERT_TRUE(util.alertPrefab);
  auto* alert = engine::instantiate(*util.alertPrefab, s.panel)->getComponent<MyAlert>();
  alert->setAlert(MyString::MSG_Finish, MyString::Yes, MyString::No);

  s.h.seconds(0.25);  // the bar filled, the twinkles lighting up
  EXPECT_NEAR(bar->getPercentage(), 60.f, 1e-3f);

  auto& trace = s.h.trace();
  EXPECT_EQ(trace.count("bgm", {{"clip", "bgm_main"}, {"volume", 0.7f}}), 1u);
  EXPECT_EQ(trace.count("sound", {{"clip", "snd_jump"}}), 1u);
  EXPECT_EQ(jump, 0);
  EXPECT_EQ(trace.count("sound", {{"clip", "twinkle_1"}}), 1u);
  EXPECT_EQ(trace.count("alert",
                        {{"text", "정말 종료하시겠습니까?"}, {"left", "네"}, {"right", "아니오"}}),
            1u);

  auto& renderer = world.service<engine::Renderer>();
  const engine::FrameBuffer& picture = renderer.drawNow();
  ASSERT_EQ(picture.width, 1024);
  ASSERT_EQ(picture.height, 614);
  // The sky's blue of 0.95 at half brightness is 0.475; the tolerance of 0.05 tells it from an
  // undimmed sky.
  engine::Color corner = picture.pixel(5, 5);
  EXPECT_NEAR(corner.b, 0.95f * 0.5f, 0.05f) << "the sky, under the alert's dimming";
  // Column 312 lies 200 pixels left of the centre. The sky's red is 0.55 even without dimming, so
  // a value above 0.9 must come from the box.
  engine::Color box = picture.pixel(512 - 200, 307);
  EXPECT_GT(box.r, 0.9f) << "the alert's box at the centre";

  std::string path = (std::filesystem::current_path() / "core_scene.png").string();
  ASSERT_TRUE(renderer.screenshot(path));
  // Reading the file back and decoding it shows that a complete PNG reached the disk, beyond the
  // success that screenshot reports.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto png = engine::ImageDecoder::decode(bytes.str());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 1024);
  ::testing::Test::RecordProperty("screenshot", path);
}

}  // namespace
