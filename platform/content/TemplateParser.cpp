/*
 * Turns one JSON document into a Template, a flat vector of nodes that refer to each other by
 * index. ParseEntity reads an entity written out in place and passes one with a "template" key to
 * ParseNested, which copies in a tree parsed earlier and changes it through the same key,
 * component and child routines. Faults go through reader_, whose Step objects follow the position
 * in the document, and parsing mostly continues past them to gather more. Parse then uses the
 * growth of the fault list to choose between a finished tree, a partial one and none.
 */
#include "platform/content/TemplateParser.h"

#include "platform/content/Content.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

using namespace std::string_view_literals;

namespace {

constexpr int MAX_LAYER = 31;

// Must accept exactly the keys ApplyEntityKey has branches for, because its last branches treat
// whatever is left as "layer". A new key also has to go under its own length: one of seven letters
// would now fall to the default and be refused.
bool IsEntityKey(const std::string& key) {
    // By length first: most keys ("components", "children", field names) then need no compare.
    switch (key.size()) {
    case 3:
        return key == "tag"sv;
    case 4:
        return key == "name"sv;
    case 5:
        return key == "layer"sv || key == "scale"sv;
    case 6:
        return key == "active"sv;
    case 8:
        return key == "position"sv || key == "rotation"sv;
    default:
        return false;
    }
}

} // namespace

TemplateParser::TemplateParser(Content& content, std::string path, std::string file, std::string source,
                               std::vector<std::string>& faults)
    : content_(content), faults_(faults), reader_(content, faults), out_(std::make_shared<Template>()),
      source_(std::move(source)) {
    out_->path_ = std::move(path);
    // This file goes in before any nested one, which gives files() its order. `file` is still
    // needed for the reader, so only the last line moves it.
    out_->files_.push_back(file);
    reader_.SetLocation(file, "");
    fileName_ = std::make_shared<const std::string>(std::move(file));
}

std::shared_ptr<const Template> TemplateParser::Parse(std::shared_ptr<const Json> document,
                                                      std::shared_ptr<const Template>& partial) {
    // The list belongs to the caller and may already hold faults, so only its growth during this
    // parse counts.
    size_t before = faults_.size();
    // The tree holds the document before any field is read, since fields keep bare pointers and
    // key views into it.
    out_->documents_.push_back(document);
    out_->sources_.push_back({out_->path_, source_, document});
    const Json& json = *document;
    if (!json.is_object()) {
        reader_.Error("expected an entity object, or {\"roots\": [...]} for a scene");
        return nullptr;
    }
    if (json.contains("roots")) {
        out_->isScene_ = true;
        for (const auto& [key, value] : json.items()) {
            if (key != "roots") {
                ContentReader::Step step(reader_, key);
                reader_.Error("unknown key \"" + key + "\" in a scene file (it holds only \"roots\")");
            }
        }
        ContentReader::Step step(reader_, "roots");
        const Json& roots = json["roots"];
        if (!roots.is_array()) {
            reader_.Error("expected an array of entities");
        } else {
            for (size_t i = 0; i < roots.size(); ++i) {
                ContentReader::Step element(reader_, i);
                // The scope of -1 reaches every field written in a scene file, so their references
                // start from the scene's roots.
                int root = ParseEntity(roots[i], -1, -1);
                if (root >= 0) {
                    out_->roots_.push_back(root);
                } else {
                    out_->complete_ = false;
                    out_->lostEntity_ = true;
                }
            }
        }
    } else {
        // The root is always node 0, whether written out or copied from a nested template.
        int root = ParseEntity(json, -1, 0);
        if (root >= 0) {
            out_->roots_.push_back(root);
        }
    }
    // A tree with faults goes out through `partial`, never as the result, and only if it has a
    // root, because Template::root() takes the front of the list. A scene with an empty "roots"
    // array has no fault and succeeds.
    if (faults_.size() != before) {
        if (!out_->roots_.empty()) {
            partial = out_;
        }
        return nullptr;
    }
    return out_;
}

