#pragma once
// Renderer: draws the scene at the end of every frame (the render phase). Headless it uses
// the null backend, which draws nothing, unless a picture is asked for: a screenshot draws the
// current scene in software on demand. The window asks for the software backend, which draws
// every frame into the frame buffer that the window presents. Both draw the same picture.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/frame_buffer.h"
#include "engine/render/rect.h"
#include "engine/scene/world.h"

namespace engine {

enum class RenderBackend { Null, Software };

class Renderer : public Service {
 public:
  explicit Renderer(World& world);
  ~Renderer() override;

  RenderBackend backend() const { return backend_; }
  void setBackend(RenderBackend backend) { backend_ = backend; }
  Color clearColor{0.f, 0.f, 0.f, 1.f};

  // Walks the scene and fills `list` in draw order (what a frame would draw).
  void collect(DrawList& list);
  // Draws the scene now into the frame buffer, whatever the backend, and returns it.
  const FrameBuffer& drawNow();
  const FrameBuffer& frameBuffer() const { return buffer_; }
  // Draws the scene now and writes it as a PNG file; false (and a log line) on failure.
  bool screenshot(const std::string& pngPath);
  uint64_t framesDrawn() const { return framesDrawn_; }

  // The world rectangle `object` is drawn over: its own drawables, else its descendants';
  // none when nothing of it shows.
  std::optional<Rect> drawnRect(const SceneObject& object) const;

 private:
  void renderPhase();

  World& world_;
  Camera& camera_;
  RenderBackend backend_ = RenderBackend::Null;
  DrawList list_;
  FrameBuffer buffer_;
  uint64_t framesDrawn_ = 0;
};

// PNG of a frame buffer; false (and a log line) when the file cannot be written.
bool writePng(const FrameBuffer& buffer, const std::string& path);

}  // namespace engine
