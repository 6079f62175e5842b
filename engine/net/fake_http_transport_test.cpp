// The scripted transport: what tests of the service client and downloads rely on.
#include "engine/net/fake_http_transport.h"

#include <gtest/gtest.h>

#include "engine/files/data_folder.h"
#include "engine/net/http.h"

namespace engine {
namespace {

// The order of the members matters: http and fake refer to objects reached through world, so world
// must be built first and destroyed last. Taking fake by reference relies on the default transport
// still being in use.
class FakeHttpTest : public ::testing::Test {
 protected:
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  World world;
  Http& http = world.service<Http>();
  FakeHttpTransport& fake = *http.fake();
};

TEST_F(FakeHttpTest, RecordsRequestsAndAnswersInTheNextFrame) {
  fake.answer("http://svc:2021/rpc/mobile/advertise/show", {.body = "ok"});
  auto r = http.postForm("http://svc:2021/rpc/mobile/advertise/show",
                         {{"package", "com.trova.rumomain"}, {"home", "1"}});
  auto unknown = http.get("http://nowhere/");
  ASSERT_EQ(fake.requests().size(), 2u);
  EXPECT_EQ(fake.requests()[0].method, "POST");
  ASSERT_EQ(fake.requests()[0].fields.size(), 2u);
  EXPECT_EQ(fake.requests()[0].fields[1].name, "home");
  // start() only queues the request, so neither the scripted nor the unknown address has a result
  // before a frame runs.
  EXPECT_FALSE(r.done());
  world.frame();
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.body(), "ok");
  EXPECT_EQ(r.progress(), 1.f);
  EXPECT_TRUE(unknown.done());
  EXPECT_EQ(unknown.error(), HttpError::Transport) << "no script: an unreachable host";
}

// The requests all start at time 0 and differ in what ends them: the last chunk, a delay, a stall
// limit, a total limit, a failed connection or an error status. The frame counts below add up from
// that common start.
TEST_F(FakeHttpTest, ChunksDelaysHangsAndTimeOutsOnExactFrames) {
  fake.answer("http://c/aos/repairrumo", {.chunks = {"ab", "cd", "ef", "gh"}});
  // Without a length no share can be worked out while it runs, but the chunks must still be joined
  // in order.
  fake.answer("http://c/aos/unsized", {.chunks = {"ab", "cd"}, .withLength = false});
  fake.answer("http://c/slow", {.body = "x", .delay = 0.5});
  fake.answer("http://c/hang", {.hang = true});
  fake.answer("http://c/refused", {.failure = HttpError::Transport});
  fake.answer("http://c/gone", {.status = 404, .body = "no"});

  auto sized = http.download("http://c/aos/repairrumo", "repairrumo");
  auto unsized = http.get("http://c/aos/unsized");
  auto slow = http.get("http://c/slow");
  HttpOptions quick;
  quick.totalTimeout = 1.f;
  auto hang = http.get("http://c/hang", quick);
  HttpOptions silent = HttpOptions::pack();
  // The server never sends anything, so the silence is measured from the start of the request.
  silent.stallTimeout = 0.25f;
  auto stalled = http.download("http://c/hang", "stalled", silent);
  auto refused = http.get("http://c/refused");
  auto gone = http.download("http://c/gone", "gone");

  std::vector<float> progress;
  for (int i = 0; i < 4; ++i) {
    world.frame();
    progress.push_back(sized.progress());
  }
  // Each chunk is 2 of 8 bytes, so the first frame gives 2 / 8 = 0.25 and the fourth gives 1.
  EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f}));
  EXPECT_TRUE(sized.ok());
  EXPECT_EQ(world.service<DataFolder>().readAll("repairrumo"), "abcdefgh");
  EXPECT_TRUE(unsized.ok());
  EXPECT_EQ(unsized.body(), "abcd");
  EXPECT_EQ(refused.error(), HttpError::Transport);
  // The transfer itself succeeded here; finish() makes the error from the 404.
  EXPECT_EQ(gone.error(), HttpError::Status);
  EXPECT_EQ(gone.status(), 404);
  EXPECT_FALSE(world.service<DataFolder>().exists("gone"));

  // The loop above already ran 4 frames, and 4 + 11 = 15. The slow answer needs 0.5 s, so it must
  // still be open.
  frames(11);  // 15 frames: 0.25 s
  EXPECT_FALSE(slow.done());
  EXPECT_TRUE(stalled.done());
  EXPECT_EQ(stalled.error(), HttpError::Timeout);
  frames(15);  // 0.5 s
  EXPECT_TRUE(slow.ok());
  // 30 + 29 = 59 frames, one short of the limit, so both sides of the boundary are tested.
  frames(29);
  EXPECT_FALSE(hang.done());
  world.frame();  // 60 frames: exactly 1 s
  EXPECT_EQ(hang.error(), HttpError::Timeout);
}

TEST_F(FakeHttpTest, PicturesDecodeAndDroppedRequestsEndSilently) {
  // A 1 x 1 red PNG.
  const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
      0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
      0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
      0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  fake.answer("http://img/banner.png",
              {.body = std::string(reinterpret_cast<const char*>(png), sizeof png)});
  // Not image data: it shows that a failed decode leaves the transfer's own result untouched.
  fake.answer("http://img/broken.png", {.body = "<html>"});
  auto good = http.getPicture("http://img/banner.png");
  auto broken = http.getPicture("http://img/broken.png");
  { auto dropped = http.getPicture("http://img/banner.png"); }
  world.frame();
  ASSERT_TRUE(good.ok());
  ASSERT_TRUE(good.picture());
  EXPECT_EQ(good.picture()->width, 1);
  // The first byte of the pixel is its red part, at full strength.
  EXPECT_EQ(good.picture()->rgba[0], 255);
  EXPECT_TRUE(broken.ok()) << "the transfer worked";
  EXPECT_FALSE(broken.picture()) << "but it holds no picture";
  // Only good and broken count, although three requests were started.
  EXPECT_EQ(world.trace().count("http_done"), 2u) << "the dropped request ended silently";
}

}  // namespace
}  // namespace engine
