// What a formula reads besides its own bytes: the current record's fields and facts about the
// open database, the clock and the names of months and days.  Programs implement it over their
// record buffer; tests, fuzzers and benchmarks over plain tables (TableEnvironment).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/database_state.h"

namespace qb::expr {

// A record held as one buffer, fields at fixed places: field n is bytes[offsets[n], offsets[n+1])
// as far as size reaches (a record cut short gives shorter texts, or empty ones).  A formula run
// over many records reads its fields here without asking the environment for each.
struct RecordImage {
    const char* bytes = nullptr;  // null: the environment has no such buffer
    std::size_t size = 0;
    const std::uint16_t* offsets = nullptr;  // offsets[1 .. field count + 1]

    std::string_view field(int number) const {
        const std::size_t begin = offsets[number];
        const std::size_t end = offsets[number + 1] < size ? offsets[number + 1] : size;
        if (begin >= end) return {};
        return {bytes + begin, end - begin};
    }
};

struct ClockReading {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

class FormulaEnvironment {
  public:
    virtual ~FormulaEnvironment() = default;

    virtual int field_count() const = 0;
    // 1 <= number <= field_count() (the environments here assert it in debug builds).
    virtual const FieldDef& field(int number) const = 0;
    // The field's text as held in the record (the evaluator pads or cuts it to the width).
    virtual std::string_view field_text(int number) const = 0;
    // The record the field texts are cut from, when they are parts of one buffer; field_text(n)
    // is then record_image().field(n) for every field.
    virtual RecordImage record_image() const { return {}; }

    virtual std::uint16_t record_number() const = 0;
    virtual std::uint16_t record_count() const = 0;
    virtual std::uint16_t record_size() const = 0;
    virtual std::string_view database_name() const = 0;
    virtual bool deleted() const = 0;
    virtual ClockReading now() const = 0;

    // 1..12 and 1 = Sunday .. 7 = Saturday; the built-in English names unless overridden.
    virtual std::string_view month_name(int month) const;
    virtual std::string_view day_name(int day) const;
    virtual char date_separator() const { return '/'; }
};

// An environment over plain tables: fields[0] is field 1, values[0] its text.
class TableEnvironment : public FormulaEnvironment {
  public:
    std::span<const FieldDef> fields;
    std::span<const std::string> values;
    std::uint16_t current_record = 1;
    std::uint16_t records = 1;
    std::uint16_t size = 1;
    std::string name;
    bool is_deleted = false;
    ClockReading clock;
    char separator = '/';

    int field_count() const override { return static_cast<int>(fields.size()); }
    const FieldDef& field(int number) const override {
        assert(number >= 1 && number <= field_count());
        return fields[number - 1];
    }
    std::string_view field_text(int number) const override {
        return number <= static_cast<int>(values.size()) ? std::string_view(values[number - 1])
                                                         : std::string_view();
    }
    std::uint16_t record_number() const override { return current_record; }
    std::uint16_t record_count() const override { return records; }
    std::uint16_t record_size() const override { return size; }
    std::string_view database_name() const override { return name; }
    bool deleted() const override { return is_deleted; }
    ClockReading now() const override { return clock; }
    char date_separator() const override { return separator; }
};

}  // namespace qb::expr
