/*
 * Runs open_database_with and close_database_with against FakeServices, which keeps files, index
 * slots and far memory in maps and logs many of the calls as text in events. A test puts files,
 * statuses and stored settings into the fake, opens the database through the fixture, then checks
 * the session record, the logged events and what is left in the maps. The maps, the slots and the
 * log carry over from one open to the next within a test, so several tests clear events before the
 * open they want to look at.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "db/open_services.h"

namespace qb::db {
namespace {

struct FakeIndex {
    std::string expression;
    char type = 'C';
    std::uint16_t key_length = 10;
};

// A data folder, a file manager and far memory in a few maps.  Paths are DOS paths as the open
// sequence builds them ("C:DATA\NAME.EXT").
class FakeServices : public OpenServices {
  public:
    std::map<std::string, std::string> files;
    std::map<std::string, FakeIndex> indexes;
    std::vector<std::string> field_entries;  // 14-byte entries
    std::uint16_t record_length = 0;
    std::uint16_t count = 0;
    int data_status = 0, memo_status = 0;
    // Far memory by segment number. Reads and writes go through at(), so using a segment that was
    // released or not allocated throws and fails the test instead of giving old bytes.
    std::map<std::uint16_t, std::string> far;
    // Numbers count up and are not taken again after a release, so a stale segment does not hit a
    // newer block by chance. They start above 0, which release() takes as no block.
    std::uint16_t next_segment = 0x1000;
    std::vector<std::string> events;
    std::map<int, std::string> open_slots;

    void close_data() override { events.push_back("close data"); }
    void close_memo() override { events.push_back("close memo"); }
    int open_data(const std::string& path) override {
        events.push_back("open data " + path);
        return data_status;
    }
    int data_detail = 0;
    int error_detail() override { return data_detail; }
    int open_memo(const std::string& path) override {
        events.push_back("open memo " + path);
        return memo_status;
    }
    int set_memo_buffer(std::uint16_t segment) override {
        events.push_back("memo buffer " + std::to_string(far.at(segment).size()));
        return 0;
    }
    int record_count(std::uint16_t* out) override {
        *out = count;
        return 0;
    }
    int read_field_table(std::uint16_t segment, std::uint16_t* length,
                         std::uint16_t* fields) override {
        std::string table;
        for (const std::string& entry : field_entries) table += entry;
        far.at(segment).replace(0, std::min(table.size(), far.at(segment).size()), table);
        *length = record_length;
        *fields = static_cast<std::uint16_t>(field_entries.size());
        return 0;
    }
    int set_record_buffer(std::uint16_t segment) override {
        events.push_back("record buffer " + std::to_string(far.at(segment).size()));
        return 0;
    }
    void close_index(int slot) override { open_slots.erase(slot); }
    std::map<std::string, int> open_details;  // the detail each index opens with
    std::set<std::string> opened_locked_out;  // opened while another slot held the file
    // Returns 0 and fills the detail, or 5 for a path that is not in the map, which leaves slot
    // and detail untouched. A detail other than 0 comes with a successful open and leads to a
    // notice, not to a dropped index.
    int open_index(int slot, const std::string& path, int* detail) override {
        if (!indexes.count(path)) return 5;
        for (const auto& [other, held] : open_slots) {
            if (other != slot && held == path) opened_locked_out.insert(path);
        }
        open_slots[slot] = path;
        *detail = open_details.count(path) ? open_details.at(path) : 0;
        return 0;
    }
    int index_info(int slot, std::uint16_t segment, char* type, std::uint16_t* length) override {
        const FakeIndex& index = indexes.at(open_slots.at(slot));
        // Just the expression's own bytes are written. A block used before for a longer expression
        // keeps the old tail, so it needs clearing between two indexes.
        far.at(segment).replace(0, index.expression.size(), index.expression);
        *type = index.type;
        *length = index.key_length;
        return 0;
    }
    int set_key_buffer(int slot, std::uint16_t segment) override {
        events.push_back("key buffer " + std::to_string(slot) + " " +
                         std::to_string(far.at(segment).size()));
        return 0;
    }
    std::set<std::string> stale;  // index paths older than the data file
    bool index_out_of_date(int slot) override { return stale.count(open_slots.at(slot)) != 0; }
    void set_index_option(int slot, int flag) override {
        events.push_back("option " + std::to_string(slot) + " " + std::to_string(flag));
    }
    std::uint16_t allocate(std::size_t bytes) override {
        far[next_segment] = std::string(bytes, '\0');
        return next_segment++;
    }
    void release(std::uint16_t* segment) override {
        if (*segment != 0) {
            // erase() gives 1 for a live block and 0 for one already gone, so a second release
            // through a copied segment number fails the test. The caller's variable is set to 0,
            // so a repeat through the same variable does nothing.
            EXPECT_EQ(far.erase(*segment), 1u) << "double free";
        }
        *segment = 0;
    }
    void resize(std::uint16_t segment, std::size_t bytes) override {
        far.at(segment).resize(bytes);
    }
    bool copy_from(std::uint16_t segment, std::size_t offset, std::size_t length,
                   std::string* out) override {
        const std::string& block = far.at(segment);
        // substr would quietly shorten a read that runs past the end, so the length is checked
        // first: 20 bytes at offset 10 of a 26-byte block are refused.
        if (offset + length > block.size()) return false;
        *out = block.substr(offset, length);
        return true;
    }
    void fill(std::uint16_t segment, std::size_t offset, std::size_t length,
              std::uint8_t byte) override {
        far.at(segment).replace(offset, length, std::string(length, static_cast<char>(byte)));
    }
    bool read_head(const std::string& path, std::size_t limit, std::string* bytes) override {
        auto it = files.find(path);
        if (it == files.end()) return false;
        *bytes = it->second.substr(0, limit);
        return true;
    }
    bool write_settings(const std::string& path, const framework::SettingsRecord& bytes) override {
        files[path] = std::string(bytes.begin(), bytes.end());
        events.push_back("write " + path);
        return true;
    }
    bool read_first_line(const std::string& path, std::string* line) override {
        auto it = files.find(path);
        if (it == files.end()) return false;
        *line = it->second.substr(0, it->second.find('\r'));
        return true;
    }
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    void memo_open_failed() override { events.push_back("Unable to open Memo file"); }
    void index_dropped(const std::string& path) override {
        events.push_back("Cannot open index file " + path);
    }
    void index_notice(const std::string& text) override { events.push_back(text); }
    void not_a_data_file() override { events.push_back("not ours"); }
    void in_use_elsewhere() override { events.push_back("in use elsewhere"); }
    void more_records_than_shown(std::uint32_t held, std::uint16_t shown) override {
        events.push_back("holds " + std::to_string(held) + " shows " + std::to_string(shown));
    }
    void screen_colours_changed() override { events.push_back("colours"); }
    platform::DateTime today() override { return {1987, 6, 15, 9, 0, 0, 0}; }

    bool saw(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    std::size_t far_blocks() const { return far.size(); }
};

// One 14-byte field table entry: the name cut or filled with zero bytes to 11, then type, width
// and decimals as one byte each. AMOUNT gets five zero bytes, then N, 8 and 2.
std::string field_entry(std::string name, char type, int width, int decimals) {
    name.resize(11, '\0');
    return name + type + static_cast<char>(width) + static_cast<char>(decimals);
}

// A stored settings file with these index names. primary counts from 1, and 0 stands for no
// primary index. Screen base 14 and display mode 2 are the values the tests look for in the
// session afterwards.
std::string drf_bytes(std::vector<std::string> names, std::int16_t primary,
                      char input_letter = ' ') {
    framework::DrfRecord drf;
    drf.screen_base = 14;
    drf.background = 1;
    for (std::size_t i = 0; i < names.size(); ++i) drf.index_names[i] = names[i];
    drf.primary_index = primary;
    drf.display_mode = 2;
    drf.input_form_letter = input_letter;
    framework::SettingsRecord bytes;
    bytes.fill(' ');
    framework::encode_drf(drf, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

class OpenDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        session_.data_drive = "C:";
        session_.data_dir = "DATA\\";
        session_.database.name = "CLIENTS";
        // A first byte of 03 is a data file without a memo file; the memo tests put 83 hex here
        // instead.
        fake_.files["C:DATA\\CLIENTS.DBF"] = std::string(1, '\x03');
        fake_.field_entries = {field_entry("name", 'C', 10, 0), field_entry("AMOUNT", 'N', 8, 2),
                               field_entry("SINCE", 'D', 8, 0)};
        fake_.record_length = 26;
        // More than 32767, the most a signed 16-bit number holds, so a count kept as signed would
        // show up as negative.
        fake_.count = 40000;
        fake_.indexes["C:DATA\\A.NDX"] = {"NAME", 'C', 10};
        fake_.indexes["C:DATA\\B.NDX"] = {"AMOUNT", 'N', 8};
        fake_.indexes["C:DATA\\C.NDX"] = {"SINCE", 'D', 8};
    }
    bool open() { return open_database_with(fake_, &session_); }
    framework::DrfRecord stored_drf() {
        const std::string& bytes = fake_.files.at("C:DATA\\CLIENTS.DRF");
        return framework::decode_drf(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }

    FakeServices fake_;
    SessionRecord session_{};
};

TEST_F(OpenDatabase, ReadsFieldsCountAndBuffers) {
    fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes({"A"}, 1);
    ASSERT_TRUE(open());
    const DatabaseState& db = session_.database;
    EXPECT_EQ(db.record_count, 40000);
    EXPECT_EQ(db.field_count, 3);
    EXPECT_EQ(db.record_length, 26);
    EXPECT_EQ(db.fields[1].name.view(), "NAME");
    EXPECT_EQ(db.fields[2].type, 'N');
    EXPECT_EQ(db.fields[2].width, 8);
    EXPECT_EQ(db.fields[2].decimals, 2);
    EXPECT_EQ(fake_.far.at(db.field_table_segment).size(), 42u);
    EXPECT_TRUE(fake_.saw("record buffer 26"));
    EXPECT_EQ(db.memo_flag, 0);
    EXPECT_EQ(db.memo_segment, 0);
    EXPECT_FALSE(fake_.saw("open memo C:DATA\\CLIENTS.DBT"));
    EXPECT_EQ(session_.display_mode, 2);
    EXPECT_EQ(session_.colours.screen.normal.foreground, 14);
    EXPECT_TRUE(fake_.saw("colours"));
}

// A header counting more records than 65 535 is told once, with both figures; a header that
// agrees with the count says nothing.
TEST_F(OpenDatabase, MoreRecordsThanShownAreToldOnce) {
    // Bytes 4 to 7 hold the count, low byte first: 70 11 01 00 is hex 11170, or 70000. The last
    // byte is added as a character because a zero inside a plain literal would end the string. The
    // second case has 40 9C 00 00, or 40000.
    const std::string header_of_70000 = std::string("\x03\x7e\x01\x02") + "\x70\x11\x01" + '\0';
    struct Case {
        std::string header;
        std::uint16_t count;
        bool told;
    } cases[] = {
        {header_of_70000, 65535, true},
        {std::string("\x03\x7e\x01\x02\x40\x9c", 6) + std::string(2, '\0'), 40000, false},
    };
    for (const Case& c : cases) {
        FakeServices fake;
        fake.field_entries = fake_.field_entries;
        fake.record_length = 26;
        fake.files["C:DATA\\CLIENTS.DBF"] = c.header;
        fake.count = c.count;
        SessionRecord session = session_;
        ASSERT_TRUE(open_database_with(fake, &session));
        EXPECT_EQ(fake.saw("holds 70000 shows 65535"), c.told);
        fake.events.clear();
        ASSERT_TRUE(open_database_with(fake, &session));  // the same database again
        EXPECT_FALSE(fake.saw("holds 70000 shows 65535"));
        close_database_with(fake, &session);
    }
}

TEST_F(OpenDatabase, MemoFileByFirstByte) {
    fake_.files["C:DATA\\CLIENTS.DBF"] = "\x83";
    ASSERT_TRUE(open());
    EXPECT_TRUE(fake_.saw("open memo C:DATA\\CLIENTS.DBT"));
    EXPECT_TRUE(fake_.saw("memo buffer 5008"));
    EXPECT_EQ(session_.database.memo_flag, 1);

    // The second open of the same database, now with a memo file that cannot be opened: the open
    // as a whole fails, even though the data file opened.
    fake_.memo_status = 5;
    EXPECT_FALSE(open());
    EXPECT_TRUE(fake_.saw("Unable to open Memo file"));
}

TEST_F(OpenDatabase, IndexListEndsAtTheFirstEmptyName) {
    // C has an index file, yet it is not reached: the empty second name ends the list, so one
    // index is open.
    fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes({"A", "", "C"}, 0);
    ASSERT_TRUE(open());
    const DatabaseState& db = session_.database;
    EXPECT_EQ(db.index_count, 1);
    EXPECT_EQ(db.indexes[1].name.view(), "A");
    EXPECT_EQ(db.indexes[1].key_type, 'C');
    EXPECT_EQ(db.indexes[1].key_length, 10);
    EXPECT_FALSE(db.indexes[1].compiled_key.empty());
    EXPECT_TRUE(fake_.saw("key buffer 0 10"));
    EXPECT_EQ(fake_.open_slots.size(), 1u);
    EXPECT_FALSE(fake_.saw("write C:DATA\\CLIENTS.DRF"));
}

TEST_F(OpenDatabase, DroppedIndexesAreReplacedByTheLastAndSaved) {
    // primary and primary_after count from 1, with 0 for none; kept is the index list expected
    // both in the session and in the saved settings file, in this order.
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::int16_t primary;
        std::vector<std::string> kept;
        std::uint16_t primary_after;
        std::vector<std::string> messages;
    };
    fake_.indexes["C:DATA\\BAD.NDX"] = {"NOSUCHFIELD+", 'C', 10};
    // The fake's map tells a from A, so without this entry a would be dropped as a missing file
    // and the repeat check would go untested.
    fake_.indexes["C:DATA\\a.NDX"] = {"NAME", 'C', 10};  // A.NDX, found whatever the case
    // A dropped index gives its place to the last one in the list, which is then tried in that
    // place. With GONE, B, NONE and primary 2: GONE fails, NONE moves to place 1 and fails too, B
    // moves to place 1, and the primary follows it from 2 to 1. A primary that is dropped itself
    // becomes 0.
    const Case cases[] = {
        {"missing file, primary follows the moved index",
         {"A", "GONE", "C"},
         3,
         {"A", "C"},
         2,
         {"Cannot open index file C:DATA\\GONE"}},
        {"the primary index itself is dropped",
         {"A", "GONE", "C"},
         2,
         {"A", "C"},
         0,
         {"Cannot open index file C:DATA\\GONE"}},
        {"key expression does not compile",
         {"BAD", "B"},
         1,
         {"B"},
         0,
         {"Cannot open index file C:DATA\\BAD"}},
        {"a name that leaves the data directory",
         {"..\\A", "B"},
         2,
         {"B"},
         1,
         {"Cannot open index file C:DATA\\..\\A"}},
        {"the same index file listed twice, whatever the case",
         {"A", "B", "a"},
         3,
         {"A", "B"},
         0,
         {"Cannot open index file C:DATA\\a"}},
        {"a repeat in the middle: the last index takes its place",
         {"B", "B", "C"},
         3,
         {"B", "C"},
         2,
         {"Cannot open index file C:DATA\\B"}},
        {"two in a row, the last one too",
         {"GONE", "B", "NONE"},
         2,
         {"B"},
         1,
         {"Cannot open index file C:DATA\\GONE", "Cannot open index file C:DATA\\NONE"}},
    };
    // One fake for all cases: slots left open by the case before must be closed by the next open.
    for (const Case& c : cases) {
        fake_.events.clear();
        session_ = SessionRecord{};
        // Fills drive, folder and name again, so it has to come after the session is emptied. The
        // emptied session knows nothing of the slots still open; the third case keeps one index
        // after a case with two, so a forgotten slot would show in the count at the end.
        SetUp();
        fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes(c.names, c.primary);
        ASSERT_TRUE(open()) << c.what;
        const DatabaseState& db = session_.database;
        ASSERT_EQ(db.index_count, c.kept.size()) << c.what;
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(db.indexes[i + 1].name.view(), c.kept[i]) << c.what;
        }
        EXPECT_EQ(db.primary_index, c.primary_after) << c.what;
        for (const std::string& message : c.messages) EXPECT_TRUE(fake_.saw(message)) << c.what;
        const framework::DrfRecord saved = stored_drf();
        for (std::size_t i = 0; i < kMaxIndexes; ++i) {
            EXPECT_EQ(saved.index_names[i], i < c.kept.size() ? c.kept[i] : "") << c.what;
        }
        EXPECT_EQ(saved.primary_index, c.primary_after) << c.what;
        EXPECT_EQ(saved.display_mode, 2) << c.what;  // the rest of the record is kept
        EXPECT_EQ(fake_.open_slots.size(), c.kept.size()) << c.what;
    }
}

// The user hears of a data file another session writes, and of each index another program left
// behind the data file, by the index's own name (after a dropped index moved the others up).
TEST_F(OpenDatabase, AnotherSessionAndStaleIndexesAreNoticed) {
    // GONE is dropped and the last index, B, takes place 2, so the open list is A, B, C and the
    // notice for B comes before the one for C.
    fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes({"A", "GONE", "C", "B"}, 0);
    fake_.stale = {"C:DATA\\C.NDX", "C:DATA\\B.NDX"};
    // The data file still opens with status 0; this detail alone leads to the message about the
    // other session.
    fake_.data_detail = 4291;
    ASSERT_TRUE(open());
    std::vector<std::string> notices;
    for (const std::string& event : fake_.events) {
        if (event.find("out of date") != std::string::npos || event == "in use elsewhere")
            notices.push_back(event);
    }
    const std::vector<std::string> expected = {
        "in use elsewhere", "Index file C:DATA\\B is out of date with the data file: rebuild it",
        "Index file C:DATA\\C is out of date with the data file: rebuild it"};
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(session_.database.index_count, 3);
}

// An index that opened with a word about its journal is kept, and the user is told.
TEST_F(OpenDatabase, JournalWarningsOfAnOpenedIndexAreShownAndTheIndexKept) {
    const struct {
        int detail;
        const char* notice;
    } cases[] = {
        {630, "Check index file C:DATA\\B: its journal did not match it"},
        {631, "Index file C:DATA\\B is written without a journal"},
        {632, "Index file C:DATA\\B: B.NDJ is not its journal"},
    };
    for (const auto& c : cases) {
        fake_.events.clear();
        fake_.open_details["C:DATA\\B.NDX"] = c.detail;
        fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes({"A", "B"}, 2);
        ASSERT_TRUE(open());
        EXPECT_EQ(session_.database.index_count, 2) << c.detail;
        EXPECT_TRUE(fake_.saw(c.notice)) << c.detail;
        // Searching for "ndex file" matches both Index and index, so a second notice or a
        // dropped-index message would raise the number above 1.
        EXPECT_EQ(std::count_if(fake_.events.begin(), fake_.events.end(),
                                [](const std::string& e) { return e.find("ndex file") != e.npos; }),
                  1)
            << c.detail;
    }
    EXPECT_EQ(index_open_notice(4290, "C:DATA\\B"), "");
    EXPECT_EQ(index_open_notice(0, "C:DATA\\B"), "");
}

// Opened again with its indexes in another order, no index file is opened while another slot
// still holds it (its lock would make the new open read-only).
TEST_F(OpenDatabase, ReopeningInAnotherOrderOpensEachIndexFileAlone) {
    fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes({"A", "B", "C"}, 1);
    ASSERT_TRUE(open());
    // C moves from slot 2 to slot 0. If old slots were closed one at a time as they are reused, C
    // would be opened in slot 0 while slot 2 still held it, so the old slots have to be closed
    // first.
    fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes({"C", "A", "B"}, 1);
    session_.database.name = "CLIENTS";
    ASSERT_TRUE(open());
    EXPECT_EQ(session_.database.indexes[1].name.view(), "C");
    EXPECT_TRUE(fake_.opened_locked_out.empty());
    EXPECT_EQ(fake_.open_slots.size(), 3u);
}

TEST_F(OpenDatabase, DateKeyFlagFollowsTheKeyType) {
    std::string drf = drf_bytes({"A", "C"}, 0);
    drf[89] = 8 | 4;  // index 1 claims a date key and wants the option
    fake_.files["C:DATA\\CLIENTS.DRF"] = drf;
    ASSERT_TRUE(open());
    // Index 1 has a character key, so its 12 loses the 8 and keeps the 4. Index 2 has a date key
    // and gets the 8 from its key type. The option call passes the slot, counted from 0, then 1 or
    // 0 for the 4.
    EXPECT_EQ(session_.database.indexes[1].flags, 4);
    EXPECT_EQ(session_.database.indexes[2].flags, 8);
    EXPECT_TRUE(fake_.saw("option 0 1"));
    EXPECT_TRUE(fake_.saw("option 1 0"));
}

TEST_F(OpenDatabase, MissingSettingsFileIsCreatedAndSettingsKept) {
    // With no settings file to read, the session keeps its own display mode 3, while the new file
    // gets mode 1 and takes its screen colour 7 from the session.
    session_.display_mode = 3;
    session_.colours.screen.normal = {7, 0};
    ASSERT_TRUE(open());
    EXPECT_TRUE(fake_.saw("write C:DATA\\CLIENTS.DRF"));
    const framework::DrfRecord drf = stored_drf();
    EXPECT_EQ(drf.created, "06-15-1987");
    EXPECT_EQ(drf.display_mode, 1);
    EXPECT_EQ(drf.screen_base, 7);
    EXPECT_EQ(session_.display_mode, 3);
    EXPECT_EQ(session_.database.index_count, 0);
    EXPECT_FALSE(fake_.saw("colours"));
}

TEST_F(OpenDatabase, DefaultLettersNeedTheirDescriptionFile) {
    // The letter Q needs CLIENTS.IFQ: the extension is IF and the letter. Until that file exists,
    // letter and description stay empty; the settings file still holds Q, so the second open finds
    // it.
    fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes({}, 0, 'Q');
    ASSERT_TRUE(open());
    EXPECT_EQ(session_.input_form_letter.view(), "");
    EXPECT_EQ(session_.input_form_description.view(), "");

    fake_.files["C:DATA\\CLIENTS.IFQ"] = "Order entry form\r\nrest";
    ASSERT_TRUE(open());
    EXPECT_EQ(session_.input_form_letter.view(), "Q");
    EXPECT_EQ(session_.input_form_description.view(), "Order entry form");
}

TEST_F(OpenDatabase, SearchListFileIsNoted) {
    fake_.files["C:DATA\\CLIENTS.SLT"] = std::string(2, '\0');
    ASSERT_TRUE(open());
    EXPECT_EQ(session_.search_list_state, -1);
    EXPECT_EQ(session_.database.search_list_flag, -1);
    // -1 means that the file was found; a state of 1 set since then survives the next open and is
    // not put back to -1.
    session_.search_list_state = 1;
    ASSERT_TRUE(open());
    EXPECT_EQ(session_.search_list_state, 1);
}

TEST_F(OpenDatabase, RefusedOpensStopEarly) {
    // A status other than 0 ends the open before a record buffer is handed over.
    fake_.data_status = 2;
    EXPECT_FALSE(open());
    EXPECT_FALSE(fake_.saw("record buffer 26"));

    fake_.data_status = 0;
    fake_.field_entries.assign(129, field_entry("F", 'C', 1, 0));
    EXPECT_FALSE(open());
    EXPECT_TRUE(fake_.saw("not ours"));
}

TEST_F(OpenDatabase, ReopeningAndClosingFreeEveryBuffer) {
    fake_.files["C:DATA\\CLIENTS.DBF"] = "\x83";
    fake_.files["C:DATA\\CLIENTS.DRF"] = drf_bytes({"A", "B", "C"}, 1);
    ASSERT_TRUE(open());
    const std::size_t blocks = fake_.far_blocks();
    EXPECT_EQ(blocks, 7u);  // field table, record, memo, scratch, three keys
    // Opening again without closing has to release or reuse the old buffers: the count stays at 7,
    // and release() would report a buffer freed twice.
    ASSERT_TRUE(open());
    EXPECT_EQ(fake_.far_blocks(), blocks);
    close_database_with(fake_, &session_);
    EXPECT_EQ(fake_.far_blocks(), 0u);
    EXPECT_TRUE(fake_.open_slots.empty());
}

}  // namespace
}  // namespace qb::db
