#pragma once
// The contact half of a physics step, for PhysicsWorld: once the colliders are placed, every
// collider that changed since the previous step looks for partners in the cells it covers, pairs
// of two unchanged colliders keep the previous step's answer, and the pairs that overlap now and
// did not before are delivered as new contacts, in tree order, each checked again just before
// (see PhysicsWorld for the rules).

#include <cstdint>
#include <vector>

class Collider;
class PhysicsWorld;

class ContactFinder {
public:
    explicit ContactFinder(PhysicsWorld& physics);
    ContactFinder(const ContactFinder&) = delete;
    ContactFinder& operator=(const ContactFinder&) = delete;

    // Finds this step's overlaps, delivers the new contacts and keeps the live overlaps.
    void Step() {
        FindOverlaps();
        CollectNewContacts();
        DeliverContacts();
        KeepLiveOverlaps();
    }

private:
    struct Overlap {
        uint64_t key;
        uint32_t a;
        uint32_t b;
        uint32_t serialA;
        uint32_t serialB;
    };
    struct Contact {
        Collider* trigger;
        Collider* other;
        uint32_t triggerProxy;
        uint32_t otherProxy;
    };

    void FindOverlaps();
    void TestPair(uint32_t q, uint32_t j);
    void CollectNewContacts();
    void DeliverContacts();
    void KeepLiveOverlaps();

    PhysicsWorld& physics_;
    std::vector<Overlap> previous_;
    std::vector<Overlap> current_;
    std::vector<Contact> newContacts_;
};
