// Records imported into the open database go through the file manager like every other saved
// record: memo texts into the memo file, the record appended, its key inserted into every open
// index, all committed together every few hundred records and at the end.
#pragma once

#include <string>
#include <vector>

#include "transfer/import.h"

namespace qb::transfer {

class CurrentDatabaseSink : public RecordSink {
  public:
    CurrentDatabaseSink();
    ~CurrentDatabaseSink() override;
    std::string append(const std::vector<std::string>& stored) override;
    // Commits what is appended; "" or what went wrong.
    std::string commit();
    // The longest memo text the memo buffer takes.
    static std::size_t memo_limit();
    // The open database's fields as the import plans them.
    static std::vector<engine::DbfField> fields();

  private:
    std::vector<engine::DbfField> fields_;
    std::uint32_t since_commit_ = 0;
};

}  // namespace qb::transfer
