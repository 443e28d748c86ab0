/*
 * Shows the current database's field definitions a page at a time, under a heading with its name,
 * record length and code page. The heading is drawn once; draw_page then refreshes the rows and
 * key legend on each pass of the key loop. The definitions come from the session, but the code
 * page is read from the data file itself.
 */
#include "main/screens/format_screen.h"

#include <string>

#include "codepage/code_page.h"
#include "framework/main_menu_return.h"
#include "main/logic/format_pages.h"
#include "main/screens/screen_parts.h"
#include "main/screens/system_calls.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"

namespace qb::qxmain {
namespace {

// A number as the screens print it: with the blank of its sign position.
std::string signed_number(int value) {
    // 12 becomes " 12" and -3 stays "-3", so the digits line up whatever the sign.
    return (value < 0 ? "" : " ") + std::to_string(value);
}

void draw_page(const FieldPage& page, int field_count) {
    const DatabaseState& db = platform::session().database;
    ui::set_colour(ui::screen_normal());
    ui::clear_line(25);
    ui::locate(25, 1);
    ui::key_legend("F10", "Continue   ");
    // The paging keys are offered only where there is a page to go to: with 20 fields, a page of 1
    // to 15 shows PgDn but not PgUp.
    if (page.first > 1) ui::key_legend("PgUp", "Prev Page  ");
    if (page.last < field_count) ui::key_legend("PgDn", "Next Page");
    ui::set_colour(ui::screen_normal());
    // All fifteen rows are cleared first, because a short last page would otherwise leave fields
    // of the previous page below it.
    for (int row = 6; row <= 20; ++row) ui::clear_line(row);
    for (int i = page.first; i <= page.last; ++i) {
        const FieldDef& field = db.fields[i];
        // Fields are numbered from 1 and each page starts on row 6, so field 18 on a page that
        // begins at 16 lands on row 8.
        int row = 6 + i - page.first;
        ui::print_at(row, 1, signed_number(i));
        ui::print_at(row, 14, field.name.view());
        ui::print_at(row, 27, std::string(1, field.type));
        ui::print_at(row, 40, signed_number(field.width));
        if (field.type == 'N') ui::print_at(row, 53, signed_number(field.decimals));
    }
}

// The text code page the data file's header names (its language byte).
std::string code_page_text(const std::string& name) {
    const SessionRecord& s = platform::session();
    // A zero-based offset into the DBF header, so 30 bytes must be read to reach it. A shorter
    // file gives a shorter string, which the size check catches.
    constexpr std::size_t kLanguageByte = 29;
    std::string head;
    auto folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    if (folder->read_head(name + ".DBF", kLanguageByte + 1, &head) != 0 ||
        head.size() <= kLanguageByte)
        return "not known (the header cannot be read)";
    return codepage::language_byte_text(static_cast<std::uint8_t>(head[kLanguageByte]));
}

}  // namespace

void show_database_format() {
    const SessionRecord& s = platform::session();
    const DatabaseState& db = s.database;
    // Keeps the paging within kMaxFields even if the stored count is larger.
    int field_count = std::min<int>(db.field_count, kMaxFields);
    ui::titled_screen("D a t a b a s e   F o r m a t");
    ui::set_colour(ui::screen_highlight());
    // The header's record length, which counts the deletion flag as every other tool shows it;
    // the engine's record image leaves the flag out.
    ui::print_at(3, 1,
                 "Database : " + db.name.str() +
                     "         Record length :" + signed_number(db.record_length + 1));
    ui::print_at(4, 1, "Code page : " + code_page_text(db.name.str()));
    ui::print_at(5, 1, "Number       Name         Type          Width        Decimal Place    ");
    int first = 1;
    for (;;) {
        FieldPage page = field_page(first, field_count);
        // Paging continues from the start that field_page settled on, not from the one asked for.
        first = page.first;
        draw_page(page, field_count);
        std::string key = ui::read_key();
        if (ui::is_key(key, s.keys.page_up)) {
            first = field_page_back(first);
        } else if (ui::is_key(key, s.keys.page_down)) {
            first = field_page_ahead(first);
        } else if (ui::is_main_menu_key(key)) {
            framework::restart_main_menu();
        } else if (ui::is_f10(key) || ui::is_escape(key)) {
            return;
        }
    }
}

}  // namespace qb::qxmain
