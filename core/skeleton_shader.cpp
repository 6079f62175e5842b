/*
 * Registers the list and the empty Init by name with the content registry.
 */
#include "core/skeleton_shader.h"

#include "engine/content/component_registry.h"

RUMO_COMPONENT(SkeletonShader) {
  type.field("skeletonList", &SkeletonShader::skeletonList).method("Init", &SkeletonShader::Init);
}
