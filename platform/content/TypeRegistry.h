#pragma once
// The registry of scene-data types. Every component type, data-asset type and nested record
// type that scene or level files can name declares its fields once, next to its own code:
//
//   // PlayerController.h
//   static void Describe(TypeBuilder<PlayerController>& t);
//   // PlayerController.cpp
//   void PlayerController::Describe(TypeBuilder<PlayerController>& t) {
//       t.Field("moveSpeed", &PlayerController::moveSpeed)
//        .Field("weaponsParent", &PlayerController::weaponsParent);
//   }
//   static ComponentRegistration<PlayerController> registration("PlayerController");
//
// Describe is a static member so it can name private fields. A base class shares its fields
// with a template: `template <class T> static void DescribeBase(TypeBuilder<T>& t)`.
// The same field list serves loading from JSON and copying a live entity (Instantiate of an
// entity): fields that are not described are runtime state and start fresh in a copy.
//
// Field types understood (see FieldCodec): bool, int, float, std::string, Vector2, Vector3,
// Quaternion (written as Euler degrees [x, y, z]), Color ([r, g, b, a] or "#RRGGBB[AA]"), enums
// with an EnumNames<E> specialisation (by name or number), Ref<Entity>, Ref<Transform>,
// Ref<T> of any component or interface ("@Path/To/Entity" or "@Path/To/Entity:Type"),
// std::shared_ptr<const A> of an asset type with an AssetLoader<A> (by resource path),
// std::vector<F> of any of these (JSON arrays), and records that have a static Describe
// (JSON objects).

#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Ref.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/Entity.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Entity;
class Transform;
class LoadContext;
class CloneContext;
using Json = nlohmann::json;

struct FieldInfo {
    std::string name;
    // Reads `value` into the field of `object`; faults go to ctx with the field's location.
    std::function<void(void* object, const Json& value, LoadContext& ctx)> read;
    // Copies the field from `source` to `target`; references into the copied subtree are
    // remapped to the copies.
    std::function<void(const void* source, void* target, CloneContext& ctx)> copy;
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::vector<FieldInfo> fields;
    // Components: a fresh instance with construction values.
    std::function<std::unique_ptr<Component>()> createComponent;
    // Components: true when `component` is of this type or derives from it, so "@Path:Base"
    // finds a derived component.
    std::function<bool(const Component& component)> isInstance;
    // Data assets: a fresh instance, type-erased.
    std::function<std::shared_ptr<void>()> createAsset;
    uint8_t hookMask = 0;
    // Optional check of the loaded values (a type with `bool ValidateData(std::string& error)
    // const`); a false result is a content fault that refuses the load.
    std::function<bool(const void* object, std::string& error)> validate;

    const FieldInfo* FindField(std::string_view fieldName) const;
};

// Where a field's codec reports faults and defers work; implemented by the content loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // A fault at the current JSON location ("file.json: /children/2/components/0/moveSpeed: ...").
    virtual void Error(const std::string& message) = 0;
    // Resolves "@Path" or "@Path:Type" once the whole file is built. `assign` gets the entity and,
    // when a type was named, the component of that registered type (null if absent: the loader
    // reports it). It returns false when the target does not fit the field's type, which is
    // `expected` (named in the fault).
    virtual void DeferReference(const std::string& reference, std::type_index expected,
                                std::function<bool(Entity& entity, Component* component)> assign) = 0;
    // Loads an asset of the given type by resource path; null (and a fault) when missing.
    virtual std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& path) = 0;
    // Walks a JSON array element by element, each with its own location; faults otherwise.
    virtual void ForEachElement(const Json& array, const std::function<void(const Json&)>& f) = 0;
    // Reads the fields of a record from a JSON object, reporting unknown fields.
    virtual void ReadRecord(const TypeInfo& type, void* record, const Json& object) = 0;
};

// Maps the objects of a copied subtree to their copies.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    // The copy of `source` when it lies inside the copied subtree, else `source` itself.
    virtual Object* Remap(Object* source) = 0;
};

