/*
 * Each frame Collect walks the active entities of the world, notes the paths of the enabled levels
 * and the widest steering range, then hands out one ribbon per path from a cache keyed by the
 * path's id. Ribbon resamples a path only when its cached entry no longer matches. The width may
 * come from a runner anywhere in the tree, so the walk has to finish before a cached ribbon can be
 * compared.
 */
#include "app/frame/SplineRoadSource.h"

#include "app/frame/RoadRibbon.h"
#include "game/PlayerController.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/render/WorldMatrix.h"
#include "template/LevelContainer.h"

#include <algorithm>
#include <cmath>

namespace {

// An inactive or destroyed entity ends the descent, so its whole subtree is skipped.
template <class F> void ForEachActive(const Entity& entity, F&& f) {
    if (entity.destroyed() || !entity.activeInHierarchy()) {
        return;
    }
    f(entity);
    for (const Transform* child : entity.transform().children()) {
        ForEachActive(child->entity(), f);
    }
}

} // namespace

RoadSource SplineRoadSource::Make() {
    // The returned function holds the shared pointer, so copies of it share one cache, which lives
    // as long as the last of them.
    auto source = std::make_shared<SplineRoadSource>();
    return [source](World& world, std::vector<RoadSurface>& out) { source->Collect(world, out); };
}

std::shared_ptr<const Mesh> SplineRoadSource::Ribbon(const SplinePath& path, float width) {
    const float length = path.PathLength();
    // One sample per started unit plus the end point: a length of 10.4 gives 11 + 1 = 12. The
    // minimum of 2 keeps `samples - 1` below from being zero; past the maximum, samples spread
    // wider apart.
    const int samples = std::clamp(static_cast<int>(std::ceil(length / SAMPLE_SPACING)) + 1, 2, MAX_SAMPLES);
    std::vector<Vector3> centre;
    std::vector<Vector3> up;
    centre.reserve(samples);
    up.reserve(samples);
    for (int i = 0; i < samples; ++i) {
        // Even in arc length, so the paint's dashes keep their spacing on curves.
        float fraction = path.Travel(0.0f, length * static_cast<float>(i) / static_cast<float>(samples - 1));
        SplineSample sample = path.Evaluate(fraction);
        centre.push_back(sample.position);
        up.push_back(sample.rotation * Vector3::up);
    }
    ++ribbonsBuilt_;
    return RoadRibbon::Build(centre, up, width);
}

void SplineRoadSource::Collect(World& world, std::vector<RoadSurface>& out) {
    paths_.clear();
    float clamp = 0.0f;
    for (Transform* root : world.roots()) {
        ForEachActive(root->entity(), [&](const Entity& e) {
            for (const auto& c : e.components()) {
                if (!c->isActiveAndEnabled()) {
                    continue;
                }
                if (auto* level = dynamic_cast<const LevelContainer*>(c.get())) {
                    if (const SplinePath* path = level->splineC.Get();
                        path != nullptr && path->isActiveAndEnabled()) {
                        paths_.push_back(path);
                    }
                } else if (auto* runner = dynamic_cast<const PlayerController*>(c.get())) {
                    clamp = std::max(clamp, runner->roadClamp);
                }
            }
        });
    }
    // A clamp of 2 gives 2 * 2 + 1.5 = 5.5 units.
    const float width = clamp > 0.0f ? 2.0f * clamp + CRAFT_MARGIN : DEFAULT_WIDTH;
    for (auto& [id, cached] : cache_) {
        cached.seen = false;
    }
    for (const SplinePath* path : paths_) {
        // A path met for the first time gets an empty entry here, whose null mesh forces the first
        // build.
        Cached& cached = cache_[path->id()];
        Matrix4x4 placement = WorldMatrix::Of(path->transform());
        if (!cached.mesh || cached.points != path->points || !(cached.placement == placement) ||
            cached.width != width) {
            cached.points = path->points;
            cached.placement = placement;
            cached.width = width;
            cached.mesh = Ribbon(*path, width);
        }
        cached.seen = true;
        if (cached.mesh) {
            // The path's placement is part of the cache check, not a draw transform: moving a path
            // rebuilds its mesh.
            out.push_back({cached.mesh, Matrix4x4::identity});
        }
    }
    // Paths gone with their level take their ribbons along.
    std::erase_if(cache_, [](const auto& entry) { return !entry.second.seen; });
}
