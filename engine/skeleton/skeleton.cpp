/*
 * Holds the pose arithmetic: local bone values become world transforms, and slot attachments
 * become quads and boxes placed by those transforms. Bones and slots are created in data order, so
 * an index finds both the live object and its setup values. World values are a cache that only
 * updateWorldTransform refreshes; after a change to local values or flips, it must run before
 * attachmentMatrix or bounds gives current results.
 */
#include "engine/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Translate, then rotate, then scale: the usual 2D bone transform.
Affine2 localTransform(float x, float y, float degrees, float sx, float sy) {
  // The first two results are where the x axis lands, the next two the y axis. With 90 degrees and
  // sx 2, the x axis becomes (0, 2).
  float rad = degrees * kDegToRad;
  float cs = std::cos(rad), sn = std::sin(rad);
  return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
}
}  // namespace

Bone::Bone(const BoneData& data, int index)
    : x(data.x),
      y(data.y),
      rotation(data.rotation),
      scaleX(data.scaleX),
      scaleY(data.scaleY),
      name_(data.name),
      index_(index),
      parent_(data.parent) {}

// The angle of the transformed x axis, so mirroring shows in it: an unrotated root bone under
// flipX reads 180.
float Bone::worldRotation() const {
  return atan2Deg(world_.b, world_.a);
}
// A length, so the sign is lost: a local scale of -1 on an unscaled root reads 1.
float Bone::worldScaleX() const {
  return std::sqrt(world_.a * world_.a + world_.b * world_.b);
}
float Bone::worldScaleY() const {
  return std::sqrt(world_.c * world_.c + world_.d * world_.d);
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  bones_.reserve(data_->bones.size());
  for (size_t i = 0; i < data_->bones.size(); ++i)
    bones_.push_back(std::make_unique<Bone>(data_->bones[i], static_cast<int>(i)));
  slots_.reserve(data_->slots.size());
  for (size_t i = 0; i < data_->slots.size(); ++i)
    slots_.push_back(std::make_unique<Slot>(data_->slots[i], static_cast<int>(i)));
  // Bones copy their setup values when constructed, but slots do not take colour or attachment
  // until this call.
  setSlotsToSetupPose();
  updateWorldTransform();
}

Bone* Skeleton::findBone(std::string_view name) const {
  for (const auto& b : bones_)
    if (b->name() == name) return b.get();
  return nullptr;
}

Slot* Skeleton::findSlot(std::string_view name) const {
  for (const auto& s : slots_)
    if (s->name() == name) return s.get();
  return nullptr;
}

const AttachmentData* Skeleton::attachment(const Slot& slot) const {
  int i = slot.attachmentIndex();
  const auto& list = data_->slots[static_cast<size_t>(slot.index())].attachments;
  // Covers a cleared slot, whose index is -1, as well as an index past the end of the list.
  if (i < 0 || static_cast<size_t>(i) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(i)];
}

bool Skeleton::setAttachment(Slot& slot, std::string_view name) {
  int i = data_->slots[static_cast<size_t>(slot.index())].findAttachment(name);
  if (i < 0) return false;
  slot.setAttachmentIndex(i);
  return true;
}

// Resets local values only; the caller must run updateWorldTransform afterwards, as
// SkeletonAnimation::setToSetupPose does.
void Skeleton::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
  for (auto& b : bones_) {
    const BoneData& d = data_->bones[static_cast<size_t>(b->index())];
    b->x = d.x;
    b->y = d.y;
    b->rotation = d.rotation;
    b->scaleX = d.scaleX;
    b->scaleY = d.scaleY;
  }
}

void Skeleton::setSlotsToSetupPose() {
  for (auto& s : slots_) {
    const SlotData& d = data_->slots[static_cast<size_t>(s->index())];
    s->color = d.color;
    s->setAttachmentIndex(d.attachment);
  }
}

void Skeleton::updateWorldTransform() {
  // The flips act on the root, so every bone's world values are mirrored in skeleton space.
  Affine2 flip{flipX ? -1.f : 1.f, 0.f, 0.f, flipY ? -1.f : 1.f, 0.f, 0.f};
  for (auto& b : bones_) {
    Affine2 local = localTransform(b->x, b->y, b->rotation, b->scaleX, b->scaleY);
    // Parents come before their children in the data, so a parent is already current here.
    const Affine2& parent =
        b->parent_ >= 0 ? bones_[static_cast<size_t>(b->parent_)]->world_ : flip;
    // The local transform applies first, then the parent's: a child at x = 2 under a root bone at
    // (1, 0) turned 90 degrees lands at (1, 2).
    b->world_ = parent * local;
  }
}

Affine2 Skeleton::attachmentMatrix(const Slot& slot, const AttachmentData& a) const {
  // Size is folded into scale so that a unit square comes out full size: width 2 with scale 1.5
  // spans 3 units.
  Affine2 local = localTransform(a.x, a.y, a.rotation, a.scaleX * a.width, a.scaleY * a.height);
  return bones_[static_cast<size_t>(slot.boneIndex())]->world_ * local;
}

// All four corners are mapped because a rotated quad can have its extremes at any of them. Colour
// is not looked at, so a fully transparent attachment still widens the box.
std::optional<Skeleton::Box> Skeleton::bounds(const Affine2& toSpace) const {
  std::optional<Box> box;
  for (const auto& s : slots_) {
    const AttachmentData* a = attachment(*s);
    if (!a) continue;
    Affine2 m = toSpace * attachmentMatrix(*s, *a);
    for (Vec2 corner :
         {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}}) {
      Vec2 p = m.apply(corner);
      // Starting from the first corner keeps the origin out of the box unless a quad reaches it.
      if (!box) {
        box = Box{p, p};
      } else {
        box->min = {std::min(box->min.x, p.x), std::min(box->min.y, p.y)};
        box->max = {std::max(box->max.x, p.x), std::max(box->max.y, p.y)};
      }
    }
  }
  return box;
}

}  // namespace engine
