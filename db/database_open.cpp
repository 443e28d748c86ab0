// The open sequence of the current database.
#include <algorithm>
#include <cctype>

#include "db/open_services.h"
#include "engine/detail_codes.h"
#include "expr/compiler.h"
#include "records/cp437_text.h"

namespace qb::db {
namespace {

constexpr std::size_t kFieldEntryBytes = 14;
constexpr std::size_t kFieldTableBytes = kMaxFields * kFieldEntryBytes;
constexpr std::size_t kMemoBufferBytes = 5008;
constexpr std::size_t kScratchBytes = 256;
constexpr std::uint8_t kMemoVersion = 0x83;
constexpr int kDetailInUseElsewhere = 4291;  // opened read-only: another session writes it
// Version byte, last update, record count (32 bits, low byte first).
constexpr std::size_t kHeadBytes = 8;

bool succeeded(int status) {
    return status == 0 || status == 8;
}

std::string file_base(const SessionRecord& session) {
    return session.data_drive.str() + session.data_dir.str() + session.database.name.str();
}

// An index name read from the settings file names a file in the data directory only: no drive,
// directory or extension may ride along.
bool is_plain_file_name(std::string_view name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return c == '\\' || c == '/' || c == ':' || c == '.' || static_cast<unsigned char>(c) < 33;
    });
}

bool open_memo(OpenServices& services, SessionRecord* session) {
    DatabaseState& database = session->database;
    services.release(&database.memo_segment);
    if (!succeeded(services.open_memo(file_base(*session) + ".DBT"))) {
        services.memo_open_failed();
        return false;
    }
    database.memo_segment = services.allocate(kMemoBufferBytes);
    services.set_memo_buffer(database.memo_segment);
    database.memo_flag = 1;
    return true;
}

void take_field(const std::string& entry, FieldDef* field) {
    std::string name = entry.substr(0, std::min(entry.find('\0'), std::size_t{11}));
    field->name = upper(name);
    field->type = entry[11];
    field->width = static_cast<std::uint8_t>(entry[12]);
    field->decimals = static_cast<std::uint8_t>(entry[13]);
}

bool read_fields(OpenServices& services, SessionRecord* session) {
    DatabaseState& database = session->database;
    services.release(&database.field_table_segment);
    database.field_table_segment = services.allocate(kFieldTableBytes);
    std::uint16_t record_length = 0, field_count = 0;
    if (!succeeded(services.read_field_table(database.field_table_segment, &record_length,
                                             &field_count))) {
        return false;
    }
    if (field_count > kMaxFields) {  // more than a dBASE III file can have: not ours
        services.not_a_data_file();
        return false;
    }
    for (int i = 1; i <= kMaxFields; ++i) database.fields[i] = FieldDef{};
    for (int i = 1; i <= field_count; ++i) {
        std::string entry;
        if (!services.copy_from(database.field_table_segment, (i - 1) * kFieldEntryBytes,
                                kFieldEntryBytes, &entry)) {
            return false;
        }
        take_field(entry, &database.fields[i]);
    }
    database.field_count = field_count;
    database.record_length = record_length;
    services.resize(database.field_table_segment,
                    std::max<std::size_t>(kFieldEntryBytes * field_count, 1));
    return true;
}

void bind_record_buffer(OpenServices& services, DatabaseState* database) {
    services.release(&database->record_segment);
    database->record_segment = services.allocate(std::max<std::size_t>(database->record_length, 1));
    services.set_record_buffer(database->record_segment);
}

std::uint16_t count_indexes(DatabaseState* database) {
    std::uint16_t count = 0;
    while (count < kMaxIndexes) {
        IndexDef& index = database->indexes[count + 1];
        index.name = trim_trailing(index.name.view());
        if (index.name.empty()) break;
        ++count;
    }
    return count;
}

