/*
 * Holds one rig as JSON text and a helper that parses it into shared skeleton data. Tests of the
 * parser read the text directly, while tests that need a posed or drawn skeleton take the parsed
 * data. Expected numbers in those tests are worked out from the values here, so changing a size,
 * offset or colour means changing them too.
 */
#pragma once
// A small rig shared by the skeleton tests: a root, a body on it and an arm on the body, and
// animations of the lengths the games use.

#include <memory>

#include "engine/skeleton/skeleton_data.h"

namespace engine::testing {

inline constexpr const char* kTestRigJson = R"({
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 1},
    {"name": "arm", "parent": "body", "x": 0.5, "rotation": 90}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "box",
     "attachments": {"box": {"width": 1, "height": 2}, "round": {"shape": "ellipse"}}},
    {"name": "parts/arm", "bone": "arm", "color": [1, 0, 0, 1], "attachment": "arm",
     "attachments": {"arm": {"x": 0.25, "width": 0.5, "height": 0.2}}}
  ],
  "animations": {
    "1": {"duration": 1.0,
          "bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0},
                                           {"time": 0.5, "x": 0, "y": 1},
                                           {"time": 1.0, "x": 0, "y": 0}]}}},
    "2": {"duration": 0.6,
          "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.6, "angle": 60}]}},
          "events": [{"time": 0.3, "name": "step"}]},
    "3": {"duration": 2.667,
          "slots": {"parts/arm": {"alpha": [{"time": 0, "alpha": 1}, {"time": 2.667, "alpha": 0}],
                                  "attachment": [{"time": 1, "name": null}]}}},
    "2-2": {"duration": 0.6,
            "bones": {"body": {"scale": [{"time": 0, "x": 2, "y": 1, "curve": "stepped"},
                                         {"time": 0.3, "x": 3, "y": 1}]}}}
  },
  "initial": {"track": 0, "animation": "1", "loop": true}
})";

// Passes on the data and drops the error text; ReadsTheTestRig parses the same JSON and prints the
// reason if it is refused.
inline std::shared_ptr<SkeletonData> testRig() {
  return parseSkeletonData(kTestRigJson).data;
}

}  // namespace engine::testing
