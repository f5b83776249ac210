#pragma once
// A headless world with helpers to place colliders and bodies, and a component that writes
// every trigger contact it hears of into a shared journal as "<listener>:<other>".

#include "../WorldFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class ContactLog : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    void OnTriggerContact(Collider& other) override {
        if (journal != nullptr) {
            journal->push_back(name() + ":" + other.name());
        }
    }
};

class PhysicsTest : public ::testing::Test, public WorldTest {
protected:
    static constexpr float STEP = 0.02f;

    Entity& Make(const std::string& name, Vector3 position, const char* layer = "Default",
                 Entity* parent = nullptr) {
        Entity& e = world.CreateEntity(name, parent);
        e.transform().SetPosition(position);
        e.SetLayer(LayerMask::NameToLayer(layer));
        return e;
    }
    BoxCollider& AddBox(Entity& e, Vector3 size, bool trigger) {
        auto& box = e.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.isTrigger = trigger;
        return box;
    }
    SphereCollider& AddSphere(Entity& e, float radius, bool trigger) {
        auto& sphere = e.AddComponent<SphereCollider>();
        sphere.SetRadius(radius);
        sphere.isTrigger = trigger;
        return sphere;
    }
    Rigidbody& AddBody(Entity& e, bool kinematic = true) {
        auto& body = e.AddComponent<Rigidbody>();
        body.isKinematic = kinematic;
        return body;
    }
    ContactLog& Listen(Entity& e) {
        auto& log = e.AddComponent<ContactLog>();
        log.journal = &contacts;
        return log;
    }
    // A frame without physics steps: components added so far get their OnStart.
    void Settle() { world.Step(0.0f); }
    // One frame holding exactly one physics step.
    void StepPhysics() { world.Step(STEP); }

    std::vector<std::string> contacts;
};
