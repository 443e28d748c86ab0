// The open sequence bound to the resident file manager, far memory, side files and the screen.

#include "db/database_open.h"
#include "db/far_buffers.h"
#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/open_services.h"
#include "db/status_check.h"
#include "engine/file_set_replace.h"
#include "framework/main_menu_return.h"
#include "framework/settings_files.h"
#include "platform/clock.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "platform/machine_block.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::db {
namespace {

// The index notices ("Cannot open index file " ...) stay this long unless a key is pressed first.
constexpr int kIndexNoticeSeconds = 5;
// More than any description line the .IFx and .SRx files start with.
constexpr std::size_t kLongestDescriptionLine = 256;

// A DOS file handle that is closed when it goes out of scope.
struct DosFile {
    int handle = -1;
    DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    ~DosFile() {
        if (handle >= 0) platform::dos_close(handle);
    }
};

// The open's messages replace whatever rows 24 and 25 held (a list's key legend, typed entry).
void clear_message_rows() {
    ui::clear_line(24);
    ui::clear_line(25);
}

// A message on row 24 that waits for Enter; `then_clear` takes it away again after Enter.
void notice(const std::string& text, ui::MessageKind kind = ui::MessageKind::error,
            bool then_clear = false) {
    ui::beep();
    clear_message_rows();
    ui::message_line(text, kind);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::press_enter();
    if (!then_clear) return;
    ui::set_colour(ui::screen_normal());
    clear_message_rows();
}

class RealServices final : public OpenServices {
  public:
    void close_data() override {
        int status = 0;
        fm_close_data(status, 0);
    }
    void close_memo() override {
        int status = 0;
        fm_close_memo(status, 0);
    }
    int open_data(const std::string& path) override {
        int status = 0;
        const int result = checked([&] { return fm_open_data(status, 0, path); });
        // QXMAIN's check has shown " is not a QUILLBASE data file! " for status 2 already.
        return result;
    }
    int error_detail() override {
        int detail = 0;
        fm_error_detail(detail);
        return detail;
    }
    int open_memo(const std::string& path) override {
        int status = 0;
        return fm_open_memo(status, 0, path);  // its failure has its own message
    }
    int set_memo_buffer(std::uint16_t segment) override {
        int status = 0;
        return checked([&] { return fm_set_memo_buffer(status, 0, segment); });
    }
    int record_count(std::uint16_t* count) override {
        int status = 0;
        return checked([&] { return fm_record_count(status, 0, *count); });
    }
    int read_field_table(std::uint16_t segment, std::uint16_t* record_length,
                         std::uint16_t* field_count) override {
        int status = 0;
        return checked(
            [&] { return fm_read_field_table(status, 0, segment, *record_length, *field_count); });
    }
    int set_record_buffer(std::uint16_t segment) override {
        int status = 0;
        return checked([&] { return fm_set_record_buffer(status, 0, segment); });
    }
    void close_index(int slot) override {
        int status = 0;
        fm_close_index(status, slot);
    }
    int open_index(int slot, const std::string& path, int* detail) override {
        int status = 0;
        fm_open_index(status, slot, path);
        fm_error_detail(*detail);
        return status;
    }
    int index_info(int slot, std::uint16_t segment, char* key_type,
                   std::uint16_t* key_length) override {
        int status = 0;
        return fm_index_info(status, slot, segment, *key_type, *key_length);
    }
    int set_key_buffer(int slot, std::uint16_t segment) override {
        int status = 0;
        return checked([&] { return fm_set_key_buffer(status, slot, segment); });
    }
    void set_index_option(int slot, int flag) override { fm_set_index_option(slot, flag); }
    bool index_out_of_date(int slot) override {
        int status = 0, stale = 0;
        if (fm_index_out_of_date(status, slot, 0, stale) == 0 && stale != 0) return true;
        return !holds_last_record(slot + 1);
    }

    std::uint16_t allocate(std::size_t bytes) override { return allocate_far_buffer(bytes); }
    void release(std::uint16_t* segment) override { free_far_buffer(segment); }
    void resize(std::uint16_t segment, std::size_t bytes) override {
        resize_far_buffer(segment, bytes);
    }
    bool copy_from(std::uint16_t segment, std::size_t offset, std::size_t length,
                   std::string* out) override {
        return platform::far_copy_from(segment, offset, length, out);
    }
    void fill(std::uint16_t segment, std::size_t offset, std::size_t length,
              std::uint8_t byte) override {
        platform::far_copy_padded(segment, offset, "", length, byte);
    }

