#pragma once
// SkeletonAnimation: a character's skeleton on a scene object - its pose, what it plays on
// which track, and how it is drawn. At scale 100 one skeleton unit is 100 design units of the
// parent, so skeleton space is the object's local space: a child placed at a bone's world
// position sits on that bone. The skeleton advances in the animation phase by scaled time and
// raises its events there, right after its own update; objects pinned to bones read them
// afterwards. Works under a world object and under a UI canvas alike.
//
// The games' wording maps onto it so: "restart X on t" = setToSetupPose, clearTracks,
// setAnimation(t, X, ...); "switch to X on t" = clearTracks, setAnimation; "play" =
// setAnimation alone.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/rect.h"
#include "engine/scene/colored.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/track_event_handlers.h"

namespace engine {

class SkeletonAnimation : public Drawable, public Colored {
 public:
  SkeletonAnimation() = default;
  explicit SkeletonAnimation(std::shared_ptr<SkeletonData> data) {
    setSkeletonData(std::move(data));
  }
  ~SkeletonAnimation() override;

  std::string typeName() const override { return "SkeletonAnimation"; }

  // --- set before creation (template fields) or at any time ------------------------------
  // The rig; after creation change it with setSkeletonData.
  std::shared_ptr<SkeletonData> skeletonData;
  // The animation started when the object is created; empty: the data's own initial one.
  std::string initialAnimation;
  bool initialLoop = true;
  int initialTrack = 0;
  // Drawing: on/off apart from the object's active flag, the sorting order, the material.
  bool rendererEnabled = true;
  int sortingOrder = 0;
  std::shared_ptr<Material> material;  // none: the shared "Skeleton" material
  const std::shared_ptr<Material>& sharedMaterial() const;

  // A new pose in the setup pose and no tracks; the listeners stay. None: shows nothing.
  void setSkeletonData(std::shared_ptr<SkeletonData> data);
  bool hasSkeleton() const { return skeleton_ != nullptr; }
  Skeleton* skeleton() const { return skeleton_.get(); }
  AnimationState* state() const { return state_.get(); }

  // --- playing ---------------------------------------------------------------------------
  Ref<TrackEntry> setAnimation(int track, std::string_view name, bool loop, float startTime = 0.f);
  Ref<TrackEntry> addAnimation(int track, std::string_view name, bool loop, float delay = 0.f);
  void clearTrack(int track);
  void clearTracks();
  // Bones and slots back to setup at once, bone world values recomputed; the whole-skeleton
  // colour and alpha stay.
  void setToSetupPose();
  TrackEntry* current(int track) const { return state_ ? state_->current(track) : nullptr; }
  bool isPlaying(int track, std::string_view name) const {
    return state_ && state_->isPlaying(track, name);
  }
  float timeScale() const { return state_ ? state_->timeScale : pendingTimeScale_; }
  void setTimeScale(float scale);

  TrackEventHandlers onComplete;
  TrackEventHandlers onStart;
  TrackEventHandlers onEnd;
  TrackEventHandlers onEvent;

  // --- pose ------------------------------------------------------------------------------
  // For use now; keep a Ref<Bone> / Ref<Slot> across frames.
  Bone* bone(std::string_view name) const;
  Slot* slot(std::string_view name) const;
  bool setAttachment(std::string_view slot, std::string_view attachment);
  void clearAttachment(std::string_view slot);

  // The whole-skeleton tint and alpha (stored as written, clamped when drawn).
  Color color() const { return color_; }
  void setColor(Color c);
  float alpha() const { return color_.a; }
  void setAlpha(float a);
  Color tweenColor() const override { return color_; }
  void setTweenColor(Color c) override { setColor(c); }

  bool flipX() const { return skeleton_ ? skeleton_->flipX : pendingFlipX_; }
  void setFlipX(bool flip);

  // The box around what it shows (the setup pose before its first update) in the space of
  // `space`, or of the world when none; none when nothing is shown (or `space` is singular).
  std::optional<Rect> bounds(const SceneObject* space = nullptr) const;

  // Its attachments in slot order, tinted by the whole colour, the slot's and their own.
  void draw(DrawList& list) override;
  std::optional<Rect> worldRect() const override { return bounds(); }

  // Called by the skeleton system in the animation phase.
  void advance(double dt, uint64_t serialLimit);

  void onCreate() override;
  void onDestroy() override;

 private:
  void startInitialAnimation();
  void deliver(std::vector<TrackEvent>& events);

  std::shared_ptr<const SkeletonData> data_;
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  Color color_;
  float pendingTimeScale_ = 1.f;
  bool pendingFlipX_ = false;
  std::vector<TrackEvent> events_;
};

}  // namespace engine