// Index k is gone: the last index takes its place and the primary index follows the move.
void drop_index(DatabaseState* database, int k) {
    const int last = database->index_count;
    if (database->primary_index == k) {
        database->primary_index = 0;
    } else if (database->primary_index == last) {
        database->primary_index = static_cast<std::uint16_t>(k);
    }
    IndexDef& slot = database->indexes[k];
    const std::uint16_t key_segment = slot.key_segment;
    slot = database->indexes[last];
    slot.key_segment = key_segment;
    IndexDef& emptied = database->indexes[last];
    const std::uint16_t last_segment = k == last ? key_segment : emptied.key_segment;
    emptied = IndexDef{};
    emptied.key_segment = last_segment;
    database->index_count = static_cast<std::uint16_t>(last - 1);
}

bool read_key_expression(OpenServices& services, SessionRecord* session, int k,
                         std::string* expression) {
    DatabaseState& database = session->database;
    IndexDef& index = database.indexes[k];
    services.fill(database.scratch_segment, 0, kScratchBytes, ' ');
    char key_type = 0;
    std::uint16_t key_length = 0;
    if (!succeeded(services.index_info(k - 1, database.scratch_segment, &key_type, &key_length))) {
        return false;
    }
    std::string text;
    if (!services.copy_from(database.scratch_segment, 0, kScratchBytes, &text)) return false;
    *expression = trim_trailing(text.substr(0, std::min(text.find('\0'), text.size())));
    index.key_type = key_type;
    index.key_length = key_length;
    return key_length > 0;
}

bool compile_key(SessionRecord* session, int k, const std::string& expression) {
    DatabaseState& database = session->database;
    const expr::CompiledFormula formula = expr::compile_formula(
        expression, std::span<const FieldDef>(database.fields + 1, database.field_count),
        expr::formula_tables_of(session->tables));
    if (formula.error != 0 || formula.code.size() > kMaxCompiledFormula) return false;
    database.indexes[k].compiled_key = formula.code;
    return true;
}

// DOS names: one file whatever the case of its letters.
bool same_file_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upper(x) == upper(y); });
}

// Opens, describes and compiles index k; false when it has to be dropped.  An index file is
// open in one slot only: a second slot would keep its own pages and cursor for the same file,
// and each would overwrite what the other wrote.
bool open_index(OpenServices& services, SessionRecord* session, int k) {
    DatabaseState& database = session->database;
    IndexDef& index = database.indexes[k];
    services.close_index(k - 1);
    if (!is_plain_file_name(index.name.view())) return false;
    for (int earlier = 1; earlier < k; ++earlier) {
        if (same_file_name(database.indexes[earlier].name.view(), index.name.view())) return false;
    }
    const std::string name = session->data_drive.str() + session->data_dir.str() + index.name.str();
    int detail = 0;
    if (!succeeded(services.open_index(k - 1, name + ".NDX", &detail))) return false;
    if (const std::string notice = index_open_notice(detail, name); !notice.empty()) {
        services.index_notice(notice);
    }
    std::string expression;
    if (!read_key_expression(services, session, k, &expression) ||
        !compile_key(session, k, expression)) {
        services.close_index(k - 1);
        return false;
    }
    services.release(&index.key_segment);
    index.key_segment = services.allocate(index.key_length);
    services.set_key_buffer(k - 1, index.key_segment);
    services.set_index_option(k - 1, (index.flags & kIndexOption) ? 1 : 0);
    if (index.key_type == 'D') {
        index.flags |= kIndexDateKey;
    } else {
        index.flags &= static_cast<std::uint16_t>(~kIndexDateKey);
    }
    return true;
}

// Rewrites the index list in the settings file after an index was dropped.
void save_index_list(OpenServices& services, const SessionRecord& session) {
    const std::string path = file_base(session) + ".DRF";
    std::string bytes;
    if (!services.read_head(path, framework::kSettingsRecordBytes, &bytes)) return;
    framework::SettingsRecord record;
    record.fill(' ');
    std::copy(bytes.begin(), bytes.end(), record.begin());
    framework::patch_index_list(session.database, &record);
    services.write_settings(path, record);
}

