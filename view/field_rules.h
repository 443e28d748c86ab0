// Field rules: what the rules designer attaches to the fields of a database (name.RUL) and how
// the entry screen applies it.  A database without a rules file has no rules.
//
// name.RUL, read item by item (view/definition_items.h):
//   line     n, the number of rule records
//   n times:
//     line     field name (trailing blanks ignored; a name no field has makes the record go
//              nowhere)
//     numbers  seven on one line: unused, case code 0..6, minimum, maximum, required 0/1,
//              option flags (bit 0 the cursor passes over the field, bit 1 range check),
//              mask override 0/1 (a value failing the mask may be accepted after asking)
//     line     mask text
//     line     input template (what the editor shows in an empty field; a value equal to it
//              counts as blank)
//     line     unused
//     line     m, then m numbers 0..255: the compiled calculation (none when m is 0)
//     line     unused
//     line     default value
//     line     help text
//     number   c, the number of choices; c = 0: one unused line follows.  Otherwise two more
//              numbers (the width of the widest entry, the handling of a value that is not a
//              choice), five text items (the names of the fields an entry also fills; empty or
//              unknown = none) and one line: the entries, each begun by character 30, the parts
//              of an entry separated by character 31 (a leading character 31 is dropped).
//              Part 1 is shown in the list and put into the field; parts 2..6 go to the five
//              named fields.
// Minimum and maximum of a date field are day numbers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/database_state.h"

namespace qb::view {

// Case conversion codes.
enum CaseCode : int {
    kCaseNone = 0,
    kCaseUpper = 1,
    kCaseFirstCapital = 2,
    kCaseWordCapitals = 3,
    kCaseLower = 4,
    kCaseLowerFirstCapital = 5,
    kCaseLowerWordCapitals = 6
};

// How a value that is not among the choices is taken when the field is left.
enum ChoiceHandling : int { kChoicesOff = 0, kChoiceRefuse = 1, kChoiceAccept = 2 };

struct ChoiceList {
    int widest = 0;
    int handling = kChoicesOff;      // kChoiceRefuse, kChoiceAccept, any other nonzero value asks
    std::array<int, 5> fields = {};  // field numbers filled by parts 2..6, 0 = none
    std::vector<std::vector<std::string>> entries;  // the parts of each entry
    // The F1 list is offered when the handling is set and there is something to choose.
    bool offered() const { return handling != kChoicesOff && !entries.empty(); }
};

struct FieldRule {
    int case_code = kCaseNone;
    double minimum = 0, maximum = 0;
    bool required = false;
    int options = 0;
    bool mask_override = false;
    std::string mask;
    std::string input_template;
    std::string calculation;  // compiled formula bytes; empty = not calculated
    std::string default_value;
    std::string help;
    ChoiceList choices;

    bool passed_over() const { return (options & 1) != 0; }
    bool range_checked() const { return (options & 2) != 0; }
};

// rules[i] is the rule of field i (1-based; entry 0 unused).
struct FieldRules {
    std::vector<FieldRule> rules;
};

struct RulesReading {
    FieldRules rules;
    bool damaged = false;  // the file broke off or held an unusable item: no rule is kept
};

// Rules for field_count fields (data fields and the form's calculated fields, which the rules
// file cannot name): every field without a rule gets the empty rule.
FieldRules empty_rules(int field_count);
RulesReading read_rules(std::string_view text, const DatabaseState& database);

// ---- Applying the rules (pure) ------------------------------------------------------------------

std::string convert_case(int case_code, std::string_view value);

// True when the value passes the mask, compared position by position until either runs out.
bool mask_accepts(std::string_view value, std::string_view mask);

// Empty, or exactly the input template.
bool counts_as_blank(std::string_view value, const FieldRule& rule);

// The type check on leaving a field: false refuses the value.  On success *shown is the value as
// the field keeps it (numbers formatted to the field's decimals and width, right-justified as
// the data file holds them; dates MM + separator + DD + separator + YYYY).  Empty values and memo
// fields always pass.
bool type_accepts(const FieldDef& field, std::string_view value, int current_year, char separator,
                  std::string* shown);

// The number a range check compares: a date's day number, else the value read as a number.
double range_value(const FieldDef& field, std::string_view value, int current_year);
// " value is out of range : MIN = ... : MAX = ..." after the field name.
std::string range_message(const FieldDef& field, const FieldRule& rule);

// True when the (right-trimmed) value is part 1 of an entry.
bool among_choices(std::string_view value, const ChoiceList& choices);

}  // namespace qb::view