// Primitive codecs, implemented in the content loader.
namespace FieldReaders {
void Read(const Json& v, bool& out, LoadContext& ctx);
void Read(const Json& v, int& out, LoadContext& ctx);
void Read(const Json& v, float& out, LoadContext& ctx);
void Read(const Json& v, std::string& out, LoadContext& ctx);
void Read(const Json& v, Vector2& out, LoadContext& ctx);
void Read(const Json& v, Vector3& out, LoadContext& ctx);
void Read(const Json& v, Quaternion& out, LoadContext& ctx);
void Read(const Json& v, Color& out, LoadContext& ctx);
// An enum value by name (from `names`, index = value) or by number.
void ReadEnum(const Json& v, int& out, const std::vector<std::string_view>& names, LoadContext& ctx);
// A reference string ("@Path" or "@Path:Type"); faults when `v` is not one. Empty = null.
bool ReadReference(const Json& v, std::string& out, LoadContext& ctx);
// An asset path string; faults when `v` is not a string. Empty or null = no asset.
bool ReadAssetPath(const Json& v, std::string& out, LoadContext& ctx);
// The string `v` holds, in place; null when it holds something else.
const std::string* StringIn(const Json& v);
bool IsArray(const Json& v);
// The element count of an array (0 for anything else).
size_t ArraySize(const Json& v);
bool IsObject(const Json& v);
} // namespace FieldReaders

// Names of an enum's values in order (value 0 first), for scene files that name them.
template <class E> struct EnumNames;

// A type outside the list above reads itself from scene data through a specialisation
//   template <> struct FieldCodec<F> { static void Read(const Json&, F&, LoadContext&); };
template <class F> struct FieldCodec;
template <class F>
concept HasFieldCodec =
    requires(const Json& v, F& out, LoadContext& ctx) { FieldCodec<F>::Read(v, out, ctx); };

// Loads assets of type A from a resource path; specialise with
//   static std::shared_ptr<const A> Load(Content&, const std::string& path, std::string& error);
// and register with AssetRegistration<A>.
template <class A> struct AssetLoader;

template <class T> class TypeBuilder;

template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::Describe(b); };
template <class T>
concept SelfValidating = requires(const T& t, std::string& e) {
    { t.ValidateData(e) } -> std::convertible_to<bool>;
};

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T> struct IsSharedAsset : std::false_type {};
template <class T> struct IsSharedAsset<std::shared_ptr<const T>> : std::true_type {
    using Asset = T;
};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class T> const TypeInfo& RecordTypeOf();

// Reads one JSON value into a field of any supported type.
template <class F> void ReadField(const Json& v, F& out, LoadContext& ctx);
// Copies one field value, remapping references into the copied subtree.
template <class F> void CopyField(const F& source, F& target, CloneContext& ctx);

