#pragma once
// A content file (a scene or a single-entity template such as a level) built into a scratch
// World without running any hook, with the parsed tree kept beside the built one, so checks can
// read the built components and still say where in the file a value came from.
//
// Node n of the parsed tree is the entity EntityOf(n), and component i of the node is component
// i of that entity: the builder makes them in the same order. Reference fields are resolved from
// the parsed values, so a check can follow a reference the component keeps private.

#include "platform/content/Template.h"

#include <memory>
#include <string>
#include <vector>

class Component;
class Content;
class Entity;
class World;

class BuiltTemplate {
public:
    // Builds content file `path` ("scenes/game", "levels/level-3"). False, with the faults in
    // `faults`, when it cannot be parsed or built.
    bool Build(World& world, Content& content, const std::string& path, std::vector<std::string>& faults);

    // "levels/level-3.json".
    const std::string& file() const { return file_; }
    const Template& tree() const { return *tree_; }
    Entity& EntityOf(int node) const { return *entities_[static_cast<size_t>(node)]; }
    // Whether the node's own flag and all its ancestors' are on as the file stands.
    bool ActiveAtLoad(int node) const;
    // Names from the file's root down, "Course/Walls/Wall"; a name shared with an earlier
    // sibling gets its position among the siblings, "Wall[3]".
    std::string PathOf(int node) const;
    // The node holding an entity of this tree, or -1.
    int NodeOf(const Entity& entity) const;

    // Every component in tree order (depth first, components in their listed order).
    struct Item {
        int node;
        int index;
        Component* component;
    };
    const std::vector<Item>& components() const { return items_; }

    // The entity that reference field `field` of component `index` of `node` names, or null when
    // the field is not set (or names nothing in this tree).
    Entity* Reference(int node, int index, std::string_view field) const;

private:
    void Collect(int node, Entity& entity);

    std::string file_;
    std::shared_ptr<const Template> tree_;
    std::vector<Entity*> entities_;
    std::vector<Item> items_;
};
