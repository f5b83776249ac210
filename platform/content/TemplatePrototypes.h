#pragma once
// Parsed, checked templates kept for the whole process, so a template file is turned into a
// tree once and every later World builds its copies from that tree. Content hands one out only
// after checking that every file it was made from still has the bytes it was parsed from and
// that its layer names still resolve alike (Content::ReusableTemplate); only trees without
// faults are kept. Content::Forget lets go of all of them. Safe to use from several threads;
// a kept tree is never changed.

#include "platform/content/Template.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class TemplatePrototypes {
public:
    static TemplatePrototypes& Instance();

    // The tree kept for resource path `path` read from `file`, or null.
    std::shared_ptr<const Template> Find(const std::string& file, const std::string& path);
    // Keeps `tree` (read from `file`) in place of what was kept for the same file and path. Past
    // MAX_KEPT trees, everything kept so far is let go first.
    void Keep(const std::string& file, std::shared_ptr<const Template> tree);
    void Clear();

    static constexpr size_t MAX_KEPT = 4096;

private:
    static std::string Key(const std::string& file, const std::string& path);

    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const Template>> trees_;
};
