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

alignas(4) constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// One command's state while its pixels are written.
struct Painter {
  uint8_t* rgba;
  uint8_t* stencil;
  int width;
  uint32_t tint[4];
  bool plainTint;  // white, opaque: texels are copied as they are
  StencilMode mode;
  uint8_t ref;
};

// Runs fn<Plain, Mode>() for the command's tint and stencil mode.
template <class Fn>
void dispatch(const Painter& p, Fn fn) {
  auto withMode = [&]<bool Plain>() {
    switch (p.mode) {
      case StencilMode::None:
        return fn.template operator()<Plain, StencilMode::None>();
      case StencilMode::Mask:
        return fn.template operator()<Plain, StencilMode::Mask>();
      case StencilMode::DrawInMask:
        return fn.template operator()<Plain, StencilMode::DrawInMask>();
    }
  };
  if (p.plainTint)
    withMode.template operator()<true>();
  else
    withMode.template operator()<false>();
}

// A run of pixels of one row: stencil test or write, tint, blend over what is there. Written
// without branches so the compiler can vectorise it; a = 255 and a = 0 come out exact.
template <bool Plain, StencilMode Mode>
void blendPixels(const Painter& p, size_t at, const uint8_t* texels, int n) {
  uint8_t* d = p.rgba + at * 4;
  uint8_t* st = p.stencil + at;
  const uint32_t t0 = p.tint[0], t1 = p.tint[1], t2 = p.tint[2], t3 = p.tint[3];
  const uint8_t ref = p.ref;
  for (int i = 0; i < n; ++i) {
    const uint8_t* s = texels + i * 4;
    uint8_t* o = d + i * 4;
    uint32_t a, r, g, b;
    if constexpr (Plain) {
      a = s[3], r = s[0], g = s[1], b = s[2];
    } else {
      a = div255(s[3] * t3), r = div255(s[0] * t0), g = div255(s[1] * t1);
      b = div255(s[2] * t2);
    }
    if constexpr (Mode == StencilMode::DrawInMask) a = st[i] == ref ? a : 0;
    if constexpr (Mode == StencilMode::Mask) st[i] = s[3] != 0 ? ref : st[i];
    uint32_t ia = 255 - a;
    o[0] = static_cast<uint8_t>(div255(r * a + o[0] * ia));
    o[1] = static_cast<uint8_t>(div255(g * a + o[1] * ia));
    o[2] = static_cast<uint8_t>(div255(b * a + o[2] * ia));
    o[3] = static_cast<uint8_t>(a + div255(o[3] * ia));
  }
}

// Untinted and unmasked, opaque texels are copied in runs and transparent ones skipped; only
// the edges between them blend. Most of what the games draw is such.
template <bool Plain, StencilMode Mode>
void blendRun(const Painter& p, size_t at, const uint8_t* texels, int n) {
  if constexpr (!Plain || Mode != StencilMode::None) {
    blendPixels<Plain, Mode>(p, at, texels, n);
  } else {
    uint8_t* d = p.rgba + at * 4;
    int i = 0;
    while (i < n) {
      uint8_t a = texels[i * 4 + 3];
      int j = i + 1;
      while (j < n && texels[j * 4 + 3] == a) ++j;
      if (a == 255)
        std::memcpy(d + static_cast<size_t>(i) * 4, texels + static_cast<size_t>(i) * 4,
                    static_cast<size_t>(j - i) * 4);
      else if (a != 0)
        blendPixels<Plain, Mode>(p, at + i, texels + static_cast<size_t>(i) * 4, j - i);
      i = j;
    }
  }
}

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

struct AlignedQuad {
  int x0, x1, y0, y1;
  const int* columns;  // texel byte offset of each column
  float ya, yb, va, vb;
};

