/*
 * Keeps the descriptions of components, data assets and records in three separate lists, each
 * searched by C++ type or by name. The Add functions hand back an entry that the registration
 * templates then fill with fields and callbacks. Entries are held by unique_ptr, so the pointers
 * and name views in the indexes stay valid as a list grows. Asset loaders and folders are plain
 * vectors searched in order.
 */
#include "platform/content/TypeRegistry.h"

#include "platform/Log.h"

#include <cstdlib>
#include <cxxabi.h>

namespace {

// Records have no registered name; faults name them by their C++ type.
std::string ReadableTypeName(std::type_index type) {
    // The demangler allocates its result with malloc, so it must go to std::free, which accepts
    // null. If demangling fails, the raw name is used.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

} // namespace

// Registration runs during static initialisation, once per type. A second registration of the
// same C++ type reuses its entry; a name taken by another type is a programming error that
// would make scene files ambiguous, so it is reported and the first type keeps the name.
TypeInfo& TypeRegistry::Add(TypeList& list, std::string name, std::type_index type, const char* kind) {
    if (const TypeInfo* same = Find(list, type)) {
        // The same type seen from another module may carry a name of its own.
        list.byTypeName.emplace(type.name(), same);
        // Entries are created non-const below, so casting away the index's const is well defined.
        return const_cast<TypeInfo&>(*same);
    }
    if (!name.empty() && Find(list, std::string_view(name)) != nullptr) {
        Log::Error(std::string(kind) + " type name \"" + name +
                   "\" is registered twice; the second is ignored");
    }
    auto owned = std::make_unique<TypeInfo>();
    owned->name = std::move(name);
    owned->type = type;
    TypeInfo& info = *owned;
    list.all.push_back(std::move(owned));
    list.byType.emplace(type, &info);
    list.byTypeName.emplace(type.name(), &info);
    if (!info.name.empty()) {
        // emplace leaves a taken name with its first type; the new entry is still found by C++
        // type. The key is a view of info.name, so that string must not change afterwards.
        list.byName.emplace(std::string_view(info.name), &info);
    }
    return info;
}

const TypeInfo* TypeRegistry::Find(const TypeList& list, std::type_index type) {
    if (auto known = list.byTypeName.find(type.name()); known != list.byTypeName.end()) {
        return known->second;
    }
    // A hit here is not added to byTypeName, since the list is const; only Add records another
    // address.
    auto it = list.byType.find(type);
    return it == list.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const TypeList& list, std::string_view name) {
    auto it = list.byName.find(name);
    return it == list.byName.end() ? nullptr : it->second;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

// Built on first use, so registrations in different source files can run in any order.
TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::AddComponent(std::string name, std::type_index type) {
    return Add(components_, std::move(name), type, "component");
}

TypeInfo& TypeRegistry::AddDataAsset(std::string name, std::type_index type) {
    return Add(dataAssets_, std::move(name), type, "data asset");
}

// RecordTypeOf calls this when a record type is first used, which can be in the middle of a load.
TypeInfo& TypeRegistry::AddRecord(std::type_index type) {
    return Add(records_, ReadableTypeName(type), type, "record");
}

// Unlike a type name, a loader registered again for the same type replaces the earlier one.
void TypeRegistry::AddAssetLoader(
    std::type_index type,
    std::function<std::shared_ptr<const void>(class Content&, const std::string&, std::string&)> loader) {
    for (auto& [existing, function] : assetLoaders_) {
        if (existing == type) {
            function = std::move(loader);
            return;
        }
    }
    assetLoaders_.emplace_back(type, std::move(loader));
}

void TypeRegistry::AddAssetFolder(std::string folder, std::type_index type) {
    assetFolders_.emplace_back(std::move(folder), type);
}

// The first registered prefix that fits wins, so a nested folder must be added before its parent.
// The trailing slash matters: "materials/" takes "materials/wood.json" but not
// "materials_old/wood.json".
std::optional<std::type_index> TypeRegistry::AssetTypeOfJson(std::string_view relative) const {
    for (const auto& [folder, type] : assetFolders_) {
        if (relative.starts_with(folder)) {
            return type;
        }
    }
    return std::nullopt;
}

const TypeInfo* TypeRegistry::FindComponent(std::string_view name) const {
    return Find(components_, name);
}
const TypeInfo* TypeRegistry::FindComponent(std::type_index type) const {
    return Find(components_, type);
}
const TypeInfo* TypeRegistry::FindDataAsset(std::string_view name) const {
    return Find(dataAssets_, name);
}
const TypeInfo* TypeRegistry::FindDataAsset(std::type_index type) const {
    return Find(dataAssets_, type);
}
const TypeInfo* TypeRegistry::FindRecord(std::type_index type) const {
    return Find(records_, type);
}

const std::function<std::shared_ptr<const void>(class Content&, const std::string&, std::string&)>*
TypeRegistry::FindAssetLoader(std::type_index type) const {
    for (const auto& [existing, function] : assetLoaders_) {
        if (existing == type) {
            // Points into the vector, so adding another loader may invalidate it.
            return &function;
        }
    }
    return nullptr;
}

// Follows registration order, which the language does not fix between source files.
std::vector<const TypeInfo*> TypeRegistry::Components() const {
    std::vector<const TypeInfo*> out;
    out.reserve(components_.all.size());
    for (const auto& info : components_.all) {
        out.push_back(info.get());
    }
    return out;
}

// Entity and Transform are answered first, without a registry lookup. A type that is no registered
// component, such as an interface named by a Ref, falls through to its C++ name.
std::string TypeRegistry::DescribeType(std::type_index type) const {
    if (type == std::type_index(typeid(Entity))) {
        return "an entity";
    }
    if (type == std::type_index(typeid(Transform))) {
        return "a transform";
    }
    if (const TypeInfo* info = FindComponent(type)) {
        return info->name;
    }
    return ReadableTypeName(type);
}
