#pragma once
// Turns one parsed JSON document into a Template: checks every key, resolves layer names and
// component types and field names, and expands nested templates (loaded through Content, so
// they are cached and cycles are caught). Field values are kept as JSON and read when the
// tree is built; see Template.h for the file syntax. Faults are collected, not thrown: a file
// with any fault gives no Template.

#include "platform/content/ContentReader.h"
#include "platform/content/Template.h"

#include <memory>
#include <string>
#include <vector>

class Content;

class TemplateParser {
public:
    // `path` is the resource path ("templates/door"), `file` its display name ("templates/door.json"),
    // `source` the file it was read from.
    TemplateParser(Content& content, std::string path, std::string file, std::string source,
                   std::vector<std::string>& faults);

    // Null when the file has a fault; `partial` then gets what could be read, so building it
    // can still report the faults of field values.
    std::shared_ptr<const Template> Parse(std::shared_ptr<const Json> document,
                                          std::shared_ptr<const Template>& partial);

private:
    int ParseEntity(const Json& json, int parent, int scope);
    int ParseNested(const Json& json, int parent, int scope);
    // Loads the nested template named at the current place, or null with the fault reported.
    std::shared_ptr<const Template> LoadNested(const Json& value);
    int CopyTree(const Template& nested, int parent);
    // name, tag, layer, active and placement; false when `key` is none of them.
    bool ApplyEntityKey(const std::string& key, const Json& value, int node);
    // The registered type an entry of "components" names, or null with the fault reported.
    const TypeInfo* ComponentType(const Json& entry);
    void ParseComponents(const Json& list, int node, int scope, bool overriding);
    void ParseChildren(const Json& list, int node, int scope);
    void ApplyOverride(const Json& entry, int node, int scope);
    int AddNode(int parent);
    int AddFile(const std::string& file);
    // Takes the files and layer names a nested template was made from into this tree's.
    void AddSourcesOf(const Template& nested);
    TemplateNode& Node(int index) { return out_->nodes_[static_cast<size_t>(index)]; }

    Content& content_;
    std::vector<std::string>& faults_;
    ContentReader reader_;
    std::shared_ptr<Template> out_;
    std::string source_;
    // This file's display name, as its fields and components name it.
    TemplatePointer fileName_;
};
