#include "platform/content/SubtreeCopier.h"

#include "platform/Entity.h"
#include "platform/World.h"

#include <algorithm>
#include <functional>
#include <vector>

SubtreeCopier::SubtreeCopier(World& world, std::function<void(const std::string&)> reportSkipped)
    : world_(world), reportSkipped_(std::move(reportSkipped)) {}

Object* SubtreeCopier::Remap(Object* source) {
    auto it = std::lower_bound(copies_.begin(), copies_.end(), source, [](const Copied& c, const Object* s) {
        return std::less<const Object*>()(c.source, s);
    });
    return it != copies_.end() && it->source == source ? it->copy : source;
}

Entity* SubtreeCopier::Copy(const Entity& source, Transform* parent) {
    if (source.destroyed()) {
        return nullptr;
    }
    // The source tree is listed before anything is made: the copy may go inside it.
    struct Item {
        const Entity* source;
        int parent;
    };
    std::vector<Item> items{{&source, -1}};
    for (size_t i = 0; i < items.size(); ++i) {
        for (const Transform* child : items[i].source->transform().children()) {
            if (!child->entity().destroyed()) {
                items.push_back({&child->entity(), static_cast<int>(i)});
            }
        }
    }

    struct Pair {
        const Component* source;
        Component* copy;
        const TypeInfo* type;
    };
    std::vector<Pair> pairs;
    std::vector<Entity*> made;
    size_t objects = 0;
    for (const Item& item : items) {
        objects += 2 + item.source->components().size();
    }
    copies_.clear();
    copies_.reserve(objects);
    pairs.reserve(objects);
    made.reserve(items.size());
    World::BuildScope building(world_);
    for (const Item& item : items) {
        const Entity& from = *item.source;
        Entity* under = item.parent < 0 ? (parent != nullptr ? &parent->entity() : nullptr)
                                        : made[static_cast<size_t>(item.parent)];
        Entity& to = world_.CreateEntity(from.name(), under);
        made.push_back(&to);
        to.SetTag(from.tag());
        to.SetLayer(from.layer());
        if (!from.activeSelf()) {
            to.SetActive(false);
        }
        const Transform& ft = from.transform();
        Transform& tt = to.transform();
        if (item.parent < 0 && parent == nullptr) {
            tt.SetLocalPosition(ft.position());
            tt.SetLocalRotation(ft.rotation());
            tt.SetLocalScale(ft.lossyScale());
        } else {
            tt.SetLocalPosition(ft.localPosition());
            tt.SetLocalRotation(ft.localRotation());
            tt.SetLocalScale(ft.localScale());
        }
        copies_.push_back({&from, &to});
        copies_.push_back({&ft, &tt});
        for (const auto& c : from.components()) {
            if (!c->IsAlive()) {
                continue;
            }
            const TypeInfo* type = c->typeInfo();
            if (type == nullptr || !type->createComponent) {
                const Component& skipped = *c;
                reportSkipped_(TypeRegistry::Instance().DescribeType(std::type_index(typeid(skipped))));
                continue;
            }
            Component& copy = to.AddComponent(type->createComponent());
            if (!c->enabled()) {
                copy.SetEnabled(false);
            }
            copies_.push_back({c.get(), &copy});
            pairs.push_back({c.get(), &copy, type});
        }
    }
    // Fields are copied once every copy exists, so references inside the subtree can be remapped.
    std::sort(copies_.begin(), copies_.end(), [](const Copied& a, const Copied& b) {
        return std::less<const Object*>()(a.source, b.source);
    });
    for (const Pair& p : pairs) {
        const void* from = dynamic_cast<const void*>(p.source);
        void* to = dynamic_cast<void*>(p.copy);
        for (const FieldInfo& f : p.type->fields) {
            f.copy(from, to, *this);
        }
    }
    return made.front();
}
