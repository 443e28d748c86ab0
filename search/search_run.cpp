// The search run: every record of the range tested, the matches' record numbers written to the
// work list, which then becomes the search list.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/record_order.h"
#include "db/status_check.h"
#include "expr/evaluator.h"
#include "expr/prepared_formula.h"
#include "expr/ui/show_formula_error.h"
#include "framework/error_report.h"
#include "framework/main_menu_return.h"
#include "platform/clock.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "platform/host_files.h"
#include "platform/session.h"
#include "search/screens.h"
#include "search/side_file.h"
#include "search/table_test.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::search {
namespace {

constexpr std::size_t kMemoBufferBytes = 5008;
constexpr std::uint32_t kCounterStep = 256;

// The record in the record buffer, for the table test; memo texts through the file manager.
class BufferRecord : public TestedRecord {
  public:
    explicit BufferRecord(const db::RecordEnvironment& env) : env_(env) {}
    std::string_view field_text(int number) const override { return env_.field_text(number); }
    std::string memo_text(int number) const override {
        const std::uint16_t segment = platform::session().database.memo_segment;
        if (segment == 0) return {};
        const std::string block(env_.field_text(number));
        for (;;) {
            int status = 0;
            db::fm_read_memo(status, 0, block);
            // 12: longer than the memo buffer, which holds its start; searched as far as it goes.
            if (status == 0 || status == 8 || status == 12) break;
            if (db::check_status(status) != db::CheckResult::retry) return {};
        }
        std::string text;
        platform::far_copy_from(
            segment, 0, std::min(kMemoBufferBytes, platform::far_block_bytes(segment)), &text);
        text.resize(std::min(text.size(), text.find('\0')));
        return text;
    }

  private:
    const db::RecordEnvironment& env_;
};

void put16(std::string* bytes, std::uint16_t value) {
    bytes->push_back(static_cast<char>(value & 0xFF));
    bytes->push_back(static_cast<char>(value >> 8));
}

void show_counters(std::uint32_t searched, std::uint32_t found) {
    ui::set_colour(ui::value_colour());
    ui::print_at(6, 21, std::to_string(searched));
    ui::print_at(8, 21, std::to_string(found));
    ui::set_colour(ui::screen_normal());
}

// The work list's name holds something that is not a plain file (a link, a folder): it is left
// alone, and so is the search list.
[[noreturn]] void not_our_work_list() {
    ui::beep();
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::message_line(platform::session().database.name.str() +
                         ".WLT is not a plain file: the search list is not written.",
                     ui::MessageKind::error);
    ui::set_colour(ui::screen_highlight());
    ui::locate(25, 1);
    ui::press_enter();
    framework::return_to_main_menu();
}

[[noreturn]] void not_logical() {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::beep();
    ui::title_bar("E r r o r");
    ui::set_colour(ui::screen_normal());
    ui::print_at(3, 1, "Error : Equation does not evaluate to TRUE/FALSE");
    ui::locate(5, 1);
    ui::press_enter();
    framework::return_to_main_menu();
}

}  // namespace

void run_search(const SearchCriteria& criteria, db::RangeState& range) {
    SessionRecord& s = platform::session();
    const DatabaseState& database = s.database;
    // The list is written beside the data, so a data drive that is write-protected is said before
    // the run rather than after it.
    if (!s.data_drive.empty() && platform::dos_drive_read_only(s.data_drive.view()[0])) {
        framework::report_error(platform::kDosWriteProtected, 0);
    }

    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar("S e a r c h   i n   P r o g r e s s");
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, "Records searched : ");
    ui::print_at(8, 1, "Records found    : ");
    std::uint32_t searched = 0;
    std::vector<std::uint16_t> found;
    show_counters(0, 0);

    const std::span<const FieldDef> fields(database.fields + 1,
                                           std::min<std::size_t>(database.field_count, kMaxFields));
    const TableTest table(criteria, fields, platform::now().year);
    db::RecordEnvironment env;
    const BufferRecord record(env);
    const bool equation = criteria.type == SearchType::equation;
    // The field table stays as it is for the whole run: the formula is decoded once.
    const expr::PreparedFormula formula(equation ? criteria.compiled : std::string(), env);
    while (db::next_in_range(range) == 0) {
        ++searched;
        env.set_record(database.current_record, range.deleted);
        bool match = false;
        if (equation) {
            char type = 0;
            const int failure = formula.test(env, &match, &type);
            if (failure != 0) {
                expr::show_formula_error(failure, expr::FormulaStage::evaluate);
            } else if (type != 'L') {
                not_logical();
            }
        } else {
            match = table.met(record);
        }
        if (match && found.size() < 65535) found.push_back(database.current_record);
        // Drawing the counters costs more than testing a record: they are brought up to date
        // every few hundred records, and at the end.
        if (searched % kCounterStep == 0)
            show_counters(searched, static_cast<std::uint32_t>(found.size()));
    }
    show_counters(searched, static_cast<std::uint32_t>(found.size()));

    std::string list;
    list.reserve(2 + 2 * found.size());
    put16(&list, static_cast<std::uint16_t>(found.size()));
    for (std::uint16_t rec : found) put16(&list, rec);
    // The work list is written whole when the run ends, so a run that is cut off leaves the search
    // list as it was.
    int error = write_side_file(db::work_list_path(), list);
    if (error == kNotAPlainFile) not_our_work_list();
    if (error != 0) framework::report_error(error, 0);
    error = platform::dos_delete(db::search_list_path());
    if (error != 0 && error != platform::kDosFileNotFound) framework::report_error(error, 0);
    error = platform::dos_rename(db::work_list_path(), db::search_list_path());
    if (error != 0) framework::report_error(error, 0);

    if (found.empty()) {
        ui::beep();
        s.search_list_state = 0;
        ui::message_line("No data in your Search criteria !", ui::MessageKind::error);
        error = platform::dos_delete(db::search_list_path());
        if (error != 0 && error != platform::kDosFileNotFound) framework::report_error(error, 0);
    } else {
        s.search_list_state = 1;
    }
    s.database.search_list_flag = s.search_list_state;
    s.handover_code = 1;
    ui::set_colour(ui::screen_highlight());
    ui::locate(25, 1);
    ui::press_enter();
    framework::return_to_main_menu();
}

}  // namespace qb::search
