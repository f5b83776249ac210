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

// Until the content loader lands: the registry's bookkeeping and the readers scene-data types
// registered so far need, so their registrations link and can be looked up.
#include <nlohmann/json.hpp>

TypeInfo& TypeRegistry::AddComponent(std::string name, std::type_index type) {
    components_.push_back(std::make_unique<TypeInfo>());
    components_.back()->name = std::move(name);
    components_.back()->type = type;
    return *components_.back();
}
TypeInfo& TypeRegistry::AddRecord(std::type_index type) {
    records_.push_back(std::make_unique<TypeInfo>());
    records_.back()->type = type;
    return *records_.back();
}
const TypeInfo* TypeRegistry::FindComponent(std::string_view name) const {
    for (const auto& info : components_) {
        if (info->name == name) {
            return info.get();
        }
    }
    return nullptr;
}
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}
namespace FieldReaders {
void Read(const Json& v, Vector3& out, LoadContext& ctx) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
        ctx.Error("expected [x, y, z]");
        return;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}
bool IsArray(const Json& v) {
    return v.is_array();
}
bool IsObject(const Json& v) {
    return v.is_object();
}
} // namespace FieldReaders
