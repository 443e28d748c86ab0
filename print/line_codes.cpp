#include "print/line_codes.h"

#include "platform/clock.h"
#include "platform/session.h"
#include "print/output.h"

namespace qb::printing {
namespace {

PrintClock g_clock;

std::string two_digits(int n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// A line being filled and, beside it, which of its characters are text to print as it stands
// (field values placed in the line, driver strings already inserted): a "!" there starts no code,
// so a value such as "!NULL!" prints whole.  Every change to the text is made to the marks too.
struct MarkedLine {
    std::string text;
    std::string literal;  // one byte per character of text: nonzero = printed as it stands

    void replace(std::size_t at, std::size_t count, std::string_view with, bool with_literal) {
        text.replace(at, count, with);
        literal.replace(at, count, with.size(), with_literal ? '\1' : '\0');
    }
    void resize(std::size_t size) {
        text.resize(size, ' ');
        literal.resize(size, '\0');
    }
};

// The leftmost "!" + capital or "!" + small letter at or after `from` that starts a code; npos
// when none.
std::size_t find_code(const MarkedLine& line, char capital, std::size_t from) {
    const std::string& text = line.text;
    char small = static_cast<char>(capital + 32);
    for (std::size_t i = text.find('!', from); i != std::string::npos; i = text.find('!', i + 1)) {
        if (line.literal[i] == 0 && i + 1 < text.size() &&
            (text[i + 1] == capital || text[i + 1] == small)) {
            return i;
        }
    }
    return std::string::npos;
}

int layout_digit(std::string_view code_word, int highest) {
    char last = code_word.back();
    int digit = last - '0';
    return digit >= 1 && digit <= highest ? digit : 1;
}

std::string time_text(const PrintClock& clock, int layout) {
    if (layout == 2) return two_digits(clock.hour) + ":" + two_digits(clock.minute);
    int hour = clock.hour;
    const char* suffix = hour >= 12 ? " pm" : " am";
    if (hour > 12) hour -= 12;
    return two_digits(hour) + ":" + two_digits(clock.minute) + suffix;
}

// Replaces every code word of one kind; `value_of` gives the text for a code word.
template <typename ValueOf>
void fill_code_words(MarkedLine* line, char capital, ValueOf value_of) {
    std::size_t from = 0;
    for (std::size_t at; (at = find_code(*line, capital, from)) != std::string::npos;) {
        std::size_t end = line->text.find(' ', at);
        if (end == std::string::npos) end = line->text.size();
        std::string value = value_of(std::string_view(line->text).substr(at, end - at));
        if (line->text[at + 1] == capital) {
            line->replace(at, end - at, std::string(end - at, ' '), false);
            if (at + value.size() > line->text.size()) line->resize(at + value.size());
            line->replace(at, value.size(), value, false);
        } else {
            line->replace(at, end - at, value, false);
        }
        from = at + value.size();
    }
}

// Printer effects: a capital code becomes two blanks with the driver string before ("!N", "!O")
// or after them; a small one is replaced by the string.  The screen gets no strings.
void fill_effect(MarkedLine* line, char capital, std::string_view codes, bool string_before,
                 bool to_screen) {
    std::string characters = to_screen ? std::string() : code_characters(codes);
    std::size_t from = 0;
    for (std::size_t at; (at = find_code(*line, capital, from)) != std::string::npos;) {
        if (line->text[at + 1] == capital) {
            if (string_before) {
                line->replace(at, 2, "  ", false);
                line->replace(at, 0, characters, true);
            } else {
                line->replace(at, 2, "  ", false);
                line->replace(at + 2, 0, characters, true);
            }
            from = at + characters.size() + 2;
        } else {
            line->replace(at, 2, characters, true);
            from = at + characters.size();
        }
    }
}

}  // namespace

void start_print_clock() {
    platform::DateTime now = platform::now();
    g_clock.date =
        std::to_string(now.year + 10000).substr(1) + two_digits(now.month) + two_digits(now.day);
    g_clock.hour = now.hour;
    g_clock.minute = now.minute;
}

const PrintClock& print_clock() {
    return g_clock;
}
void set_print_clock(const PrintClock& clock) {
    g_clock = clock;
}

EffectCodes session_effect_codes() {
    const PrintingState& p = platform::session().printing;
    return EffectCodes{p.code_normal.str(), p.code_bold.str(), p.code_italic.str(),
                       p.code_underline.str(), p.code_overstrike.str()};
}

std::string fill_line_codes(std::string_view line, const LineCodeContext& context,
                            const PrintClock& clock, const EffectCodes& codes,
                            const FormatTables& tables, std::string_view value_marks) {
    MarkedLine marked{std::string(line), std::string(line.size(), '\0')};
    for (std::size_t i = 0; i < value_marks.size() && i < line.size(); ++i) {
        if (value_marks[i] != ' ') marked.literal[i] = '\1';
    }
    fill_code_words(&marked, 'D', [&](std::string_view word) {
        return date_in_layout(clock.date, layout_digit(word, 9), tables);
    });
    fill_code_words(&marked, 'P',
                    [&](std::string_view) { return " " + std::to_string(context.page_number); });
    fill_code_words(&marked, 'T',
                    [&](std::string_view word) { return time_text(clock, layout_digit(word, 2)); });
    if (context.width >= 0 && static_cast<int>(marked.text.size()) > context.width) {
        marked.resize(static_cast<std::size_t>(context.width));
    }
    marked.resize(marked.text.size() + 80);
    fill_effect(&marked, 'N', codes.normal, true, context.to_screen);
    fill_effect(&marked, 'B', codes.bold, false, context.to_screen);
    fill_effect(&marked, 'I', codes.italic, false, context.to_screen);
    fill_effect(&marked, 'U', codes.underline, false, context.to_screen);
    fill_effect(&marked, 'O', codes.fifth, true, context.to_screen);
    return std::move(marked.text);
}

std::string fill_line_codes(std::string_view line, const LineCodeContext& context,
                            std::string_view value_marks) {
    if (line.find('!') == std::string_view::npos) {
        // No codes: only the cut and the blanks (the common case, kept cheap for long runs).
        std::string text(line.substr(
            0, context.width >= 0 ? static_cast<std::size_t>(context.width) : line.size()));
        text.append(80, ' ');
        return text;
    }
    return fill_line_codes(line, context, g_clock, session_effect_codes(), session_tables(),
                           value_marks);
}

}  // namespace qb::printing
