// An in-memory data directory for the whole-database file work: names in directory order, DOS
// wildcard patterns ('?' one character or none at the end of a part, '*' the rest of a part).
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "main/logic/data_folder.h"
#include "platform/dos_errors.h"
#include "platform/dos_names.h"

namespace qb::qxmain {

// Contents live in files_, while order_ remembers the order in which names were added, which the
// sorted map would lose. Removing a file leaves its name in order_, so files_ alone decides
// whether a file exists. Names are compared exactly as given, without any change of case.
class MemoryFolder : public DataFolder {
  public:
    void add(const std::string& name, const std::string& content = "x") {
        if (files_.find(name) == files_.end()) order_.push_back(name);
        files_[name] = content;
    }
    std::set<std::string> names() const {
        std::set<std::string> all;
        for (const auto& [name, content] : files_) all.insert(name);
        return all;
    }
    // Throws std::out_of_range when the file is missing, which fails the calling test.
    std::string content(const std::string& name) const { return files_.at(name); }
    int failing_rename_error = 0;  // when set, every rename fails with it
    int failing_change_error = 0;  // when set, every removal and can_change fail with it
    int find_calls = 0;

    // The limit is tested before a name is added, so a limit of 0 finds nothing. Names in order_
    // that have since been removed or renamed are passed over.
    std::vector<std::string> find(std::string_view pattern, std::size_t limit) override {
        ++find_calls;
        std::vector<std::string> found;
        for (const std::string& name : order_) {
            if (found.size() >= limit) break;
            if (files_.count(name) != 0 && matches(pattern, name)) found.push_back(name);
        }
        return found;
    }
    int can_change() override { return failing_change_error; }
    // A set error comes before the lookup, so even a missing file reports it and nothing is
    // removed.
    int remove(std::string_view file_name) override {
        if (failing_change_error != 0) return failing_change_error;
        return files_.erase(std::string(file_name)) != 0 ? 0 : platform::kDosFileNotFound;
    }
    // Each refusal comes before the first change, so a failed rename leaves both names as they
    // were. A target that exists is never replaced.
    int rename(std::string_view from, std::string_view to) override {
        if (failing_rename_error != 0) return failing_rename_error;
        auto it = files_.find(std::string(from));
        if (it == files_.end()) return platform::kDosFileNotFound;
        if (files_.count(std::string(to)) != 0) return platform::kDosFileExists;
        // Copied first because the erase ends the life of what the iterator points to.
        std::string content = it->second;
        files_.erase(it);
        add(std::string(to), content);
        return 0;
    }
    // Answers in_use_elsewhere alone; removal and renaming do not consult it.
    std::set<std::string> in_use;  // files another session writes
    bool in_use_elsewhere(std::string_view file_name) override {
        return in_use.count(std::string(file_name)) != 0;
    }
    bool exists(std::string_view file_name) override {
        return files_.count(std::string(file_name)) != 0;
    }
    // A file shorter than the request still returns 0 with the bytes it has, so callers must check
    // the length. On a missing file out is left untouched.
    int read_head(std::string_view file_name, std::size_t bytes, std::string* out) override {
        auto it = files_.find(std::string(file_name));
        if (it == files_.end()) return platform::kDosFileNotFound;
        *out = it->second.substr(0, bytes);
        return 0;
    }

  private:
    static bool matches(std::string_view pattern, std::string_view name) {
        return platform::dos_name_matches(pattern, name);
    }

    std::map<std::string, std::string> files_;
    std::vector<std::string> order_;
};

}  // namespace qb::qxmain
