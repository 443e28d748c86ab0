// Option 2: a new database of summary records, one per value of a field the user chooses, with
// the count of its records and the sums of numeric fields (utility/summary.h).  The choices come
// on one screen (group field, fields to sum, the new name), then a preview of the new structure,
// the range, and the run, which Esc stops between records.
#include "copy/summarize.h"

#include <algorithm>

#include "copy/copy_screens.h"
#include "platform/clock.h"
#include "platform/session.h"
#include "transfer/screens/transfer_screens.h"
#include "transfer/source_database.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "utility/summary.h"

namespace qb::copy {
namespace {

using transfer::enter_name;
using transfer::leave_transfer;
using transfer::show_problem;
using transfer::transfer_frame;

constexpr std::string_view kTitle = "S u m m a r i z e   D a t a b a s e";
constexpr std::string_view kGroupLabel = "Group by field   : ";
constexpr std::string_view kSumLabel = "Fields to sum    : ";
constexpr std::string_view kNameLabel = "Summary database : ";
constexpr int kGroupRow = 6, kSumRow = 8, kNameRow = 10, kHelpRow = 22;
// The label has 19 characters, which leaves 80 - 1 - 19 = 60 for the entry, with the last column
// of the row kept free.
constexpr int kSumWidth = 80 - 1 - static_cast<int>(kSumLabel.size());
constexpr std::string_view kAllNumeric = "*";

// The resize also cuts a text longer than width, so a column keeps its place whatever it is given.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Unlike padded, this does not cut: a longer text comes back whole. The comparison comes first
// because the sizes are unsigned, and the subtraction would wrap round to a huge count of blanks.
std::string right(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// "1 group", "12 groups".
std::string counted(std::size_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

void help_line(std::string_view text) {
    ui::set_colour(ui::screen_normal());
    ui::clear_line(kHelpRow);
    ui::print_at(kHelpRow, 1, text);
}

// The choice screen: the entries' labels and the fields one may name, six to a row.
void draw_choices(const std::string& shown, const std::vector<engine::DbfField>& fields) {
    transfer_frame(kTitle);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 1, "Database : ");
    ui::set_colour(ui::value_colour());
    ui::print(shown);
    ui::set_colour(ui::screen_normal());
    for (auto [row, label] : {std::pair{kGroupRow, kGroupLabel}, std::pair{kSumRow, kSumLabel},
                              std::pair{kNameRow, kNameLabel}})
        ui::print_at(row, 1, label);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(12, 1, "Fields and their types:");
    ui::set_colour(ui::screen_normal());
    // Six cells of 13 take 78 of the 80 columns, and eight rows from 13 on end at row 20, leaving
    // row 21 for the count of the rest. A cell is the name padded to 11, the type letter and a
    // blank. The field with index 7 goes to row 13 + 7 / 6 = 14, column 1 + 13 * 1 = 14.
    constexpr int kColumns = 6, kRows = 8, kCell = 13;
    int shown_fields = 0, skipped = 0;
    for (const engine::DbfField& f : fields) {
        // A memo field can be neither grouped by nor summed, so it takes no cell and is not
        // counted among the "more" either.
        if (f.type == 'M') continue;
        if (shown_fields == kColumns * kRows) {
            ++skipped;
            continue;
        }
        ui::print_at(13 + shown_fields / kColumns, 1 + kCell * (shown_fields % kColumns),
                     padded(f.name, 11) + f.type);
        ++shown_fields;
    }
    if (skipped > 0) ui::print_at(21, 1, "... and " + std::to_string(skipped) + " more");
}

// The group field; false on Esc.
bool ask_group(const std::vector<engine::DbfField>& fields, utility::SummarySpec* spec) {
    // Kept outside the loop so that a refused answer is offered again for correction instead of an
    // empty entry.
    std::string typed;
    help_line("The field whose values make the groups: a C, N, D or L field.");
    for (;;) {
        if (!enter_name(kGroupRow, kGroupLabel, 10, typed, &typed)) return false;
        std::vector<int> numbers;
        std::string problem = field_numbers(typed, &numbers);
        if (!problem.empty()) {
            problem = "There is no field " + problem;
        } else if (numbers.size() != 1) {
            problem = "Name one field to group by";
        } else {
            // field_numbers counts from 1 and the spec from 0, so field 5 becomes index 4. This
            // needs the session's field table and the source's fields to be in the same order. The
            // sums are emptied so that summary_error judges the group field alone at this point.
            spec->group = static_cast<std::size_t>(numbers[0] - 1);
            spec->sums.clear();
            problem = utility::summary_error(fields, *spec);
        }
        if (problem.empty()) return true;
        show_problem(problem);
    }
}

// The fields to sum (all N fields but the group field unless the user says otherwise); false
// on Esc.
bool ask_sums(const std::vector<engine::DbfField>& fields, utility::SummarySpec* spec) {
    std::vector<std::size_t> numeric;
    std::string typed;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The group field is left out even when it is an N field, so neither the proposed list nor
        // * sums it.
        if (fields[i].type != 'N' || i == spec->group) continue;
        numeric.push_back(i);
        typed += (typed.empty() ? "" : ",") + fields[i].name;
    }
    // The list is joined in full before it is measured. Six names of 10 letters with five commas
    // make 65 characters, too many for the 60 of the entry, and * is proposed instead; five such
    // names make 54 and stay written out.
    if (static_cast<int>(typed.size()) > kSumWidth) typed = kAllNumeric;
    help_line("The N fields to add up for each group, separated by commas; * for all of them.");
    for (;;) {
        if (!enter_name(kSumRow, kSumLabel, kSumWidth, typed, &typed)) return false;
        spec->sums.clear();
        std::string problem;
        // Only a lone * means all of them. In "*,BALANCE" the * is looked up as a field name like
        // any other word.
        if (typed == kAllNumeric) {
            spec->sums = numeric;
        } else {
            std::vector<int> numbers;
            problem = field_numbers(typed, &numbers);
            if (!problem.empty()) problem = "There is no field " + problem;
            // After an unknown name the list holds just the fields before it. That partial list is
            // not used: the problem is already set, and the next round clears the sums before
            // filling them again.
            for (int n : numbers) spec->sums.push_back(static_cast<std::size_t>(n - 1));
        }
        if (problem.empty()) problem = utility::summary_error(fields, *spec);
        if (problem.empty()) return true;
        show_problem(problem);
    }
}

// The new structure and the question; false when the user does not go on.
bool preview(const std::string& shown, const std::vector<FieldDef>& fields,
             const std::string& group) {
    transfer_frame(kTitle);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 1, shown + " will hold one record for each value of " + group + ":");
    ui::print_at(5, 1, "Number  Name        Type  Width  Decimals");
    ui::set_colour(ui::screen_normal());
    // Rows 6 to 19 hold the fields, which leaves row 20 for the count of those that do not fit.
    constexpr std::size_t kRows = 14;
    for (std::size_t i = 0; i < fields.size() && i < kRows; ++i) {
        const FieldDef& f = fields[i];
        ui::print_at(6 + static_cast<int>(i), 1,
                     right(std::to_string(i + 1), 6) + "  " + padded(f.name.str(), 10) + "  " +
                         f.type + "     " + right(std::to_string(f.width), 5) + "  " +
                         (f.type == 'N' ? right(std::to_string(f.decimals), 8) : ""));
    }
    if (fields.size() > kRows)
        ui::print_at(20, 1, "... and " + std::to_string(fields.size() - kRows) + " more fields");
    help_line("The records of the range you choose next; those marked deleted are left out.");
    // Only answer 0, "Yes", goes on; any other result of the question counts as a refusal.
    return transfer::choose(24, "Summarize into " + shown + "? ", {"Yes", "No"}, 0) == 0;
}

}  // namespace

