/*
 * Prints a report by pulling records one at a time from the printer object and laying their values
 * over the definition's template lines. For each record the run settles group breaks and prints
 * the finished groups' footers, adds the record to the summaries, then prints group headers and
 * the detail, an order the totals depend on. Section lines go out through one output routine,
 * which also ends full pages, so printing a section can print a page footer and new headings in
 * its midst. The per-placement states carry wrapped text, memo progress and running totals between
 * lines and records. Once the stop flag is set, the loops and steps wind down without finishing
 * the report.
 */
#include "report/report_engine.h"

#include <algorithm>
#include <array>

#include "expr/number_text.h"
#include "report/memo_lines.h"

namespace qb::report {

namespace {

// Blanks appended to a template line, so a value can be placed to the right of its text.
constexpr int kTemplatePadding = 255;
// Counts as non-blank when line_output trims and suppresses blank lines, so a spacer line survives
// both; it becomes a blank just before output.
constexpr char kSpacerMark = 127;
constexpr int kKeepTogetherLimit = 16;  // sections this long are never moved to a new page

bool all_blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string strip_blanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Cut to the width, blanks stripped, padded with the fill character by the alignment.
std::string aligned(std::string_view text, int width, int alignment, char fill) {
    // A negative width would turn into a huge size in the cast below.
    if (width < 0) width = 0;
    // The cut comes before the stripping, so leading blanks use up width: "  abc" at width 3
    // leaves "a".
    std::string value = strip_blanks(text.substr(0, static_cast<std::size_t>(width)));
    int room = width - static_cast<int>(value.size());
    if (room <= 0) return value;
    const auto fills = [fill](int n) { return std::string(static_cast<std::size_t>(n), fill); };
    switch (static_cast<Alignment>(alignment)) {
        case Alignment::right:
            return fills(room) + value;
        case Alignment::centred: {
            // Half of room + 1, a half rounded down: an odd blank goes to the left.
            int side = (room + 1) / 2;
            // Width 10 and a value of 3 characters: room 7, side 4, so 11 characters are built and
            // cut to 10, with 4 fills on the left and 3 on the right.
            std::string centred = fills(side) + value + fills(side);
            centred.resize(static_cast<std::size_t>(width));
            return centred;
        }
        // Any other stored alignment number also lays the value out to the left.
        default:
            return value + fills(room);
    }
}

// An asterisk wins over a dash when the format holds both.
char fill_of(std::string_view format) {
    if (format.find('*') != std::string_view::npos) return '*';
    if (format.find('-') != std::string_view::npos) return '-';
    return ' ';
}

// The kinds that need the accumulator; a count is read from the record counters instead.
bool is_summed(SummaryKind kind) {
    return kind == SummaryKind::total || kind == SummaryKind::average ||
           kind == SummaryKind::largest || kind == SummaryKind::smallest;
}

// Working state of one placement, at the same index as in report.placements. Line, wrap and memo
// progress start afresh with each record; the accumulator lives on until its level is reset.
struct PlacementState {
    int placed_line = 0;    // template line of this record's next piece; 0 = finished
    int consumed = 0;       // characters of a wrapped value, or memo offset, already printed
    int continuations = 0;  // lines a wrapped value has continued onto
    // The running sum for a total or average, the extreme so far for a largest or smallest.
    double accumulator = 0;
    SummaryKind kind = SummaryKind::unknown;
    int level = 0;  // 1..3 groups, 4 page, 5 report
    bool memo_loaded = false;
    std::string memo;
};

// State of a single run. It keeps references, so the definition, settings and printer must outlive
// it.
class ReportRun {
  public:
    ReportRun(const ReportDefinition& report, const RunSettings& settings, ReportPrinter& printer)
        : report_(report), settings_(settings), printer_(printer) {
        const std::size_t fields = static_cast<std::size_t>(report.field_count()) + 1;
        values_.assign(fields, "");
        previous_.assign(fields, "");
        // Entry 0 stands for a field that was not found, so a placement with field 0 needs no
        // special case when its value is fetched.
        values_[0] = previous_[0] = "!NULL!";
        numbers_.assign(fields, 0);
        // Record 0 means not converted yet: total_count_ is at least 1 by the time number_of
        // compares with it.
        numbers_record_.assign(fields, 0);
        // break_flag_ and level_count_ have four entries with index 0 unused, so a fourth level
        // would run past them.
        group_count_ = static_cast<int>(std::min<std::size_t>(report.groups.size(), 3));
        states_.resize(report.placements.size());
        for (std::size_t p = 0; p < states_.size(); ++p) {
            states_[p].kind = summary_kind(report.placements[p].summary);
            states_[p].level = static_cast<int>(summary_level(report.placements[p].summary));
        }
    }

