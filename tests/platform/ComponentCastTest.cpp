#include "platform/ComponentCast.h"

#include "WorldFixture.h"
#include "platform/Entity.h"

#include <gtest/gtest.h>

namespace {

class ITicker {
public:
    virtual ~ITicker() = default;
    virtual int Tick() = 0;
};

class IShouter {
public:
    virtual ~IShouter() = default;
    int loudness = 7;
};

// The interfaces sit after Component in the object, so a cast must move the pointer.
class Plain : public Component {};
class Ticker : public Component, public ITicker {
public:
    int Tick() override { return 1; }
};
class Both : public Component, public IShouter, public ITicker {
public:
    int Tick() override { return 2; }
};
class FancyTicker : public Ticker {
public:
    int Tick() override { return 3; }
};

// Asked twice over, in an order that puts each class's remembered answer to use, the look-ups
// agree with dynamic_cast for classes, interfaces at an offset, failures and const.
TEST(ComponentCastTest, RememberedAnswersMatchDynamicCast) {
    World world(TestWorldOptions());
    Entity& e = world.CreateEntity("e");
    Component* components[] = {&e.AddComponent<Plain>(), &e.AddComponent<Ticker>(), &e.AddComponent<Both>(),
                               &e.AddComponent<FancyTicker>()};
    for (int round = 0; round < 2; ++round) {
        for (Component* c : components) {
            EXPECT_EQ(ComponentCast<ITicker>(c), dynamic_cast<ITicker*>(c));
            EXPECT_EQ(ComponentCast<IShouter>(c), dynamic_cast<IShouter*>(c));
            EXPECT_EQ(ComponentCast<Ticker>(c), dynamic_cast<Ticker*>(c));
            EXPECT_EQ(ComponentCast<const ITicker>(static_cast<const Component*>(c)),
                      dynamic_cast<const ITicker*>(c));
            EXPECT_EQ(ComponentCast<Component>(c), c);
        }
    }
    EXPECT_EQ(ComponentCast<IShouter>(components[2])->loudness, 7);
    EXPECT_EQ(e.GetComponent<ITicker>()->Tick(), 1);
    std::vector<ITicker*> tickers;
    e.GetComponents(tickers);
    ASSERT_EQ(tickers.size(), 3u);
    EXPECT_EQ(tickers[1]->Tick() + tickers[2]->Tick(), 5);
    EXPECT_EQ(ComponentCast<ITicker>(static_cast<Component*>(nullptr)), nullptr);
}

} // namespace
