// CSV text from anywhere: the reader never reads outside the bytes or hangs, and every text it
// reads whole writes back (with the same separator) to text that reads as the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/csv.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

bool read_all(std::string_view text, char separator, Rows* rows) {
    qb::transfer::CsvReader reader(text, separator);
    std::vector<std::string> fields;
    while (reader.next(&fields)) rows->push_back(fields);
    return reader.error() == qb::transfer::CsvError::none;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr char kSeparators[] = {',', ';', '\t', '|'};
    const char separator = kSeparators[data[0] % 4];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Rows rows;
    if (!read_all(text, separator, &rows)) return 0;
    std::string written;
    for (const auto& row : rows) qb::transfer::append_csv_record(&written, row, separator);
    Rows again;
    if (!read_all(written, separator, &again) || again != rows) std::abort();
    return 0;
}
