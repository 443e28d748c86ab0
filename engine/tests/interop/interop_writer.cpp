// Writes the interop table with the engine: PEOPLE.DBF + PEOPLE.DBT and three indexes (character,
// numeric and date keys) over it.  The checker scripts next to this file recompute every value
// from the record number and compare what other dBASE readers see.
//
// Record i of n:
//   NAME    C(14)  "N" + five digits of (i * 7919) % 100000; every 10th record "Caf\x82 \x8a" + i
//   AMOUNT  N(10,2) ((i * 37) % 20000 - 10000) / 4, two decimals
//   BORN    D      the day 2440000 + (i * 13) % 20000 (Julian day number)
//   ACTIVE  L      'T' for even i, 'F' for odd, blank for every 7th
//   NOTES   M      records 1..60: the text "memo i:" then (i * 53) letters of the alphabet
//                  cycling (up to 3 180 bytes, several blocks); others blank
//   every 11th record is deleted
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/ndx_file.h"

namespace qb::engine {
namespace {

std::string name_of(int i) {
    if (i % 10 == 0) return "Caf\x82 \x8a" + std::to_string(i);
    char text[8];
    std::snprintf(text, sizeof text, "N%05d", (i * 7919) % 100000);
    return text;
}

double amount_of(int i) {
    return ((i * 37) % 20000 - 10000) / 4.0;
}

int day_of(int i) {
    return 2440000 + (i * 13) % 20000;
}

std::string stored_date(int jdn) {
    int f = jdn + 1401 + (((4 * jdn + 274277) / 146097) * 3) / 4 - 38;
    int e = 4 * f + 3, g = (e % 1461) / 4, h = 5 * g + 2;
    int day = (h % 153) / 5 + 1, month = (h / 153 + 2) % 12 + 1;
    int year = e / 1461 - 4716 + (14 - month) / 12;
    char text[16];  // room for any int the compiler cannot rule out
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

std::string memo_of(int i) {
    if (i > 60) return "";
    std::string text = "memo " + std::to_string(i) + ":";
    for (int k = 0; k < i * 53; ++k) text += static_cast<char>('a' + k % 26);
    return text;
}

std::string padded(std::string text, std::size_t width, bool right = false) {
    if (text.size() >= width) return text.substr(0, width);
    std::string pad(width - text.size(), ' ');
    return right ? pad + text : text + pad;
}

Bytes bytes_of(const std::string& text) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool check(const Status& status, const char* what) {
    if (!status.ok()) std::fprintf(stderr, "%s: %s\n", what, status.message.c_str());
    return status.ok();
}

bool open_index(const std::string& path, KeyType type, std::uint16_t length, const char* expression,
                std::unique_ptr<NdxFile>* out) {
    std::unique_ptr<File> file;
    IndexInfo info;
    info.expression = expression;
    info.type = type;
    info.key_length = length;
    return check(open_posix_file(path, true, true, &file), path.c_str()) &&
           check(NdxFile::create(std::move(file), info, out), path.c_str());
}

int write_all(const std::string& dir, int n) {
    std::unique_ptr<File> dbf_file, dbt_file;
    std::unique_ptr<DbfFile> dbf;
    std::unique_ptr<DbtFile> dbt;
    std::vector<DbfField> fields = {{"NAME", 'C', 14, 0},
                                    {"AMOUNT", 'N', 10, 2},
                                    {"BORN", 'D', 8, 0},
                                    {"ACTIVE", 'L', 1, 0},
                                    {"NOTES", 'M', 10, 0}};
    if (!check(open_posix_file(dir + "/PEOPLE.DBF", true, true, &dbf_file), "dbf") ||
        !check(DbfFile::create(std::move(dbf_file), fields, &dbf), "dbf create") ||
        !check(open_posix_file(dir + "/PEOPLE.DBT", true, true, &dbt_file), "dbt") ||
        !check(DbtFile::create(std::move(dbt_file), &dbt), "dbt create")) {
        return 1;
    }
    std::unique_ptr<NdxFile> by_name, by_amount, by_born;
    if (!open_index(dir + "/PNAME.NDX", KeyType::character, 14, "NAME", &by_name) ||
        !open_index(dir + "/PAMOUNT.NDX", KeyType::numeric, 8, "AMOUNT", &by_amount) ||
        !open_index(dir + "/PBORN.NDX", KeyType::date, 8, "BORN", &by_born)) {
        return 1;
    }
    for (int i = 1; i <= n; ++i) {
        std::string reference;
        std::string memo = memo_of(i);
        if (!check(dbt->write(bytes_of(memo), &reference), "memo")) return 1;
        char amount[16];
        std::snprintf(amount, sizeof amount, "%.2f", amount_of(i));
        std::string active = i % 7 == 0 ? " " : (i % 2 == 0 ? "T" : "F");
        std::string image = padded(name_of(i), 14) + padded(amount, 10, true) +
                            stored_date(day_of(i)) + active + reference;
        std::uint32_t rec = 0;
        if (!check(dbf->append_record(bytes_of(image), &rec), "append")) return 1;
        if (i % 11 == 0 && !check(dbf->set_deleted(rec, true), "delete")) return 1;
        if (!check(by_name->insert(padded(name_of(i), 14), rec), "name key") ||
            !check(by_amount->insert(numeric_key(amount_of(i)), rec), "amount key") ||
            !check(by_born->insert(date_key(day_of(i)), rec), "born key")) {
            return 1;
        }
    }
    bool ok = check(by_name->commit(), "commit") && check(by_amount->commit(), "commit") &&
              check(by_born->commit(), "commit") && check(dbf->sync(), "sync") &&
              check(dbt->sync(), "sync");
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace qb::engine

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: interop_writer DIR [RECORDS]\n");
        return 2;
    }
    int n = argc > 2 ? std::atoi(argv[2]) : 10000;
    return qb::engine::write_all(argv[1], n);
}
