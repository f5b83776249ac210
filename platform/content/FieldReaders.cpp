// The primitive codecs behind ReadField: each checks the JSON kind first and reports what it
// found, so a designer reads "expected a number, got the string \"fast\"" at the field's place.

#include "platform/content/TypeRegistry.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// Strings and numbers are dumped as JSON, so a string keeps its quotes and the number 3 can be
// told from "3". An array gives only its size and an object only its kind, which keeps the message
// short.
std::string Found(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return v.get<bool>() ? "true" : "false";
    case Json::value_t::string:
        return "the string " + v.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "the number " + v.dump();
    case Json::value_t::array:
        return "an array of " + std::to_string(v.size());
    case Json::value_t::object:
        return "an object";
    default:
        return "an unreadable value";
    }
}

void Expected(LoadContext& ctx, const std::string& what, const Json& v) {
    ctx.Error("expected " + what + ", got " + Found(v));
}

// Returns false for a value that is no number or is not finite, and leaves the message to the
// caller, who knows what was expected.
bool ReadNumber(const Json& v, double& out) {
    if (!v.is_number()) {
        return false;
    }
    out = v.get<double>();
    return std::isfinite(out);
}

// Reads exactly `count` numbers (or between minCount and count) from an array.
bool ReadFloats(const Json& v, size_t minCount, size_t count, float* out, const char* what,
                LoadContext& ctx) {
    // `out` must have room for `count` floats. Items are written as they are read, so after a
    // false return the earlier ones may be set; the callers here pass a local array and use it
    // only on true.
    if (!v.is_array() || v.size() < minCount || v.size() > count) {
        Expected(ctx, what, v);
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        double d = 0.0;
        if (!ReadNumber(v[i], d)) {
            Expected(ctx, what, v);
            return false;
        }
        // Tested before the cast, since converting a double beyond the float range is undefined:
        // 4e38 is refused here.
        if (std::fabs(d) > FLT_MAX) {
            ctx.Error("the number " + v[i].dump() + " (item " + std::to_string(i) +
                      ") is out of the float range (at most about 3.4e38 either way)");
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

// "#" followed by hexadecimal colour digits.
bool ParseHexColor(const std::string& s, Color& out) {
    return !s.empty() && s[0] == '#' && Color::TryParseHex(std::string_view(s).substr(1), out);
}

} // namespace

namespace FieldReaders {

// Neither 0, 1 nor "true" is taken for a boolean. After a fault `out` is not written, so the field
// keeps its earlier value.
void Read(const Json& v, bool& out, LoadContext& ctx) {
    if (!v.is_boolean()) {
        Expected(ctx, "true or false", v);
        return;
    }
    out = v.get<bool>();
}

void Read(const Json& v, int& out, LoadContext& ctx) {
    // Unsigned numbers come first because nlohmann also counts them as integers. Read as int64_t,
    // 18446744073709551615 would turn into -1 and pass the range check below.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            ctx.Error("the integer " + v.dump() + " is out of range");
            return;
        }
        out = static_cast<int>(u);
        return;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            ctx.Error("the integer " + v.dump() + " is out of range");
            return;
        }
        out = static_cast<int>(i);
        return;
    }
    if (v.is_number_float()) {
        // Some writers print whole numbers as 3.0; anything with a fraction is a mistake.
        double d = v.get<double>();
        // 3.0 gives 3, while 3.5 falls through to "expected an integer". 1e20 is whole but out of
        // range, and is caught before a cast whose result would be undefined.
        if (std::isfinite(d) && d == std::floor(d)) {
            if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
                ctx.Error("the integer " + v.dump() + " is out of range");
                return;
            }
            out = static_cast<int>(d);
            return;
        }
    }
    Expected(ctx, "an integer", v);
}

void Read(const Json& v, float& out, LoadContext& ctx) {
    double d = 0.0;
    if (!ReadNumber(v, d)) {
        Expected(ctx, "a number", v);
        return;
    }
    if (std::fabs(d) > FLT_MAX) {
        ctx.Error("the number " + v.dump() + " is out of the float range (at most about 3.4e38 either way)");
        return;
    }
    out = static_cast<float>(d);
}

