/*
 * Lets a scene object play, pose and draw a skeleton. The Skeleton and the AnimationState are
 * built together from one SkeletonData and are both absent without it, so the calls here check for
 * them first. Each advance moves the tracks on, writes the pose, refreshes world transforms and
 * only then raises the queued events; draw reads the pose that is left. Time scale and flip are
 * also kept in pending fields, so they can be set before there is any data.
 */
#include "engine/skeleton/skeleton_animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/log/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/skeleton/skeleton_system.h"

namespace engine {

SkeletonAnimation::~SkeletonAnimation() = default;

// Rebuilds skeleton and state from scratch, so earlier tracks, pose changes and Bone or Slot
// pointers do not carry over. Null data leaves the component empty, with nothing to play or draw.
void SkeletonAnimation::setSkeletonData(std::shared_ptr<SkeletonData> data) {
  // Time scale and flip are read before the old objects go, so that the new ones can take them
  // over.
  float timeScale = this->timeScale();
  bool flip = flipX();
  // The public field and data_ are kept equal here; onCreate compares them to see whether content
  // assigned the field directly.
  skeletonData = data;
  data_ = std::move(data);
  state_.reset();
  skeleton_.reset();
  pendingTimeScale_ = timeScale;
  pendingFlipX_ = flip;
  if (!data_) return;
  skeleton_ = std::make_unique<Skeleton>(data_);
  skeleton_->flipX = flip;
  // The constructor computed world values without the flip, so they are computed again.
  skeleton_->updateWorldTransform();
  state_ = std::make_unique<AnimationState>(data_);
  state_->timeScale = timeScale;
  // Before creation the start is left to onCreate.
  if (created()) startInitialAnimation();
}

// A name set on the component wins over the initial animation in the data, along with its own
// track and loop settings. With neither, no track is started.
void SkeletonAnimation::startInitialAnimation() {
  if (!state_) return;
  if (!initialAnimation.empty()) {
    state_->setAnimation(initialTrack, initialAnimation, initialLoop);
  } else if (data_->initial) {
    state_->setAnimation(data_->initial->track, data_->initial->name, data_->initial->loop);
  }
}

void SkeletonAnimation::onCreate() {
  world().service<SkeletonSystem>().add(*this);
  // Content writes the field directly; setSkeletonData starts the initial animation.
  if (skeletonData != data_) {
    setSkeletonData(skeletonData);
  } else {
    // Reached when setSkeletonData ran before creation, or when there is no data at all, in which
    // case the call returns at once.
    startInitialAnimation();
  }
}

void SkeletonAnimation::onDestroy() {
  // Its entries go now, so nothing it had queued is delivered.
  if (state_) state_->clearTracks();
}

Ref<TrackEntry> SkeletonAnimation::setAnimation(int track, std::string_view name, bool loop,
                                                float startTime) {
  if (!state_) {
    log("skeleton: " + object().name() + " has no skeleton data to play \"" + std::string(name) +
        "\"");
    return {};
  }
  return state_->setAnimation(track, name, loop, startTime);
}

Ref<TrackEntry> SkeletonAnimation::addAnimation(int track, std::string_view name, bool loop,
                                                float delay) {
  // Unlike setAnimation, this returns an empty Ref without logging.
  if (!state_) return {};
  return state_->addAnimation(track, name, loop, delay);
}

void SkeletonAnimation::clearTrack(int track) {
  if (state_) state_->clearTrack(track);
}

void SkeletonAnimation::clearTracks() {
  if (state_) state_->clearTracks();
}

// The tracks are left alone, so an animation still playing writes its keyed values again on the
// next advance.
void SkeletonAnimation::setToSetupPose() {
  if (!skeleton_) return;
  skeleton_->setToSetupPose();
  skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setTimeScale(float scale) {
  pendingTimeScale_ = scale;
  if (state_) state_->timeScale = scale;
}

Bone* SkeletonAnimation::bone(std::string_view name) const {
  return skeleton_ ? skeleton_->findBone(name) : nullptr;
}

Slot* SkeletonAnimation::slot(std::string_view name) const {
  return skeleton_ ? skeleton_->findSlot(name) : nullptr;
}

bool SkeletonAnimation::setAttachment(std::string_view slotName, std::string_view attachment) {
  Slot* s = slot(slotName);
  // Without a skeleton, slot() returns null, so the second test never dereferences a missing
  // skeleton_.
  if (!s || !skeleton_->setAttachment(*s, attachment)) {
    log("skeleton: no attachment \"" + std::string(attachment) + "\" in slot \"" +
        std::string(slotName) + "\"");
    return false;
  }
  return true;
}

void SkeletonAnimation::clearAttachment(std::string_view slotName) {
  if (Slot* s = slot(slotName)) skeleton_->clearAttachment(*s);
}

void SkeletonAnimation::setColor(Color c) {
  color_ = c;
}
void SkeletonAnimation::setAlpha(float a) {
  color_.a = a;
}

void SkeletonAnimation::setFlipX(bool flip) {
  pendingFlipX_ = flip;
  if (!skeleton_) return;
  skeleton_->flipX = flip;
  // Bone world values and bounds are mirrored at once instead of after the next advance.
  skeleton_->updateWorldTransform();
}

// Gives the box in the local space of `space`, or in world space when that is null. The result is
// empty without a skeleton or when no attachment is shown.
std::optional<Rect> SkeletonAnimation::bounds(const SceneObject* space) const {
  if (!skeleton_) return std::nullopt;
  Affine2 toSpace = object().worldMatrix();
  if (space) {
    Affine2 m = space->worldMatrix();
    // An object scaled to zero on one axis has no inverse, so no box can be expressed in its
    // space.
    if (!m.invertible()) return std::nullopt;
    // Read right to left: skeleton space to world, then world to the other object's space.
    toSpace = m.inverse() * toSpace;
  }
  auto box = skeleton_->bounds(toSpace);
  if (!box) return std::nullopt;
  return Rect::fromMinMax(box->min, box->max);
}

const std::shared_ptr<Material>& SkeletonAnimation::sharedMaterial() const {
  if (material) return material;
  // One for every skeleton without its own, as an atlas material is shared: the system's
  // shader fixes switch it between the plain and the ghost skeleton shader.
  static const std::shared_ptr<Material> fallback =
      std::make_shared<Material>("Skeleton", Shader::find(Shader::kSkeletonPlain));
  return fallback;
}

namespace {
Color multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// One white disc with a soft rim that every ellipse attachment stretches over its quad.
const Texture* discTexture() {
  // Built on the first call and shared by every later one.
  static const std::shared_ptr<Texture> disc = [] {
    constexpr int kSide = 128;
    auto t = Texture::create(kSide, kSide, {1.f, 1.f, 1.f, 0.f}, true, "skeleton-disc");
    std::vector<Color> pixels(static_cast<size_t>(kSide * kSide));
    const float r = kSide * 0.5f;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // Distances are taken from pixel centres, which keeps the disc symmetric: columns 63 and
        // 64 give -0.5 and 0.5.
        float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
        float edge = r - std::sqrt(dx * dx + dy * dy);  // pixels inside the rim
        // Coverage falls from 1 to 0 over the last pixel of the radius: at x = 127, y = 64 the
        // edge is about 0.5, while the corner pixel is far below 0 and clamps to clear. The colour
        // stays white even there, so filtering at the rim mixes in no other shade.
        pixels[static_cast<size_t>(y * kSide + x)] = {1.f, 1.f, 1.f, std::clamp(edge, 0.f, 1.f)};
      }
    t->setPixels(pixels);
    t->apply();
    return t;
  }();
  return disc.get();
}

}  // namespace

void SkeletonAnimation::draw(DrawList& list) {
  if (!rendererEnabled || !skeleton_) return;
  const Affine2 world = object().worldMatrix();
  const Material* mat = sharedMaterial().get();
  // Quads enter the list in slot order and all share one sortingOrder.
  for (size_t i = 0; i < skeleton_->slotCount(); ++i) {
    const Slot& slot = skeleton_->slot(i);
    const AttachmentData* a = skeleton_->attachment(slot);
    if (!a) continue;
    // Component, slot and attachment colours multiply, alpha included: alphas of 0.5, 0.5 and 1
    // give 0.25.
    Color tint = multiply(multiply(color_, slot.color), a->color);
    if (tint.a <= 0.f) continue;
    Affine2 m = world * skeleton_->attachmentMatrix(slot, *a);
    // The name decides, not the pointer, so an attachment that asked for a sprite never falls
    // through to the plain shape below.
    if (!a->spriteName.empty()) {
      // A sprite the pack did not have shows nothing rather than a stand-in box.
      if (!a->sprite) continue;
      auto uv = a->sprite->uvCorners();
      std::array<DrawVertex, 4> quad{
          DrawVertex{m.apply({-0.5f, -0.5f}), uv[0]}, DrawVertex{m.apply({0.5f, -0.5f}), uv[1]},
          DrawVertex{m.apply({0.5f, 0.5f}), uv[2]}, DrawVertex{m.apply({-0.5f, 0.5f}), uv[3]}};
      list.addQuad(a->sprite->texture().get(), quad, tint, sortingOrder, mat);
    } else {
      std::array<DrawVertex, 4> quad{DrawVertex{m.apply({-0.5f, -0.5f}), {0.f, 0.f}},
                                     DrawVertex{m.apply({0.5f, -0.5f}), {1.f, 0.f}},
                                     DrawVertex{m.apply({0.5f, 0.5f}), {1.f, 1.f}},
                                     DrawVertex{m.apply({-0.5f, 0.5f}), {0.f, 1.f}}};
      // The quad spans the whole disc texture, so a 2 by 1 attachment shows an ellipse of that
      // size. Other shapes pass no texture.
      const Texture* texture = a->shape == AttachmentShape::Ellipse ? discTexture() : nullptr;
      list.addQuad(texture, quad, tint, sortingOrder, mat);
    }
  }
}

// The order matters: apply needs the new track times, and world transforms need the applied local
// values. Events go last so that listeners see this step's pose, and because a listener may
// destroy the component, after which no member may be touched.
void SkeletonAnimation::advance(double dt, uint64_t serialLimit) {
  if (!state_) return;
  events_.clear();
  state_->update(dt, events_, serialLimit);
  state_->apply(*skeleton_);
  skeleton_->updateWorldTransform();
  if (!events_.empty()) deliver(events_);
}

void SkeletonAnimation::deliver(std::vector<TrackEvent>& queued) {
  // Listeners may replace entries, set up this skeleton anew or destroy it: work on a copy
  // and check, before each event, that the skeleton and the entry are still there.
  std::vector<TrackEvent> events;
  // The swap empties the member queue, so a listener that causes another advance cannot disturb
  // the list being walked.
  events.swap(queued);
  Ref<SkeletonAnimation> self(this);
  for (const TrackEvent& e : events) {
    // Must come before any use of onStart and the other signals, which are members and go with the
    // component.
    if (!self.alive()) return;
    // Only the events of a vanished entry are dropped; those of other entries are still raised.
    if (!e.entry.alive()) continue;
    switch (e.type) {
      case TrackEvent::Type::Start:
        onStart.raise(e);
        break;
      case TrackEvent::Type::End:
        onEnd.raise(e);
        break;
      case TrackEvent::Type::Complete:
        onComplete.raise(e);
        break;
      case TrackEvent::Type::Key:
        onEvent.raise(e);
        break;
    }
  }
}

}  // namespace engine
