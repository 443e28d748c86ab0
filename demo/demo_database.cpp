/*
 * Turns the text of a customer list into a dBASE-style database in a given folder. The whole text
 * is parsed into memory before a file is created, so a malformed line leaves the folder as it was.
 * The data and memo files are then written, followed by the indexes and the settings, and the
 * first reason returned stops the later steps. Indexes refer to records by their position in the
 * parsed list, so that list must keep the order in which records were appended. Copying the
 * definitions is a separate step that shares only the rule of never writing over an existing name.
 */
#include "demo/demo_database.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "db/record_image.h"
#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/file_io.h"
#include "engine/ndx_file.h"
#include "framework/settings_files.h"

namespace qb::demo {
namespace {

using engine::DbfField;

struct Column {
    const char* name;
    char type;
    int width, decimals;
};

// ORDER: the columns of customers.csv.
constexpr Column kColumns[] = {
    {"CUSTNO", 'N', 5, 0},   {"LASTNAME", 'C', 15, 0}, {"FIRSTNAME", 'C', 12, 0},
    {"COMPANY", 'C', 28, 0}, {"ADDRESS", 'C', 25, 0},  {"CITY", 'C', 15, 0},
    {"STATE", 'C', 2, 0},    {"ZIP", 'C', 10, 0},      {"PHONE", 'C', 14, 0},
    {"SINCE", 'D', 8, 0},    {"BALANCE", 'N', 10, 2},  {"ACTIVE", 'L', 1, 0},
    {"NOTES", 'M', 10, 0},
};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];
// Positions in kColumns, counted from 0. They must move with the table, since keys and memo text
// are picked by these numbers and not by column name.
constexpr int kLastName = 1, kFirstName = 2, kSince = 9, kBalance = 10, kNotes = 12;

struct Record {
    // Joined in column order, these strings form the record image that write_data appends, so none
    // may be left out or reordered.
    std::vector<std::string> stored;  // stored form of each column
    std::string notes;                // memo text
};

// Splits one line of comma-separated text; quoted fields may hold commas and doubled quotes.
bool split_csv_line(std::string_view line, std::vector<std::string>* out) {
    // Starting with one empty field makes the count one more than the separating commas: "a,b,"
    // gives three fields, the last one empty.
    out->assign(1, std::string());
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // This test must come before the plain quote test, or a doubled quote would close and
        // reopen the field and be lost. Inside quotes, "" adds one quote character and skips its
        // partner.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out->back().push_back('"');
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out->emplace_back();
        } else {
            out->back().push_back(c);
        }
    }
    // A quote still open at the end fails the line. The caller has already cut the text at
    // newlines, so a quoted field can't span lines.
    return !quoted;
}

// A record takes one line of the text, so '|' stands for a line break within a memo: "a|b" becomes
// the four bytes a, CR, LF, b. There is no escape for a literal '|'.
std::string memo_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Describes the columns in the form db::pack_field takes. Slots are filled from 1, so column i is
// fields[i + 1] and slot 0 stays empty.
DatabaseState field_layout() {
    DatabaseState database{};
    for (int i = 0; i < kColumnCount; ++i) {
        FieldDef& field = database.fields[i + 1];
        field.name = kColumns[i].name;
        field.type = kColumns[i].type;
        field.width = static_cast<std::uint8_t>(kColumns[i].width);
        field.decimals = static_cast<std::uint8_t>(kColumns[i].decimals);
    }
    database.field_count = kColumnCount;
    return database;
}

std::string parse_records(std::string_view text, std::vector<Record>* records) {
    const DatabaseState layout = field_layout();
    std::size_t start = 0;
    int line_number = 0;
    bool header_seen = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // When the last line has no newline this goes one past the end of the text, which still
        // ends the loop.
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the text.
        ++line_number;
        // Stripped before the blank test, so an empty line of a CRLF text is skipped too.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        // The first line that is neither blank nor a comment is dropped without comparing its
        // names. Values are matched to columns by position alone.
        if (!header_seen) {
            header_seen = true;  // the column names
            continue;
        }
        std::vector<std::string> values;
        if (!split_csv_line(line, &values) || values.size() != kColumnCount) {
            return "customers.csv line " + std::to_string(line_number) + ": expected " +
                   std::to_string(kColumnCount) + " fields";
        }
        Record record;
        for (int i = 0; i < kColumnCount; ++i) {
            std::string stored;
            if (kColumns[i].type == 'M') {
                // Ten blanks hold the place of the memo reference, which isn't known until
                // write_data has stored the text.
                stored = std::string(10, ' ');
            } else if (db::pack_field(layout.fields[i + 1], values[i], 1987, &stored) !=
                       db::DateError::none) {
                return "customers.csv line " + std::to_string(line_number) + ": bad " +
                       kColumns[i].name;
            }
            record.stored.push_back(std::move(stored));
        }
        record.notes = memo_text(values[kNotes]);
        records->push_back(std::move(record));
    }
    return {};
}

