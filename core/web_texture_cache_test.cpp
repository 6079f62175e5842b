/*
 * Runs the cache against a fake HTTP transport inside a test world. Each test scripts answers with
 * http.answer(), asks for a picture, runs frames until the callback has been called, then checks
 * the answer, the cache's maps and the number of requests the transport saw. Answer and into()
 * record what a callback received, and png() builds real image bytes so that decoding is exercised
 * too.
 */
#include "core/web_texture_cache.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "core/util.h"
#include "engine/net/fake_http_transport.h"
#include "engine/testing/harness.h"

namespace {

constexpr const char* kBanner = "http://cdn.test/ev/banner.png";

// `context` is the string handed to stbi_write_png_to_func. Appending instead of assigning keeps
// the output whole even if it arrives in several pieces.
void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

std::string png(int w, int h) {
  // Four bytes per pixel, all of them 90: png(4, 3) fills 4 * 3 * 4 = 48 bytes, with a row stride
  // of 16.
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 90);
  std::string out;
  stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

struct Answer {
  bool usedCache = false;
  std::shared_ptr<engine::Texture> texture;
  // A count rather than a flag, so that a callback run twice would show.
  int calls = 0;
};

class WebTextureCacheTest : public ::testing::Test {
 protected:
  WebTextureCacheTest() : http(*h.world().service<engine::Http>().fake()) {}
  // The callback keeps a reference to `a`, so the Answer has to outlive the request. The tests
  // wait for the call before theirs goes out of scope.
  WebTextureCache::TextureCallback into(Answer& a) {
    return [&a](bool usedCache, std::shared_ptr<engine::Texture> t) {
      a.usedCache = usedCache;
      a.texture = std::move(t);
      ++a.calls;
    };
  }
  size_t fetches(const std::string& url) const {
    size_t n = 0;
    // The comparison adds 1 for each request to this address and 0 for the others.
    for (const auto& r : http.requests()) n += r.url == url;
    return n;
  }
  // Must stay declared before `http`: members are initialised in declaration order, and the
  // constructor takes the transport out of this harness's world.
  engine::testing::Harness h;
  engine::FakeHttpTransport& http;
};

TEST_F(WebTextureCacheTest, AnEmptyAddressAnswersNothingAtOnce) {
  WebTextureCache& cache = WebTextureCache::Instance();
  EXPECT_EQ(cache.object().name(), "WebTextureCache");
  EXPECT_TRUE(h.world().isKept(&cache.object()));
  Answer a;
  // No frame is run before the checks, so they hold only if the task gets to its callback inside
  // this call. An empty address skips both waits.
  cache.GetTexture("", into(a));
  EXPECT_EQ(a.calls, 1) << "in the same frame";
  EXPECT_TRUE(a.usedCache);
  EXPECT_EQ(a.texture, nullptr);
  EXPECT_TRUE(http.requests().empty());

  int sprites = 0;
  Util::getInstance().DownloadSprite("", [&](std::shared_ptr<engine::Sprite> s) {
    EXPECT_EQ(s, nullptr);
    ++sprites;
  });
  EXPECT_EQ(sprites, 1);
  EXPECT_TRUE(http.requests().empty());
}

TEST_F(WebTextureCacheTest, AFetchedPictureAnswersAtOnceFromTheCacheWithTheSameTexture) {
  http.answer(kBanner, {200, png(4, 3)});
  Util& util = Util::getInstance();
  std::shared_ptr<engine::Texture> first;
  int answers = 0;
  util.DownloadTexture(kBanner, [&](std::shared_ptr<engine::Texture> t) {
    first = std::move(t);
    ++answers;
  });
  EXPECT_EQ(answers, 0) << "it had to wait";
  ASSERT_TRUE(h.runUntil([&] { return answers == 1; }, 10));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 4);
  EXPECT_EQ(first->height(), 3);

