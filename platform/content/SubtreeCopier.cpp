/*
 * Duplicates an entity tree in two passes: the first creates the entities and components and notes
 * each source with its copy, the second runs the copy function of every described field. Those
 * functions receive this object as their context and can call Remap, which searches the noted
 * pairs by source address. The pairs live in lists that belong to the thread, and copies_ points
 * at them while a copy is being made.
 */
#include "platform/content/SubtreeCopier.h"

#include "platform/Entity.h"
#include "platform/World.h"

#include <algorithm>
#include <functional>
#include <vector>

SubtreeCopier::SubtreeCopier(World& world, std::function<void(const std::string&)> reportSkipped)
    : world_(world), reportSkipped_(std::move(reportSkipped)) {}

Object* SubtreeCopier::Remap(Object* source) {
    if (copies_ == nullptr) {
        return source;
    }
    // std::less orders unrelated pointers reliably, which a plain < does not promise. The binary
    // search depends on Copy having sorted the pairs with this same order.
    auto it =
        std::lower_bound(copies_->begin(), copies_->end(), source, [](const Copied& c, const Object* s) {
            return std::less<const Object*>()(c.source, s);
        });
    return it != copies_->end() && it->source == source ? it->copy : source;
}

// The lists one copy works in, kept by the thread between copies; a copy made while another
// is under way (from a field's copy) uses lists of its own.
struct SubtreeCopier::Lists {
    struct Item {
        const Entity* source;
        int parent;
    };
    struct Pair {
        const Component* source;
        Component* copy;
        const TypeInfo* type;
    };
    std::vector<Item> items;
    std::vector<Pair> pairs;
    std::vector<Entity*> made;
    std::vector<Copied> copies;
    bool busy = false;
};

Entity* SubtreeCopier::Copy(const Entity& source, Transform* parent) {
    if (source.destroyed()) {
        return nullptr;
    }
    static thread_local Lists kept;
    Lists own;
    Lists& lists = kept.busy ? own : kept;
    // Marks the chosen lists as taken for this call and frees them on every way out, an exception
    // included. A flag left set would send each later copy on this thread to fresh lists.
    struct Claim {
        Lists& lists;
        explicit Claim(Lists& l) : lists(l) { lists.busy = true; }
        ~Claim() { lists.busy = false; }
    } claim(lists);
    std::vector<Lists::Item>& items = lists.items;
    std::vector<Lists::Pair>& pairs = lists.pairs;
    std::vector<Entity*>& made = lists.made;
    // Clearing keeps the vectors' capacity, which is what reusing the lists gains.
    items.clear();
    pairs.clear();
    made.clear();
    lists.copies.clear();
    copies_ = &lists.copies;

    // The source tree is listed before anything is made: the copy may go inside it.
    items.push_back({&source, -1});
    // The list grows while it is walked, so it is indexed and its size is read again each round.
    // Parents land before their children, which the creation loop needs to find made[item.parent]:
    // a root with children B and C, and D under B, gives the parents -1, 0, 0, 1. A destroyed
    // child is left out with everything below it.
    for (size_t i = 0; i < items.size(); ++i) {
        for (const Transform* child : items[i].source->transform().children()) {
            if (!child->entity().destroyed()) {
                items.push_back({&child->entity(), static_cast<int>(i)});
            }
        }
    }

    size_t objects = 0;
    for (const Lists::Item& item : items) {
        // Two for the entity and its transform, plus one per component. This is an upper bound, as
        // dead and unregistered components are skipped later.
        objects += 2 + item.source->components().size();
    }
    copies_->reserve(objects);
    pairs.reserve(objects);
    made.reserve(items.size());
    // The scope lasts to the end of the function, so the copying of fields falls inside it too.
    World::BuildScope building(world_);
    for (const Lists::Item& item : items) {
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
        tt.ReserveChildren(ft.childCount());
        // Without a parent, local placement is world placement, so the source's world values are
        // used. A source at local x 2 under an unrotated, unscaled parent at x 10 becomes a root
        // at x 12.
        if (item.parent < 0 && parent == nullptr) {
            tt.SetLocalPosition(ft.position());
            tt.SetLocalRotation(ft.rotation());
            tt.SetLocalScale(ft.lossyScale());
        } else {
            tt.SetLocalPosition(ft.localPosition());
            tt.SetLocalRotation(ft.localRotation());
            tt.SetLocalScale(ft.localScale());
        }
        copies_->push_back({&from, &to});
        copies_->push_back({&ft, &tt});
        to.ReserveComponents(from.components().size());
        for (const auto& c : from.components()) {
            if (!c->IsAlive()) {
                continue;
            }
            const TypeInfo* type = c->typeInfo();
            if (type == nullptr || !type->createComponent) {
                // typeid on a reference to a polymorphic object gives its derived type, so the
                // report names the actual component class.
                const Component& skipped = *c;
                reportSkipped_(TypeRegistry::Instance().DescribeType(std::type_index(typeid(skipped))));
                continue;
            }
            Component& copy = to.AddComponent(type->createComponent(), *type);
            if (!c->enabled()) {
                copy.SetEnabled(false);
            }
            copies_->push_back({c.get(), &copy});
            pairs.push_back({c.get(), &copy, type});
        }
    }
    // Fields are copied once every copy exists, so references inside the subtree can be remapped.
    std::sort(copies_->begin(), copies_->end(), [](const Copied& a, const Copied& b) {
        return std::less<const Object*>()(a.source, b.source);
    });
    for (const Lists::Pair& p : pairs) {
        // The field functions take untyped addresses. This cast gives the start of the most
        // derived object, which can differ from the Component pointer when a class has several
        // bases.
        const void* from = dynamic_cast<const void*>(p.source);
        void* to = dynamic_cast<void*>(p.copy);
        for (const FieldInfo& f : p.type->fields) {
            f.copy(from, to, *this);
        }
    }
    Entity* root = made.front();
    copies_ = nullptr;
    return root;
}
