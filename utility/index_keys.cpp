/*
 * Computes index keys from data file records, and builds or checks whole indexes with them.
 * compile_key turns the expression text into code, a key type and a fixed key length; a KeyReader
 * then gives the key of one record at a time in that form. build_index collects the keys of the
 * whole file before it writes, while check_index_file takes the expression from the index itself
 * and compares the stored keys with freshly computed ones. A KeyReader holds references to the
 * data file and the key expression, so both must outlive it.
 */
#include "utility/index_keys.h"

#include "engine/detail_codes.h"
#include "engine/ndx_bulk.h"
#include "engine/ndx_format.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/formula_errors.h"
#include "records/cp437_text.h"
#include "utility/database_files.h"

namespace qb::utility {

using engine::Code;
using engine::Status;

namespace {

std::string blank_of(const FieldDef& f) {
    return std::string(f.width, ' ');
}

// The key of an evaluated result in key form; false when the type cannot be a key.
bool key_form(const expr::EvalResult& result, std::uint16_t key_length, std::string* key) {
    switch (result.type) {
        case 'C':
            *key = result.text.substr(0, key_length);
            // Pads a short text with blanks, so that every character key has the full length: "AB"
            // with a length of 4 becomes "AB" and two blanks.
            key->resize(key_length, ' ');
            return true;
        case 'L':
            *key = result.number != 0 ? "T" : "F";
            key->resize(key_length, ' ');
            return true;
        case 'N':
        case 'D':
            *key = engine::numeric_key(result.number);
            return true;
        default:
            return false;
    }
}

}  // namespace

// *out is written only on success; after an error the caller's old value is still there. Raising
// the text to capitals also lets KeyReader compare it with field names.
std::string compile_key(std::string_view text, const std::vector<FieldDef>& fields,
                        KeyExpression* out) {
    KeyExpression key;
    key.text = qb::upper(qb::trimmed(text));
    if (key.text.empty()) return "Enter a key expression";
    if (key.text.size() > engine::kMaxExpressionLength)
        return "A key expression is at most 100 characters";
    const expr::CompiledFormula compiled = expr::compile_formula(key.text, fields);
    if (compiled.error != 0)
        return std::string(qb::trimmed(expr::compile_error_message(compiled.error)));
    key.code = compiled.code;
    switch (compiled.type) {
        case 'N':
            key.type = engine::KeyType::numeric;
            break;
        case 'D':
            key.type = engine::KeyType::date;
            break;
        case 'C':
        case 'L':
            key.type = engine::KeyType::character;
            break;
        default:
            return "A memo field cannot be an index key";
    }
    if (key.type == engine::KeyType::character) {
        // The length of the key: the result's length on a record of blanks, as fields are
        // always their full width.
        std::vector<std::string> values;
        // One blank value for each field, in field order, since the values are matched to the
        // fields by position.
        for (const FieldDef& f : fields) values.push_back(blank_of(f));
        expr::TableEnvironment env;
        env.fields = fields;
        env.values = values;
        const expr::EvalResult r = expr::evaluate_formula(key.code, env);
        if (r.error != 0) return std::string(qb::trimmed(expr::eval_error_message(r.error)));
        const std::size_t length = r.type == 'L' ? 1 : r.text.size();
        // The keys of one index share a fixed length, so a result that is empty on the blank
        // record gives no usable length.
        if (length == 0) return "The key expression gives an empty text";
        if (length > engine::kMaxKeyLength) return "The key is longer than 100 characters";
        key.key_length = static_cast<std::uint16_t>(length);
    } else {
        // The expression is not evaluated here, so an evaluation error in a numeric or date key
        // first shows up in key_of.
        key.key_length = engine::kNumericKeyLength;
    }
    *out = std::move(key);
    return {};
}

KeyReader::KeyReader(engine::DbfFile& dbf, const KeyExpression& key)
    : dbf_(dbf), key_(key), fields_(field_defs(dbf.fields())), image_(dbf.image_length()) {
    values_.resize(fields_.size());
    // Finds out whether the whole expression is just the name of a character field. CITY, 20 wide
    // with a key length of 20, takes the short way in key_of; CITY+STATE matches no name and
    // leaves plain_field_ at -1.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].type == 'C' && fields_[i].name.view() == key.text &&
            fields_[i].width == key.key_length)
            plain_field_ = static_cast<int>(i);
}

