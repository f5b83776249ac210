#pragma once
// The level's road: every active level (LevelContainer) has its path (`splineC`) drawn as a flat
// ribbon under the craft's flight line, as wide as the craft may steer (twice the runner's
// `roadClamp`) plus the craft's own width. The ribbon is sampled about every world unit along
// the path and kept until the path's points, placement or width change.

#include "app/frame/SceneCollector.h"
#include "core/Matrix4x4.h"
#include "core/Object.h"
#include "platform/spline/SplinePath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class SplineRoadSource {
public:
    // Road width when the scene has no runner to say how far it steers.
    static constexpr float DEFAULT_WIDTH = 6.0f;
    // Added to the steering range so the craft never hangs over the edge.
    static constexpr float CRAFT_MARGIN = 1.5f;
    static constexpr float SAMPLE_SPACING = 1.0f;
    static constexpr int MAX_SAMPLES = 4000;

    // A road source for SceneCollector::AddRoadSource that keeps its ribbons between frames.
    static RoadSource Make();

    void Collect(World& world, std::vector<RoadSurface>& out);

    int ribbonsBuilt() const { return ribbonsBuilt_; }

private:
    struct Cached {
        std::vector<SplinePoint> points;
        Matrix4x4 placement;
        float width = 0.0f;
        std::shared_ptr<const Mesh> mesh;
        bool seen = false;
    };

    std::shared_ptr<const Mesh> Ribbon(const SplinePath& path, float width);

    struct IdHash {
        size_t operator()(ObjectId id) const {
            return std::hash<uint64_t>()((uint64_t(id.slot) << 32) ^ id.generation);
        }
    };
    std::unordered_map<ObjectId, Cached, IdHash> cache_;
    std::vector<const SplinePath*> paths_;
    int ribbonsBuilt_ = 0;
};