// Appends a node and links it to its parent. The returned index stays good as the vector grows,
// whereas a reference obtained from Node may dangle after this call.
int TemplateParser::AddNode(int parent) {
    int index = static_cast<int>(out_->nodes_.size());
    out_->nodes_.emplace_back();
    out_->nodes_.back().parent = parent;
    if (parent >= 0) {
        Node(parent).children.push_back(index);
    }
    return index;
}

// Lists a file once however often it is nested, and returns its index whether it was added now or
// earlier.
int TemplateParser::AddFile(const std::string& file) {
    auto& files = out_->files_;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i] == file) {
            return static_cast<int>(i);
        }
    }
    files.push_back(file);
    return static_cast<int>(files.size() - 1);
}

// Sources count as the same by resource path alone, but layer names by name and number together:
// "Player" as 3 and "Player" as 4 would both be kept.
void TemplateParser::AddSourcesOf(const Template& nested) {
    for (const TemplateSource& source : nested.sources_) {
        auto& sources = out_->sources_;
        if (std::none_of(sources.begin(), sources.end(),
                         [&](const TemplateSource& s) { return s.path == source.path; })) {
            sources.push_back(source);
        }
    }
    for (const auto& layer : nested.layerNames_) {
        auto& layers = out_->layerNames_;
        if (std::find(layers.begin(), layers.end(), layer) == layers.end()) {
            layers.push_back(layer);
        }
    }
}

// Returns the node's index, or -1 when no node was made. Faults inside the entity, even a missing
// name, still leave its node in the tree, so the rest can be checked. `scope` is the node that
// references written here start from, or -1 in a scene.
int TemplateParser::ParseEntity(const Json& json, int parent, int scope) {
    if (!json.is_object()) {
        reader_.Error("expected an entity object");
        return -1;
    }
    if (json.contains("template")) {
        return ParseNested(json, parent, scope);
    }
    int node = AddNode(parent);
    if (!json.contains("name")) {
        reader_.Error("missing required key \"name\"");
    }
    for (const auto& [key, value] : json.items()) {
        ContentReader::Step step(reader_, key);
        if (ApplyEntityKey(key, value, node)) {
            continue;
        }
        if (key == "components"sv) {
            ParseComponents(value, node, scope, false);
        } else if (key == "children"sv) {
            ParseChildren(value, node, scope);
        } else if (key == "overrides"sv) {
            reader_.Error("\"overrides\" only applies to a nested template (an entity with \"template\")");
        } else {
            reader_.Error("unknown key \"" + key + "\"");
        }
    }
    return node;
}

std::shared_ptr<const Template> TemplateParser::LoadNested(const Json& value) {
    if (!value.is_string()) {
        reader_.Error("expected the resource path of a template");
        return nullptr;
    }
    std::string path = value.get<std::string>();
    std::string error;
    if (!content_.Resolves(path, ".json", error)) {
        reader_.Error("template \"" + path + "\": " + error);
        return nullptr;
    }
    std::string chain;
    // Tested before LoadTemplate, which would otherwise be asked for a file whose own load is
    // still under way, as when a template nests itself directly or through another.
    if (content_.IsLoadingTemplate(path, chain)) {
        reader_.Error("template cycle: " + chain);
        return nullptr;
    }
    // The nested file's own faults go into the same list. The error below adds the place that
    // nests it, and makes this parse fail too.
    std::shared_ptr<const Template> nested = content_.LoadTemplate(path, faults_);
    if (!nested) {
        reader_.Error("template \"" + path + "\" has faults (listed with its file)");
        return nullptr;
    }
    if (nested->isScene()) {
        reader_.Error("\"" + path + "\" is a scene file; only a single-entity template can be nested");
        return nullptr;
    }
    AddSourcesOf(*nested);
    return nested;
}

