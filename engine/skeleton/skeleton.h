#pragma once
// Skeleton: one posed instance of a SkeletonData - the bones' current local values and their
// world transforms in skeleton space, and the slots' current colour and attachment. Animations
// write the local values; updateWorldTransform turns them into world values. Values not keyed by a
// playing animation keep what they were last given (a written scale x stays until keyed or reset).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {

class Skeleton;

class Bone : public Tracked {
 public:
  Bone(const BoneData& data, int index);

  const std::string& name() const { return name_; }
  int index() const { return index_; }
  int parentIndex() const { return parent_; }

  // Local values, relative to the parent bone.
  float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
  void setScaleX(float s) { scaleX = s; }

  // In skeleton space, as of the last world update (after the animation phase, or after
  // setToSetupPose).
  float worldX() const { return world_.tx; }
  float worldY() const { return world_.ty; }
  Vec2 worldPosition() const { return {world_.tx, world_.ty}; }
  float worldRotation() const;  // degrees, in (-180, 180]
  float worldScaleX() const;
  float worldScaleY() const;
  const Affine2& worldMatrix() const { return world_; }

 private:
  friend class Skeleton;
  std::string name_;
  int index_ = 0;
  int parent_ = -1;
  Affine2 world_;
};

class Slot : public Tracked {
 public:
  Slot(const SlotData& data, int index) : name_(data.name), index_(index), bone_(data.bone) {}

  const std::string& name() const { return name_; }
  int index() const { return index_; }
  int boneIndex() const { return bone_; }

  Color color;
  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }

  int attachmentIndex() const { return attachment_; }
  void setAttachmentIndex(int index) { attachment_ = index; }

 private:
  std::string name_;
  int index_ = 0;
  int bone_ = 0;
  int attachment_ = -1;
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

  size_t boneCount() const { return bones_.size(); }
  Bone& bone(size_t index) { return *bones_[index]; }
  const Bone& bone(size_t index) const { return *bones_[index]; }
  Bone* findBone(std::string_view name) const;
  size_t slotCount() const { return slots_.size(); }
  Slot& slot(size_t index) { return *slots_[index]; }
  const Slot& slot(size_t index) const { return *slots_[index]; }
  Slot* findSlot(std::string_view name) const;

  // The attachment a slot shows now, or none.
  const AttachmentData* attachment(const Slot& slot) const;
  // By name among the slot's own attachments; false (nothing changes) for an unknown name.
  bool setAttachment(Slot& slot, std::string_view name);
  void clearAttachment(Slot& slot) { slot.setAttachmentIndex(-1); }

  // Mirrors the whole pose in skeleton space (bone world values included).
  bool flipX = false;
  bool flipY = false;

  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  void updateWorldTransform();

  // Maps the unit square [-0.5, 0.5]^2 onto a slot's attachment quad in skeleton space.
  Affine2 attachmentMatrix(const Slot& slot, const AttachmentData& attachment) const;
  // The box around every shown attachment, mapped by `toSpace` from skeleton space; none when
  // nothing is shown.
  struct Box {
    Vec2 min, max;
  };
  std::optional<Box> bounds(const Affine2& toSpace = {}) const;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<std::unique_ptr<Bone>> bones_;
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace engine
