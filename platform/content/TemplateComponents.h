#pragma once
// The components of one node of a parsed template, as Template.h describes them. Nesting copies
// a template's nodes into every tree that nests it; the copies share one list until a copy
// changes its own (an override), so a nested template costs no copy of its components. Nothing
// in a list depends on where its node sits in a tree: files are named, and references count
// back from the node that holds them.

#include "platform/content/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A text kept for faults (a file's name, a JSON pointer), shared by every copy of the nodes that
// hold it; it never changes.
using TemplatePointer = std::shared_ptr<const std::string>;

struct TemplateField {
    const FieldInfo* info = nullptr;
    const Json* value = nullptr;
    // Where the value was written, for faults: the file, and the pointer of the component entry
    // that holds it with the key under it (a view of the key in the parsed document, which the
    // tree keeps).
    TemplatePointer file;
    TemplatePointer entry;
    std::string_view key;
    // How many nodes before the node holding it lies the node its references start from (the
    // root of the file it was written in); -1: the roots of a scene.
    int scopeUp = -1;
};

struct TemplateComponent {
    const TypeInfo* type = nullptr;
    std::vector<TemplateField> fields;
    bool enabled = true;
    TemplatePointer file;
    TemplatePointer pointer;
};

class TemplateComponents {
public:
    using const_iterator = std::vector<TemplateComponent>::const_iterator;

    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }
    size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    const TemplateComponent& operator[](size_t index) const { return list()[index]; }

    // The list to change: made this node's own first while another copy shares it.
    std::vector<TemplateComponent>& Edit();

private:
    const std::vector<TemplateComponent>& list() const;

    std::shared_ptr<std::vector<TemplateComponent>> list_;
};