// Copies the template in, looks up the override targets, applies the entity's own keys to the
// copied root and then the overrides. Targets are kept as indices because children added on the
// way can move the nodes. Nothing is copied when the template fails to load, so -1 leaves the tree
// as it was.
int TemplateParser::ParseNested(const Json& json, int parent, int scope) {
    std::shared_ptr<const Template> nested;
    {
        ContentReader::Step step(reader_, "template");
        nested = LoadNested(json["template"]);
    }
    if (!nested) {
        return -1;
    }
    int root = CopyTree(*nested, parent);

    // Override paths name entities as the template has them, before any rename below.
    std::vector<int> targets;
    const Json* overrides = nullptr;
    if (auto it = json.find("overrides"sv); it != json.end()) {
        ContentReader::Step step(reader_, "overrides");
        if (!it->is_object()) {
            reader_.Error("expected an object of \"path\": {changes}");
        } else {
            overrides = &*it;
            // Every path is looked up before any override is applied, so renaming "Frame" to
            // "Border" in one override does not stop another from finding "Frame/Left".
            for (const auto& [path, entry] : it->items()) {
                ContentReader::Step at(reader_, path);
                // FindNode would answer an empty path with the nested root itself, whose changes
                // belong directly in the entity, so that path is refused.
                int target = path.empty() ? -1 : out_->FindNode(root, path);
                if (target < 0) {
                    reader_.Error("no entity \"" + path + "\" below the root of template \"" +
                                  nested->path() + "\"");
                }
                // A path that was not found is stored as -1 too, which keeps this list in step
                // with the second walk over the same object below.
                targets.push_back(target);
            }
        }
    }

    for (const auto& [key, value] : json.items()) {
        ContentReader::Step step(reader_, key);
        if (key == "template"sv || key == "overrides"sv || ApplyEntityKey(key, value, root)) {
            continue;
        }
        if (key == "components"sv) {
            ParseComponents(value, root, scope, true);
        } else if (key == "children"sv) {
            ParseChildren(value, root, scope);
        } else {
            reader_.Error("unknown key \"" + key + "\"");
        }
    }

    if (overrides != nullptr) {
        ContentReader::Step step(reader_, "overrides");
        size_t i = 0;
        for (const auto& [path, entry] : overrides->items()) {
            int target = targets[i++];
            if (target >= 0) {
                ContentReader::Step at(reader_, path);
                ApplyOverride(entry, target, scope);
            }
        }
    }
    return root;
}

// Changes one deeper entity of a nested copy. Nothing is undone on a fault: the other keys still
// take effect, and the reported fault makes Parse withhold the finished tree.
void TemplateParser::ApplyOverride(const Json& entry, int node, int scope) {
    if (!entry.is_object()) {
        reader_.Error("expected an object of changes");
        return;
    }
    for (const auto& [key, value] : entry.items()) {
        ContentReader::Step step(reader_, key);
        if (ApplyEntityKey(key, value, node)) {
            continue;
        }
        if (key == "components"sv) {
            ParseComponents(value, node, scope, true);
        } else if (key == "children"sv) {
            ParseChildren(value, node, scope);
        } else if (key == "template"sv || key == "overrides"sv) {
            reader_.Error("\"" + key + "\" is not allowed inside an override");
        } else {
            reader_.Error("unknown key \"" + key + "\"");
        }
    }
}