void Read(const Json& v, std::string& out, LoadContext& ctx) {
    if (!v.is_string()) {
        Expected(ctx, "a string", v);
        return;
    }
    out = v.get<std::string>();
}

void Read(const Json& v, Vector2& out, LoadContext& ctx) {
    float f[2];
    if (ReadFloats(v, 2, 2, f, "an array [x, y] of numbers", ctx)) {
        out = Vector2(f[0], f[1]);
    }
}

void Read(const Json& v, Vector3& out, LoadContext& ctx) {
    float f[3];
    if (ReadFloats(v, 3, 3, f, "an array [x, y, z] of numbers", ctx)) {
        out = Vector3(f[0], f[1], f[2]);
    }
}

// The JSON holds three angles in degrees, not the four components of a quaternion; an array of
// four is refused.
void Read(const Json& v, Quaternion& out, LoadContext& ctx) {
    float f[3];
    if (ReadFloats(v, 3, 3, f, "Euler angles [x, y, z] in degrees", ctx)) {
        out = Quaternion::Euler(f[0], f[1], f[2]);
    }
}

void Read(const Json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        if (!ParseHexColor(v.get<std::string>(), out)) {
            Expected(ctx, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", v);
        }
        return;
    }
    // Alpha starts at 1, so [1, 0, 0] is an opaque red; ReadFloats overwrites it only when a
    // fourth number is given.
    float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (ReadFloats(v, 3, 4, f, "a colour [r, g, b(, a)] or \"#RRGGBB(AA)\"", ctx)) {
        out = Color(f[0], f[1], f[2], f[3]);
    }
}

// A name's position in `names` is its number, so the list must follow the enum's values from 0
// without gaps. With "A", "B", "C", both "B" and 1 give 1, while 3 and 1.5 are refused. Names must
// match exactly, including case.
void ReadEnum(const Json& v, int& out, const std::vector<std::string_view>& names, LoadContext& ctx) {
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
            known += known.empty() ? "" : ", ";
            known += n;
        }
        ctx.Error("unknown value " + v.dump() + " (one of: " + known + ")");
        return;
    }
    if (v.is_number()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < 0.0 || d >= static_cast<double>(names.size())) {
            ctx.Error("the value " + v.dump() + " is out of range (" + std::to_string(names.size()) +
                      " values, numbered from 0)");
            return;
        }
        out = static_cast<int>(d);
        return;
    }
    Expected(ctx, "a value name or number", v);
}

// True with an empty `out` means no reference; null and "" both give that. Other accepted text
// keeps its leading '@', and whether it leads to an entity is not examined here.
bool ReadReference(const Json& v, std::string& out, LoadContext& ctx) {
    out.clear();
    if (v.is_null()) {
        return true;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.empty() || s[0] == '@') {
            out = std::move(s);
            return true;
        }
    }
    Expected(ctx, "a reference \"@Path/To/Entity\" or \"@Path/To/Entity:Type\"", v);
    return false;
}

// The pointer leads into the document itself, without a copy, so it holds only as long as `v`
// lives unchanged.
const std::string* StringIn(const Json& v) {
    return v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
}

// null and "" both succeed with an empty path. The spelling of the path is not checked here.
bool ReadAssetPath(const Json& v, std::string& out, LoadContext& ctx) {
    out.clear();
    if (v.is_null()) {
        return true;
    }
    if (!v.is_string()) {
        Expected(ctx, "a resource path", v);
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool IsArray(const Json& v) {
    return v.is_array();
}
// Also 0 for what is not an array, where nlohmann's size() would give 1 for a number or string and
// the member count for an object. IsArray tells an empty array from no array.
size_t ArraySize(const Json& v) {
    return v.is_array() ? v.size() : 0;
}
bool IsObject(const Json& v) {
    return v.is_object();
}

} // namespace FieldReaders
