// The data directory as QXMAIN's whole-database work sees it: find files by a DOS pattern, delete,
// rename, test and peek.  File names are plain "NAME.EXT" names inside the data location (data
// drive + data directory); the implementation adds the location.  Tests use an in-memory folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qb::qxmain {

class DataFolder {
  public:
    virtual ~DataFolder() = default;
    // Names ("NAME.EXT", upper case) of the files matching `pattern` ("*.DBF", "CUSTOMER.SR?"),
    // in directory order, at most `limit`.  A disk error ends the list as if no further file
    // existed.
    virtual std::vector<std::string> find(std::string_view pattern, std::size_t limit) = 0;
    virtual int remove(std::string_view file_name) = 0;
    // 0 when files can be made and removed here (a scratch file is created and deleted), else the
    // error that stopped it (70 on a write-protected drive).
    virtual int can_change() = 0;
    // Fails with platform::kDosFileExists when `to` exists; never replaces a file.
    virtual int rename(std::string_view from, std::string_view to) = 0;
    virtual bool exists(std::string_view file_name) = 0;
    // Whether another session has the file open to write it (a database it works on).
    virtual bool in_use_elsewhere(std::string_view file_name) = 0;
    // Up to `bytes` bytes from the start of the file.
    virtual int read_head(std::string_view file_name, std::size_t bytes, std::string* out) = 0;
};

}  // namespace qb::qxmain