namespace detail {
// Finds the object a reference points at, to be cast to the field's type.
template <class T> T* CastReferenceTarget(Entity& entity, Component* component);
} // namespace detail

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(const char* name, F C::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](void* object, const Json& value, LoadContext& ctx) {
            ReadField(value, static_cast<T*>(object)->*member, ctx);
        };
        f.copy = [member](const void* source, void* target, CloneContext& ctx) {
            CopyField(static_cast<const T*>(source)->*member, static_cast<T*>(target)->*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    TypeInfo& AddComponent(std::string name, std::type_index type);
    TypeInfo& AddDataAsset(std::string name, std::type_index type);
    TypeInfo& AddRecord(std::type_index type);
    void AddAssetLoader(
        std::type_index type,
        std::function<std::shared_ptr<const void>(class Content&, const std::string&, std::string&)> loader);

    const TypeInfo* FindComponent(std::string_view name) const;
    const TypeInfo* FindComponent(std::type_index type) const;
    const TypeInfo* FindDataAsset(std::string_view name) const;
    const TypeInfo* FindDataAsset(std::type_index type) const;
    const TypeInfo* FindRecord(std::type_index type) const;
    const std::function<std::shared_ptr<const void>(class Content&, const std::string&, std::string&)>*
    FindAssetLoader(std::type_index type) const;
    // JSON files under `folder` ("materials/") are assets of `type`, not templates or scenes.
    void AddAssetFolder(std::string folder, std::type_index type);
    // The asset type of the JSON file at `relative` (from the content root), if its folder has one.
    std::optional<std::type_index> AssetTypeOfJson(std::string_view relative) const;
    std::vector<const TypeInfo*> Components() const;
    // A readable name for faults: "an entity", "a transform", a registered component name, or
    // the C++ type name.
    std::string DescribeType(std::type_index type) const;

private:
    // One kind of registered type, in registration order, with indexes for the lookups that
    // loading a level makes thousands of times.
    struct TypeList {
        std::vector<std::unique_ptr<TypeInfo>> all;
        std::unordered_map<std::type_index, const TypeInfo*> byType;
        // By the address of the type's name: one pointer hashed, where a type_index hashes the
        // whole name. A type seen under another address (from another module) is still found
        // through byType.
        std::unordered_map<const char*, const TypeInfo*> byTypeName;
        std::unordered_map<std::string_view, const TypeInfo*> byName; // views of the names in `all`
    };
    static TypeInfo& Add(TypeList& list, std::string name, std::type_index type, const char* kind);
    static const TypeInfo* Find(const TypeList& list, std::type_index type);
    static const TypeInfo* Find(const TypeList& list, std::string_view name);

    TypeList components_;
    TypeList dataAssets_;
    TypeList records_;
    std::vector<std::pair<std::type_index, std::function<std::shared_ptr<const void>(
                                               class Content&, const std::string&, std::string&)>>>
        assetLoaders_;
    std::vector<std::pair<std::string, std::type_index>> assetFolders_;
};

template <class T> struct ComponentRegistration {
    explicit ComponentRegistration(const char* name) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo& info = TypeRegistry::Instance().AddComponent(name, std::type_index(typeid(T)));
        info.hookMask = Component::HookMaskOf<T>();
        info.createComponent = [] { return std::unique_ptr<Component>(new T()); };
        info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        if constexpr (SelfValidating<T>) {
            info.validate = [](const void* object, std::string& error) {
                return static_cast<const T*>(object)->ValidateData(error);
            };
        }
        if constexpr (Describable<T>) {
            TypeBuilder<T> builder(info);
            T::Describe(builder);
        }
    }
};

// A data asset: a read-only record loaded from a JSON file under content/data/ with
// { "type": "Name", field: value, ... }, shared by every reference to that path.
template <class T> struct DataAssetRegistration {
    explicit DataAssetRegistration(const char* name) {
        TypeInfo& info = TypeRegistry::Instance().AddDataAsset(name, std::type_index(typeid(T)));
        info.createAsset = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        if constexpr (SelfValidating<T>) {
            info.validate = [](const void* object, std::string& error) {
                return static_cast<const T*>(object)->ValidateData(error);
            };
        }
        if constexpr (Describable<T>) {
            TypeBuilder<T> builder(info);
            T::Describe(builder);
        }
    }
};

// Registers AssetLoader<A>. Assets kept as JSON name the folder that holds them, so the content
// check reads those files as assets of A rather than as templates.
template <class A> struct AssetRegistration {
    explicit AssetRegistration(const char* jsonFolder = nullptr) {
        if (jsonFolder != nullptr) {
            TypeRegistry::Instance().AddAssetFolder(jsonFolder, std::type_index(typeid(A)));
        }
        TypeRegistry::Instance().AddAssetLoader(std::type_index(typeid(A)),
                                                [](class Content& content, const std::string& path,
                                                   std::string& error) -> std::shared_ptr<const void> {
                                                    return AssetLoader<A>::Load(content, path, error);
                                                });
    }
};

template <class T> const TypeInfo& RecordTypeOf() {
    static const TypeInfo* info = [] {
        TypeInfo& created = TypeRegistry::Instance().AddRecord(std::type_index(typeid(T)));
        if constexpr (SelfValidating<T>) {
            created.validate = [](const void* object, std::string& error) {
                return static_cast<const T*>(object)->ValidateData(error);
            };
        }
        TypeBuilder<T> builder(created);
        T::Describe(builder);
        return &created;
    }();
    return *info;
}

