#pragma once
// The nesting limit of content JSON. Arrays and objects nested deeper than MAX_JSON_DEPTH are
// refused right after parsing, so nothing that walks a document by recursion (the template
// parser, the tree builder) can run out of stack on a hostile file.

#include <nlohmann/json_fwd.hpp>
#include <string>

constexpr int MAX_JSON_DEPTH = 256;

// True when no array or object in `document` lies more than `maxDepth` levels deep (the
// document itself, when an array or object, is level 1). Otherwise false, with the JSON pointer
// of the first value too deep in `where`. Walks the document without recursion.
bool JsonDepthWithin(const nlohmann::json& document, int maxDepth, std::string& where);
