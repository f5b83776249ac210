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
