#pragma once
// A parsed entity tree from one JSON file under the content root: a template (one entity) or
// a scene (several roots). Content parses and caches it; building it into a World (Content::
// BuildScene / BuildTemplate) reads the field values into fresh components and resolves the
// references. Nested templates are expanded when the file is parsed, so a Template is complete
// on its own; each value remembers the file it was written in and the entity its references
// start from, which is how faults name the right file and nested references stay inside
// their own template.
//
// File forms:
//   template file   { <entity> }                     e.g. templates/door.json, levels/level-3.json
//   scene file      { "roots": [<entity>, ...] }     e.g. scenes/game.json
//
// Entity:
//   {
//     "name": "Door",                  required (unless nesting); may not contain '/'
//     "tag": "Obstacle",               default "Untagged"
//     "layer": "Player" | 3,           a layer name (resolved by the physics' layer list;
//                                      "Default" is 0) or a number 0..31; default 0
//     "active": false,                 its own active flag; default true
//     "position": [x, y, z],           local placement; defaults 0, 0, 0
//     "rotation": [x, y, z],           local Euler angles in degrees
//     "scale": [x, y, z] | s,          a number is a uniform scale; default 1
//     "components": [ { "type": "Door", "field": value, ... }, ... ],   in this order;
//                                      "enabled": false in an entry switches the component off
//     "children": [ <entity>, ... ]
//   }
//
// Nesting a template (the entity is a copy of the template's root, then changed):
//   {
//     "template": "templates/door",      resource path of a template file
//     "name" / "tag" / "layer" / "active" / "position" / "rotation" / "scale":
//                                        replace the nested root's values
//     "components": [ { "type": "Door", "value": 3 } ],
//                                        an entry whose type the nested root has (the first
//                                        component of exactly that type) overrides only the
//                                        fields it names (each as a whole: an array is
//                                        replaced, not merged); an entry of another type is
//                                        added after the root's own components
//     "children": [ <entity>, ... ],     added after the template's own children
//     "overrides": {                     changes to deeper entities of the template, by path
//       "Frame/Left": {                  below the nested root (first match by name at each
//                                        step, names as the template file gives them)
//         "active": false, "name": ..., "tag": ..., "layer": ..., "position": ..., "rotation": ...,
//         "scale": ..., "components": [...], "children": [...]      same rules as above
//       }
//     }
//   }
//
// Field values: true/false; numbers (an int field takes only whole numbers); strings;
// [x, y] and [x, y, z]; rotations as Euler degrees [x, y, z]; colours [r, g, b(, a)] in 0..1
// or "#RRGGBB(AA)"; enum values by name or number; assets by resource path ("data/drone-1");
// arrays for lists; objects for records.
//
// References (fields holding Ref<Entity>, Ref<Transform> or Ref<component or interface>):
//   "@A/B"         the entity at path A/B. In a template file the path starts below the
//                  template's root and "@" alone is the root; in a scene file the first step
//                  names a root of the scene.
//   "@A/B:Type"    the first component on A/B of registered type Type or a type derived
//                  from it ("@:Type" in a template: on the root).
//   "" or null     no object.
// A reference is resolved in the file it is written in: values inside templates/door.json
// point into that door copy; values in an override or an added child or component point
// from the root of the file holding the override. Paths use the final names (after renames).

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "platform/content/TemplateComponents.h"
#include "platform/content/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one;
    TemplateComponents components;
    std::vector<int> children;
    int parent = -1;
    // A component of this entity could not be read (an unknown type): references to it are
    // excused, since what they point at is lost, not wrong.
    bool lostComponent = false;
};

// A file a tree was read from: its resource path, the file Content resolved it to and the
// document parsed from it.
struct TemplateSource {
    std::string path;
    std::string file;
    std::shared_ptr<const Json> document;
};

class Template {
public:
    // Resource path ("templates/door") and whether the file held a scene's root list.
    const std::string& path() const { return path_; }
    bool isScene() const { return isScene_; }

    const std::vector<int>& roots() const { return roots_; }
    const TemplateNode& node(int index) const { return nodes_[static_cast<size_t>(index)]; }
    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    // Files whose values this tree holds: its own first, then those of nested templates.
    const std::vector<std::string>& files() const { return files_; }

    // The first root: what Instantiate copies.
    const TemplateNode& root() const { return node(roots_.front()); }
    const std::string& name() const { return root().name; }
    // The descendant of `from` at a slash-separated path of names, or -1.
    int FindNode(int from, std::string_view path) const;
    // False for the partial tree of a file with faults that lost an entity or a component.
    // Its references and values are still checked; only a reference whose target may be what was
    // lost (an entity that cannot be found when an entity was lost, a component missing from an
    // entity that lost one) is excused.
    bool complete() const { return complete_; }
    bool lostEntity() const { return lostEntity_; }

    // What the tree was made from, for reuse by another Content: every file read for it, its
    // own first, then those of nested templates; and each layer name it resolved, with the
    // layer it gave.
    const std::vector<TemplateSource>& sources() const { return sources_; }
    const std::vector<std::pair<std::string, int>>& layerNames() const { return layerNames_; }

private:
    friend class TemplateParser;

    std::string path_;
    bool isScene_ = false;
    bool complete_ = true;
    bool lostEntity_ = false;
    std::vector<TemplateNode> nodes_;
    std::vector<int> roots_;
    std::vector<std::string> files_;
    // The parsed documents the field values point into, this file's and every nested one's.
    std::vector<std::shared_ptr<const Json>> documents_;
    std::vector<TemplateSource> sources_;
    std::vector<std::pair<std::string, int>> layerNames_;
};
