#include "core/Ref.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class Piece : public Object {
public:
    int value = 7;
};

class Bullet : public Piece {};

// An interface that is not itself an Object, implemented by one.
class Hittable {
public:
    virtual ~Hittable() = default;
};

class Target : public Object, public Hittable {};

TEST(RefTest, EmptiesWhenItsObjectDiesAndNeverSeesTheSlotsNextOwner) {
    auto first = std::make_unique<Piece>();
    Ref<Piece> old(first.get());
    ObjectId oldId = first->id();
    ASSERT_TRUE(old);
    EXPECT_EQ(old->value, 7);

    // Deleting an object that was never marked counts as a death too: callers skip their
    // checks while the count stands still.
    uint64_t deaths = Object::DestroyedCount();
    first.reset();
    EXPECT_EQ(Object::DestroyedCount(), deaths + 1);
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_TRUE(old == nullptr);

    // The freed slot is reused with a new generation.
    auto second = std::make_unique<Piece>();
    Ref<Piece> fresh(second.get());
    EXPECT_EQ(second->id().slot, oldId.slot);
    EXPECT_NE(second->id(), oldId);
    EXPECT_FALSE(old);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(Object::Resolve(oldId), nullptr);
    EXPECT_EQ(Object::Resolve(second->id()), second.get());
}

TEST(RefTest, MarkingDestroyedEmptiesHandlesBeforeTheMemoryGoes) {
    Piece p;
    Ref<Piece> ref(p);
    uint64_t deaths = Object::DestroyedCount();
    p.MarkDestroyed();
    EXPECT_EQ(Object::DestroyedCount(), deaths + 1);
    EXPECT_FALSE(p.IsAlive());
    EXPECT_FALSE(ref);
    // A handle taken after the mark is empty from the start.
    EXPECT_FALSE(Ref<Piece>(p));
    p.MarkDestroyed();
    EXPECT_FALSE(ref);
}

TEST(RefTest, ConvertsToABaseAndKeepsTracking) {
    auto bullet = std::make_unique<Bullet>();
    Ref<Bullet> derived(bullet.get());
    Ref<Piece> base = derived;
    Ref<const Object> object = derived;
    EXPECT_EQ(base.Get(), bullet.get());
    EXPECT_TRUE(base == derived);
    EXPECT_EQ(object.id(), bullet->id());
    bullet.reset();
    EXPECT_FALSE(base);
    EXPECT_FALSE(object);
    EXPECT_TRUE(base == derived);
}

TEST(RefTest, TracksAnInterfaceThroughItsObject) {
    auto target = std::make_unique<Target>();
    Ref<Hittable> ref(static_cast<Hittable*>(target.get()));
    EXPECT_EQ(ref.id(), target->id());
    EXPECT_EQ(ref.Get(), static_cast<Hittable*>(target.get()));
    target.reset();
    EXPECT_FALSE(ref);

    // A pointer to something that is not an Object has nothing to track.
    struct Loose : Hittable {};
    Loose loose;
    EXPECT_FALSE(Ref<Hittable>(&loose));
}

TEST(RefTest, ResetAndNullAreEmpty) {
    Piece p;
    Ref<Piece> ref(p);
    ref.Reset();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(p.IsAlive());
    EXPECT_FALSE(Ref<Piece>(nullptr));
    EXPECT_TRUE(Ref<Piece>() == Ref<Bullet>());
}

} // namespace
