// In-process tests of the record order and the range: a temporary folder as drive C:, a small
// database written there (data file, indexes whose keys the evaluator computed, settings file),
// opened the way QXMAIN opens it, and the test keyboard and screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/tests/framework_fixture.h"

namespace qb::testing {

struct TestIndex {
    std::string file;        // NAME of NAME.NDX
    std::string expression;  // key expression
    char type = 'C';
    std::uint16_t key_length = 10;
};

struct TestRecord {
    std::vector<std::string> values;  // stored field texts, field 1 first
    bool deleted = false;
};

class OrderTest : public FrameworkTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes TEST.DBF with the default fields (NAME C10, AMOUNT N7.2, SINCE D, ACTIVE L) and the
    // records, the indexes, TEST.DRF with `primary`, and opens the database.
    void open_database_with(const std::vector<TestRecord>& records,
                            const std::vector<TestIndex>& indexes = {}, int primary = 0);
    // The default six records: 2 and 5 deleted.
    static std::vector<TestRecord> six_records();
    // TEST.SLT with these entries (count first).
    void write_search_list(const std::vector<std::uint16_t>& entries) const;
    std::string read_data_file(const std::string& name) const;
    const std::filesystem::path& data() const { return root_; }
    std::string screen_text() const;

  private:
    std::filesystem::path root_;
};

}  // namespace qb::testing