// Deleted records get a key like the others, and *deleted is set even when the evaluation then
// fails. Each call overwrites image_ and values_, so one reader must not be used from two threads
// at once.
Status KeyReader::key_of(std::uint32_t record, std::string* key, bool* deleted) {
    bool is_deleted = false;
    if (Status s = dbf_.read_record(record, image_, &is_deleted); !s.ok()) return s;
    if (deleted != nullptr) *deleted = is_deleted;
    const auto& fields = dbf_.fields();
    if (plain_field_ >= 0) {
        // The key is one character field as it stands: its bytes, without the evaluator.
        const engine::DbfField& f = fields[static_cast<std::size_t>(plain_field_)];
        key->assign(reinterpret_cast<const char*>(image_.data()) + f.offset, f.width);
        key->resize(key_.key_length, ' ');
        return Status::success();
    }
    // The values keep the full field width, blanks included, as the blank record in compile_key
    // did; the key length measured there depends on it.
    for (std::size_t i = 0; i < fields.size(); ++i)
        values_[i].assign(reinterpret_cast<const char*>(image_.data()) + fields[i].offset,
                          fields[i].width);
    expr::TableEnvironment env;
    env.fields = fields_;
    env.values = values_;
    env.current_record = static_cast<std::uint16_t>(record);
    env.records = static_cast<std::uint16_t>(dbf_.record_count());
    env.is_deleted = is_deleted;
    const expr::EvalResult r = expr::evaluate_formula(key_.code, env);
    if (r.error != 0)
        return Status::error(Code::invalid, engine::kDetailBadFieldDefinition,
                             "record " + std::to_string(record) + ": " +
                                 std::string(qb::trimmed(expr::eval_error_message(r.error))));
    if (!key_form(r, key_.key_length, key))
        return Status::error(Code::invalid, engine::kDetailBadFieldDefinition,
                             "record " + std::to_string(record) + ": the key is not C, N or D");
    return Status::success();
}

Status build_index(engine::DbfFile& dbf, const KeyExpression& key, bool unique, engine::File& file,
                   const std::function<void(std::uint32_t)>& progress) {
    // The index file is not touched until every key is computed, so a record that fails leaves it
    // as it was. The entries of all records, deleted ones included, are held in memory meanwhile.
    KeyReader reader(dbf, key);
    std::vector<engine::NdxBuildEntry> entries;
    entries.reserve(dbf.record_count());
    for (std::uint32_t r = 1; r <= dbf.record_count(); ++r) {
        engine::NdxBuildEntry e;
        if (Status s = reader.key_of(r, &e.key); !s.ok()) return s;
        e.record = r;
        entries.push_back(std::move(e));
        // Reports full steps only: with 2500 records the calls are for 1024 and 2048, and none
        // marks the end.
        if (progress && r % 1024 == 0) progress(r);
    }
    // The entries go over in record order, not key order, and duplicate keys are still among them
    // even when unique is set.
    return engine::build_ndx(file, {key.text, key.type, key.key_length, unique},
                             std::move(entries));
}

Status check_index_file(engine::DbfFile& dbf, engine::File& ndx, engine::IndexCheckReport* report) {
    // The header first, for the expression.
    engine::IndexCheckReport header_only;
    // Without a key function this pass cannot compare keys; it is run for the header's expression,
    // key type and key length. If it fails, *report is left alone.
    if (Status s = engine::check_index(ndx, {dbf.record_count(), nullptr}, &header_only); !s.ok())
        return s;
    KeyExpression key;
    const std::string error =
        compile_key(header_only.info.expression, field_defs(dbf.fields()), &key);
    // A bad expression is a finding about the index, not a failure of the check, so it goes into
    // the report and the status is success.
    if (!error.empty()) {
        *report = header_only;
        report->add("key expression " + header_only.info.expression + ": " + error);
        return Status::success();
    }
    // Keys of another type or length could not match the stored ones, so the mismatch is reported
    // once here instead of comparing record by record.
    if (key.key_length != header_only.info.key_length || key.type != header_only.info.type) {
        *report = header_only;
        report->add("the key expression gives keys of another type or length than the index holds");
        return Status::success();
    }
    // The lambda refers to this reader, which lives until the check returns.
    KeyReader reader(dbf, key);
    return engine::check_index(
        ndx,
        {dbf.record_count(),
         [&](std::uint32_t record, std::string* k) { return reader.key_of(record, k); }},
        report);
}

}  // namespace qb::utility
