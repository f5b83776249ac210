// The grid must never change an answer: contacts and casts in a busy, changing scene are
// compared with an all-pairs search over the exact shapes.

#include "PhysicsFixture.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

class BroadPhaseCrossCheck : public PhysicsTest {
protected:
    // The scene, the stirring and the casts all draw from this one generator in turn, so one draw
    // added or removed anywhere changes everything that follows it.
    std::mt19937 rng{20240611u};

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // Gives 0 to n - 1 with both ends included; n must be at least 1, so the lists it indexes must
    // not be empty.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    Vector3 Anywhere() { return {Uniform(-30, 30), Uniform(-6, 6), Uniform(-30, 30)}; }

    // Makes count colliders, each on its own entity under a randomly turned holder, with shape,
    // trigger flag, layer and body drawn at random. Names are unique and hold no colon, which
    // CheckContacts relies on when it splits the contact lines and compares pairs by name.
    void BuildScene(int count) {
        const char* layers[] = {"Default", "Player", "PlayerDetector", "Obstacle",
                                "Bullet",  "Door",   "Debris"};
        for (int i = 0; i < count; ++i) {
            std::string name = "c" + std::to_string(i);
            Entity& holder = Make(name + "-holder", Anywhere());
            holder.transform().SetRotation(
                Quaternion::Euler(Uniform(0, 360), Uniform(0, 360), Uniform(0, 360)));
            Entity& e = Make(name, holder.transform().position(), layers[Pick(7)], &holder);
            e.transform().SetLocalScale({Uniform(0.5f, 2), Uniform(0.5f, 2), Uniform(0.5f, 2)});
            bool trigger = Pick(2) == 0;
            Collider* c;
            bool longOne = i % 20 == 0; // spans too many cells for the grid
            // With 240 colliders this makes 12 long ones, at i = 0, 20 and so on to 220. They are
            // triggers, and the switch below gives them no body, so they can only meet colliders
            // that have one.
            if (longOne) {
                c = &AddBox(e, {Uniform(0.2f, 2), Uniform(0.2f, 2), 120}, true);
            } else if (Pick(2) == 0) {
                c = &AddBox(e, {Uniform(0.2f, 5), Uniform(0.2f, 5), Uniform(0.2f, 5)}, trigger);
            } else {
                c = &AddSphere(e, Uniform(0.1f, 3), trigger);
            }
            // The body sits on the collider's own entity, on its holder, or nowhere, so that
            // attachedRigidbody is tried with each arrangement.
            switch (longOne ? 3 : Pick(4)) {
            case 0:
                AddBody(e, true);
                break;
            case 1:
                AddBody(holder, true);
                break;
            case 2: {
                auto& body = AddBody(e, false);
                // Without gravity the body keeps to the drift drawn for it instead of falling away
                // from the rest of the scene.
                body.useGravity = false;
                body.velocity = {Uniform(-8, 8), Uniform(-2, 2), Uniform(-8, 8)};
                break;
            }
            default:
                break;
            }
            // Every collider's entity listens, so a new contact is heard once from each side.
            Listen(e);
            colliders.push_back(c);
            holders.push_back(&holder);
        }
    }

    // Between steps, change the scene the way play does: teleports, carried children,
    // colliders switched off and on, entities deactivated and back.
    void Stir() {
        // Moving the holder carries the collider below it. A holder drawn twice is simply moved
        // twice.
        for (int k = 0; k < 15; ++k) {
            Entity& h = *holders[static_cast<size_t>(Pick(static_cast<int>(holders.size())))];
            h.transform().SetPosition(h.transform().position() +
                                      Vector3{Uniform(-3, 3), Uniform(-1, 1), Uniform(-3, 3)});
        }
        for (int k = 0; k < 4; ++k) {
            Collider& c = *colliders[static_cast<size_t>(Pick(static_cast<int>(colliders.size())))];
            c.SetEnabled(!c.enabled());
        }
        // Distinct picks: switched off and on again between two steps would rightly count as a
        // new contact, which the all-pairs search cannot see.
        size_t first = static_cast<size_t>(Pick(static_cast<int>(holders.size())));
        // Steps of 7 keep the three picks apart in a scene of 240: first = 230 gives 230, 237 and
        // 4. A scene of 7 or 14 holders would bring the same one round again.
        for (size_t k = 0; k < 3; ++k) {
            Entity& h = *holders[(first + k * 7) % holders.size()];
            h.SetActive(!h.activeSelf());
        }
    }

