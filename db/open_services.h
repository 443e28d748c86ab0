// What the open sequence needs from outside: the file manager (each call already followed by
// the program's status check, so a status that reaches the caller is final), plain DOS files,
// far memory and the few screen messages of the open.  The program binds the real services; the
// tests bind a fake, so the sequence can be followed step by step without a machine block.
#pragma once

#include <cstdint>
#include <string>

#include "framework/settings_files.h"

namespace qb::db {

// Bit of SessionRecord::session_flags: the user has been told that the current database holds
// more records than are shown.  QXMAIN clears it when another database is chosen.
inline constexpr std::uint16_t kRecordLimitToldFlag = 8;

}  // namespace qb::db

namespace qb::db {

class OpenServices {
  public:
    virtual ~OpenServices() = default;

    // File manager, data file 0, memo file 0, index slots 0..4.  Statuses as the file manager
    // gives them after the status check (0 and 8 = success).
    virtual void close_data() = 0;
    virtual void close_memo() = 0;
    virtual int open_data(const std::string& path) = 0;
    // The detail of the last file manager call (fm_error_detail): a success's warning.
    virtual int error_detail() = 0;
    virtual int open_memo(const std::string& path) = 0;
    virtual int set_memo_buffer(std::uint16_t segment) = 0;
    virtual int record_count(std::uint16_t* count) = 0;
    virtual int read_field_table(std::uint16_t segment, std::uint16_t* record_length,
                                 std::uint16_t* field_count) = 0;
    virtual int set_record_buffer(std::uint16_t segment) = 0;
    virtual void close_index(int slot) = 0;
    // Opened without the error box: a failure drops the index.  *detail receives the detail
    // code of the open (fm_error_detail): a warning when the index opened.
    virtual int open_index(int slot, const std::string& path, int* detail) = 0;
    virtual int index_info(int slot, std::uint16_t segment, char* key_type,
                           std::uint16_t* key_length) = 0;
    virtual int set_key_buffer(int slot, std::uint16_t segment) = 0;
    virtual void set_index_option(int slot, int flag) = 0;
    // Whether the data file was changed after the index in `slot`, or holds a record the index
    // lacks (false when unknown).
    virtual bool index_out_of_date(int slot) = 0;

    // Far memory (never fails: an allocation failure does not return).
    virtual std::uint16_t allocate(std::size_t bytes) = 0;
    virtual void release(std::uint16_t* segment) = 0;
    virtual void resize(std::uint16_t segment, std::size_t bytes) = 0;
    virtual bool copy_from(std::uint16_t segment, std::size_t offset, std::size_t length,
                           std::string* out) = 0;
    virtual void fill(std::uint16_t segment, std::size_t offset, std::size_t length,
                      std::uint8_t byte) = 0;

    // Plain files, named by DOS path.  read_head fills up to `limit` bytes; false when the file
    // cannot be opened.
    virtual bool read_head(const std::string& path, std::size_t limit, std::string* bytes) = 0;
    virtual bool write_settings(const std::string& path,
                                const framework::SettingsRecord& bytes) = 0;
    virtual bool read_first_line(const std::string& path, std::string* line) = 0;
    virtual bool exists(const std::string& path) = 0;

    // Screen: the memo failure waits for the user, the index message pauses a few seconds.
    virtual void memo_open_failed() = 0;
    virtual void index_dropped(const std::string& path) = 0;
    // A notice about an index that opened (index_open_notice), shown like index_dropped.
    virtual void index_notice(const std::string& text) = 0;
    // Waits for Enter: the user is to know before trying to change anything.
    virtual void in_use_elsewhere() = 0;
    virtual void not_a_data_file() = 0;
    // The data file holds more records than the 65 535 shown; waits for the user.
    virtual void more_records_than_shown(std::uint32_t held, std::uint16_t shown) = 0;
    virtual void screen_colours_changed() = 0;
    virtual platform::DateTime today() = 0;
};

// What the user is told about an index that opened with the warning `detail` (the file
// manager's detail code of the open); empty when there is nothing to say.  `index` names the
// index as the open's notices do: drive + directory + name.
std::string index_open_notice(int detail, const std::string& index);

// The open sequence and the settings load over the given services; open_database() and
// load_database_settings() bind the program's real ones.
bool open_database_with(OpenServices& services, SessionRecord* session);
void load_database_settings_with(OpenServices& services, SessionRecord* session);
void close_database_with(OpenServices& services, SessionRecord* session);

}  // namespace qb::db