std::string failed(const std::string& what, const engine::Status& status) {
    return what + ": " + status.message;
}

// A new file of the demo: never through a symlink and never over anything that has the name,
// so a demo written into the wrong folder leaves the files there as they were.
std::unique_ptr<engine::File> create_file(const std::string& path, std::string* error) {
    engine::FileSystem& files = engine::posix_file_system();
    int handle = -1;
    const engine::Status status = files.create_side(path, &handle);
    if (!status.ok()) {
        *error = status.message + " (the demo writes only new files)";
        return nullptr;
    }
    return files.adopt(handle, true);
}

// Julian day number of a stored YYYYMMDD date; 0 for a blank one.
std::int32_t day_number(std::string_view stored) {
    int year = 0, month = 0, day = 0;
    // Fixed widths split the digits, 19870102 into 1987, 1 and 2. A blank date converts nothing,
    // so the count isn't 3.
    if (std::sscanf(std::string(stored).c_str(), "%4d%2d%2d", &year, &month, &day) != 3) return 0;
    // The year is counted from March, which puts the leap day last. January and February therefore
    // belong to the year before: for 1987-01-02, a = 1, y = 6786 and m = 10, and the result is
    // 2446798.
    const int a = (14 - month) / 12;
    const int y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

std::string write_data(const std::string& folder, std::vector<Record>* records) {
    std::string error;
    auto dbf_file = create_file(folder + "/CUSTOMER.DBF", &error);
    // Skipped when the data file could not be created, so that error still holds the first reason.
    auto dbt_file = dbf_file ? create_file(folder + "/CUSTOMER.DBT", &error) : nullptr;
    if (!dbt_file) return error;
    std::vector<DbfField> fields;
    for (const Column& column : kColumns) {
        fields.push_back({column.name, column.type, static_cast<std::uint8_t>(column.width),
                          static_cast<std::uint8_t>(column.decimals), 0});
    }
    std::unique_ptr<engine::DbfFile> dbf;
    std::unique_ptr<engine::DbtFile> dbt;
    engine::Status status = engine::DbfFile::create(std::move(dbf_file), fields, &dbf);
    if (!status.ok()) return failed("CUSTOMER.DBF", status);
    status = engine::DbtFile::create(std::move(dbt_file), &dbt);
    if (!status.ok()) return failed("CUSTOMER.DBT", status);
    for (Record& record : *records) {
        const auto* text = reinterpret_cast<const std::uint8_t*>(record.notes.data());
        // The memo goes first because the write fills in the record's NOTES column, and the image
        // built below must already contain that reference.
        status = dbt->write({text, record.notes.size()}, &record.stored[kNotes]);
        if (!status.ok()) return failed("CUSTOMER.DBT", status);
        std::string image;
        for (const std::string& stored : record.stored) image += stored;
        std::uint32_t rec = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
        status = dbf->append_record({bytes, image.size()}, &rec);
        if (!status.ok()) return failed("CUSTOMER.DBF", status);
    }
    // The memo file is synced before the data file whose records refer to it. If that fails, the
    // data file's sync is skipped and the failure is returned.
    status = dbt->sync();
    if (status.ok()) status = dbf->sync();
    return status.ok() ? std::string() : failed("CUSTOMER", status);
}

struct IndexPlan {
    const char* file;
    const char* expression;
    engine::KeyType type;
    // For the name index this is the sum of the two column widths, 15 + 12 = 27.
    std::uint16_t key_length;
};

// Order matters: write_settings lists the files in this order and sets the date flag on position
// 2, which must stay the date index.
constexpr IndexPlan kIndexes[] = {
    {"CUSTNAME", "LASTNAME+FIRSTNAME", engine::KeyType::character, 27},
    {"CUSTBAL", "BALANCE", engine::KeyType::numeric, 8},
    {"CUSTDATE", "SINCE", engine::KeyType::date, 8},
};

// Builds by hand the key that plan.expression describes, so the two must be changed together. The
// name key joins the stored columns, padding included. The balance is read back from its stored
// text, and a blank date becomes day 0.
std::string index_key(const IndexPlan& plan, const Record& record) {
    switch (plan.type) {
        case engine::KeyType::character:
            return record.stored[kLastName] + record.stored[kFirstName];
        case engine::KeyType::numeric:
            return engine::numeric_key(std::stod(record.stored[kBalance]));
        case engine::KeyType::date:
            return engine::date_key(day_number(record.stored[kSince]));
    }
    return {};
}

std::string write_index(const std::string& folder, const IndexPlan& plan,
                        const std::vector<Record>& records) {
    std::string error;
    auto file = create_file(folder + "/" + plan.file + ".NDX", &error);
    if (!file) return error;
    std::unique_ptr<engine::NdxFile> ndx;
    engine::IndexInfo info;
    info.expression = plan.expression;
    info.type = plan.type;
    info.key_length = plan.key_length;
    engine::Status status = engine::NdxFile::create(std::move(file), info, &ndx);
    // Record numbers start at 1, hence the rec - 1. Testing the status first keeps ndx from being
    // used when create has failed, and ends the loop at the first failed insert.
    for (std::uint32_t rec = 1; status.ok() && rec <= records.size(); ++rec) {
        status = ndx->insert(index_key(plan, records[rec - 1]), rec);
    }
    if (status.ok()) status = ndx->commit();
    return status.ok() ? std::string() : failed(plan.file, status);
}

std::string write_settings(const std::string& folder) {
    ColourTable colours{};
    colours.screen.normal = {7, 1};
    colours.alternate.normal = {11, 1};
    colours.message.normal = {14, 1};
    colours.border = 1;
    colours.value = 15;
    colours.key = 3;
    colours.bar = 3;
    const engine::UpdateDate today = engine::today_local();
    framework::DrfRecord drf =
        framework::default_drf(colours, {today.year, today.month, today.day, 0, 0, 0, 0});
    // Takes the names from kIndexes, so the settings can't name other index files than the ones
    // written.
    for (std::size_t i = 0; i < 3; ++i) drf.index_names[i] = kIndexes[i].file;
    drf.index_flags[2] = kIndexDateKey;
    drf.primary_index = 1;
    framework::SettingsRecord bytes;
    // Bytes that encode_drf doesn't set are then blanks and not leftover memory.
    bytes.fill(' ');
    framework::encode_drf(drf, &bytes);
    std::string error;
    auto file = create_file(folder + "/CUSTOMER.DRF", &error);
    if (!file) return error;
    engine::Status status = file->write_at(0, bytes.data(), bytes.size());
    if (status.ok()) status = file->sync();
    return status.ok() ? std::string() : failed("CUSTOMER.DRF", status);
}

}  // namespace

