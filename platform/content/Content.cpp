// TEMPORARY local stub, never committed.
#include "platform/content/Content.h"
#include "platform/content/TypeRegistry.h"
struct Content::Cache {};
Content::Content(std::filesystem::path root) : root_(std::move(root)) {}
Content::~Content() = default;
int Content::SceneCount() { return 0; }
int Content::SceneIndexOf(std::string_view) { return -1; }
std::string Content::SceneNameAt(int) { return {}; }
bool Content::BuildScene(World&, const std::string&, std::vector<Entity*>&, std::vector<std::string>&) { return false; }
Entity* Content::BuildTemplate(World&, const Template&, Transform*, std::vector<std::string>&) { return nullptr; }
Entity* Content::BuildCopy(World&, const Entity&, Transform*) { return nullptr; }
TypeRegistry& TypeRegistry::Instance() { static TypeRegistry r; return r; }
const TypeInfo* TypeRegistry::FindComponent(std::type_index) const { return nullptr; }

// Until the content loader lands: enough of the registry and the field readers for component
// types to register their scene-data fields.
#include <nlohmann/json.hpp>
TypeInfo& TypeRegistry::AddComponent(std::string name, std::type_index type) {
    components_.push_back(std::make_unique<TypeInfo>());
    components_.back()->name = std::move(name);
    components_.back()->type = type;
    return *components_.back();
}
void FieldReaders::Read(const Json& v, bool& out, LoadContext& ctx) {
    if (v.is_boolean()) {
        out = v.get<bool>();
    } else {
        ctx.Error("expected true or false");
    }
}
void FieldReaders::Read(const Json& v, float& out, LoadContext& ctx) {
    if (v.is_number()) {
        out = v.get<float>();
    } else {
        ctx.Error("expected a number");
    }
}
void FieldReaders::Read(const Json& v, Vector3& out, LoadContext& ctx) {
    if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    } else {
        ctx.Error("expected [x, y, z]");
    }
}
