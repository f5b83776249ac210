#include "platform/content/JsonQuickParser.h"

#include "platform/content/JsonDepth.h"

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

// Integers longer than this are left to nlohmann's parser (its strtoull/strtoll decide there
// whether the value still fits or becomes a float).
constexpr int MAX_INTEGER_DIGITS = 18;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr auto PLAIN = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c <= 0x7F; ++c) {
        plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

// Powers of ten a double holds exactly.
constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MAX_EXACT_POWER = 22;
// Mantissas up to 2^53 are whole doubles.
constexpr uint64_t MAX_EXACT_MANTISSA = uint64_t{1} << 53;

// The value of the unsigned decimal [from, to) (digits, an optional fraction, an optional
// exponent, already checked) when it is a whole number of at most 2^53 times or divided by an
// exactly held power of ten: one multiplication or division of two exact doubles then rounds
// once, to the nearest double, which is what strtod gives too. False for every other number.
bool ExactDecimal(const char* from, const char* to, double& out) {
    uint64_t mantissa = 0;
    int scale = 0;
    bool fraction = false;
    const char* at = from;
    for (; at != to && (IsDigit(*at) || *at == '.'); ++at) {
        if (*at == '.') {
            fraction = true;
            continue;
        }
        mantissa = mantissa * 10u + static_cast<uint64_t>(*at - '0');
        if (mantissa > MAX_EXACT_MANTISSA) {
            return false;
        }
        if (fraction) {
            --scale;
        }
    }
    if (at != to) {
        ++at; // e or E
        bool negative = false;
        if (*at == '+' || *at == '-') {
            negative = *at == '-';
            ++at;
        }
        int exponent = 0;
        for (; at != to; ++at) {
            if (exponent > 1000) {
                return false;
            }
            exponent = exponent * 10 + (*at - '0');
        }
        scale += negative ? -exponent : exponent;
    }
    if (scale < -MAX_EXACT_POWER || scale > MAX_EXACT_POWER) {
        return false;
    }
    const auto value = static_cast<double>(mantissa);
    out = scale < 0 ? value / EXACT_POWERS[-scale] : value * EXACT_POWERS[scale];
    return true;
}

} // namespace

JsonQuickParser::JsonQuickParser(std::string_view text)
    : at_(text.data()), end_(text.data() + text.size()), decimalPoint_(*std::localeconv()->decimal_point) {}

bool JsonQuickParser::Parse(std::string_view text, Json& out) {
    JsonQuickParser parser(text);
    parser.SkipSpace();
    if (!parser.Value(out, 0)) {
        return false;
    }
    parser.SkipSpace();
    return parser.at_ == parser.end_;
}

void JsonQuickParser::SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
        ++at_;
    }
}

bool JsonQuickParser::Value(Json& out, int depth) {
    if (at_ == end_) {
        return false;
    }
    switch (*at_) {
    case '{':
        return Object(out, depth + 1);
    case '[':
        return Array(out, depth + 1);
    case '"': {
        std::string text;
        if (!String(text)) {
            return false;
        }
        out = std::move(text);
        return true;
    }
    case 't':
        out = true;
        return Literal("true");
    case 'f':
        out = false;
        return Literal("false");
    case 'n':
        out = nullptr;
        return Literal("null");
    default:
        return Number(out);
    }
}

bool JsonQuickParser::Object(Json& out, int depth) {
    if (depth > MAX_JSON_DEPTH) {
        return false;
    }
    ++at_;
    out = Json(Json::value_t::object);
    Json::object_t& members = *out.get_ptr<Json::object_t*>();
    SkipSpace();
    if (at_ != end_ && *at_ == '}') {
        ++at_;
        return true;
    }
    std::string key;
    for (bool closed = false; !closed;) {
        if (at_ == end_ || *at_ != '"' || !String(key)) {
            return false;
        }
        SkipSpace();
        if (at_ == end_ || *at_ != ':') {
            return false;
        }
        ++at_;
        SkipSpace();
        // A key written again replaces the earlier value, whole.
        if (!Value(members[key], depth) || !AfterItem('}', closed)) {
            return false;
        }
    }
    return true;
}