    RunOutcome run();

  private:
    // ---- the record loop ----
    void start_of_report();
    void group_breaks_and_footers();
    void accumulate();
    void group_headers();
    void end_of_report();
    void spacer_line();

    // ---- pages ----
    void page_headings();
    void new_page();
    void page_restarted();
    void automatic_page_break();
    bool footer_moves(int level) const;

    // ---- sections and lines ----
    void print_section(int s);
    // Advances the placement's wrap or memo state, so it must be called once per printed line.
    std::string placement_text(std::size_t p);
    std::string memo_piece(std::size_t p);
    std::string fetched_value(std::size_t p);
    std::string wrapped(std::size_t p, const std::string& text);
    // `value_marks`: the characters of buffer that are placed values (not blank), see
    // printing::fill_line_codes.
    void line_output(std::string_view buffer, std::string_view value_marks = {});

    const ReportSection& section(int s) const { return report_.section(s); }
    // Without a page length there are no pages to keep a section on.
    bool paged() const { return settings_.page_length != 0; }
    long count_of_level(int level) const;
    char type_of(int field) const {
        return field >= 1 && field <= report_.field_count()
                   ? report_.fields[static_cast<std::size_t>(field)].type
                   : 'C';
    }
    // Lets footers print the last record of the finished group although the next one has already
    // been read.
    void swap_values() { values_.swap(previous_); }
    // The numeric value of a field of the current record, converted once per record however
    // many summaries read it.
    double number_of(int field);
    void reset_accumulators(int from_level, int to_level);

    const ReportDefinition& report_;
    const RunSettings& settings_;
    ReportPrinter& printer_;
    int group_count_ = 0;

    std::vector<std::string> values_, previous_;
    std::vector<double> numbers_;
    std::vector<long> numbers_record_;  // the record each entry of numbers_ was converted for
    std::vector<PlacementState> states_;
    // Counters are wider than the 16 bits a record number needs, so 65 535 records count right.
    std::array<long, 4> level_count_{};
    long page_count_ = 0, total_count_ = 0, spacer_count_ = 0;
    // Set for each record by group_breaks_and_footers and read afterwards by group_headers.
    std::array<bool, 4> break_flag_{};