void open_indexes(OpenServices& services, SessionRecord* session) {
    DatabaseState& database = session->database;
    database.index_count = count_indexes(&database);
    // Every slot is let go first: an index file still open in another slot (the list changed
    // order) would hold its lock against the new open, which would then only read it.
    for (int slot = 0; slot < kMaxIndexes; ++slot) services.close_index(slot);
    bool dropped = false;
    for (int k = 1; k <= database.index_count;) {
        if (open_index(services, session, k)) {
            ++k;
            continue;
        }
        services.index_dropped(session->data_drive.str() + session->data_dir.str() +
                               database.indexes[k].name.str());
        drop_index(&database, k);
        dropped = true;
    }
    if (database.primary_index > database.index_count) database.primary_index = 0;
    for (int k = 1; k <= database.index_count; ++k) {
        if (services.index_out_of_date(k - 1))
            services.index_notice(index_open_notice(engine::kDetailIndexOlderThanData,
                                                    session->data_drive.str() +
                                                        session->data_dir.str() +
                                                        database.indexes[k].name.str()));
    }
    // Slots beyond the list may still hold an index of the database opened before.
    for (int k = database.index_count + 1; k <= kMaxIndexes; ++k) {
        services.close_index(k - 1);
        services.release(&database.indexes[k].key_segment);
        database.indexes[k] = IndexDef{};
    }
    if (dropped) save_index_list(services, *session);
}

// A file other tools filled beyond 65 535 records opens with the first 65 535; the user hears of
// it once per database, with both figures.
void tell_record_limit(OpenServices& services, const std::string& head, SessionRecord* session) {
    if (head.size() < kHeadBytes) return;
    std::uint32_t held = 0;
    for (int i = 7; i >= 4; --i) held = held << 8 | static_cast<std::uint8_t>(head[i]);
    const std::uint16_t shown = session->database.record_count;
    if (held <= shown || (session->session_flags & kRecordLimitToldFlag) != 0) return;
    session->session_flags |= kRecordLimitToldFlag;
    services.more_records_than_shown(held, shown);
}

}  // namespace

std::string index_open_notice(int detail, const std::string& index) {
    std::string base = index.substr(index.find_last_of(":\\") + 1);
    switch (detail) {
        case engine::kDetailStaleJournal:
            return "Check index file " + index + ": its journal did not match it";
        case engine::kDetailNoJournal:
            return "Index file " + index + " is written without a journal";
        case engine::kDetailJournalNameTaken:
            return "Index file " + index + ": " + base + ".NDJ is not its journal";
        case engine::kDetailIndexOlderThanData:
            return "Index file " + index + " is out of date with the data file: rebuild it";
        default:
            return "";
    }
}

bool open_database_with(OpenServices& services, SessionRecord* session) {
    DatabaseState& database = session->database;
    services.close_data();
    services.close_memo();
    database.memo_flag = 0;
    const std::string base = file_base(*session);
    std::string head;
    services.read_head(base + ".DBF", kHeadBytes, &head);
    const bool has_memo = !head.empty() && static_cast<std::uint8_t>(head[0]) == kMemoVersion;
    if (!succeeded(services.open_data(base + ".DBF"))) return false;
    if (services.error_detail() == kDetailInUseElsewhere) services.in_use_elsewhere();
    if (has_memo && !open_memo(services, session)) return false;
    if (!has_memo) services.release(&database.memo_segment);
    if (!succeeded(services.record_count(&database.record_count))) return false;
    tell_record_limit(services, head, session);
    if (!read_fields(services, session)) return false;
    bind_record_buffer(services, &database);
    if (database.scratch_segment == 0) database.scratch_segment = services.allocate(kScratchBytes);
    load_database_settings_with(services, session);
    open_indexes(services, session);
    // The session's search-list state and the database's flag are one setting seen from two
    // records; both say "exists, not in use" when a list file is found.
    if (session->search_list_state == 0 && services.exists(base + ".SLT")) {
        session->search_list_state = -1;
    }
    database.search_list_flag = session->search_list_state;
    return true;
}

void close_database_with(OpenServices& services, SessionRecord* session) {
    DatabaseState& database = session->database;
    services.close_data();
    services.close_memo();
    for (int k = 1; k <= kMaxIndexes; ++k) {
        services.close_index(k - 1);
        services.release(&database.indexes[k].key_segment);
    }
    services.release(&database.field_table_segment);
    services.release(&database.record_segment);
    services.release(&database.memo_segment);
    services.release(&database.scratch_segment);
    database.memo_flag = 0;
}

}  // namespace qb::db