bool JsonQuickParser::Array(Json& out, int depth) {
    if (depth > MAX_JSON_DEPTH) {
        return false;
    }
    ++at_;
    out = Json(Json::value_t::array);
    Json::array_t& elements = *out.get_ptr<Json::array_t*>();
    SkipSpace();
    if (at_ != end_ && *at_ == ']') {
        ++at_;
        return true;
    }
    // Room for a vector or a colour at once, rather than growing by one, two and four.
    elements.reserve(4);
    for (bool closed = false; !closed;) {
        if (!Value(elements.emplace_back(), depth) || !AfterItem(']', closed)) {
            return false;
        }
    }
    return true;
}

bool JsonQuickParser::AfterItem(char close, bool& closed) {
    SkipSpace();
    if (at_ == end_ || (*at_ != close && *at_ != ',')) {
        return false;
    }
    closed = *at_ == close;
    ++at_;
    SkipSpace();
    return true;
}

bool JsonQuickParser::String(std::string& out) {
    ++at_;
    out.clear();
    while (true) {
        // The plain run up to the closing quote or the next escape.
        const char* start = at_;
        while (at_ != end_ && PLAIN[static_cast<unsigned char>(*at_)]) {
            ++at_;
        }
        out.append(start, at_);
        if (at_ == end_ || (*at_ != '"' && *at_ != '\\')) {
            return false;
        }
        if (*at_ == '"') {
            ++at_;
            return true;
        }
        if (++at_ == end_) {
            return false;
        }
        switch (*at_) {
        case '"':
        case '\\':
        case '/':
            out += *at_;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            return false;
        }
        ++at_;
    }
}

bool JsonQuickParser::Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) {
        return false;
    }
    at_ += word.size();
    return true;
}

bool JsonQuickParser::Number(Json& out) {
    const char* start = at_;
    const bool negative = *at_ == '-';
    if (negative) {
        ++at_;
    }
    if (at_ == end_ || !IsDigit(*at_)) {
        return false;
    }
    const char* digits = at_;
    if (*at_ == '0') {
        ++at_;
    } else {
        while (at_ != end_ && IsDigit(*at_)) {
            ++at_;
        }
    }
    const char* digitsEnd = at_;
    bool decimal = false;
    if (at_ != end_ && *at_ == '.') {
        decimal = true;
        ++at_;
        if (at_ == end_ || !IsDigit(*at_)) {
            return false;
        }
        while (at_ != end_ && IsDigit(*at_)) {
            ++at_;
        }
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
        decimal = true;
        ++at_;
        if (at_ != end_ && (*at_ == '+' || *at_ == '-')) {
            ++at_;
        }
        if (at_ == end_ || !IsDigit(*at_)) {
            return false;
        }
        while (at_ != end_ && IsDigit(*at_)) {
            ++at_;
        }
    }
    if (!decimal) {
        if (digitsEnd - digits > MAX_INTEGER_DIGITS) {
            return false;
        }
        uint64_t value = 0;
        for (const char* d = digits; d != digitsEnd; ++d) {
            value = value * 10u + static_cast<uint64_t>(*d - '0');
        }
        if (negative) {
            out = -static_cast<int64_t>(value);
        } else {
            out = value;
        }
        return true;
    }
    if (double exact = 0.0; ExactDecimal(digits, at_, exact)) {
        out = negative ? -exact : exact;
        return true;
    }
    // The same conversion nlohmann's parser makes: strtod over the token with the locale's
    // decimal point, so every value is the same double.
    scratch_.assign(start, at_);
    for (char& c : scratch_) {
        if (c == '.') {
            c = decimalPoint_;
        }
    }
    char* stop = nullptr;
    const double value = std::strtod(scratch_.c_str(), &stop);
    // nlohmann's parser refuses a number too large for a double ("number overflow").
    if (stop != scratch_.c_str() + scratch_.size() || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}
