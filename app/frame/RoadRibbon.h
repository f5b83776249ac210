#pragma once
// The road drawn under a level's path: a flat ribbon of a given width following a centre line,
// made once per path and handed to the renderer by a road source (see SceneCollector). Across
// the road U runs 0 (left edge) to 1 (right edge); along it V counts road widths travelled, so
// painted marks keep their proportions on any road. The surface faces the samples' up vectors.

#include "core/Vector3.h"

#include <memory>
#include <vector>

class Mesh;

class RoadRibbon {
public:
    // `centre` and `up` have one entry per sample (at least two samples); null otherwise.
    static std::shared_ptr<const Mesh> Build(const std::vector<Vector3>& centre,
                                             const std::vector<Vector3>& up, float width);
};
