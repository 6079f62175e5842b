#include "engine/render/software_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

inline uint32_t div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

inline uint8_t unitToByte(float v) {
  if (!(v > 0.f)) return 0;
  if (v >= 1.f) return 255;
  return static_cast<uint8_t>(v * 255.f + 0.5f);
}

struct Source {
  const uint8_t* pixels;
  int width, height;
};

constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// One command's state while its pixels are written.
struct Painter {
  uint8_t* rgba;
  uint8_t* stencil;
  int width;
  uint32_t tint[4];
  bool plainTint;  // white, opaque: texels are copied as they are
  StencilMode mode;
  uint8_t ref;

  inline void put(int x, int y, const uint8_t* texel) const {
    size_t at = static_cast<size_t>(y) * width + x;
    if (mode == StencilMode::DrawInMask && stencil[at] != ref) return;
    if (mode == StencilMode::Mask && texel[3] != 0) stencil[at] = ref;
    uint8_t* d = rgba + at * 4;
    if (plainTint) {
      uint32_t a = texel[3];
      if (a == 255) {
        std::memcpy(d, texel, 4);
        return;
      }
      if (a == 0) return;
      uint32_t ia = 255 - a;
      d[0] = static_cast<uint8_t>(div255(texel[0] * a + d[0] * ia));
      d[1] = static_cast<uint8_t>(div255(texel[1] * a + d[1] * ia));
      d[2] = static_cast<uint8_t>(div255(texel[2] * a + d[2] * ia));
      d[3] = static_cast<uint8_t>(a + div255(d[3] * ia));
      return;
    }
    uint32_t a = div255(texel[3] * tint[3]);
    if (a == 0) return;
    uint32_t r = div255(texel[0] * tint[0]), g = div255(texel[1] * tint[1]),
             b = div255(texel[2] * tint[2]);
    if (a == 255) {
      d[0] = static_cast<uint8_t>(r), d[1] = static_cast<uint8_t>(g);
      d[2] = static_cast<uint8_t>(b), d[3] = 255;
      return;
    }
    uint32_t ia = 255 - a;
    d[0] = static_cast<uint8_t>(div255(r * a + d[0] * ia));
    d[1] = static_cast<uint8_t>(div255(g * a + d[1] * ia));
    d[2] = static_cast<uint8_t>(div255(b * a + d[2] * ia));
    d[3] = static_cast<uint8_t>(a + div255(d[3] * ia));
  }
};

inline int texelIndex(float t, int size) {
  int i = static_cast<int>(std::floor(t * static_cast<float>(size)));
  return std::clamp(i, 0, size - 1);
}

// The first pixel whose centre is at or after `edge`.
inline int firstPixel(float edge) {
  return static_cast<int>(std::ceil(edge - 0.5f));
}

bool near(float a, float b) {
  return std::fabs(a - b) < 1e-3f;
}

// An unrotated quad (its first edge horizontal, its second vertical): texture coordinates
// then depend on x alone and y alone, so a row is a run of precomputed columns.
bool drawAlignedQuad(const Painter& p, const Source& src, const Vec2 s[4], const Vec2 uv[4],
                     int targetW, int targetH, std::vector<int>& columns) {
  if (!(near(s[0].y, s[1].y) && near(s[1].x, s[2].x) && near(s[2].y, s[3].y) &&
        near(s[3].x, s[0].x)))
    return false;
  float xa = s[0].x, xb = s[1].x, ya = s[1].y, yb = s[2].y;
  if (near(xa, xb) || near(ya, yb)) return true;  // nothing to cover
  int x0 = std::max(firstPixel(std::min(xa, xb)), 0);
  int x1 = std::min(firstPixel(std::max(xa, xb)), targetW);
  int y0 = std::max(firstPixel(std::min(ya, yb)), 0);
  int y1 = std::min(firstPixel(std::max(ya, yb)), targetH);
  if (x0 >= x1 || y0 >= y1) return true;
  columns.resize(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    float t = (static_cast<float>(x) + 0.5f - xa) / (xb - xa);
    columns[x - x0] = texelIndex(uv[0].x + t * (uv[1].x - uv[0].x), src.width) * 4;
  }
  for (int y = y0; y < y1; ++y) {
    float t = (static_cast<float>(y) + 0.5f - ya) / (yb - ya);
    int row = texelIndex(uv[1].y + t * (uv[2].y - uv[1].y), src.height);
    const uint8_t* texRow = src.pixels + static_cast<size_t>(row) * src.width * 4;
    for (int x = x0; x < x1; ++x) p.put(x, y, texRow + columns[x - x0]);
  }
  return true;
}

