#include "engine/skeleton/skeleton_animation.h"

#include <array>
#include <cmath>

#include "engine/log/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/skeleton/skeleton_system.h"

namespace engine {

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::setSkeletonData(std::shared_ptr<SkeletonData> data) {
  float timeScale = this->timeScale();
  bool flip = flipX();
  skeletonData = data;
  data_ = std::move(data);
  state_.reset();
  skeleton_.reset();
  pendingTimeScale_ = timeScale;
  pendingFlipX_ = flip;
  if (!data_) return;
  skeleton_ = std::make_unique<Skeleton>(data_);
  skeleton_->flipX = flip;
  skeleton_->updateWorldTransform();
  state_ = std::make_unique<AnimationState>(data_);
  state_->timeScale = timeScale;
  if (created()) startInitialAnimation();
}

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
  if (!state_) return {};
  return state_->addAnimation(track, name, loop, delay);
}

void SkeletonAnimation::clearTrack(int track) {
  if (state_) state_->clearTrack(track);
}

void SkeletonAnimation::clearTracks() {
  if (state_) state_->clearTracks();
}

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
  skeleton_->updateWorldTransform();
}

std::optional<Rect> SkeletonAnimation::bounds(const SceneObject* space) const {
  if (!skeleton_) return std::nullopt;
  Affine2 toSpace = object().worldMatrix();
  if (space) {
    Affine2 m = space->worldMatrix();
    if (!m.invertible()) return std::nullopt;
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

constexpr int kEllipseSegments = 32;

// A fan around the centre of the unit square's inscribed circle, mapped by `m`.
void addEllipse(DrawList& list, const Affine2& m, Color color, int order,
                const Material* material) {
  std::array<DrawVertex, kEllipseSegments + 1> v;
  std::array<uint16_t, kEllipseSegments * 3> index;
  v[0] = {m.apply({0.f, 0.f}), {0.5f, 0.5f}};
  for (int i = 0; i < kEllipseSegments; ++i) {
    float a = 2.f * kPi * static_cast<float>(i) / kEllipseSegments;
    Vec2 p{0.5f * std::cos(a), 0.5f * std::sin(a)};
    v[static_cast<size_t>(i) + 1] = {m.apply(p), p + Vec2{0.5f, 0.5f}};
    index[static_cast<size_t>(i) * 3] = 0;
    index[static_cast<size_t>(i) * 3 + 1] = static_cast<uint16_t>(i + 1);
    index[static_cast<size_t>(i) * 3 + 2] = static_cast<uint16_t>((i + 1) % kEllipseSegments + 1);
  }
  list.addTriangles(nullptr, v, index, color, order, material);
}
}  // namespace

void SkeletonAnimation::draw(DrawList& list) {
  if (!rendererEnabled || !skeleton_) return;
  const Affine2 world = object().worldMatrix();
  const Material* mat = sharedMaterial().get();
  for (size_t i = 0; i < skeleton_->slotCount(); ++i) {
    const Slot& slot = skeleton_->slot(i);
    const AttachmentData* a = skeleton_->attachment(slot);
    if (!a) continue;
    Color tint = multiply(multiply(color_, slot.color), a->color);
    if (tint.a <= 0.f) continue;
    Affine2 m = world * skeleton_->attachmentMatrix(slot, *a);
    if (!a->spriteName.empty()) {
      // A sprite the pack did not have shows nothing rather than a stand-in box.
      if (!a->sprite) continue;
      auto uv = a->sprite->uvCorners();
      std::array<DrawVertex, 4> quad{
          DrawVertex{m.apply({-0.5f, -0.5f}), uv[0]}, DrawVertex{m.apply({0.5f, -0.5f}), uv[1]},
          DrawVertex{m.apply({0.5f, 0.5f}), uv[2]}, DrawVertex{m.apply({-0.5f, 0.5f}), uv[3]}};
      list.addQuad(a->sprite->texture().get(), quad, tint, sortingOrder, mat);
    } else if (a->shape == AttachmentShape::Box) {
      std::array<DrawVertex, 4> quad{DrawVertex{m.apply({-0.5f, -0.5f}), {0.f, 0.f}},
                                     DrawVertex{m.apply({0.5f, -0.5f}), {1.f, 0.f}},
                                     DrawVertex{m.apply({0.5f, 0.5f}), {1.f, 1.f}},
                                     DrawVertex{m.apply({-0.5f, 0.5f}), {0.f, 1.f}}};
      list.addQuad(nullptr, quad, tint, sortingOrder, mat);
    } else {
      addEllipse(list, m, tint, sortingOrder, mat);
    }
  }
}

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
  events.swap(queued);
  Ref<SkeletonAnimation> self(this);
  for (const TrackEvent& e : events) {
    if (!self.alive()) return;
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
