/*
 * Turns the scene tree into a sorted draw list and rasterizes it into a frame buffer, which can
 * also be written out as PNG. A depth-first walk hands each enabled drawable its sort position and
 * lets it append commands; sorting follows once all roots are walked. The render phase and
 * screenshots share this path, so both overwrite the same list and buffer. Separately, drawables'
 * world rectangles are merged to tell what area an object covers.
 */
#include "engine/render/renderer.h"

#include <stb_image_write.h>

#include "engine/log/log.h"
#include "engine/render/draw_group.h"
#include "engine/render/drawable.h"
#include "engine/render/software_rasterizer.h"

namespace engine {
namespace {

struct Walk {
  DrawList& list;
  const Camera& camera;
  uint32_t index = 0;

  void visit(SceneObject& object, const DrawGroup* group, float groupZ, uint32_t groupIndex) {
    if (!object.activeInHierarchy()) return;
    // Taken before the children are visited, so a parent numbers lower than its descendants;
    // inactive subtrees use no number.
    uint32_t mine = index++;
    const DrawGroup* ownGroup = nullptr;
    bool hasDrawable = false;
    // Finishes before anything draws, so a group also applies to drawables listed ahead of it on
    // the same object.
    for (Component* c : object.components()) {
      if (!group && !ownGroup)
        if (auto* g = dynamic_cast<DrawGroup*>(c); g && g->isActiveAndEnabled()) ownGroup = g;
      if (dynamic_cast<Drawable*>(c)) hasDrawable = true;
    }
    // The outermost group holds everything under it (an inner canvas joins the outer one).
    if (ownGroup) {
      group = ownGroup;
      groupZ = object.position().z;
      groupIndex = mine;
    }
    if (hasDrawable) {
      float z = object.position().z;
      for (Component* c : object.components()) {
        auto* d = dynamic_cast<Drawable*>(c);
        if (!d || !d->isActiveAndEnabled()) continue;
        bool grouped = group && d->drawsInGroup();
        // A grouped drawable is tested at its group's depth: with the group in range at z 0, a
        // child at z 5000 still draws.
        if (!camera.inDepthRange(grouped ? groupZ : z)) continue;
        DrawList::Source s;
        s.z = z;
        s.hierarchyIndex = mine;
        if (grouped) {
          s.inGroup = true;
          s.groupOrder = group->sortingOrder;
          s.groupZ = groupZ;
          s.groupHierarchyIndex = groupIndex;
        }
        // Must come before draw, which receives only the list and so cannot pass the sort position
        // itself.
        list.setSource(s);
        d->draw(list);
      }
    }
    for (size_t i = 0; i < object.childCount(); ++i)
      visit(*object.child(i), group, groupZ, groupIndex);
  }
};

void unite(std::optional<Rect>& into, const Rect& r) {
  if (!into) {
    into = r;
    return;
  }
  // Gaps are covered too: x 0..10 joined with 20..25 gives x 0, width 25.
  Vec2 lo{std::min(into->x, r.x), std::min(into->y, r.y)};
  Vec2 hi{std::max(into->max().x, r.max().x), std::max(into->max().y, r.max().y)};
  into = Rect::fromMinMax(lo, hi);
}

void collectRects(const SceneObject& object, std::optional<Rect>& out) {
  if (!object.activeInHierarchy()) return;
  for (auto* d : object.getComponents<Drawable>())
    if (d->isActiveAndEnabled())
      if (auto r = d->worldRect()) unite(out, *r);
  for (const auto& child : object.children()) collectRects(*child, out);
}

}  // namespace

Renderer::Renderer(World& world) : world_(world), camera_(world.service<Camera>()) {
  world.addPhaseHook(Phase::Render, [this] { renderPhase(); });
}

Renderer::~Renderer() = default;

void Renderer::collect(DrawList& list) {
  list.clear();
  Walk walk{list, camera_};
  for (const auto& root : world_.keptRoots()) walk.visit(*root, nullptr, 0.f, 0);
  for (const auto& root : world_.sceneRoots()) walk.visit(*root, nullptr, 0.f, 0);
  list.sort();
}

// The returned reference is to the member buffer, so the next draw overwrites its pixels.
const FrameBuffer& Renderer::drawNow() {
  if (buffer_.width != camera_.screenWidth() || buffer_.height != camera_.screenHeight())
    buffer_.resize(camera_.screenWidth(), camera_.screenHeight());
  buffer_.clear(clearColor);
  collect(list_);
  ScreenView view{camera_.position().xy(), camera_.pixelsPerUnit()};
  SoftwareRasterizer::draw(list_, view, buffer_);
  return buffer_;
}

void Renderer::renderPhase() {
  // Returns before the counter, so framesDrawn counts neither null-backend frames nor direct
  // drawNow calls.
  if (backend_ == RenderBackend::Null) return;
  drawNow();
  ++framesDrawn_;
}

bool Renderer::screenshot(const std::string& pngPath) {
  return writePng(drawNow(), pngPath);
}

std::optional<Rect> Renderer::drawnRect(const SceneObject& object) const {
  std::optional<Rect> own;
  for (auto* d : object.getComponents<Drawable>())
    if (d->isActiveAndEnabled())
      if (auto r = d->worldRect()) unite(own, *r);
  // Children count only when the object has no rectangle of its own, whereas collectRects merges
  // both at every level below.
  if (own) return own;
  std::optional<Rect> below;
  for (const auto& child : object.children()) collectRects(*child, below);
  return below;
}

bool writePng(const FrameBuffer& buffer, const std::string& path) {
  if (buffer.width <= 0 || buffer.height <= 0) {
    log("screenshot " + path + " not written: nothing was drawn");
    return false;
  }
  // The stride is width * 4 bytes because rows are packed without padding.
  if (!stbi_write_png(path.c_str(), buffer.width, buffer.height, 4, buffer.rgba.data(),
                      buffer.width * 4)) {
    log("screenshot " + path + " not written");
    return false;
  }
  return true;
}

}  // namespace engine
