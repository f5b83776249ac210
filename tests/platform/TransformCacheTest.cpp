// The cached world placement of a transform must always equal the one composed afresh from the
// local values up its parent chain, bit for bit, however moves, reparents and reads interleave:
// the cache skips walks while no transform that carries others has moved, so a stale parent
// would show up here as a difference.

#include "WorldFixture.h"
#include "core/Random.h"
#include "platform/Transform.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

struct Composed {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// The world placement composed from the root down, with the same operations in the same order as
// the transform's own cache.
Composed Compose(const Transform& t) {
    if (t.parent() == nullptr) {
        return {t.localPosition(), t.localRotation(), t.localScale()};
    }
    Composed p = Compose(*t.parent());
    return {p.position + p.rotation * Vector3::Scale(p.scale, t.localPosition()),
            p.rotation * t.localRotation(), Vector3::Scale(p.scale, t.localScale())};
}

template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Random moves, turns, scales, reparents (with `toRoots`, also out to trees of their own, so a
// subtree changes the tree whose moves it counts), new children and reads.
void CheckRandomMoves(uint32_t seed, bool toRoots) {
    World world(TestWorldOptions());
    Random::InitState(seed);
    std::vector<Transform*> nodes;
    nodes.push_back(&world.CreateEntity("root").transform());
    // A chain (deep parents), a bush (many leaves under one parent) and a second root.
    for (int i = 1; i < 6; ++i) {
        nodes.push_back(&world.CreateEntity("chain", &nodes.back()->entity()).transform());
    }
    for (int i = 0; i < 6; ++i) {
        nodes.push_back(&world.CreateEntity("leaf", &nodes[2]->entity()).transform());
    }
    nodes.push_back(&world.CreateEntity("other root").transform());

    auto pick = [&] { return nodes[static_cast<size_t>(Random::Range(0, static_cast<int>(nodes.size())))]; };
    auto value = [&] { return Random::Range(-3.0f, 3.0f); };
    std::vector<uint64_t> versions;
    for (int step = 0; step < 3000; ++step) {
        versions.clear();
        for (const Transform* n : nodes) {
            versions.push_back(n->version());
        }
        const size_t before = nodes.size();
        Transform* t = pick();
        bool wrote = true;
        switch (Random::Range(0, 9)) {
        case 0:
            t->SetLocalPosition({value(), value(), value()});
            break;
        case 1:
            t->SetLocalRotation(Quaternion::Euler(value() * 60.0f, value() * 60.0f, value() * 60.0f));
            break;
        case 2:
            t->SetLocalScale({1.0f + value() * 0.2f, 1.0f + value() * 0.2f, 1.0f + value() * 0.2f});
            break;
        case 3: {
            Transform* parent = toRoots && Random::Range(0, 3) == 0 ? nullptr : pick();
            wrote = parent != t->parent() && parent != t && (parent == nullptr || !parent->IsChildOf(*t));
            if (wrote) {
                t->SetParent(parent, Random::Range(0, 2) == 0);
            }
            break;
        }
        case 4: {
            const Vector3 p{value(), value(), value()};
            t->SetPosition(p);
            if (t->parent() != nullptr) {
                // The local position comes from the parent's world values as they stand now.
                const Composed parent = Compose(*t->parent());
                auto inverse = [](float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; };
                const Vector3 d = Quaternion::Inverse(parent.rotation) * (p - parent.position);
                const Vector3 want = Vector3::Scale(
                    {inverse(parent.scale.x), inverse(parent.scale.y), inverse(parent.scale.z)}, d);
                ASSERT_TRUE(SameBits(t->localPosition(), want)) << "step " << step;
            }
            break;
        }
        case 5:
            wrote = false;
            if (nodes.size() < 24) {
                nodes.push_back(&world.CreateEntity("new", &t->entity()).transform());
            }
            break;
        default:
            wrote = false;
            // Reads, several in a row, as the physics places one collider after another.
            for (int k = 0; k < 3; ++k) {
                Transform* r = pick();
                Composed want = Compose(*r);
                ASSERT_TRUE(SameBits(r->position(), want.position)) << "step " << step;
                ASSERT_TRUE(SameBits(r->rotation(), want.rotation)) << "step " << step;
                ASSERT_TRUE(SameBits(r->lossyScale(), want.scale)) << "step " << step;
            }
            break;
        }
        // Whatever was written, and everything below it, has a new version; nothing else has.
        for (size_t i = 0; i < before; ++i) {
            const bool moved = wrote && nodes[i]->IsChildOf(*t);
            ASSERT_EQ(nodes[i]->version() != versions[i], moved) << "step " << step << ", node " << i;
        }
    }
    for (const Transform* n : nodes) {
        Composed want = Compose(*n);
        EXPECT_TRUE(SameBits(n->position(), want.position));
        EXPECT_TRUE(SameBits(n->rotation(), want.rotation));
    }
}

TEST(TransformCacheTest, WorldValuesMatchAFreshCompositionUnderRandomMovesAndReparents) {
    CheckRandomMoves(7, false);
}

TEST(TransformCacheTest, WorldValuesMatchAFreshCompositionAsSubtreesChangeTrees) {
    for (uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        CheckRandomMoves(seed, true);
    }
}

} // namespace

TEST(TransformCacheTest, AChildUnderAnUnturnedParentMatchesTheFullCompositionAtEveryEdgeValue) {
    // Under a parent that neither turns nor scales a moved child's position takes a short cut;
    // it must give the same bits as turning and scaling would, signed zeros and non-finite
    // values included.
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float values[] = {1.5f, 0.0f,  -0.0f,
                            tiny, -tiny, std::numeric_limits<float>::max(),
                            inf,  -inf,  std::numeric_limits<float>::quiet_NaN()};
    const Vector3 parentPositions[] = {{0.0f, 0.0f, 0.0f}, {-0.0f, -0.0f, -0.0f}, {2.5f, -1e30f, 7.0f}};
    // Unturned (with a negative zero, still equal to none), and slightly turned.
    const Quaternion rotations[] = {
        Quaternion::identity, {-0.0f, 0.0f, -0.0f, 1.0f}, Quaternion::Euler(0.0f, 1e-3f, 0.0f)};
    World world(TestWorldOptions());
    Transform& parent = world.CreateEntity("parent").transform();
    Transform& child = world.CreateEntity("child", &parent.entity()).transform();
    for (const Vector3& at : parentPositions) {
        for (const Quaternion& turn : rotations) {
            parent.SetLocalPosition(at);
            parent.SetLocalRotation(turn);
            for (float c : values) {
                for (int how = 0; how < 2; ++how) {
                    // The parent's kept inverse is made by the first write through it, as a body's step makes
                    // it.
                    (void)parent.InverseTransformPoint({1.0f, 1.0f, 1.0f});
                    if (how == 0) {
                        child.SetLocalPosition({c, 2.0f, -c});
                    } else {
                        child.SetPosition({c, -c, 3.0f});
                    }
                    // Bit for bit, but a NaN's payload is whichever operand the compiler put first.
                    const Vector3 got = child.position();
                    const Vector3 want = Compose(child).position;
                    auto same = [](float a, float b) {
                        return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
                    };
                    ASSERT_TRUE(same(got.x, want.x) && same(got.y, want.y) && same(got.z, want.z))
                        << "value " << c << ", parent at " << at.x << ", turn " << turn.y << ", write "
                        << how;
                }
            }
        }
    }
}
