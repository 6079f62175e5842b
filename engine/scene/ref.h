#pragma once
// Ref<T>: a handle to a scene object or component that reads as none once its target is
// destroyed, instead of dangling. Like a generational id: a slot index and the generation the
// slot had when the handle was made; destroying the target advances the generation, so every
// handle to it fails at once, although its memory is only freed at the end of the frame.

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Tracked;

namespace detail {
struct Slot {
  Tracked* target = nullptr;
  uint32_t generation = 1;
};
struct SlotTable {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
};
inline SlotTable& slotTable() {
  static SlotTable table;
  return table;
}
}  // namespace detail

// Base of everything a Ref can point at.
class Tracked {
 public:
  Tracked() {
    auto& table = detail::slotTable();
    if (table.freeSlots.empty()) {
      slot_ = static_cast<uint32_t>(table.slots.size());
      table.slots.push_back({});
    } else {
      slot_ = table.freeSlots.back();
      table.freeSlots.pop_back();
    }
    table.slots[slot_].target = this;
    generation_ = table.slots[slot_].generation;
  }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() {
    auto& table = detail::slotTable();
    if (table.slots[slot_].generation == generation_) ++table.slots[slot_].generation;
    table.slots[slot_].target = nullptr;
    table.freeSlots.push_back(slot_);
  }

  bool alive() const { return detail::slotTable().slots[slot_].generation == generation_; }

  uint32_t trackSlot() const { return slot_; }
  uint32_t trackGeneration() const { return generation_; }

 protected:
  // Every Ref to this object reads none from now on; the memory stays valid until deleted.
  void invalidateRefs() {
    auto& slot = detail::slotTable().slots[slot_];
    if (slot.generation == generation_) {
      ++slot.generation;
      slot.target = nullptr;
    }
  }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target && static_cast<const Tracked*>(target)->alive()) {
      slot_ = target->trackSlot();
      generation_ = target->trackGeneration();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const {
    if (generation_ == 0) return nullptr;
    const auto& slot = detail::slotTable().slots[slot_];
    if (slot.generation != generation_) return nullptr;
    return static_cast<T*>(slot.target);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }

  // The same target, whatever its state now (two handles made from one object compare equal).
  bool operator==(const Ref& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
  bool operator==(const T* target) const { return get() == target; }

  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  void reset() { *this = Ref(); }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;  // 0: made from none
};

}  // namespace engine
