/*
 * Walks JSON objects and arrays, hands their values to the field readers and records faults with
 * the file and JSON pointer where they arose. The place is kept in one file string and one pointer
 * string: a Step lengthens the pointer on entry and cuts it back on exit. A place set with a key
 * is only noted, and Settle spells it out when something asks for it.
 */
#include "platform/content/ContentReader.h"

#include "platform/content/Content.h"

#include <algorithm>
#include <nlohmann/json.hpp>

// Clearing the flag drops a noted place that was never spelt out; otherwise the next Settle would
// overwrite this one.
void ContentReader::SetLocation(std::string_view file, std::string_view pointer) {
    // Assigned, not replaced: the strings keep their room from one place to the next.
    pending_ = false;
    file_.assign(file);
    pointer_.assign(pointer);
}

void ContentReader::SetLocation(std::string_view file, std::string_view pointer, std::string_view key) {
    pending_ = true;
    pendingFile_ = file;
    pendingPointer_ = pointer;
    pendingKey_ = key;
}

void ContentReader::Settle() const {
    if (pending_) {
        pending_ = false;
        file_.assign(pendingFile_);
        pointer_.assign(pendingPointer_);
        AppendStep(pointer_, pendingKey_);
    }
}

std::string ContentReader::Where() const {
    Settle();
    return file_ + ": " + (pointer_.empty() ? std::string("/") : pointer_);
}

// Escapes in a single pass, so the "~" of an inserted "~1" is not escaped again: "a~/b" becomes
// "a~0~1b".
std::string ContentReader::EscapeKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

void ContentReader::AppendStep(std::string& pointer, std::string_view key) {
    pointer += '/';
    // Most keys need no escaping and go on as they are, without a string of their own.
    if (std::none_of(key.begin(), key.end(), [](char c) { return c == '~' || c == '/'; })) {
        pointer += key;
    } else {
        pointer += EscapeKey(key);
    }
}

// Asking for reader.pointer() settles a noted place before its length is taken; a later Settle
// would wipe out the appended step. Steps must end in reverse order, and the location must not be
// set while one lives, because the destructor cuts the pointer to the length kept here.
ContentReader::Step::Step(ContentReader& reader, std::string_view key)
    : reader_(reader), length_(reader.pointer().size()) {
    AppendStep(reader_.pointer_, key);
}

ContentReader::Step::Step(ContentReader& reader, size_t index)
    : reader_(reader), length_(reader.pointer().size()) {
    reader_.pointer_ += '/';
    reader_.pointer_ += std::to_string(index);
}

void ContentReader::Error(const std::string& message) {
    faults_.push_back(Where() + ": " + message);
}

// The callback is dropped uncalled, so the target keeps what it had.
void ContentReader::DeferReference(const std::string& reference, std::type_index /*expected*/,
                                   std::function<bool(Entity&, Component*)> /*assign*/) {
    Error("the reference \"" + reference +
          "\" cannot be used here: only scene and template files point at entities");
}

std::shared_ptr<const void> ContentReader::LoadAsset(std::type_index type, const std::string& path) {
    std::string error;
    std::shared_ptr<const void> asset = content_.LoadAsset(type, path, error);
    if (!asset) {
        Error(error);
    }
    return asset;
}

void ContentReader::ForEachElement(const Json& array, const std::function<void(const Json&)>& f) {
    if (!array.is_array()) {
        Error("expected an array");
        return;
    }
    for (size_t i = 0; i < array.size(); ++i) {
        Step step(*this, i);
        f(array[i]);
    }
}

void ContentReader::ReadRecord(const TypeInfo& type, void* record, const Json& object) {
    if (!object.is_object()) {
        Error("expected an object");
        return;
    }
    size_t before = faults_.size();
    for (const auto& [key, value] : object.items()) {
        Step step(*this, key);
        const FieldInfo* field = type.FindField(key);
        if (field == nullptr) {
            Error("unknown field \"" + key + "\" of " + type.name);
            continue;
        }
        field->read(record, value, *this);
    }
    // Validation judges the record as a whole and runs only if this call added no fault, since a
    // field that failed to read could raise a misleading second one. The key steps have ended by
    // now, so the message names the record's own place.
    if (type.validate && faults_.size() == before) {
        std::string error;
        if (!type.validate(record, error)) {
            Error(type.name + ": " + (error.empty() ? std::string("invalid values") : error));
        }
    }
}