// Each step runs only while error is empty. After a failure the index loop still goes round but
// does nothing, and the first reason is returned.
std::string write_demo_database(std::string_view csv_text, const std::string& folder) {
    std::vector<Record> records;
    std::string error = parse_records(csv_text, &records);
    if (error.empty()) error = write_data(folder, &records);
    for (const IndexPlan& plan : kIndexes) {
        if (error.empty()) error = write_index(folder, plan, records);
    }
    if (error.empty()) error = write_settings(folder);
    return error;
}

std::string copy_demo_definitions(const std::string& definitions_folder,
                                  const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    // With an error code passed in, a folder that can't be opened gives an empty range instead of
    // an exception. The loop is then skipped and the check after it reports the reason.
    for (const fs::directory_entry& entry : fs::directory_iterator(definitions_folder, error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // A file that could not be opened has its fail bit set without end of file, which is the
        // case caught here.
        if (!in.good() && !in.eof()) return "cannot read " + entry.path().string();
        std::string failure;
        auto file = create_file((fs::path(folder) / entry.path().filename()).string(), &failure);
        if (!file) return failure;
        engine::Status status = file->write_at(0, bytes.data(), bytes.size());
        if (status.ok()) status = file->sync();
        if (!status.ok()) return failed(entry.path().filename().string(), status);
    }
    if (error) return "cannot read " + definitions_folder + ": " + error.message();
    return "";
}

}  // namespace qb::demo
