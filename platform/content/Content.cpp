// Placeholder until the content loader lands: no scenes or templates load yet. It holds the
// type registry, the field codecs, resource path resolution and the asset cache, which the
// components and asset loaders already registered in platform/ link against.
#include "platform/content/Content.h"

#include "platform/Log.h"
#include "platform/content/TypeRegistry.h"

#include <map>
#include <nlohmann/json.hpp>

struct Content::Cache {
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assets;
};

Content::Content(std::filesystem::path root) : root_(std::move(root)), cache_(std::make_unique<Cache>()) {}
Content::~Content() = default;
int Content::SceneCount() {
    return 0;
}
int Content::SceneIndexOf(std::string_view) {
    return -1;
}
std::string Content::SceneNameAt(int) {
    return {};
}
bool Content::BuildScene(World&, const std::string&, std::vector<Entity*>&, std::vector<std::string>&) {
    return false;
}
Entity* Content::BuildTemplate(World&, const Template&, Transform*, std::vector<std::string>&) {
    return nullptr;
}
Entity* Content::BuildCopy(World&, const Entity&, Transform*) {
    return nullptr;
}

bool Content::Resolve(std::string_view resourcePath, std::string_view extension, std::filesystem::path& file,
                      std::string& error) const {
    std::filesystem::path relative{std::string(resourcePath)};
    if (resourcePath.empty()) {
        error = "empty resource path";
        return false;
    }
    if (relative.is_absolute()) {
        error = "resource path \"" + std::string(resourcePath) +
                "\" is absolute; paths are relative to the content root";
        return false;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            error = "resource path \"" + std::string(resourcePath) + "\" climbs out of the content root";
            return false;
        }
    }
    file = root_ / (std::string(resourcePath) + std::string(extension));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": no such file (resource \"" + std::string(resourcePath) + "\")";
        return false;
    }
    return true;
}

std::shared_ptr<const void> Content::LoadAsset(std::type_index type, const std::string& path,
                                               std::string& error) {
    auto key = std::make_pair(type, path);
    auto it = cache_->assets.find(key);
    if (it != cache_->assets.end()) {
        return it->second;
    }
    const auto* loader = TypeRegistry::Instance().FindAssetLoader(type);
    if (loader == nullptr) {
        error = "\"" + path + "\": no loader for this kind of asset";
        return nullptr;
    }
    std::shared_ptr<const void> asset = (*loader)(*this, path, error);
    if (asset) {
        cache_->assets.emplace(key, asset);
    }
    return asset;
}

void Content::ReportLoadFailure(const std::string& path, const std::string& error) {
    Log::Error("cannot load \"" + path + "\": " + error);
}

// ---------------------------------------------------------------------------------------------
// Type registry

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry r;
    return r;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

TypeInfo& TypeRegistry::AddComponent(std::string name, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    components_.push_back(std::move(info));
    return *components_.back();
}

TypeInfo& TypeRegistry::AddDataAsset(std::string name, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    dataAssets_.push_back(std::move(info));
    return *dataAssets_.back();
}

TypeInfo& TypeRegistry::AddRecord(std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = type.name();
    info->type = type;
    records_.push_back(std::move(info));
    return *records_.back();
}

void TypeRegistry::AddAssetLoader(
    std::type_index type,
    std::function<std::shared_ptr<const void>(class Content&, const std::string&, std::string&)> loader) {
    assetLoaders_.emplace_back(type, std::move(loader));
}

namespace {

const TypeInfo* FindIn(const std::vector<std::unique_ptr<TypeInfo>>& list, std::string_view name) {
    for (const auto& info : list) {
        if (info->name == name) {
            return info.get();
        }
    }
    return nullptr;
}

const TypeInfo* FindIn(const std::vector<std::unique_ptr<TypeInfo>>& list, std::type_index type) {
    for (const auto& info : list) {
        if (info->type == type) {
            return info.get();
        }
    }
    return nullptr;
}

} // namespace

const TypeInfo* TypeRegistry::FindComponent(std::string_view name) const {
    return FindIn(components_, name);
}
const TypeInfo* TypeRegistry::FindComponent(std::type_index type) const {
    return FindIn(components_, type);
}
const TypeInfo* TypeRegistry::FindDataAsset(std::string_view name) const {
    return FindIn(dataAssets_, name);
}
const TypeInfo* TypeRegistry::FindDataAsset(std::type_index type) const {
    return FindIn(dataAssets_, type);
}
const TypeInfo* TypeRegistry::FindRecord(std::type_index type) const {
    return FindIn(records_, type);
}