template <bool Plain, StencilMode Mode>
void alignedRows(const Painter& p, const Source& src, const AlignedQuad& q,
                 std::vector<uint8_t>& run) {
  const int n = q.x1 - q.x0;
  // One texel per pixel, left to right: the row of the texture is the run itself.
  bool unit = true;
  for (int i = 1; i < n && unit; ++i) unit = q.columns[i] == q.columns[i - 1] + 4;
  run.resize(static_cast<size_t>(n) * 4);
  for (int y = q.y0; y < q.y1; ++y) {
    float t = (static_cast<float>(y) + 0.5f - q.ya) / (q.yb - q.ya);
    int row = texelIndex(q.va + t * (q.vb - q.va), src.height);
    const uint8_t* texRow = src.pixels + static_cast<size_t>(row) * src.width * 4;
    const uint8_t* texels = texRow + q.columns[0];
    if (!unit) {
      for (int i = 0; i < n; ++i)
        std::memcpy(&run[static_cast<size_t>(i) * 4], texRow + q.columns[i], 4);
      texels = run.data();
    }
    blendRun<Plain, Mode>(p, static_cast<size_t>(y) * p.width + q.x0, texels, n);
  }
}

// An unrotated quad (its first edge horizontal, its second vertical): texture coordinates
// then depend on x alone and y alone, so a row is a run of precomputed columns.
bool drawAlignedQuad(const Painter& p, const Source& src, const Vec2 s[4], const Vec2 uv[4],
                     int targetW, int targetH, std::vector<int>& columns,
                     std::vector<uint8_t>& run) {
  if (!(near(s[0].y, s[1].y) && near(s[1].x, s[2].x) && near(s[2].y, s[3].y) &&
        near(s[3].x, s[0].x)))
    return false;
  float xa = s[0].x, xb = s[1].x, ya = s[1].y, yb = s[2].y;
  if (near(xa, xb) || near(ya, yb)) return true;  // nothing to cover
  AlignedQuad q;
  q.x0 = std::max(firstPixel(std::min(xa, xb)), 0);
  q.x1 = std::min(firstPixel(std::max(xa, xb)), targetW);
  q.y0 = std::max(firstPixel(std::min(ya, yb)), 0);
  q.y1 = std::min(firstPixel(std::max(ya, yb)), targetH);
  if (q.x0 >= q.x1 || q.y0 >= q.y1) return true;
  columns.resize(static_cast<size_t>(q.x1 - q.x0));
  for (int x = q.x0; x < q.x1; ++x) {
    float t = (static_cast<float>(x) + 0.5f - xa) / (xb - xa);
    columns[x - q.x0] = texelIndex(uv[0].x + t * (uv[1].x - uv[0].x), src.width) * 4;
  }
  q.columns = columns.data();
  q.ya = ya, q.yb = yb, q.va = uv[1].y, q.vb = uv[2].y;
  dispatch(p, [&]<bool Plain, StencilMode Mode>() { alignedRows<Plain, Mode>(p, src, q, run); });
  return true;
}

// A triangle or a parallelogram (what a sprite becomes under any turn, scale or flip) with
// texture coordinates that are an affine function of the screen point.
struct Convex {
  Vec2 s[4];
  Vec2 uv[4];
  int n = 3;
};

// Where the edge from a to b crosses the row centre qy. The ends are put in one order first, so
// two shapes sharing an edge compute the same crossing to the bit and never both cover a pixel.
inline float crossing(Vec2 a, Vec2 b, float qy) {
  if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
  return a.x + (qy - a.y) * (b.x - a.x) / (b.y - a.y);
}