    // Turns and rescales some holders and colliders, and reshapes a few: a collider keeps its
    // turned shape only while its rotation and scale stand.
    void Turn() {
        for (int k = 0; k < 6; ++k) {
            Entity& h = *holders[static_cast<size_t>(Pick(static_cast<int>(holders.size())))];
            h.transform().SetRotation(Quaternion::Euler(Uniform(0, 360), Uniform(0, 360), Uniform(0, 360)));
        }
        for (int k = 0; k < 4; ++k) {
            Collider& c = *colliders[static_cast<size_t>(Pick(static_cast<int>(colliders.size())))];
            c.transform().SetLocalScale({Uniform(0.5f, 2), Uniform(0.5f, 2), Uniform(0.5f, 2)});
            // All four picks are rescaled, but only k = 0 and k = 2 also get a new size and
            // centre, so a change of scale is tried on its own as well. A long box reshaped here
            // loses its length.
            if (auto* box = dynamic_cast<BoxCollider*>(&c); box != nullptr && k % 2 == 0) {
                box->SetSize({Uniform(0.2f, 5), Uniform(0.2f, 5), Uniform(0.2f, 5)});
                box->SetCenter({Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)});
            } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c); sphere != nullptr && k % 2 == 0) {
                sphere->SetRadius(Uniform(0.1f, 3));
                sphere->SetCenter({Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)});
            }
        }
    }

    // Steps the scene, stirring it in between, and checks every step's new contacts against the
    // all-pairs search; returns how many were delivered.
    int CheckContacts(int steps, bool turning) {
        // Pairs overlapping after the previous step. It starts empty, so every pair found at the
        // first step counts as new.
        std::set<std::pair<std::string, std::string>> before;
        int delivered = 0;
        for (int step = 0; step < steps; ++step) {
            contacts.clear();
            StepPhysics();
            // Must come before Stir, since it reads the colliders as the step left them.
            std::set<std::pair<std::string, std::string>> now = OverlappingPairs();
            std::multiset<std::pair<std::string, std::string>> expected;
            for (const auto& p : now) {
                if (!before.count(p)) {
                    // Inserted twice because both entities report the contact; the multiset would
                    // then show a report that is missing or repeated.
                    expected.insert(p);
                    expected.insert(p);
                }
            }
            std::multiset<std::pair<std::string, std::string>> heard;
            for (const std::string& line : contacts) {
                size_t colon = line.find(':');
                // Sorting the two names makes "c9:c10" and "c10:c9" the same pair. minmax returns
                // references to the temporary strings, so the pair has to be copied into the set
                // within this one expression.
                heard.insert(std::minmax(line.substr(0, colon), line.substr(colon + 1)));
            }
            EXPECT_EQ(heard, expected) << "step " << step;
            // One wrong step would throw off the steps after it, so only the first mismatch is
            // reported.
            if (heard != expected) {
                break;
            }
            // Counts reports, not pairs: 3 new pairs add 6.
            delivered += static_cast<int>(expected.size());
            before = now;
            Stir();
            if (turning) {
                Turn();
            }
        }
        return delivered;
    }

    bool Eligible(const Collider& c) const { return c.isActiveAndEnabled(); }

    // The reference answer: tests each pair once by its exact shapes, with no grid involved. For
    // 240 colliders that is 28,680 pairs a step.
    std::set<std::pair<std::string, std::string>> OverlappingPairs() {
        const PhysicsSettings& settings = world.System<PhysicsWorld>().settings();
        std::set<std::pair<std::string, std::string>> pairs;
        for (size_t i = 0; i < colliders.size(); ++i) {
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                Collider& a = *colliders[i];
                Collider& b = *colliders[j];
                if (!Eligible(a) || !Eligible(b) || !(a.isTrigger || b.isTrigger) ||
                    !settings.LayersMeet(a.entity().layer(), b.entity().layer())) {
                    continue;
                }
                Rigidbody* ba = a.attachedRigidbody();
                Rigidbody* bb = b.attachedRigidbody();
                // A contact needs a body on at least one side, and two colliders of the same body
                // do not meet each other.
                if ((ba == nullptr && bb == nullptr) || ba == bb) {
                    continue;
                }
                if (ColliderShape::Overlap(a.WorldShape(), b.WorldShape())) {
                    pairs.insert(std::minmax(a.name(), b.name()));
                }
            }
        }
        return pairs;
    }

    // Filled together, so the same index gives a collider and its holder. The pointers do not own
    // anything; these tests destroy no entity, so they stay valid.
    std::vector<Collider*> colliders;
    std::vector<Entity*> holders;
};

