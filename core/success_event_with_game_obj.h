#pragma once
// Raised by the sticker board with the placed sticker's copy and its index.

#include "engine/event/event.h"
#include "engine/scene/scene_object.h"

class SuccessEventWithGameObj : public engine::Event<engine::SceneObject*, int> {};
