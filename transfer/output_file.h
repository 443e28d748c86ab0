// A file written for the user (an export) appears whole or not at all: it is written under a
// temporary name beside its final one, created exclusively (never through a link), synced, and
// renamed over the final name only when complete.  Abandoning it (an error, the user's Esc, the
// object's end) removes the temporary file.
#pragma once

#include <string>
#include <string_view>

namespace qb::transfer {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for `final_path`.  Returns 0 or an errno.  A final path that
    // exists and is not a regular file (a folder, a device) gives EISDIR.
    int create(const std::string& final_path);
    // The temporary file's path (for writers that open it themselves, as SQLite does).
    const std::string& temporary_path() const { return temporary_; }
    // Appends bytes; 0 or an errno (ENOSPC when the disk is full).
    int write(std::string_view bytes);
    // Syncs, closes and renames to the final name; 0 or an errno (the temporary file is then
    // removed).
    int commit();
    void abandon();

  private:
    std::string final_;
    std::string temporary_;
    int descriptor_ = -1;
};

// The message for an errno of the calls above, naming the file as the user typed it.
std::string output_error_text(int error, std::string_view shown_name);

}  // namespace qb::transfer