template <bool Plain, StencilMode Mode>
void convexRows(const Painter& p, const Source& src, const Convex& shape, int y0, int y1,
                int targetW, std::vector<uint8_t>& run) {
  // The texture coordinates as u = u0 + a (x - x0) + b (y - y0), from three corners.
  const Vec2 o = shape.s[0], e1 = shape.s[1] - o, e2 = shape.s[shape.n - 1] - o;
  const Vec2 t1 = shape.uv[1] - shape.uv[0], t2 = shape.uv[shape.n - 1] - shape.uv[0];
  const float det = e1.x * e2.y - e1.y * e2.x;
  if (std::fabs(det) < 1e-8f) return;
  // (alpha, beta) of a screen offset (dx, dy): the inverse of [e1 e2].
  const float ax = e2.y / det, ay = -e2.x / det, bx = -e1.y / det, by = e1.x / det;
  const float dudx = t1.x * ax + t2.x * bx, dudy = t1.x * ay + t2.x * by;
  const float dvdx = t1.y * ax + t2.y * bx, dvdy = t1.y * ay + t2.y * by;
  const float sw = static_cast<float>(src.width) * 65536.f;
  const float sh = static_cast<float>(src.height) * 65536.f;
  const int64_t maxU = src.width - 1, maxV = src.height - 1;
  run.resize(static_cast<size_t>(targetW) * 4);
  for (int y = y0; y < y1; ++y) {
    const float qy = static_cast<float>(y) + 0.5f;
    float xl = 1e30f, xr = -1e30f;
    for (int i = 0; i < shape.n; ++i) {
      Vec2 a = shape.s[i], b = shape.s[(i + 1) % shape.n];
      float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      if (!(qy >= lo && qy < hi)) continue;  // half-open: a shared corner row counts once
      float x = crossing(a, b, qy);
      xl = std::min(xl, x);
      xr = std::max(xr, x);
    }
    if (!(xl < xr)) continue;
    int from = std::max(firstPixel(xl), 0), to = std::min(firstPixel(xr), targetW);
    if (from >= to) continue;
    float dx = static_cast<float>(from) + 0.5f - o.x, dy = qy - o.y;
    float u = shape.uv[0].x + dudx * dx + dudy * dy;
    float v = shape.uv[0].y + dvdx * dx + dvdy * dy;
    // Texel positions in 16.16 fixed point: the gather then needs no float conversions.
    int64_t fu = static_cast<int64_t>(u * sw), fv = static_cast<int64_t>(v * sh);
    const int64_t dfu = static_cast<int64_t>(dudx * sw), dfv = static_cast<int64_t>(dvdx * sh);
    uint8_t* out = run.data();
    for (int x = from; x < to; ++x, fu += dfu, fv += dfv, out += 4) {
      int64_t tx = std::clamp<int64_t>(fu >> 16, 0, maxU);
      int64_t ty = std::clamp<int64_t>(fv >> 16, 0, maxV);
      std::memcpy(out, src.pixels + (ty * src.width + tx) * 4, 4);
    }
    blendRun<Plain, Mode>(p, static_cast<size_t>(y) * p.width + from, run.data(), to - from);
  }
}

void drawConvex(const Painter& p, const Source& src, const Convex& shape, int targetW, int targetH,
                std::vector<uint8_t>& run) {
  float lo = shape.s[0].y, hi = shape.s[0].y;
  for (int i = 1; i < shape.n; ++i)
    lo = std::min(lo, shape.s[i].y), hi = std::max(hi, shape.s[i].y);
  int y0 = std::max(firstPixel(lo), 0), y1 = std::min(firstPixel(hi), targetH);
  if (y0 >= y1) return;
  dispatch(p, [&]<bool Plain, StencilMode Mode>() {
    convexRows<Plain, Mode>(p, src, shape, y0, y1, targetW, run);
  });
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
  std::vector<uint8_t> run;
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
      Convex q;
      q.n = 4;
      for (int i = 0; i < 4; ++i) {
        const DrawVertex& v = vertices[indices[c.firstIndex] + i];
        q.s[i] = toScreen(v.position);
        q.uv[i] = v.uv;
      }
      if (!drawAlignedQuad(p, src, q.s, q.uv, W, H, columns, run)) drawConvex(p, src, q, W, H, run);
      continue;
    }
    for (uint32_t t = 0; t + 2 < c.indexCount; t += 3) {
      Convex tri;
      for (int i = 0; i < 3; ++i) {
        const DrawVertex& v = vertices[indices[c.firstIndex + t + i]];
        tri.s[i] = toScreen(v.position);
        tri.uv[i] = v.uv;
      }
      drawConvex(p, src, tri, W, H, run);
    }
  }
}

}  // namespace engine
