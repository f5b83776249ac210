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
bool Content::Resolve(std::string_view, std::string_view, std::filesystem::path&, std::string& error) const { error = "the content loader is not in this build"; return false; }
std::shared_ptr<const Template> Content::LoadTemplate(std::string_view, std::vector<std::string>& errors) { errors.push_back("the content loader is not in this build"); return nullptr; }
// Registry and field readers, enough to link types that describe their fields; the loader replaces them.
TypeInfo& TypeRegistry::AddComponent(std::string name, std::type_index type) { components_.push_back(std::make_unique<TypeInfo>()); components_.back()->name = std::move(name); components_.back()->type = type; return *components_.back(); }
TypeInfo& TypeRegistry::AddRecord(std::type_index type) { records_.push_back(std::make_unique<TypeInfo>()); records_.back()->type = type; return *records_.back(); }
namespace FieldReaders {
void Read(const Json&, bool&, LoadContext&) {}
void Read(const Json&, int&, LoadContext&) {}
void Read(const Json&, float&, LoadContext&) {}
void Read(const Json&, std::string&, LoadContext&) {}
void Read(const Json&, Vector2&, LoadContext&) {}
void Read(const Json&, Vector3&, LoadContext&) {}
void Read(const Json&, Quaternion&, LoadContext&) {}
void Read(const Json&, Color&, LoadContext&) {}
void ReadEnum(const Json&, int&, const std::vector<std::string_view>&, LoadContext&) {}
bool ReadReference(const Json&, std::string&, LoadContext&) { return false; }
bool ReadAssetPath(const Json&, std::string&, LoadContext&) { return false; }
bool IsArray(const Json&) { return false; }
bool IsObject(const Json&) { return false; }
} // namespace FieldReaders