// The new database is written only after every record has been read and the totals are made, so a
// stop or a problem before that has no file to take back. leave_transfer does not return, and the
// code after each call depends on that: past the first check, for example, the source is taken to
// be open.
void summarize_database() {
    const SessionRecord& s = platform::session();
    const transfer::CurrentFiles files = transfer::current_files();
    transfer::SourceDatabase source;
    const std::string problem =
        files.dbf.empty() ? "The database file is not there" : source.open(files.dbf, files.dbt);
    if (!problem.empty()) {
        transfer_frame(kTitle);
        show_problem(problem);
        leave_transfer(false);
    }
    const std::vector<engine::DbfField>& fields = source.fields();
    utility::SummarySpec spec;
    std::string name;
    utility::DatabaseLocation to;
    draw_choices(files.shown, fields);
    if (!ask_group(fields, &spec) || !ask_sums(fields, &spec)) leave_transfer(false);
    help_line("The new database: 1 to 8 letters, digits or $.");
    if (!ask_new_database(kNameRow, kNameLabel, {}, &name, &to)) leave_transfer(false);
    const std::string shown = s.data_drive.str() + name;
    const std::vector<FieldDef> new_fields = utility::summary_fields(fields, spec);
    if (!preview(shown, new_fields, fields[spec.group].name)) leave_transfer(false);
    std::vector<std::uint32_t> records;
    // No deleted marks are asked for, because source.read gives the mark together with the image
    // of each record.
    const RangeWalk walk = range_records(&records, nullptr, kTitle);
    if (walk == RangeWalk::left) leave_transfer(false);
    if (walk == RangeWalk::stopped) {
        show_problem("Summarize stopped: no database was made");
        leave_transfer(false);
    }
    ui::print_at(6, 1, "Summarizing " + files.shown + " into " + shown);
    const transfer::Progress reading = transfer::progress_line(12, "Records read :");
    utility::Summary summary(fields, spec);
    std::string image;
    const auto total = static_cast<std::uint32_t>(records.size());
    for (std::uint32_t n = 0; n < total; ++n) {
        if (!reading(n, total)) {
            show_problem("Summarize stopped: no database was made");
            leave_transfer(false);
        }
        bool deleted = false;
        // One unreadable record ends the whole run, since totals that lacked it would look
        // complete.
        if (!source.read(records[n], &image, &deleted)) {
            show_problem("Record " + std::to_string(records[n]) +
                         " cannot be read: no database was made");
            leave_transfer(false);
        }
        // Deleted records are dropped here and not in the range, so the bar counts them as read
        // while summary.records() counts only those added.
        if (!deleted) summary.add(image);
    }
    reading(total, total);
    std::vector<std::string> images;
    // A range that is empty or holds only deleted records stops here, before any file is made.
    // Otherwise images() fills one record image for each group, or returns the reason why it
    // cannot.
    std::string failure = summary.records() == 0 ? "No record of the range is left to summarize"
                                                 : summary.images(&images);
    if (!failure.empty()) {
        show_problem(failure + ": no database was made");
        leave_transfer(false);
    }

    const transfer::Progress writing = transfer::progress_line(14, "Groups written :");
    // Esc and a failed write both come back as an error status from write_new_database; this flag
    // tells them apart for the message.
    bool stopped = false;
    const engine::Status st = utility::write_new_database(
        to, new_fields, source.language_byte(), s.colours, platform::now(),
        [&](engine::DbfFile& dbf) {
            const auto count = static_cast<std::uint32_t>(images.size());
            std::uint32_t rec = 0;
            for (std::uint32_t n = 0; n < count; ++n) {
                // Returning an error is how the callback gives up: the database is then not kept,
                // however many groups were already appended.
                if (!writing(n, count)) {
                    stopped = true;
                    return engine::Status::error(engine::Code::invalid, 0, "stopped");
                }
                const std::string& one = images[n];
                engine::Status appended = dbf.append_record(
                    Bytes(reinterpret_cast<const std::uint8_t*>(one.data()), one.size()), &rec);
                if (!appended.ok()) return appended;
            }
            writing(count, count);
            return engine::Status::success();
        });
    if (!st.ok()) {
        show_problem(stopped ? "Summarize stopped: no database was made"
                             : "Not summarized: " + st.message);
        leave_transfer(false);
    }
    std::vector<std::string> lines = {counted(summary.groups(), "group") + " from " +
                                      counted(summary.records(), "record") + " written to " +
                                      shown};
    if (summary.not_numbers() > 0)
        lines.push_back("Left out of the sums as not numbers: " +
                        counted(summary.not_numbers(), "value"));
    done_notice(kTitle, lines);
    leave_transfer(false);
}

}  // namespace qb::copy
