/*
 * Turns the nodes of a parsed template into live entities in three passes: create entities and
 * components while reading their fields, resolve the references that reading put off, then
 * validate the components. Field readers call back into DeferReference during the first pass,
 * which stamps each reference with the current location, scope and component. The passes share
 * built_, indexed by template node, and components_, in build order. Any new fault, or a run that
 * only checks, discards the created roots.
 */
#include "platform/content/TreeBuilder.h"

#include "platform/Entity.h"
#include "platform/World.h"

#include <exception>
#include <nlohmann/json.hpp>

TreeBuilder::TreeBuilder(Content& content, World& world, const Template& source,
                         std::vector<std::string>& faults)
    : ContentReader(content, faults), world_(world), source_(source) {}

// Adds to the caller's list only on success, so a failed build leaves it as it was. Use a fresh
// builder for each run: Run does not empty deferred_ or components_.
bool TreeBuilder::Build(Transform* parent, std::vector<Entity*>& roots) {
    if (!Run(parent, true)) {
        return false;
    }
    roots.insert(roots.end(), roots_.begin(), roots_.end());
    return true;
}

bool TreeBuilder::Check() {
    return Run(nullptr, false);
}

bool TreeBuilder::Run(Transform* parent, bool keep) {
    World::BuildScope building(world_);
    // The shared list may already hold earlier faults, so only growth during this run counts.
    size_t before = faultCount();
    built_.assign(static_cast<size_t>(source_.nodeCount()), nullptr);
    try {
        for (int root : source_.roots()) {
            BuildNode(root, parent, true);
        }
        // A partial tree is checked too, so one pass names every fault of a file; Resolve
        // excuses only the references whose targets may be what was lost.
        ResolveReferences();
        ValidateComponents();
    } catch (const std::exception& e) {
        // An exception carries no field location, so it is filed under the template's first file;
        // as a fault it also triggers the discard below.
        SetLocation(source_.files().front(), "");
        Error(std::string("internal error while building: ") + e.what());
    }
    bool clean = faultCount() == before;
    if (!clean || !keep) {
        for (Entity* root : roots_) {
            world_.DiscardUnbuilt(*root);
        }
        roots_.clear();
    }
    return clean;
}

void TreeBuilder::BuildNode(int index, Transform* parent, bool isRoot) {
    const TemplateNode& node = source_.node(index);
    Entity& entity = world_.CreateEntity(node.name, parent != nullptr ? &parent->entity() : nullptr);
    // Recorded at once so a build that stops half-way still discards this tree.
    if (isRoot) {
        roots_.push_back(&entity);
    }
    built_[static_cast<size_t>(index)] = &entity;
    entity.SetTag(node.tag);
    entity.SetLayer(node.layer);
    if (!node.active) {
        entity.SetActive(false);
    }
    Transform& t = entity.transform();
    t.SetLocalPosition(node.position);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    t.ReserveChildren(static_cast<int>(node.children.size()));

    entity.ReserveComponents(node.components.size());
    for (const TemplateComponent& desc : node.components) {
        Component& component = entity.AddComponent(desc.type->createComponent(), *desc.type);
        if (!desc.enabled) {
            component.SetEnabled(false);
        }
        // The entry is pushed only after its fields are read, so the present size is the index it
        // will get: with 3 entries so far, references deferred below carry 3.
        currentComponent_ = components_.size();
        size_t faultsBefore = faultCount();
        // Field codecs cast to the registered type, which is the object's most derived type.
        void* object = dynamic_cast<void*>(&component);
        for (const TemplateField& field : desc.fields) {
            SetLocation(*field.file, *field.entry, field.key);
            // Turns a distance into a node index: at node 7, scopeUp 2 gives scope 5, where the
            // field's paths start. A negative scopeUp becomes -1, which FindEntity takes as a
            // search by root name.
            currentScope_ = field.scopeUp < 0 ? -1 : index - field.scopeUp;
            field.info->read(object, *field.value, *this);
        }
        components_.push_back({&component, &desc, faultCount() == faultsBefore});
    }
    for (int child : node.children) {
        BuildNode(child, &t, false);
    }
}

// The target may not exist yet, so the location is copied for a later fault. The callback writes
// into the field itself, so the component must stay in place until ResolveReferences has run.
void TreeBuilder::DeferReference(const std::string& reference, std::type_index expected,
                                 std::function<bool(Entity&, Component*)> assign) {
    deferred_.push_back(
        {reference, expected, std::move(assign), file(), pointer(), currentScope_, currentComponent_});
}

void TreeBuilder::ResolveReferences() {
    for (const Deferred& d : deferred_) {
        size_t before = faultCount();
        // An excused reference leaves its field unset, which the component's validation would
        // wrongly blame, so it counts against the component's cleanliness without a fault.
        if (!Resolve(d) || faultCount() != before) {
            components_[d.component].clean = false;
        }
    }
}