  Answer again;
  WebTextureCache::Instance().GetTexture(kBanner, into(again));
  EXPECT_EQ(again.calls, 1) << "in the same frame";
  EXPECT_TRUE(again.usedCache);
  // Compares pointers: the second caller gets the same texture object, not an equal copy.
  EXPECT_EQ(again.texture, first);
  EXPECT_EQ(fetches(kBanner), 1u);

  std::shared_ptr<engine::Sprite> sprite;
  WebTextureCache::Instance().GetSprite(
      kBanner, [&](std::shared_ptr<engine::Sprite> s) { sprite = std::move(s); });
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture(), first);
  EXPECT_EQ(sprite->rect().size(), engine::Vec2(4.f, 3.f));
  EXPECT_EQ(sprite->normalizedPivot(), engine::Vec2(0.5f, 0.5f));
}

TEST_F(WebTextureCacheTest, ConcurrentRequestsShareOneDownload) {
  http.answer(kBanner, {200, png(2, 2), {}, true, 0.2});  // answers after 0.2 s
  WebTextureCache& cache = WebTextureCache::Instance();
  Answer a, b, late;
  cache.GetTexture(kBanner, into(a));
  // The first request waits one frame before it registers its download. By the third frame its
  // entry is in requestCacheDict, and the 0.2 s delay keeps it there for the second request to
  // join.
  h.frames(3);
  cache.GetTexture(kBanner, into(b));  // while the first download is under way
  ASSERT_TRUE(h.runUntil([&] { return a.calls && b.calls; }, 60));
  EXPECT_EQ(fetches(kBanner), 1u);
  EXPECT_FALSE(a.usedCache);
  EXPECT_FALSE(b.usedCache);
  ASSERT_NE(a.texture, nullptr);
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_EQ(cache.textureCacheDict.size(), 1u);
  EXPECT_TRUE(cache.requestCacheDict.empty());

  cache.GetTexture(kBanner, into(late));
  EXPECT_TRUE(late.usedCache);
  EXPECT_EQ(late.texture, a.texture);
}

// The cases fail at three different points: the 404 at request.ok(), the HTML page when no texture
// can be made of it, and the file address before a request is created.
TEST_F(WebTextureCacheTest, FailuresAnswerNothingAndAreTriedAgain) {
  struct Case {
    const char* url;
    engine::FakeHttpAnswer answer;
    const char* log;
  };
  const Case cases[] = {
      {"http://cdn.test/missing.png", {404, "no"}, "http://cdn.test/missing.png : HTTP 404"},
      {"http://cdn.test/page.png",
       {200, "<html></html>"},
       "http://cdn.test/page.png : not a picture"},
      {"file:///etc/passwd",
       {200, "x"},
       "file:///etc/passwd : only http and https addresses are fetched"},
  };
  WebTextureCache& cache = WebTextureCache::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The file address gets a prepared answer as well, so the zero fetches checked after the loop
    // come from the cache's refusal and not from a transport with nothing to say.
    http.answer(c.url, c.answer);
    Answer a;
    cache.GetTexture(c.url, into(a));
    ASSERT_TRUE(h.runUntil([&] { return a.calls == 1; }, 10));
    EXPECT_EQ(a.texture, nullptr);
    EXPECT_FALSE(a.usedCache);
    EXPECT_EQ(cache.textureCacheDict.count(c.url), 0u);
    EXPECT_GE(h.trace().count("log", {{"text", c.log}}), 1u);
  }
  EXPECT_EQ(fetches("file:///etc/passwd"), 0u);

  // The same address later, now answered: downloaded again, and kept.
  http.answer("http://cdn.test/missing.png", {200, png(1, 1)});
  Answer retry;
  cache.GetTexture("http://cdn.test/missing.png", into(retry));
  ASSERT_TRUE(h.runUntil([&] { return retry.calls == 1; }, 10));
  EXPECT_NE(retry.texture, nullptr);
  // One fetch for the 404 and one for the retry: the failure left nothing behind that could have
  // answered the second request.
  EXPECT_EQ(fetches("http://cdn.test/missing.png"), 2u);
}

}  // namespace
