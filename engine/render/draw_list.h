#pragma once
// DrawList: what a frame draws, as textured triangles in world space. Every drawable (sprite
// renderers, UI graphics, skeletons) adds its commands while the renderer walks the scene;
// the list then puts them in draw order:
//   1. the group's sorting order (a canvas draws as one group at its sorting order; anything
//      outside a canvas is a group of its own at its command's sorting order),
//   2. world z, farther (greater z) first,
//   3. hierarchy order (depth-first, parents before children, earlier siblings first),
//   4. the order the commands were added (a skeleton's attachments keep their slot order).
// Texture and material pointers are valid for the frame only; the list never keeps them.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class Texture;
class Material;

struct DrawVertex {
  Vec2 position;  // world units
  Vec2 uv;        // texture coordinates 0..1, origin bottom-left
};

struct DrawCommand {
  const Texture* texture = nullptr;    // none: a solid colour
  const Material* material = nullptr;  // none: the default sprite material
  Color color;                         // tint, clamped to 0..1 when drawn
  int sortingOrder = 0;
  uint32_t firstIndex = 0;  // into indices()
  uint32_t indexCount = 0;  // a multiple of 3
  bool quad = false;        // four vertices added by addQuad (the rasterizer has a fast path)

  // Set by the list from the drawable being walked.
  int groupOrder = 0;
  float z = 0.f;
  uint32_t hierarchyIndex = 0;
  uint32_t sequence = 0;
};

class DrawList {
 public:
  // Corners counter-clockwise from the bottom-left of the picture.
  void addQuad(const Texture* texture, const std::array<DrawVertex, 4>& corners, Color color,
               int sortingOrder, const Material* material = nullptr);
  // Indices refer to `vertices`, three per triangle; an out-of-range index drops the call.
  void addTriangles(const Texture* texture, std::span<const DrawVertex> vertices,
                    std::span<const uint16_t> indices, Color color, int sortingOrder,
                    const Material* material = nullptr);

  // --- for the renderer ---------------------------------------------------------------------
  // The drawable whose commands come next: its object's world z and hierarchy index, and, in
  // a canvas, the canvas's sorting order and z (which then replace the commands' own).
  struct Source {
    float z = 0.f;
    uint32_t hierarchyIndex = 0;
    bool inGroup = false;
    int groupOrder = 0;
    float groupZ = 0.f;
    uint32_t groupHierarchyIndex = 0;
  };
  void setSource(const Source& source) { source_ = source; }
  void clear();
  void sort();

  const std::vector<DrawCommand>& commands() const { return commands_; }
  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }

 private:
  void push(DrawCommand command);

  Source source_;
  std::vector<DrawCommand> commands_;
  std::vector<DrawVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<uint32_t> groupIndex_;  // per command: its group's (or its own) hierarchy index
};

}  // namespace engine