template <class F> void ReadField(const Json& v, F& out, LoadContext& ctx) {
    if constexpr (HasFieldCodec<F>) {
        FieldCodec<F>::Read(v, out, ctx);
    } else if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, int> || std::is_same_v<F, float> ||
                         std::is_same_v<F, std::string> || std::is_same_v<F, Vector2> ||
                         std::is_same_v<F, Vector3> || std::is_same_v<F, Quaternion> ||
                         std::is_same_v<F, Color>) {
        FieldReaders::Read(v, out, ctx);
    } else if constexpr (std::is_enum_v<F>) {
        int value = static_cast<int>(out);
        FieldReaders::ReadEnum(v, value, EnumNames<F>::names, ctx);
        out = static_cast<F>(value);
    } else if constexpr (IsRef<F>::value) {
        using Target = typename IsRef<F>::Target;
        std::string reference;
        if (FieldReaders::ReadReference(v, reference, ctx) && !reference.empty()) {
            F* slot = &out;
            ctx.DeferReference(reference, std::type_index(typeid(Target)),
                               [slot](Entity& entity, Component* component) {
                                   Target* target = detail::CastReferenceTarget<Target>(entity, component);
                                   *slot = F(target);
                                   return target != nullptr;
                               });
        } else {
            out = F();
        }
    } else if constexpr (IsSharedAsset<F>::value) {
        using Asset = typename IsSharedAsset<F>::Asset;
        // A path is read where the document holds it (a level names its materials thousands of
        // times); null, or anything else with its fault, as ReadAssetPath reads it.
        std::string path;
        const std::string* named = FieldReaders::StringIn(v);
        if (named == nullptr && FieldReaders::ReadAssetPath(v, path, ctx)) {
            named = &path;
        }
        if (named != nullptr && !named->empty()) {
            out =
                std::static_pointer_cast<const Asset>(ctx.LoadAsset(std::type_index(typeid(Asset)), *named));
        } else {
            out.reset();
        }
    } else if constexpr (IsVector<F>::value) {
        out.clear();
        if (FieldReaders::IsArray(v)) {
            // Sized first so deferred references keep pointing at stable elements; the reader
            // holds two references, so it is kept without an allocation.
            out.resize(FieldReaders::ArraySize(v));
            auto next = out.begin();
            ctx.ForEachElement(v, [&next, &ctx](const Json& element) { ReadField(element, *next++, ctx); });
        } else {
            ctx.Error("expected an array");
        }
    } else if constexpr (Describable<F>) {
        if (FieldReaders::IsObject(v)) {
            ctx.ReadRecord(RecordTypeOf<F>(), &out, v);
        } else {
            ctx.Error("expected an object");
        }
    } else {
        static_assert(sizeof(F) == 0, "this field type cannot be read from scene data");
    }
}

template <class F> void CopyField(const F& source, F& target, CloneContext& ctx) {
    if constexpr (IsRef<F>::value) {
        using Target = typename IsRef<F>::Target;
        Target* p = source.Get();
        if (p == nullptr) {
            target = F();
        } else {
            Object* mapped = ctx.Remap(const_cast<Object*>(AsObject(p)));
            target = F(dynamic_cast<Target*>(mapped));
        }
    } else if constexpr (IsVector<F>::value) {
        target.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i) {
            CopyField(source[i], target[i], ctx);
        }
    } else if constexpr (Describable<F>) {
        const TypeInfo& type = RecordTypeOf<F>();
        for (const FieldInfo& f : type.fields) {
            f.copy(&source, &target, ctx);
        }
    } else {
        target = source;
    }
}

namespace detail {
inline Transform* TransformOf(Entity& entity) {
    return &entity.transform();
}
template <class T> T* CastReferenceTarget(Entity& entity, Component* component) {
    if constexpr (std::is_same_v<T, Entity>) {
        return &entity;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return TransformOf(entity);
    } else {
        if (component != nullptr) {
            return dynamic_cast<T*>(component);
        }
        return entity.template GetComponent<T>();
    }
}
} // namespace detail