// Appends the nested nodes in their order and shifts every index by the number of nodes already
// here. With 5 present, nested node 0 with children 1 and 2 becomes node 5 with children 6 and 7,
// and its parent of -1 becomes `parent`. All nodes move by the same amount, so the distances kept
// in scopeUp stay right.
int TemplateParser::CopyTree(const Template& nested, int parent) {
    int offset = static_cast<int>(out_->nodes_.size());
    for (const std::string& file : nested.files()) {
        AddFile(file);
    }
    // The copied fields still point into these documents, so this tree must hold them as well; it
    // may outlive the nested Template.
    for (const auto& document : nested.documents_) {
        out_->documents_.push_back(document);
    }
    for (int i = 0; i < nested.nodeCount(); ++i) {
        TemplateNode copy = nested.node(i);
        copy.parent = copy.parent < 0 ? parent : copy.parent + offset;
        for (int& child : copy.children) {
            child += offset;
        }
        // The components stay shared: they name their files and count back to their scopes.
        out_->nodes_.push_back(std::move(copy));
    }
    // LoadNested turns scene files away, so the first root stands for the whole nested tree. Its
    // new parent does not know it yet and gets the link here.
    int root = nested.roots().front() + offset;
    if (parent >= 0) {
        Node(parent).children.push_back(root);
    }
    return root;
}

// The result tells whether the key is one of the entity's own, not whether its value was good. A
// bad value still gives true, so the caller does not go on to call the key unknown.
bool TemplateParser::ApplyEntityKey(const std::string& key, const Json& value, int node) {
    if (!IsEntityKey(key)) {
        return false;
    }
    TemplateNode& n = Node(node);
    if (key == "name"sv) {
        // Read into a local first: a value refused for a slash or for not being a string leaves
        // the earlier name, which in a nested copy is the template's.
        std::string name;
        FieldReaders::Read(value, name, reader_);
        if (name.find('/') != std::string::npos) {
            reader_.Error("a name may not contain '/' (paths are made of names)");
        } else if (value.is_string()) {
            n.name = std::move(name);
        }
    } else if (key == "tag"sv) {
        FieldReaders::Read(value, n.tag, reader_);
    } else if (key == "active"sv) {
        FieldReaders::Read(value, n.active, reader_);
    } else if (key == "position"sv) {
        FieldReaders::Read(value, n.position, reader_);
    } else if (key == "rotation"sv) {
        FieldReaders::Read(value, n.rotation, reader_);
    } else if (key == "scale"sv) {
        if (value.is_number()) {
            float s = 1.0f;
            FieldReaders::Read(value, s, reader_);
            n.scale = Vector3(s, s, s);
        } else {
            FieldReaders::Read(value, n.scale, reader_);
        }
    } else if (value.is_string()) {
        // Only "layer" can get here, as IsEntityKey has stopped every key without a branch above.
        // A string is taken as a layer name, anything else as a number.
        std::string name = value.get<std::string>();
        std::optional<int> layer = content_.ResolveLayer(name);
        if (!layer) {
            reader_.Error("unknown layer " + value.dump());
        } else {
            n.layer = *layer;
            std::pair<std::string, int> resolved(std::move(name), *layer);
            auto& layers = out_->layerNames_;
            if (std::find(layers.begin(), layers.end(), resolved) == layers.end()) {
                layers.push_back(std::move(resolved));
            }
        }
    } else {
        int layer = 0;
        // The fault count shows whether the read failed. Without the test, a failed read would let
        // the local 0 replace the node's layer, such as one set by the nested template.
        size_t before = reader_.faultCount();
        FieldReaders::Read(value, layer, reader_);
        if (reader_.faultCount() == before) {
            if (layer < 0 || layer > MAX_LAYER) {
                reader_.Error("layer " + value.dump() + " is out of range (0 to 31)");
            } else {
                n.layer = layer;
            }
        }
    }
    return true;
}

// Only a child that gave no node marks the tree as having lost an entity; one with faults that
// still has its node does not. The remaining children are parsed either way.
void TemplateParser::ParseChildren(const Json& list, int node, int scope) {
    if (!list.is_array()) {
        reader_.Error("expected an array of entities");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ContentReader::Step step(reader_, i);
        if (ParseEntity(list[i], node, scope) < 0) {
            out_->complete_ = false;
            out_->lostEntity_ = true;
        }
    }
}

