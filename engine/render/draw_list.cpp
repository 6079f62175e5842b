/*
 * Collects a frame's triangles in shared vertex and index arrays, with one command per add call
 * pointing at its range of indices. The caller clears the list, sets the source before each
 * drawable adds its commands, and sorts at the end. Sorting moves commands only, so their index
 * ranges stay valid.
 */
#include "engine/render/draw_list.h"

#include <algorithm>

namespace engine {

void DrawList::clear() {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  groupIndex_.clear();
}

void DrawList::push(DrawCommand command) {
  // In a group, the group's order and z replace the command's own, so its members tie on both and
  // fall through to hierarchy order.
  if (source_.inGroup) {
    command.groupOrder = source_.groupOrder;
    command.z = source_.groupZ;
  } else {
    command.groupOrder = command.sortingOrder;
    command.z = source_.z;
  }
  command.hierarchyIndex = source_.hierarchyIndex;
  command.sequence = static_cast<uint32_t>(commands_.size());
  // Runs parallel to commands_: entry i belongs to command i, so both must grow and be reordered
  // together.
  groupIndex_.push_back(source_.inGroup ? source_.groupHierarchyIndex : source_.hierarchyIndex);
  commands_.push_back(command);
}

void DrawList::addQuad(const Texture* texture, const std::array<DrawVertex, 4>& corners,
                       Color color, int sortingOrder, const Material* material) {
  DrawCommand c;
  c.texture = texture;
  c.material = material;
  c.color = color;
  c.sortingOrder = sortingOrder;
  c.firstIndex = static_cast<uint32_t>(indices_.size());
  c.indexCount = 6;
  c.quad = true;
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), corners.begin(), corners.end());
  // Two triangles sharing the diagonal from corner 0 to 2; with base 8 the indices are 8, 9, 10
  // and 8, 10, 11.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
  push(c);
}

void DrawList::addTriangles(const Texture* texture, std::span<const DrawVertex> vertices,
                            std::span<const uint16_t> indices, Color color, int sortingOrder,
                            const Material* material) {
  if (indices.size() < 3) return;
  // All indices are checked before anything is appended, so a dropped call leaves no stray
  // vertices.
  for (uint16_t i : indices)
    if (i >= vertices.size()) return;
  DrawCommand c;
  c.texture = texture;
  c.material = material;
  c.color = color;
  c.sortingOrder = sortingOrder;
  c.firstIndex = static_cast<uint32_t>(indices_.size());
  // Drops an incomplete last triangle: 7 indices count as 6.
  c.indexCount = static_cast<uint32_t>(indices.size() / 3 * 3);
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  for (size_t k = 0; k < c.indexCount; ++k) indices_.push_back(base + indices[k]);
  push(c);
}

void DrawList::sort() {
  // Sorts positions, not commands, because the comparison also needs groupIndex_ at the same
  // position.
  std::vector<uint32_t> order(commands_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t ia, uint32_t ib) {
    const DrawCommand& a = commands_[ia];
    const DrawCommand& b = commands_[ib];
    if (a.groupOrder != b.groupOrder) return a.groupOrder < b.groupOrder;
    if (a.z != b.z) return a.z > b.z;  // farther first
    // Keeps two canvases with equal order and z from interleaving their commands.
    if (groupIndex_[ia] != groupIndex_[ib]) return groupIndex_[ia] < groupIndex_[ib];
    if (a.hierarchyIndex != b.hierarchyIndex) return a.hierarchyIndex < b.hierarchyIndex;
    return a.sequence < b.sequence;
  });
  std::vector<DrawCommand> sorted;
  sorted.reserve(commands_.size());
  std::vector<uint32_t> groups;
  groups.reserve(commands_.size());
  for (uint32_t i : order) {
    sorted.push_back(commands_[i]);
    groups.push_back(groupIndex_[i]);
  }
  commands_ = std::move(sorted);
  groupIndex_ = std::move(groups);
}

}  // namespace engine