TEST_F(BroadPhaseCrossCheck, ContactsMatchAnAllPairsSearch) {
    BuildScene(240);
    Settle();
    // Reports come in twos, so this asks for more than 50 new pairs over the 60 steps.
    EXPECT_GT(CheckContacts(60, false), 100) << "the scene is busy enough to mean something";
}

TEST_F(BroadPhaseCrossCheck, ContactsMatchWhileCollidersTurnAndReshape) {
    BuildScene(240);
    Settle();
    EXPECT_GT(CheckContacts(60, true), 100);
}

TEST_F(BroadPhaseCrossCheck, CastsMatchTryingEveryCollider) {
    BuildScene(240);
    Settle();
    int hits = 0;
    for (int round = 0; round < 400; ++round) {
        // Stirs after the step, so the next 20 casts meet moves and switches that no step has seen
        // yet.
        if (round % 20 == 0) {
            StepPhysics();
            Stir();
        }
        Vector3 origin = Anywhere() * 1.3f;
        Vector3 dir = Vector3{Uniform(-1, 1), Uniform(-0.3f, 0.3f), Uniform(-1, 1)}.normalized();
        // The periods 3, 2 and 4 mix the kinds of cast: round 0 is an endless ray on every layer,
        // round 1 a bounded sphere on three layers, round 3 an endless sphere on those three.
        float length = round % 3 == 0 ? Physics::INFINITE_DISTANCE : Uniform(1, 60);
        float radius = round % 2 == 0 ? 0.0f : Uniform(0.05f, 2.0f);
        int mask = round % 4 == 0 ? LayerMask::EVERYTHING
                                  : LayerMask::GetMask({"PlayerDetector", "Obstacle", "Default"});

        // Infinity stands for no hit until a collider is touched; the check on found below depends
        // on that.
        float best = Physics::INFINITE_DISTANCE;
        for (Collider* c : colliders) {
            if (!c->isActiveAndEnabled() || !LayerMask(mask).Contains(c->entity().layer())) {
                continue;
            }
            CastResult r;
            ColliderShape s = c->WorldShape();
            bool touched =
                radius > 0 ? s.SphereCast(origin, radius, dir, length, r) : s.Raycast(origin, dir, length, r);
            if (touched) {
                best = std::min(best, r.distance);
            }
        }
        RaycastHit hit;
        bool found = radius > 0 ? Physics::SphereCast(origin, radius, dir, hit, length, mask)
                                : Physics::Raycast(Ray{origin, dir}, hit, length, mask);
        ASSERT_EQ(found, best != Physics::INFINITE_DISTANCE) << "round " << round;
        if (found) {
            // Only the distance is compared, as the search does not keep which collider gave it.
            EXPECT_NEAR(hit.distance, best, 1e-4f) << "round " << round;
            ++hits;
        }
    }
    EXPECT_GT(hits, 100);
}

} // namespace
