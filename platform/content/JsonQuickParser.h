#pragma once
// Reads JSON text straight into a document, for the usual case of a well-formed content file,
// at a fraction of the cost of nlohmann's parser (no token copy kept for error messages, no
// character-by-character input adapter). It takes only what it is sure nlohmann's parser reads
// the same way: ASCII strings with the short escapes, integers of up to 18 digits, decimals,
// true, false and null, arrays and objects nested at most MAX_JSON_DEPTH deep. On anything else
// (a fault, a \u escape, bytes above 127, a byte order mark, a long integer, a number out of
// range for a double) it gives up, and the caller parses the text with nlohmann's parser, which reports the
// fault in its own words or reads the rarer form. A document read here is equal, value for value
// and kind for kind (unsigned, signed, float), to nlohmann's parse of the same text; a key
// written twice keeps its last value, as there.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

class JsonQuickParser {
public:
    using Json = nlohmann::json;

    // True with the document in `out`; false (and `out` unspecified) when the text is left to
    // nlohmann's parser.
    static bool Parse(std::string_view text, Json& out);

private:
    explicit JsonQuickParser(std::string_view text);

    bool Value(Json& out, int depth);
    bool Object(Json& out, int depth);
    bool Array(Json& out, int depth);
    // After a member or element: at a ',' or the closing `close` (`closed` then true), past it
    // and the space after it; false at anything else.
    bool AfterItem(char close, bool& closed);
    bool String(std::string& out);
    bool Number(Json& out);
    bool Literal(std::string_view word);
    void SkipSpace();

    const char* at_;
    const char* end_;
    char decimalPoint_;
    std::string scratch_;
};
