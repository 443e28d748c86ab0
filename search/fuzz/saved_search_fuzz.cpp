// Saved-search files from anywhere: reading never fails or reads outside the bytes, what it reads
// writes back to a file that reads the same again, and the fit check walks any formula safely.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "search/saved_search.h"

namespace {

qb::DatabaseState two_fields() {
    qb::DatabaseState database;
    database.field_count = 2;
    database.fields[1].name = "NAME";
    database.fields[1].type = 'C';
    database.fields[1].width = 10;
    database.fields[2].name = "AMOUNT";
    database.fields[2].type = 'N';
    database.fields[2].width = 8;
    return database;
}

bool same(const qb::search::SearchCriteria& a, const qb::search::SearchCriteria& b) {
    if (a.description != b.description || a.type != b.type || a.formula_text != b.formula_text ||
        a.compiled != b.compiled || a.rows_in_use != b.rows_in_use) {
        return false;
    }
    for (int i = 0; i < a.rows_in_use; ++i) {
        const auto& x = a.rows[static_cast<std::size_t>(i)];
        const auto& y = b.rows[static_cast<std::size_t>(i)];
        if (x.field != y.field || x.op != y.op || x.connector != y.connector ||
            x.field_name != y.field_name || x.op_text != y.op_text || x.value != y.value) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const qb::DatabaseState database = two_fields();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qb::search::SearchCriteria first = qb::search::read_saved_search(bytes);
    qb::search::fits_database(first, database);
    const qb::search::SearchCriteria again =
        qb::search::read_saved_search(qb::search::write_saved_search(first));
    if (!same(first, again)) std::abort();
    return 0;
}
