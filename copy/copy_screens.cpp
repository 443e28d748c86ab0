/*
 * Turns what the user types or chooses on the screen into plain values for an option to work from:
 * record numbers, field numbers, a free database name. The range walk and the field lookup both
 * rely on the session's open database: the walk takes each number from its current record, and the
 * lookup searches its field table. The range walk and the field lookup report a bad outcome by
 * their return value and leave the message to the caller, while the name question shows its own
 * problems and asks again.
 */
#include "copy/copy_screens.h"

#include <sys/stat.h>

#include "db/range_selection.h"
#include "platform/session.h"
#include "records/database_name.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "utility/screens/current_database.h"

namespace qb::copy {

RangeWalk range_records(std::vector<std::uint32_t>* records, std::vector<bool>* deleted,
                        std::string_view title) {
    db::RangeState range;
    if (!db::select_range(range)) return RangeWalk::left;
    const DatabaseState& database = platform::session().database;
    transfer::Progress progress;
    if (!title.empty()) {
        transfer::transfer_frame(title);
        progress = transfer::progress_line(10, "Records chosen :");
    }
    // At most every record of the file or the list.
    const auto most = static_cast<std::uint32_t>(
        range.access == db::Access::search_list ? range.list.size() : database.record_count);
    for (;;) {
        // The progress reads a waiting Esc before next_in_range would end the range with it.
        if (progress && !progress(static_cast<std::uint32_t>(records->size()), most))
            return RangeWalk::stopped;
        // Any nonzero status ends the walk, and the result is still `chosen`. A range with no
        // record in it therefore gives `chosen` and an empty list, which the caller has to test
        // for.
        if (db::next_in_range(range) != 0) break;
        records->push_back(database.current_record);
        // Both vectors are appended to in step and not cleared first, so the marks line up with
        // the numbers only if both start empty.
        if (deleted != nullptr) deleted->push_back(range.deleted);
    }
    return RangeWalk::chosen;
}

void done_notice(std::string_view title, const std::vector<std::string>& lines) {
    transfer::transfer_frame(title);
    ui::set_colour(ui::screen_highlight());
    int row = 6;
    for (const std::string& line : lines) {
        ui::print_at(row, 1, line.substr(0, 79));
        row += 2;
    }
    ui::locate(25, 1);
    ui::clear_line(25);
    ui::press_enter();
}

std::string field_numbers(std::string_view typed, std::vector<int>* fields) {
    const DatabaseState& database = platform::session().database;
    fields->clear();
    std::size_t start = 0;
    // With <= an empty text, or one ending in a comma, gets one last empty word, which is skipped.
    // For "A, B" the words are "A" and " B", cut to "B"; start is then 5, past the size of 4, and
    // the loop ends.
    while (start <= typed.size()) {
        std::size_t comma = typed.find(',', start);
        if (comma == std::string_view::npos) comma = typed.size();
        std::string_view word = typed.substr(start, comma - start);
        start = comma + 1;
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        if (word.empty()) continue;
        int found = 0;
        for (int i = 1; i <= database.field_count && i <= kMaxFields; ++i)
            if (database.fields[i].name.view() == word) found = i;
        if (found == 0) return std::string(word);
        fields->push_back(found);
    }
    // A field named twice is in the list twice, and a text without any name also returns "" with
    // an empty list, so callers check the count where it matters.
    return "";
}

bool ask_new_database(int row, std::string_view label,
                      const std::vector<std::string>& more_extensions, std::string* name,
                      utility::DatabaseLocation* to) {
    const SessionRecord& s = platform::session();
    for (;;) {
        if (!transfer::enter_name(row, label, 8, *name, name)) return false;
        if (!is_database_name(*name)) {
            transfer::show_problem("A database name is 1 to 8 letters, digits or $");
            continue;
        }
        *to = utility::location_named(*name);
        if (to->folder.empty()) {
            transfer::show_problem("The data folder cannot be used");
            return false;
        }
        std::vector<std::string> wanted = {"DBF", "DBT", "DRF"};
        wanted.insert(wanted.end(), more_extensions.begin(), more_extensions.end());
        std::string taken;
        for (const std::string& ext : wanted) {
            // lstat looks at the link itself, so even a link whose target is missing counts as
            // taken; stat would report such a name as free.
            struct stat st {};
            if (taken.empty() && ::lstat(to->path(ext).c_str(), &st) == 0)
                taken = s.data_drive.str() + to->file(ext) + " exists already";
        }
        if (taken.empty()) return true;
        transfer::show_problem(taken);
    }
}

}  // namespace qb::copy