// Checks the entry one condition at a time and returns null after exactly one fault, so the caller
// reports nothing more. The "type" step is added only where that key exists; when it is missing,
// the fault points at the entry itself.
const TypeInfo* TemplateParser::ComponentType(const Json& entry) {
    if (!entry.is_object()) {
        reader_.Error("expected a component object {\"type\": \"...\", ...}");
        return nullptr;
    }
    auto typeIt = entry.find("type"sv);
    if (typeIt == entry.end()) {
        reader_.Error("missing required key \"type\"");
        return nullptr;
    }
    if (!typeIt->is_string()) {
        ContentReader::Step at(reader_, "type");
        reader_.Error("expected a component type name");
        return nullptr;
    }
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Instance().FindComponent(typeName);
    if (type == nullptr) {
        ContentReader::Step at(reader_, "type");
        reader_.Error("unknown component type \"" + typeName + "\"");
        return nullptr;
    }
    if (!type->createComponent) {
        ContentReader::Step at(reader_, "type");
        reader_.Error("component type \"" + typeName + "\" cannot be created from scene data");
        return nullptr;
    }
    return type;
}

// Without `overriding` each valid entry adds a component, so naming a type twice gives two. With
// it, the search also sees components added earlier from this same list: two entries of a type the
// entity lacks give one component, added by the first and changed by the second.
void TemplateParser::ParseComponents(const Json& list, int node, int scope, bool overriding) {
    if (!list.is_array()) {
        reader_.Error("expected an array of components");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ContentReader::Step step(reader_, i);
        const Json& entry = list[i];
        const TypeInfo* type = ComponentType(entry);
        if (type == nullptr) {
            // A lost component may be what a reference points at.
            out_->complete_ = false;
            Node(node).lostComponent = true;
            continue;
        }
        const std::string& typeName = type->name;

        // In a nested copy an entry of a type the entity has changes that component.
        std::vector<TemplateComponent>& components = Node(node).components.Edit();
        TemplateComponent* target = nullptr;
        if (overriding) {
            for (TemplateComponent& existing : components) {
                if (existing.type == type) {
                    target = &existing;
                    break;
                }
            }
        }
        // Taken before the step into a key below, so it names the component entry. All fields
        // written from this entry share the one string.
        auto entryPointer = std::make_shared<const std::string>(reader_.pointer());
        if (target == nullptr) {
            if (components.size() == components.capacity()) {
                // Room for the rest of this list at once.
                components.reserve(components.size() + (list.size() - i));
            }
            components.push_back(TemplateComponent{type, {}, true, fileName_, entryPointer});
            // Taken after the push, which may move the list. Nothing more is added to the list
            // while this pointer is in use.
            target = &components.back();
            target->fields.reserve(entry.size());
        }
        for (const auto& [key, value] : entry.items()) {
            if (key == "type"sv) {
                continue;
            }
            ContentReader::Step at(reader_, key);
            // Handled before the field lookup, so a described field called "enabled" could not be
            // set from a file.
            if (key == "enabled"sv) {
                FieldReaders::Read(value, target->enabled, reader_);
                continue;
            }
            const FieldInfo* field = type->FindField(key);
            if (field == nullptr) {
                reader_.Error("unknown field \"" + key + "\" of " + typeName);
                continue;
            }
            // The way back to the scope is stored as a distance, which survives CopyTree. A field
            // on node 3 with scope 0 stores 3; nested at offset 5 it sits on node 8, and 8 - 3 = 5
            // is the copied root.
            TemplateField written{field, &value, fileName_, entryPointer, key, scope < 0 ? -1 : node - scope};
            bool replaced = false;
            // A field the component already has is replaced whole, along with its file and scope,
            // so a reference overridden here starts from this file's root and faults name this
            // file.
            for (TemplateField& existing : target->fields) {
                if (existing.info == field) {
                    existing = written;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) {
                target->fields.push_back(std::move(written));
            }
        }
    }
}