    int page_number_ = 1, page_line_ = 1, last_body_line_ = 0;
    // They differ after a page break inside a section: the interrupted section becomes current
    // again, while last_section_ keeps what the break printed last.
    int current_section_ = 0, last_section_ = 0;
    // in_page_footer_ keeps the lines of a page footer and of the headings after it from starting
    // another page break.
    bool in_page_footer_ = false, values_swapped_ = false;
    bool single_step_ = false, stopped_ = false;
    // Pages begun so far, and the page of the last detail line: repeated values show again on
    // the first detail line of a page.
    long page_serial_ = 0, detail_page_ = -1;
};

RunOutcome ReportRun::run() {
    single_step_ = settings_.destination == Destination::screen;
    if (!single_step_) printer_.show_progress();
    std::uint16_t record_number = 0;
    while (!stopped_ && printer_.next_record(&values_, &record_number)) {
        // Placements go back to their template line for the new record; otherwise one that
        // finished on the last record would stay at 0 and print nothing.
        for (std::size_t p = 0; p < states_.size(); ++p) {
            PlacementState& state = states_[p];
            state.placed_line = report_.placements[p].line;
            state.consumed = state.continuations = 0;
            state.memo_loaded = false;
        }
        // Waits for the first record, so that the title and headings can show its fields and a run
        // without records prints nothing.
        if (total_count_ == 0) start_of_report();
        if (stopped_) break;
        if (settings_.destination != Destination::screen) {
            printer_.show_record_number(record_number);
        }
        // Counted before it is known whether the record opens a new group; a footer printed for a
        // break takes it off its level again.
        for (int level = 1; level <= group_count_; ++level) ++level_count_[level];
        ++total_count_;
        ++spacer_count_;
        printer_.evaluate_calculated_fields(&values_);
        group_breaks_and_footers();
        if (stopped_) break;
        // After the footers, which must show the old group's totals, and before the headers, so
        // that these already include the new record.
        accumulate();
        group_headers();
        if (stopped_) break;
        print_section(kDetail);
        if (stopped_) break;
        // Only now, since the break test and the blanking of repeated values compare with the
        // preceding record. Entry 0 keeps its "!NULL!".
        std::copy(values_.begin() + 1, values_.end(), previous_.begin() + 1);
        spacer_line();
    }
    if (stopped_) return RunOutcome::stopped;
    if (total_count_ == 0) return RunOutcome::empty;
    end_of_report();
    return stopped_ ? RunOutcome::stopped : RunOutcome::finished;
}

void ReportRun::start_of_report() {
    last_body_line_ = settings_.page_length;
    if (section(kPageFooter).print_mode != 0) {
        // The marker line is not printed: a page of 60 lines with a footer line_count of 4 leaves
        // 60 - 3 = 57.
        last_body_line_ -= section(kPageFooter).line_count - 1;
    }
    page_number_ = 1;
    page_line_ = 1;
    page_headings();
}

void ReportRun::spacer_line() {
    const int interval = report_.options.spacer_interval;
    // With an interval of 5 and no page end between, the spacer follows the fifth record of a
    // group, because a break restarts the count at 1 for the group's first record.
    if (interval > 0 && spacer_count_ % interval == 0) {
        line_output(std::string(1, kSpacerMark));
    }
}

// ---- group breaks ----

void ReportRun::group_breaks_and_footers() {
    break_flag_.fill(false);
    for (int level = 1; level <= group_count_; ++level) {
        if (break_flag_[level]) continue;
        const int field = report_.groups[static_cast<std::size_t>(level - 1)].break_field;
        // A level whose field number is out of range never breaks by itself, only along with an
        // outer level.
        if (field < 0 || field > report_.field_count()) continue;
        const std::string& now = values_[static_cast<std::size_t>(field)];
        const std::string& before = previous_[static_cast<std::size_t>(field)];
        const char type = type_of(field);
        // Numbers and dates compare by value, so two spellings of one number are no break; text
        // without a leading number counts as 0.
        const bool differ =
            type == 'N' || type == 'D'
                ? expr::leading_number(now).value_or(0) != expr::leading_number(before).value_or(0)
                : now != before;
        if (differ) {
            // A break takes the inner levels with it, even when their own fields are unchanged.
            for (int inner = level; inner <= group_count_; ++inner) break_flag_[inner] = true;
        }
    }
    // From here to the swap back, values_ holds the finished group's last record, which is what
    // its footers must show.
    swap_values();
    values_swapped_ = true;
    // Innermost level first, so an inner group closes before the one around it. The first record
    // has no finished group and prints no footers.
    for (int level = group_count_; level >= 1 && !stopped_; --level) {
        if (!break_flag_[level] || total_count_ <= 1) continue;
        const GroupLevel& group = report_.groups[static_cast<std::size_t>(level - 1)];
        if (footer_moves(level)) new_page();
        // Takes off the new record counted in run(): a group of 4 records stands at 5 when the
        // next group's first record arrives, and its footer must show 4.
        --level_count_[level];
        print_section(group_footer_section(level));
        if (group.new_page_after != 0 && !stopped_) {
            // The page break here prints its footer and headings with the new record's values; the
            // swap after it restores the old ones for the outer footers.
            if (values_swapped_) swap_values();
            new_page();
            if (values_swapped_) swap_values();
        }
    }
    if (values_swapped_) {
        swap_values();
        values_swapped_ = false;
    }
    // The outermost broken level decides for itself and those inside it. Counts restart at 1
    // because the new record is already counted, accumulators at 0 because accumulate has yet to
    // add it.
    for (int level = 1; level <= group_count_; ++level) {
        if (!break_flag_[level]) continue;
        for (int k = level; k <= group_count_; ++k) level_count_[k] = 1;
        spacer_count_ = 1;
        reset_accumulators(level, 3);
        break;
    }
}

// Keep-together for a footer: a new page first when asked for, or when a footer shorter than
// 16 lines would not fit.
bool ReportRun::footer_moves(int level) const {
    const GroupLevel& group = report_.groups[static_cast<std::size_t>(level - 1)];
    const int lines = section(group_footer_section(level)).line_count;
    // With last_body_line_ 57 and a footer line_count of 3, page_line_ 56 gives 57 and the footer
    // stays; page_line_ 57 gives 58 and it moves.
    return group.new_page_before != 0 ||
           (paged() && lines < kKeepTogetherLimit && page_line_ + lines - 2 > last_body_line_);
}

// The record counts on its page from here: a page that a footer of this record ended does not
// hold it, the next one does.
void ReportRun::accumulate() {
    ++page_count_;
    for (std::size_t p = 0; p < states_.size(); ++p) {
        PlacementState& state = states_[p];
        const FieldPlacement& placement = report_.placements[p];
        // Only numeric fields are summed; for the others the accumulator stays 0.
        if (!is_summed(state.kind) || type_of(placement.field) != 'N') continue;
        const double v = number_of(placement.field);
        const long n = count_of_level(state.level);
        switch (state.kind) {
            case SummaryKind::largest:
                // The first record of a level sets the value whatever the accumulator holds.
                // Without this, the reset value 0 would win over -3 and -8 as the largest, or over
                // 5 and 7 as the smallest.
                if (v > state.accumulator || n == 1) state.accumulator = v;
                break;
            case SummaryKind::smallest:
                if (v < state.accumulator || n == 1) state.accumulator = v;
                break;
            default:
                state.accumulator += v;
        }
    }
}

void ReportRun::group_headers() {
    for (int level = 1; level <= group_count_ && !stopped_; ++level) {
        // The first record opens all levels, whether or not its values differ from the empty start
        // values.
        if (!break_flag_[level] && total_count_ > 1) continue;
        const GroupLevel& group = report_.groups[static_cast<std::size_t>(level - 1)];
        const int header = group_header_section(level);
        // Headings tied to the group count towards the room needed, so header and headings move to
        // the new page together.
        const int headings =
            group.headings_placement != 0 ? section(kColumnHeadings).line_count - 1 : 0;
        const int lines = section(header).line_count;
        if (paged() && lines < kKeepTogetherLimit &&
            page_line_ + headings + lines - 1 > last_body_line_) {
            new_page();
        }
        // A page start may just have printed the column headings; last_section_ then still names
        // them and they are not repeated.
        if (group.headings_placement == 2 && last_section_ != kColumnHeadings) {
            print_section(kColumnHeadings);
        }
        print_section(header);
        if (group.headings_placement == 1 && last_section_ != kColumnHeadings) {
            print_section(kColumnHeadings);
        }
    }
}

void ReportRun::end_of_report() {
    // The last printed record is in previous_; the failed next_record call may have left anything
    // in values_.
    if (!values_swapped_) swap_values();
    for (int level = group_count_; level >= 1 && !stopped_; --level) {
        if (footer_moves(level)) new_page();
        // No count is lowered here, unlike at a break, because no further record has been counted.
        print_section(group_footer_section(level));
    }
    if (!stopped_) print_section(kReportSummary);
    if (stopped_) return;
    if (settings_.destination == Destination::screen) printer_.wait_at_end();
    while (page_line_ < last_body_line_) {
        printer_.output_line("");
        ++page_line_;
    }
    // Skipped when a page break has just printed the footer and no headings followed it. The flag
    // keeps the footer's own lines from breaking the page.
    if (last_section_ != kPageFooter) {
        in_page_footer_ = true;
        print_section(kPageFooter);
    }
    if (!stopped_) printer_.end_of_page(&page_line_, &page_number_);
}

// ---- pages ----

void ReportRun::page_headings() {
    // On page 1 the title takes the place of the page header; without a title the header prints
    // there too.
    if (page_number_ == 1 && section(kReportTitle).print_mode != 0) {
        print_section(kReportTitle);
    } else if (section(kPageHeader).print_mode != 0) {
        print_section(kPageHeader);
    }
    const int mode = section(kColumnHeadings).print_mode;
    if (mode == 2 || (mode == 1 && page_number_ == 1)) print_section(kColumnHeadings);
}

void ReportRun::new_page() {
    while (page_line_ <= last_body_line_) {
        printer_.output_line("");
        ++page_line_;
    }
    // Stays set through page_restarted, so that neither the footer nor the new page's headings can
    // trigger an automatic break.
    in_page_footer_ = true;
    print_section(kPageFooter);
    if (stopped_) return;
    page_restarted();
    in_page_footer_ = false;
}

// The page end and the next page's start, shared by forced and automatic breaks.
void ReportRun::page_restarted() {
    // Receives pointers to the line and page number and may change them, so it must come before
    // page_headings, which tests the page number.
    printer_.end_of_page(&page_line_, &page_number_);
    page_count_ = 0;
    spacer_count_ = 1;
    // Level 4 is the page; group and report summaries run on across pages.
    reset_accumulators(4, 4);
    // Now differs from detail_page_ until a detail line prints, which makes repeated values show
    // again.
    ++page_serial_;
    page_headings();
}

void ReportRun::automatic_page_break() {
    // Returns before counting, so page_line_ does not advance through here for an unpaged report.
    if (settings_.page_length == 0 || report_.options.paginate == 0) return;
    ++page_line_;
    if (page_line_ < last_body_line_ || in_page_footer_) return;
    // Printing the footer and headings overwrites current_section_; the interrupted print_section
    // goes on afterwards and fetched_value must see its section again.
    const int interrupted = current_section_;
    in_page_footer_ = true;
    print_section(kPageFooter);
    if (!stopped_) page_restarted();
    in_page_footer_ = false;
    current_section_ = interrupted;
}

double ReportRun::number_of(int field) {
    const std::size_t f = static_cast<std::size_t>(field);
    // The cache is keyed by record alone and knows nothing of swap_values, so this must be called
    // while values_ holds the current record and its calculated fields are done.
    if (numbers_record_[f] != total_count_) {
        numbers_[f] = expr::leading_number(values_[f]).value_or(0);
        numbers_record_[f] = total_count_;
    }
    return numbers_[f];
}

void ReportRun::reset_accumulators(int from_level, int to_level) {
    for (PlacementState& state : states_) {
        if (state.level >= from_level && state.level <= to_level) state.accumulator = 0;
    }
}

long ReportRun::count_of_level(int level) const {
    if (level >= 1 && level <= 3) return level_count_[static_cast<std::size_t>(level)];
    // Any level other than 1 to 4 gets the count of the whole report.
    return level == static_cast<int>(SummaryLevel::page) ? page_count_ : total_count_;
}

// ---- sections ----

void ReportRun::print_section(int s) {
    const ReportSection& sec = section(s);
    // An absent section leaves last_section_ as it was.
    if (sec.print_mode == 0) return;
    current_section_ = s;
    last_section_ = s;
    const int last_line = sec.start_line + sec.line_count - 1;
    bool memo_continues = false;
    // Runs past the last line for as long as a memo has text left; those extra lines start out
    // blank.
    for (int line_no = sec.start_line + 1; (line_no <= last_line || memo_continues) && !stopped_;
         ++line_no) {
        const bool own_line = line_no <= last_line;
        std::string buffer = own_line && line_no >= 1 && line_no <= report_.template_count()
                                 ? report_.template_lines[static_cast<std::size_t>(line_no)]
                                 : std::string();
        buffer.append(kTemplatePadding, ' ');
        std::string value_marks(buffer.size(), ' ');
        memo_continues = false;
        for (std::size_t p = 0; p < states_.size(); ++p) {
            const FieldPlacement& placement = report_.placements[p];
            if (states_[p].placed_line != line_no || line_no == 0) continue;
            // Below the section's own lines only its growing memos go on.
            if (!own_line && placement.section != s) continue;
            const bool memo = type_of(placement.field) == 'M';
            std::string text = placement_text(p);
            // A memo that still has a line after the call has more text to print.
            if (memo && states_[p].placed_line != 0) memo_continues = true;
            if (placement.column < 1) continue;
            const std::size_t at = static_cast<std::size_t>(placement.column - 1);
            if (at < buffer.size()) {
                const std::size_t length = std::min(text.size(), buffer.size() - at);
                // Replaces as many characters as it inserts, so the columns of later placements
                // stay right; text beyond the buffer's end is cut.
                buffer.replace(at, length, text, 0, length);
                value_marks.replace(at, length, length, 'v');
            }
        }
        // Set after the whole line's values are fetched, so that all repeated values on a page's
        // first detail line show, and before line_output, which may begin a new page.
        if (s == kDetail) detail_page_ = page_serial_;
        line_output(buffer, value_marks);
    }
}

std::string ReportRun::placement_text(std::size_t p) {
    const FieldPlacement& placement = report_.placements[p];
    if (type_of(placement.field) == 'M') return memo_piece(p);
    std::string value = fetched_value(p);
    std::string formatted = printer_.format_value(value, placement, type_of(placement.field));
    std::string text =
        aligned(formatted, placement.total_width, placement.alignment, fill_of(placement.format));
    // The test for a positive width also protects the division by it in wrapped.
    if (placement.line_width != placement.total_width && placement.line_width > 0) {
        return wrapped(p, text);
    }
    return text;
}

std::string ReportRun::memo_piece(std::size_t p) {
    PlacementState& state = states_[p];
    const FieldPlacement& placement = report_.placements[p];
    const std::string& block = values_[static_cast<std::size_t>(placement.field)];
    if (block.empty() || all_blank(block) || placement.line_width < 1) {
        state.placed_line = 0;
        return "";
    }
    // The text is fetched once per record; later lines go on in it from state.consumed.
    if (!state.memo_loaded) {
        state.memo = printer_.memo_text(block);
        state.memo_loaded = true;
    }
    MemoLine line =
        memo_line(state.memo, static_cast<std::size_t>(state.consumed), placement.line_width);
    state.consumed = static_cast<int>(line.next);
    // Moves on to the next line number even past the section's end, which is what keeps the loop
    // in print_section going.
    state.placed_line = line.last ? 0 : state.placed_line + 1;
    return line.text;
}

std::string ReportRun::fetched_value(std::size_t p) {
    const PlacementState& state = states_[p];
    const FieldPlacement& placement = report_.placements[p];
    const std::size_t field = static_cast<std::size_t>(placement.field);
    SummaryKind kind = state.kind;
    // Blanking repeats applies to the detail alone; in other sections the value prints as it is.
    if (kind == SummaryKind::value_unique && current_section_ != kDetail) kind = SummaryKind::value;
    switch (kind) {
        case SummaryKind::value:
            return values_[field];
        case SummaryKind::value_unique:
            // Blank only if the value repeats, no page break has interrupted this section, and the
            // page already has a detail line.
            if (values_[field] == previous_[field] && current_section_ == last_section_ &&
                detail_page_ == page_serial_) {
                return std::string(static_cast<std::size_t>(std::max(placement.line_width, 0)),
                                   ' ');
            }
            return values_[field];
        case SummaryKind::count:
            return std::to_string(count_of_level(state.level));
        case SummaryKind::total:
        case SummaryKind::largest:
        case SummaryKind::smallest:
            return strip_blanks(expr::decimal_text(state.accumulator));
        case SummaryKind::average: {
            const long n = count_of_level(state.level);
            // The count is 0 right after a page start, for instance for a page average placed in
            // the page header.
            return n > 0 ? strip_blanks(expr::decimal_text(state.accumulator / n)) : "0";
        }
        case SummaryKind::unknown:
            break;
    }
    printer_.show_data_error();
    return "";
}

// The piece of a wrapped value for this line; the rest continues on the next template line.
std::string ReportRun::wrapped(std::size_t p, const std::string& text) {
    PlacementState& state = states_[p];
    const FieldPlacement& placement = report_.placements[p];
    const int width = placement.line_width;
    const int start = state.consumed + 1;
    std::string padded =
        text + std::string(static_cast<std::size_t>(std::max(placement.total_width, 0)), ' ');
    // Takes one character more than fits, to see whether a word ends exactly at the width.
    std::string piece = padded.substr(std::min(padded.size(), static_cast<std::size_t>(start - 1)),
                                      static_cast<std::size_t>(width) + 1);
    if (!piece.empty() && piece.size() == static_cast<std::size_t>(width) + 1 &&
        piece.back() == ' ') {
        piece.resize(static_cast<std::size_t>(width));
    } else {
        if (piece.size() > static_cast<std::size_t>(width))
            piece.resize(static_cast<std::size_t>(width));
        // Width 10 on "Long sleeve shirt": the cut "Long sleev" goes back to "Long ", and the next
        // piece is "sleeve ". A word with no blank before it is split at the width.
        std::size_t space = piece.rfind(' ');
        if (space != std::string::npos) piece.resize(space + 1);
    }
    state.consumed += static_cast<int>(piece.size());
    // Total width divided by line width, rounded up, less the first line: 25 over 10 gives 3
    // lines, so 2 continuations.
    const int limit = (placement.total_width + width - 1) / width - 1;
    if (width + start < placement.total_width && state.continuations < limit) {
        ++state.continuations;
        ++state.placed_line;
    } else {
        state.placed_line = 0;
    }
    // Dropped after consumed has counted them, so the next piece still starts at the right place.
    std::size_t first = piece.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : piece.substr(first);
}

// ---- line output ----

void ReportRun::line_output(std::string_view buffer, std::string_view value_marks) {
    // A width of 0 would print nothing at all: such a definition keeps whole lines.
    const int width =
        report_.options.report_width > 0 ? report_.options.report_width : kTemplatePadding;
    std::string line = printer_.fill_line_codes(buffer, value_marks, page_number_, width);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
    // A suppressed line returns before the page count and takes no room on the page.
    if (line.empty() && report_.options.suppress_blank_lines != 0) return;
    std::replace(line.begin(), line.end(), kSpacerMark, ' ');
    if (settings_.left_margin > 0) {
        printer_.output_text(std::string(static_cast<std::size_t>(settings_.left_margin), ' '));
    }
    printer_.output_line(line);
    automatic_page_break();
    // Asked after each printed line, including those of footers and headings, so a stop takes
    // effect within a section.
    if (!stopped_ && printer_.keyboard_stops(&single_step_)) stopped_ = true;
}

}  // namespace

RunOutcome run_report(const ReportDefinition& report, const RunSettings& settings,
                      ReportPrinter& printer) {
    ReportRun run(report, settings, printer);
    return run.run();
}

}  // namespace qb::report