// Maps the entity back to its template node by a linear scan; Resolve asks only after a component
// lookup or an assign has failed.
bool TreeBuilder::LostComponentOf(const Entity& entity) const {
    for (size_t i = 0; i < built_.size(); ++i) {
        if (built_[i] == &entity) {
            return source_.node(static_cast<int>(i)).lostComponent;
        }
    }
    return false;
}

bool TreeBuilder::Resolve(const Deferred& d) {
    SetLocation(d.file, d.pointer);
    // Drops the leading '@'; ReadField never defers an empty string, on which substr would throw.
    // The last colon splits off the type: "@Door/Handle:Light" gives path "Door/Handle" and type
    // "Light", while "@A:B" always reads B as a type.
    std::string_view body = std::string_view(d.reference).substr(1);
    std::string_view path = body;
    std::string_view typeName;
    size_t colon = body.rfind(':');
    if (colon != std::string_view::npos) {
        path = body.substr(0, colon);
        typeName = body.substr(colon + 1);
        if (typeName.empty()) {
            Error("reference \"" + d.reference + "\" names no type after ':'");
            return true;
        }
    }
    // With a scope of 0 or more, an empty path means the scope entity itself, so "@" is valid
    // there. Without a scope there is no such entity to fall back on.
    if (d.scope < 0 && path.empty()) {
        Error("reference \"" + d.reference +
              "\" names no entity: in a scene file a path starts with a root's name");
        return true;
    }
    Entity* entity = FindEntity(d.scope, path);
    if (entity == nullptr && source_.lostEntity()) {
        return false;
    }
    if (entity == nullptr) {
        Error("dangling reference \"" + d.reference + "\": no entity \"" + std::string(path) + "\" " +
              (d.scope < 0 ? "among the roots of this scene" : "below the root of this file"));
        return true;
    }
    Component* component = nullptr;
    if (!typeName.empty()) {
        const TypeInfo* type = TypeRegistry::Instance().FindComponent(typeName);
        if (type == nullptr) {
            Error("unknown component type \"" + std::string(typeName) + "\" in reference \"" + d.reference +
                  "\"");
            return true;
        }
        // The first match in component order wins. isInstance also accepts derived types; without
        // it only the exact type matches.
        for (const auto& c : entity->components()) {
            const Component& candidate = *c;
            bool match = type->isInstance ? type->isInstance(candidate)
                                          : std::type_index(typeid(candidate)) == type->type;
            if (match) {
                component = c.get();
                break;
            }
        }
        if (component == nullptr && LostComponentOf(*entity)) {
            return false;
        }
        if (component == nullptr) {
            Error("dangling reference \"" + d.reference + "\": \"" + entity->name() + "\" has no " +
                  std::string(typeName) + " component");
            return true;
        }
    }
    // When no type was named, component is null and the callback picks one by the field's own
    // type. It stores its result even when it returns false, leaving the field null.
    if (!d.assign(*entity, component)) {
        if (component == nullptr && LostComponentOf(*entity)) {
            return false;
        }
        std::string needed = TypeRegistry::Instance().DescribeType(d.expected);
        if (component != nullptr) {
            Error("wrong reference type: \"" + d.reference + "\" is not a " + needed);
        } else {
            Error("wrong reference type: \"" + d.reference + "\" has no " + needed + " component");
        }
    }
    return true;
}

// Without a scope, "Level/Door/Handle" picks the first root named "Level" and looks up
// "Door/Handle" below it; plain "Level" leaves an empty path and returns that root.
Entity* TreeBuilder::FindEntity(int scope, std::string_view path) const {
    Entity* base = nullptr;
    if (scope >= 0) {
        base = built_[static_cast<size_t>(scope)];
    } else {
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        for (Entity* root : roots_) {
            if (root->name() == rootName) {
                base = root;
                break;
            }
        }
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    if (base == nullptr || path.empty()) {
        return base;
    }
    Transform* found = base->transform().Find(path);
    return found != nullptr ? &found->entity() : nullptr;
}

// Runs after references are resolved, so validate sees them filled in. Components that are not
// clean are skipped, as their incomplete values would only cause follow-on faults.
void TreeBuilder::ValidateComponents() {
    for (const Built& b : components_) {
        const TypeInfo& type = *b.desc->type;
        if (!type.validate || !b.clean) {
            continue;
        }
        std::string error;
        if (!type.validate(dynamic_cast<const void*>(b.component), error)) {
            SetLocation(*b.desc->file, *b.desc->pointer);
            Error(type.name + ": " + (error.empty() ? std::string("invalid values") : error));
        }
    }
}
