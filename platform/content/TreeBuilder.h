#pragma once
// Builds a Template into a World: creates the entities and components, reads every field
// value, then resolves the references against what it built and runs each type's validate.
// Building runs no hooks (it holds a World::BuildScope); the caller runs creation. A build
// with any fault leaves nothing behind: what was made is discarded before Build returns.

#include "platform/content/ContentReader.h"
#include "platform/content/Template.h"

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

class World;

class TreeBuilder : public ContentReader {
public:
    TreeBuilder(Content& content, World& world, const Template& source, std::vector<std::string>& faults);

    // Builds every root of the template under `parent` (null: as scene roots).
    bool Build(Transform* parent, std::vector<Entity*>& roots);
    // Builds only to find faults and discards the result: for files that are not used yet
    // (checking content) and for the partial tree of a file with faults.
    bool Check();

    void DeferReference(const std::string& reference, std::type_index expected,
                        std::function<bool(Entity& entity, Component* component)> assign) override;

private:
    struct Deferred {
        std::string reference;
        std::type_index expected;
        std::function<bool(Entity&, Component*)> assign;
        std::string file;
        std::string pointer;
        int scope;
        size_t component;
    };
    struct Built {
        Component* component;
        const TemplateComponent* desc;
        bool clean;
    };

    bool Run(Transform* parent, bool keep);
    void BuildNode(int index, Transform* parent, bool isRoot);
    void ResolveReferences();
    // Resolves one reference; false when it was excused (its target may be what the tree lost).
    bool Resolve(const Deferred& d);
    bool LostComponentOf(const Entity& entity) const;
    Entity* FindEntity(int scope, std::string_view path) const;
    void ValidateComponents();

    World& world_;
    const Template& source_;
    std::vector<Entity*> built_;
    std::vector<Entity*> roots_;
    std::vector<Deferred> deferred_;
    std::vector<Built> components_;
    int currentScope_ = -1;
    size_t currentComponent_ = 0;
};
