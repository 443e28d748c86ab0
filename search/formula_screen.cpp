// The formula screen of equation mode.
#include <string>
#include <vector>

#include "expr/compiler.h"
#include "expr/help_list.h"
#include "expr/ui/show_formula_error.h"
#include "framework/main_menu_return.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "search/screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::search {
namespace {

namespace keys = platform::keys;

// The label printed at column 1 is 14 characters long, so the field starts right behind it, and 66
// cells from column 15 end at column 80.
constexpr int kRow = 6, kColumn = 15, kCellsPerRow = 66;

// Paints all but the formula text, which edit_formula leaves to the field editor. It is called
// again after each pick list, because the list's window has covered part of the screen.
void draw_formula_screen() {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar("S e a r c h   F o r m u l a");
    ui::set_colour(ui::screen_normal());
    ui::print_at(kRow, 1, "Formula     : ");
    ui::rule_line();
    ui::locate(25, 1);
    ui::key_legend("F10", "Continue  ");
    ui::key_legend("F1", "Fieldnames   ");
    ui::key_legend("F2", "Functions   ");
}

// A pick list with rows 24 and 25 kept as they were; the chosen line or "".
std::string pick_line(const std::vector<std::string>& lines, int width) {
    ui::ScreenFields fields = ui::screen_fields();
    std::string bottom(320, '\0');
    ui::scr_save(fields, 24, 1, bottom);
    ui::PickWindow window;
    window.top_row = 3;
    // Puts the right edge at column 79 for any width: 12 gives columns 66 to 79, 60 gives 18 to
    // 79.
    window.left_column = 79 - width - 1;
    window.width = width + 2;
    window.height = 19;
    window.line_width = width;
    const int chosen = ui::pick_from_list(lines, window);
    ui::scr_restore(fields, 24, 1, bottom);
    // The list numbers its lines from 1 and gives 0 when none was chosen.
    return chosen == 0 ? std::string() : lines[static_cast<std::size_t>(chosen - 1)];
}

// Ten characters of name, a comma and the type letter, such as "CITY      ,C". That makes the 12
// characters edit_formula passes as the list width.
std::string field_line(const FieldDef& field) {
    std::string name = field.name.str();
    name.resize(10, ' ');
    return name + "," + std::string(1, field.type);
}

}  // namespace

// Edits a copy of the formula and changes the criteria only on success, when it returns true.
// Escape or a blank formula returns false and leaves them as they were.
bool edit_formula(SearchCriteria& criteria) {
    const DatabaseState& database = platform::session().database;
    // Fields are numbered from 1, so the span starts at the second element of the array; the count
    // is held to kMaxFields.
    const std::span<const FieldDef> fields(database.fields + 1,
                                           std::min<std::size_t>(database.field_count, kMaxFields));
    std::string text = criteria.formula_text;
    int cursor = 0;
    draw_formula_screen();
    for (;;) {
        const ColourPair colour = ui::value_colour();
        ui::FieldEdit e;
        e.row = kRow;
        e.column = kColumn;
        e.foreground = colour.foreground;
        e.background = colour.background;
        e.length = static_cast<int>(kMaxFormula);
        e.width = kCellsPerRow;
        // Text and cursor go back into the editor at each pass, so a rejected formula or an
        // inserted name does not lose what was typed.
        e.initial = text;
        e.cursor = cursor;
        e.first_key = ui::FieldEdit::FirstKey::keeps;
        const ui::FieldEditResult result = edit_field(ui::screen_fields(), e);
        text = result.text;
        cursor = result.cursor;
        const KeyTable& t = platform::session().keys;
        if (ui::is_main_menu_key(result.key)) framework::return_to_main_menu();
        if (result.key == std::string(1, keys::kEscape)) return false;
        if (ui::is_key(result.key, t.f[1])) {
            std::vector<std::string> lines;
            for (const FieldDef& f : fields) lines.push_back(field_line(f));
            const std::string chosen = pick_line(lines, 12);
            if (!chosen.empty()) {
                // Cuts the list line back to the bare name. The blank ends a short name, the comma
                // one that fills all ten characters.
                const expr::FormulaEdit edit =
                    expr::insert_help_choice(text, static_cast<std::size_t>(cursor),
                                             chosen.substr(0, chosen.find_first_of(" ,")));
                text = edit.text;
                cursor = static_cast<int>(edit.cursor);
            }
            draw_formula_screen();
            continue;
        }
        if (ui::is_key(result.key, t.f[2])) {
            const std::vector<std::string> lines(expr::kHelpLines.begin(), expr::kHelpLines.end());
            const std::string chosen = pick_line(lines, 60);
            if (!chosen.empty()) {
                const expr::FormulaEdit edit =
                    expr::insert_help_choice(text, static_cast<std::size_t>(cursor), chosen);
                text = edit.text;
                cursor = static_cast<int>(edit.cursor);
            }
            draw_formula_screen();
            continue;
        }
        // Any other key that ends the editor just starts it again with the same text.
        if (!ui::is_f10(result.key)) continue;
        if (text.find_first_not_of(' ') == std::string::npos) return false;
        const expr::CompiledFormula compiled = expr::compile_formula(
            text, fields, expr::formula_tables_of(platform::session().tables));
        if (compiled.error != 0) {
            expr::show_formula_error(compiled.error, expr::FormulaStage::compile);
            continue;
        }
        // A search needs a yes or no for each record: BALANCE>5000 passes, while BALANCE*2
        // compiles but gives a number and is turned down with a buzz.
        if (compiled.type != 'L') {
            ui::low_buzz();
            continue;
        }
        // The text and its compiled code are stored together, so that they belong to the same
        // formula.
        criteria.formula_text = text;
        criteria.compiled = compiled.code;
        return true;
    }
}

}  // namespace qb::search
