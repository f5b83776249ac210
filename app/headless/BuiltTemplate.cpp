/*
 * Builds a template or scene into a World and keeps the link between each node of the file and the
 * entity made from it. Build must succeed before the other methods are used, since they read the
 * tree and the entity table it fills. Collect pairs the two sides by position, and the remaining
 * methods answer questions about a node by walking the tree or looking up that table.
 */
#include "app/headless/BuiltTemplate.h"

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/content/Content.h"

#include <nlohmann/json.hpp>

bool BuiltTemplate::Build(World& world, Content& content, const std::string& path,
                          std::vector<std::string>& faults) {
    file_ = path + ".json";
    tree_ = content.LoadTemplate(path, faults);
    if (!tree_) {
        return false;
    }
    std::vector<Entity*> roots;
    if (tree_->isScene()) {
        const std::string prefix = "scenes/";
        // BuildScene takes the name without its folder, so "scenes/Main" is passed on as "Main". A
        // scene outside that folder fails here.
        if (!path.starts_with(prefix) ||
            !content.BuildScene(world, path.substr(prefix.size()), roots, faults)) {
            return false;
        }
    } else if (Entity* root = content.BuildTemplate(world, *tree_, nullptr, faults)) {
        roots.push_back(root);
    } else {
        return false;
    }
    // The loop below pairs roots by index, so a different count would match nodes with the wrong
    // entities or read past the end.
    if (roots.size() != tree_->roots().size()) {
        faults.push_back(file_ + ": built " + std::to_string(roots.size()) + " roots where the file has " +
                         std::to_string(tree_->roots().size()));
        return false;
    }
    // Indexed by node number. A node that Collect doesn't reach stays null, so a lookup may give
    // null.
    entities_.assign(static_cast<size_t>(tree_->nodeCount()), nullptr);
    items_.clear();
    for (size_t i = 0; i < roots.size(); ++i) {
        Collect(tree_->roots()[i], *roots[i]);
    }
    return true;
}

void BuiltTemplate::Collect(int node, Entity& entity) {
    entities_[static_cast<size_t>(node)] = &entity;
    const TemplateNode& desc = tree_->node(node);
    const auto& built = entity.components();
    for (size_t i = 0; i < desc.components.size() && i < built.size(); ++i) {
        // Keeps a plain pointer while the entity goes on owning the component, so an item is valid
        // only as long as its entity lives.
        items_.push_back({node, static_cast<int>(i), built[i].get()});
    }
    const auto& children = entity.transform().children();
    // Stops at the shorter list, so children beyond those in the file are ignored.
    for (size_t i = 0; i < desc.children.size() && i < children.size(); ++i) {
        Collect(desc.children[i], children[i]->entity());
    }
}

bool BuiltTemplate::ActiveAtLoad(int node) const {
    // One inactive ancestor is enough to make a node inactive, so the walk goes up to the root,
    // whose parent is negative.
    for (int n = node; n >= 0; n = tree_->node(n).parent) {
        if (!tree_->node(n).active) {
            return false;
        }
    }
    return true;
}

std::string BuiltTemplate::PathOf(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = tree_->node(n).parent) {
        const TemplateNode& desc = tree_->node(n);
        std::string step = desc.name;
        const std::vector<int>& siblings =
            desc.parent >= 0 ? tree_->node(desc.parent).children : tree_->roots();
        int position = 0;
        bool shared = false;
        // Only siblings before this one are compared, so the first of a name stays plain. The
        // number is the place among all siblings: for Door, Lamp, Door the last becomes "Door[2]".
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] == n) {
                position = static_cast<int>(i);
                break;
            }
            shared = shared || tree_->node(siblings[i]).name == desc.name;
        }
        if (shared) {
            step += "[" + std::to_string(position) + "]";
        }
        path = path.empty() ? step : step + "/" + path;
    }
    return path;
}

int BuiltTemplate::NodeOf(const Entity& entity) const {
    // Compares addresses, not names, and gives -1 for an entity that wasn't built from this tree.
    for (size_t i = 0; i < entities_.size(); ++i) {
        if (entities_[i] == &entity) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Entity* BuiltTemplate::Reference(int node, int index, std::string_view field) const {
    // The caller must pass a component index that exists on this node; it isn't checked here.
    const TemplateComponent& component = tree_->node(node).components[static_cast<size_t>(index)];
    // An override of a nested template's field comes after the template's own value.
    const TemplateField* found = nullptr;
    for (const TemplateField& f : component.fields) {
        if (f.info != nullptr && f.info->name == field) {
            found = &f;
        }
    }
    if (found == nullptr || found->value == nullptr || !found->value->is_string()) {
        return nullptr;
    }
    std::string_view reference = found->value->get_ref<const std::string&>();
    if (!reference.starts_with("@")) {
        return nullptr;
    }
    std::string_view path = reference.substr(1);
    // The part after the last colon is dropped, since the result is the entity:
    // "@Main/Door/Knob:Collider" becomes "Main/Door/Knob".
    if (size_t colon = path.rfind(':'); colon != std::string_view::npos) {
        path = path.substr(0, colon);
    }
    // scopeUp counts back in node numbers: node 7 with 2 starts the search at node 5. A negative
    // value means the path starts with the name of a root.
    int base = found->scopeUp < 0 ? -1 : node - found->scopeUp;
    if (base < 0) {
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        for (int root : tree_->roots()) {
            if (tree_->node(root).name == rootName) {
                base = root;
                break;
            }
        }
        if (base < 0) {
            return nullptr;
        }
        // The root's name is used up, so "Main/Door/Knob" leaves "Door/Knob" to find below Main. A
        // path of just the root leaves an empty one.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    int target = tree_->FindNode(base, path);
    return target >= 0 ? entities_[static_cast<size_t>(target)] : nullptr;
}