    // Side files go through the DOS layer like every other file, so a read-only drive
    // refuses the write (error 70) instead of the host file being changed behind its back.
    bool read_head(const std::string& path, std::size_t limit, std::string* bytes) override {
        DosFile file;
        if (platform::dos_open(path, platform::DosAccess::read, &file.handle) != 0) return false;
        bytes->assign(limit, '\0');
        std::size_t got = 0;
        if (platform::dos_read(file.handle, bytes->data(), limit, &got) != 0) return false;
        bytes->resize(got);
        return true;
    }
    bool write_settings(const std::string& path, const framework::SettingsRecord& bytes) override {
        DosFile file;
        int error = platform::dos_open(path, platform::DosAccess::read_write, &file.handle);
        if (error == platform::kDosFileNotFound) error = platform::dos_create(path, &file.handle);
        if (error != 0) return false;
        const std::string_view image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return platform::dos_write(file.handle, image) == 0 &&
               platform::dos_flush(file.handle) == 0;
    }
    bool read_first_line(const std::string& path, std::string* line) override {
        std::string head;
        if (!read_head(path, kLongestDescriptionLine, &head) || head.empty()) return false;
        *line = head.substr(0, head.find('\n'));
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return true;
    }
    bool exists(const std::string& path) override {
        DosFile file;
        return platform::dos_open(path, platform::DosAccess::read, &file.handle) == 0;
    }

    void memo_open_failed() override { notice("Unable to open Memo file"); }
    void index_dropped(const std::string& path) override {
        index_notice("Cannot open index file " + path);
    }
    void index_notice(const std::string& text) override {
        ui::beep();
        ui::set_colour(ui::message_highlight());
        ui::clear_line(25);
        ui::print_at(25, 1, text);
        ui::timed_wait(kIndexNoticeSeconds);
        ui::set_colour(ui::screen_normal());
        ui::clear_line(25);
    }
    void in_use_elsewhere() override {
        notice(platform::session().database.name.str() + " is open in another session: read only",
               ui::MessageKind::notice, true);
    }
    void more_records_than_shown(std::uint32_t held, std::uint16_t shown) override {
        notice(platform::session().database.name.str() + " holds " + std::to_string(held) +
                   " records: QUILLBASE shows the first " + std::to_string(shown) + ".",
               ui::MessageKind::notice, true);
    }
    void not_a_data_file() override {
        notice(platform::session().database.name.str() + " is not a QUILLBASE data file! ");
    }
    // The screen background follows the base background, the border the border colour.
    void screen_colours_changed() override {
        ui::set_colour(ui::screen_normal());
        platform::screen_memory().border_colour = platform::session().colours.border;
    }
    platform::DateTime today() override { return platform::now(); }
};

// A rewrite of the database's files (a reconfigure, a pack, an index rebuild) that was killed
// after it committed is finished before the files are opened, so the open never sees a data
// file of the new structure beside a memo file or an index of the old one; the new files of one
// killed before it committed are deleted.
void finish_interrupted_rewrite(OpenServices& services, const SessionRecord& s) {
    std::string host;
    int error = 0;
    const std::string base = s.data_drive.str() + s.data_dir.str() + s.database.name.str();
    if (!platform::resolve_dos_path(base + ".DBF", false, &host, &error) || error != 0) return;
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) return;
    // A session that has the files open (this one or another) recovered them when it opened
    // them, and the new files beside them may be a rewrite that is still being written.
    if (engine::held_by_a_session(host)) return;
    const std::string folder = host.substr(0, slash);
    // A plan that cannot be carried out is left for the utility that wrote it to report.
    if (!engine::finish_file_set_replace(folder, s.database.name.str()).ok()) return;
    std::string bytes;
    std::vector<std::string> indexes;
    if (services.read_head(base + ".DRF", framework::kSettingsRecordBytes, &bytes)) {
        const framework::DrfRecord drf = framework::decode_drf(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        indexes.assign(drf.index_names.begin(), drf.index_names.end());
    }
    engine::remove_rewrite_leftovers(folder, s.database.name.str(), indexes);
}

}  // namespace

bool open_database() {
    RealServices services;
    finish_interrupted_rewrite(services, platform::session());
    framework::set_opening_database(true);
    const bool opened = open_database_with(services, &platform::session());
    framework::set_opening_database(false);
    return opened;
}

void close_database() {
    RealServices services;
    close_database_with(services, &platform::session());
}

}  // namespace qb::db
