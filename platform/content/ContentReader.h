#pragma once
// Reads JSON values into objects for the content loader and keeps the place being read, so
// every fault comes out as "<file>: <JSON pointer>: <message>". All faults are collected into
// the caller's list; reading goes on after a fault so one pass names them all.
//
// This base refuses references to scene objects (data assets have no scene to point into);
// the tree builder overrides DeferReference to resolve them against what it built.

#include "platform/content/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class Content;

class ContentReader : public LoadContext {
public:
    ContentReader(Content& content, std::vector<std::string>& faults) : content_(content), faults_(faults) {}

    // Moves reading to `pointer` inside `file` ("templates/door.json", "/components/0").
    void SetLocation(std::string_view file, std::string_view pointer);
    // Same, at `key` under `pointer`. The three are only noted until the place is asked for (most
    // fields read without a fault never need it), so they must outlive the reading they locate.
    void SetLocation(std::string_view file, std::string_view pointer, std::string_view key);
    const std::string& file() const {
        Settle();
        return file_;
    }
    const std::string& pointer() const {
        Settle();
        return pointer_;
    }
    // "<file>: <pointer>" of the current place.
    std::string Where() const;

    // Descends into an object key or array index for the life of the scope.
    class Step {
    public:
        Step(ContentReader& reader, std::string_view key);
        Step(ContentReader& reader, size_t index);
        ~Step() { reader_.pointer_.resize(length_); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        ContentReader& reader_;
        size_t length_;
    };

    size_t faultCount() const { return faults_.size(); }
    Content& content() const { return content_; }

    void Error(const std::string& message) override;
    void DeferReference(const std::string& reference, std::type_index expected,
                        std::function<bool(Entity& entity, Component* component)> assign) override;
    std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& path) override;
    void ForEachElement(const Json& array, const std::function<void(const Json&)>& f) override;
    void ReadRecord(const TypeInfo& type, void* record, const Json& object) override;

    // JSON pointer escaping of one key ("a/b" -> "a~1b").
    static std::string EscapeKey(std::string_view key);
    // Appends "/" and `key`, escaped, to `pointer`.
    static void AppendStep(std::string& pointer, std::string_view key);

private:
    // Spells out a place noted by the three-part SetLocation.
    void Settle() const;

    Content& content_;
    std::vector<std::string>& faults_;
    mutable std::string file_;
    mutable std::string pointer_;
    mutable bool pending_ = false;
    mutable std::string_view pendingFile_;
    mutable std::string_view pendingPointer_;
    mutable std::string_view pendingKey_;
};
