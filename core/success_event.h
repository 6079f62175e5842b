#pragma once
// Raised by the sticker board when a sticker reaches its place: the sticker's index.

#include "engine/event/event.h"

class SuccessEvent : public engine::Event<int> {};