const std::function<std::shared_ptr<const void>(class Content&, const std::string&, std::string&)>*
TypeRegistry::FindAssetLoader(std::type_index type) const {
    for (const auto& [t, loader] : assetLoaders_) {
        if (t == type) {
            return &loader;
        }
    }
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::Components() const {
    std::vector<const TypeInfo*> out;
    for (const auto& info : components_) {
        out.push_back(info.get());
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Field codecs

namespace FieldReaders {

namespace {

bool ReadFloats(const Json& v, float* out, size_t count, LoadContext& ctx) {
    if (!v.is_array() || v.size() != count) {
        ctx.Error("expected an array of " + std::to_string(count) + " numbers");
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!v[i].is_number()) {
            ctx.Error("expected an array of " + std::to_string(count) + " numbers");
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

void Read(const Json& v, bool& out, LoadContext& ctx) {
    if (!v.is_boolean()) {
        ctx.Error("expected true or false");
        return;
    }
    out = v.get<bool>();
}

void Read(const Json& v, int& out, LoadContext& ctx) {
    if (!v.is_number_integer()) {
        ctx.Error("expected a whole number");
        return;
    }
    out = v.get<int>();
}

void Read(const Json& v, float& out, LoadContext& ctx) {
    if (!v.is_number()) {
        ctx.Error("expected a number");
        return;
    }
    out = v.get<float>();
}

void Read(const Json& v, std::string& out, LoadContext& ctx) {
    if (!v.is_string()) {
        ctx.Error("expected a string");
        return;
    }
    out = v.get<std::string>();
}

void Read(const Json& v, Vector2& out, LoadContext& ctx) {
    float f[2];
    if (ReadFloats(v, f, 2, ctx)) {
        out = {f[0], f[1]};
    }
}

void Read(const Json& v, Vector3& out, LoadContext& ctx) {
    float f[3];
    if (ReadFloats(v, f, 3, ctx)) {
        out = {f[0], f[1], f[2]};
    }
}

void Read(const Json& v, Quaternion& out, LoadContext& ctx) {
    float f[3];
    if (ReadFloats(v, f, 3, ctx)) {
        out = Quaternion::Euler(f[0], f[1], f[2]);
    }
}

void Read(const Json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        bool ok = s.size() == 7 || s.size() == 9;
        ok = ok && s[0] == '#';
        float channels[4] = {0, 0, 0, 1};
        for (size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]);
            int lo = HexDigit(s[i + 1]);
            ok = hi >= 0 && lo >= 0;
            channels[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float f[4] = {0, 0, 0, 1};
        if (ReadFloats(v, f, v.size(), ctx)) {
            out = {f[0], f[1], f[2], f[3]};
        }
        return;
    }
    ctx.Error("expected a colour [r, g, b, a] or \"#RRGGBB\"");
}

void ReadEnum(const Json& v, int& out, const std::vector<std::string_view>& names, LoadContext& ctx) {
    if (v.is_number_integer()) {
        out = v.get<int>();
        return;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == s) {
                out = static_cast<int>(i);
                return;
            }
        }
        std::string known;
        for (std::string_view n : names) {
            known += (known.empty() ? "" : ", ") + std::string(n);
        }
        ctx.Error("unknown value \"" + s + "\" (one of: " + known + ")");
        return;
    }
    ctx.Error("expected a name or a number");
}

bool ReadReference(const Json& v, std::string& out, LoadContext& ctx) {
    if (v.is_null()) {
        out.clear();
        return true;
    }
    if (!v.is_string() || (!v.get<std::string>().empty() && v.get<std::string>()[0] != '@')) {
        ctx.Error("expected a reference \"@Path\" or \"@Path:Type\"");
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool ReadAssetPath(const Json& v, std::string& out, LoadContext& ctx) {
    if (v.is_null()) {
        out.clear();
        return true;
    }
    if (!v.is_string()) {
        ctx.Error("expected a resource path");
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool IsArray(const Json& v) {
    return v.is_array();
}
bool IsObject(const Json& v) {
    return v.is_object();
}

} // namespace FieldReaders