void drawTriangle(const Painter& p, const Source& src, Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub,
                  Vec2 uc, int targetW, int targetH) {
  float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (std::fabs(area) < 1e-8f) return;
  if (area < 0.f) {  // one winding for the edge tests
    std::swap(b, c);
    std::swap(ub, uc);
    area = -area;
  }
  int x0 = std::max(firstPixel(std::min({a.x, b.x, c.x})), 0);
  int x1 = std::min(firstPixel(std::max({a.x, b.x, c.x})), targetW);
  int y0 = std::max(firstPixel(std::min({a.y, b.y, c.y})), 0);
  int y1 = std::min(firstPixel(std::max({a.y, b.y, c.y})), targetH);
  if (x0 >= x1 || y0 >= y1) return;
  float inv = 1.f / area;
  // Edge function of the edge from u to v at point q; a top-left rule keeps shared edges
  // from being covered twice.
  auto edge = [](Vec2 u, Vec2 v, Vec2 q) {
    return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x);
  };
  auto owns = [](Vec2 u, Vec2 v) { return (v.y < u.y) || (v.y == u.y && v.x > u.x); };
  bool ownBC = owns(b, c), ownCA = owns(c, a), ownAB = owns(a, b);
  for (int y = y0; y < y1; ++y) {
    float qy = static_cast<float>(y) + 0.5f;
    for (int x = x0; x < x1; ++x) {
      Vec2 q{static_cast<float>(x) + 0.5f, qy};
      float w0 = edge(b, c, q), w1 = edge(c, a, q), w2 = edge(a, b, q);
      if (w0 < 0.f || w1 < 0.f || w2 < 0.f) continue;
      if ((w0 == 0.f && !ownBC) || (w1 == 0.f && !ownCA) || (w2 == 0.f && !ownAB)) continue;
      w0 *= inv, w1 *= inv, w2 *= inv;
      float u = ua.x * w0 + ub.x * w1 + uc.x * w2;
      float v = ua.y * w0 + ub.y * w1 + uc.y * w2;
      int tx = texelIndex(u, src.width), ty = texelIndex(v, src.height);
      p.put(x, y, src.pixels + (static_cast<size_t>(ty) * src.width + tx) * 4);
    }
  }
}

}  // namespace

void SoftwareRasterizer::draw(const DrawList& list, const ScreenView& view, FrameBuffer& target) {
  const int W = target.width, H = target.height;
  if (W <= 0 || H <= 0) return;
  bool masks = false;
  for (const auto& c : list.commands())
    if (c.material && c.material->stencil() != StencilMode::None) masks = true;
  if (masks) std::fill(target.stencil.begin(), target.stencil.end(), 0);

  const auto& vertices = list.vertices();
  const auto& indices = list.indices();
  const float k = view.pixelsPerUnit;
  auto toScreen = [&](Vec2 w) {
    // Rows of the frame buffer run from the top.
    return Vec2{(w.x - view.cameraPosition.x) * k + W * 0.5f,
                H * 0.5f - (w.y - view.cameraPosition.y) * k};
  };
  std::vector<int> columns;
  for (const auto& c : list.commands()) {
    Painter p;
    p.rgba = target.rgba.data();
    p.stencil = target.stencil.data();
    p.width = W;
    p.tint[0] = unitToByte(c.color.r);
    p.tint[1] = unitToByte(c.color.g);
    p.tint[2] = unitToByte(c.color.b);
    p.tint[3] = unitToByte(c.color.a);
    if (p.tint[3] == 0 && !(c.material && c.material->stencil() == StencilMode::Mask)) continue;
    p.plainTint = p.tint[0] == 255 && p.tint[1] == 255 && p.tint[2] == 255 && p.tint[3] == 255;
    p.mode = c.material ? c.material->stencil() : StencilMode::None;
    p.ref = static_cast<uint8_t>(c.material ? std::clamp(c.material->stencilRef(), 1, 255) : 1);
    Source src{kWhite, 1, 1};
    if (c.texture) src = {c.texture->drawnPixels(), c.texture->width(), c.texture->height()};

    if (c.quad) {
      Vec2 s[4], uv[4];
      for (int i = 0; i < 4; ++i) {
        const DrawVertex& v = vertices[indices[c.firstIndex] + i];
        s[i] = toScreen(v.position);
        uv[i] = v.uv;
      }
      if (drawAlignedQuad(p, src, s, uv, W, H, columns)) continue;
    }
    for (uint32_t t = 0; t + 2 < c.indexCount; t += 3) {
      const DrawVertex& a = vertices[indices[c.firstIndex + t]];
      const DrawVertex& b = vertices[indices[c.firstIndex + t + 1]];
      const DrawVertex& d = vertices[indices[c.firstIndex + t + 2]];
      drawTriangle(p, src, toScreen(a.position), toScreen(b.position), toScreen(d.position), a.uv,
                   b.uv, d.uv, W, H);
    }
  }
}

}  // namespace engine
