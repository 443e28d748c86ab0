/*
 * Copies records from one table structure to another, converting each value and counting what is
 * lost on the way. A CopyPlan names the source field of each new field, and Copier::run reads
 * every record, lets convert build the new image, and appends it to the target. preview_copy runs
 * the same loop without a target, so its counts come from the very conversions a copy would make.
 * Memo texts travel beside the record image and are written just before it, because the image must
 * hold their references.
 */
#include "utility/record_copy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/detail_codes.h"
#include "records/cp437_text.h"
#include "utility/database_files.h"

namespace qb::utility {

using engine::Code;
using engine::Status;

namespace {

// Trailing NULs go as well as blanks, so a field filled with either counts as empty. Tabs are
// kept.
std::string_view trim_view(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// Blanks at either end are taken off before measuring, so losing them is no cut: "  AB" fits a
// width of 2. *cut is only ever set here, and the caller must clear it first.
std::string fit(std::string_view text, std::size_t width, bool* cut) {
    text = trim_view(text);
    if (text.size() > width) {
        *cut = true;
        text = text.substr(0, width);
    }
    std::string out(text);
    out.resize(width, ' ');
    return out;
}

// The whole text must be a number: "12.5 " gives 12.5 and "12A" is refused. Infinities, NaN and
// overflowing values such as 1e999 are refused too. strtod needs a terminated string, hence the
// copy.
bool parse_number(std::string_view text, double* value) {
    std::string s(trim_view(text));
    if (s.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(*value);
}

// A number right-justified in width with `decimals` places, rounded half away from zero as every
// saved record is; false when it does not fit.
bool number_text(double value, int width, int decimals, std::string* out) {
    const double scale = std::pow(10.0, decimals);
    // Rounding is done before printing, because common C libraries print exact ties to the even
    // digit: 2.5 with no decimals becomes 3 here, where printing alone would give 2.
    const double rounded = std::round(value * scale) / scale;
    // The largest double has 309 digits before the point. With a sign, the point, the 17 decimals
    // a width of 19 allows and the terminator, that makes 329 bytes.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    std::string s = buffer;
    // A small negative value can round to zero and keep its sign: -0.04 with one decimal prints as
    // "-0.0" and becomes "0.0". A result like "-0.3" starts the same way but keeps its minus.
    if (s == "-0" || s.starts_with("-0.")) {
        bool all_zero = s.find_first_not_of("-0.") == std::string::npos;
        if (all_zero) s.erase(0, 1);
    }
    // A number too wide is refused and never shortened, as dropping digits would change its value:
    // 1234.5 with 2 decimals needs 7 places.
    if (static_cast<int>(s.size()) > width) return false;
    *out = std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
    return true;
}

bool all_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// YYYYMMDD from YYYYMMDD or MM/DD/YYYY (any one separator).
bool date_value(std::string_view text, std::string* out) {
    // 12/31/1999 and 12-31-1999 both give 19991231. The two separators must be equal and not
    // digits, and a two-digit year is refused.
    text = trim_view(text);
    if (text.size() == 8 && all_digits(text)) {
        *out = std::string(text);
    } else if (text.size() == 10 && all_digits(text.substr(0, 2)) &&
               all_digits(text.substr(3, 2)) && all_digits(text.substr(6, 4)) &&
               text[2] == text[5] && !all_digits(text.substr(2, 1))) {
        *out = std::string(text.substr(6, 4)) + std::string(text.substr(0, 2)) +
               std::string(text.substr(3, 2));
    } else {
        return false;
    }
    // *out is already filled when this test fails, so a caller must go by the result and not by
    // the text.
    const int month = std::atoi(out->substr(4, 2).c_str());
    const int day = std::atoi(out->substr(6, 2).c_str());
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool is_blank(std::string_view text) {
    return trim_view(text).empty();
}

}  // namespace

CopyPlan plan_by_name(const std::vector<FieldDef>& old_fields,
                      const std::vector<FieldDef>& fields) {
    // source runs parallel to fields and holds 1-based positions in the old table, with 0 for a
    // new field. A renamed field matches nothing, so it starts blank and its old values count as
    // dropped.
    CopyPlan plan;
    plan.fields = fields;
    for (const FieldDef& f : fields) {
        int source = 0;
        for (std::size_t i = 0; i < old_fields.size(); ++i)
            if (old_fields[i].name.view() == f.name.view()) source = static_cast<int>(i + 1);
        plan.source.push_back(source);
    }
    return plan;
}

std::vector<std::string> CopyPreview::lines() const {
    std::vector<std::string> out;
    for (const FieldLoss& l : losses) {
        std::string line = l.field + ":";
        if (l.cut > 0) line += " " + std::to_string(l.cut) + " value(s) cut";
        if (l.failed > 0) {
            line += " " + std::to_string(l.failed) + " value(s) cannot be converted (record";
            for (std::uint32_t r : l.records) line += " " + std::to_string(r);
            // Only the first failing records are listed while the count covers all of them, so the
            // dots show that the list is incomplete.
            if (l.failed > l.records.size()) line += " ...";
            line += ")";
        }
        if (l.dropped > 0)
            line += " " + std::to_string(l.dropped) + " value(s) lost with the field";
        out.push_back(line);
    }
    return out;
}

std::string convert_value(const FieldDef& from, std::string_view text, const FieldDef& to,
                          bool* cut, bool* failed) {
    *cut = false;
    *failed = false;
    const std::size_t width = to.width;
    // A blank value stays blank in any type and is neither cut nor failed. It also ensures that
    // the trimmed text below has a first character.
    if (is_blank(text)) return std::string(width, ' ');
    switch (to.type) {
        case 'C':
        case 'M': {
            // Dates are stored as YYYYMMDD but written as MM/DD/YYYY in text, which takes 10
            // places: 19991231 in a width of 8 becomes "12/31/19" and counts as cut.
            if (from.type == 'D') {
                std::string d(trim_view(text));
                if (d.size() == 8)
                    text = d = d.substr(4, 2) + "/" + d.substr(6, 2) + "/" + d.substr(0, 4);
                return fit(d, width, cut);
            }
            return fit(text, width, cut);
        }
        case 'N': {
            double value = 0;
            if ((from.type != 'N' && from.type != 'C') || !parse_number(text, &value)) {
                *failed = true;
                return std::string(width, ' ');
            }
            std::string out;
            if (!number_text(value, to.width, to.decimals, &out)) {
                *failed = true;
                return std::string(width, ' ');
            }
            double back = 0;
            // Reads the written text back to see whether rounding changed the value: 2.75 with one
            // decimal is stored as 2.8 and counts as cut, while 2.50 stored as 2.5 does not.
            if (parse_number(out, &back) && back != value) *cut = true;
            return out;
        }
        case 'D': {
            std::string out;
            if ((from.type != 'D' && from.type != 'C') || !date_value(text, &out)) {
                *failed = true;
                return std::string(width, ' ');
            }
            return out;
        }
        case 'L': {
            // Only a single letter is taken, in either case: "y" gives T, but "YES" fails.
            const char c = qb::upper(trim_view(text)[0]);
            const bool one = trim_view(text).size() == 1;
            if ((from.type == 'L' || from.type == 'C') && one && (c == 'T' || c == 'Y')) return "T";
            if ((from.type == 'L' || from.type == 'C') && one && (c == 'F' || c == 'N')) return "F";
            // In an old logical field "?" means no value, so it becomes a blank without a loss; in
            // a character field it fails.
            if (from.type == 'L' && one && c == '?') return " ";
            *failed = true;
            return " ";
        }
        default:
            *failed = true;
            return std::string(width, ' ');
    }
}

namespace {

// Reads one memo whole, however long.
Status read_memo(engine::DbtFile& dbt, std::string_view reference, std::string* text,
                 std::vector<std::uint8_t>* buffer) {
    if (buffer->size() < 65536) buffer->resize(65536);
    for (;;) {
        std::size_t length = 0;
        Status s = dbt.read(reference, *buffer, &length);
        // A memo too long for the buffer comes back with an ok status and this detail, so the
        // detail has to be tested before the text is taken. The buffer grows fourfold, from 64 KB
        // to 256 KB and on, and keeps its size for the next memo.
        if (s.ok() && s.detail == engine::kDetailMemoTooLong && buffer->size() < (64u << 20)) {
            buffer->resize(buffer->size() * 4);
            continue;
        }
        if (!s.ok()) return s;
        text->assign(reinterpret_cast<const char*>(buffer->data()), length);
        return Status::success();
    }
}

// Holds the state of one run. The members are initialised in the order they are declared, and
// later ones take their sizes from from, plan and old_fields, so those must stay ahead of them.
// loss_by_field runs parallel to the plan's fields, dropped and kept to the old ones. The plan,
// the options and the files are only referred to and must outlive the run.
struct Copier {
    engine::DbfFile& from;
    engine::DbtFile* from_memo;
    const CopyPlan& plan;
    const CopyOptions& options;
    std::vector<FieldDef> old_fields = field_defs(from.fields());
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(from.image_length());
    std::vector<std::uint8_t> memo_buffer;
    CopyPreview preview;
    std::vector<FieldLoss> loss_by_field = std::vector<FieldLoss>(plan.fields.size());
    std::vector<FieldLoss> dropped = std::vector<FieldLoss>(old_fields.size());
    std::vector<bool> kept = std::vector<bool>(old_fields.size());

    Copier(engine::DbfFile& f, engine::DbtFile* fm, const CopyPlan& p, const CopyOptions& o)
        : from(f), from_memo(fm), plan(p), options(o) {
        for (int s : plan.source)
            if (s > 0) kept[static_cast<std::size_t>(s - 1)] = true;
    }

    // field is 1-based, as in the plan. The view points into image and changes with the next
    // record read.
    std::string_view old_text(int field) const {
        const engine::DbfField& f = from.fields()[static_cast<std::size_t>(field - 1)];
        return {reinterpret_cast<const char*>(image.data()) + f.offset, f.width};
    }

    // The record's new image (memo texts in `memos`, to be written by the caller).
    Status convert(std::uint32_t record, std::string* out, std::vector<std::string>* memos) {
        out->clear();
        // One slot for each new field, emptied for each record so that no memo carries over from
        // the one before.
        memos->assign(plan.fields.size(), std::string());
        for (std::size_t i = 0; i < plan.fields.size(); ++i) {
            const FieldDef& to = plan.fields[i];
            const int source = plan.source[i];
            if (source <= 0) {
                out->append(to.width, ' ');
                continue;
            }
            const FieldDef& old = old_fields[static_cast<std::size_t>(source - 1)];
            std::string text(old_text(source));
            if (old.type == 'M') {
                std::string memo;
                // A blank reference means that the record has no memo. In that case, or with no
                // memo file given, the text is empty.
                if (from_memo != nullptr && !is_blank(text)) {
                    if (Status s = read_memo(*from_memo, text, &memo, &memo_buffer); !s.ok()) {
                        s.message = "record " + std::to_string(record) + ": " + s.message;
                        return s;
                    }
                }
                text = memo;
            }
            bool cut = false, failed = false;
            // The image gets blanks where the reference belongs, and run puts it in after writing
            // the memo. That keeps convert free of output, so a preview can use it.
            if (to.type == 'M') {
                if (old.type == 'M') {
                    (*memos)[i] = text;  // byte for byte
                } else {
                    (*memos)[i] = std::string(trim_view(text));
                }
                if (!(*memos)[i].empty()) ++preview.memos;
                out->append(to.width, ' ');
                continue;
            }
            // A memo can become a memo or a character field; for any other type a memo with text
            // counts as failed and leaves the field blank.
            if (old.type == 'M' && to.type != 'C') {
                failed = !is_blank(text);
                out->append(to.width, ' ');
            } else {
                out->append(convert_value(old, text, to, &cut, &failed));
            }
            FieldLoss& loss = loss_by_field[i];
            if (cut) ++loss.cut;
            if (failed) {
                ++loss.failed;
                // Listing stops at kMaxListed, which keeps the memory bounded, while failed goes
                // on counting.
                if (loss.records.size() < FieldLoss::kMaxListed) loss.records.push_back(record);
            }
        }
        // Counts the values of old fields that no new field takes up. For a memo field the
        // reference alone decides; its text is not read.
        for (std::size_t j = 0; j < old_fields.size(); ++j)
            if (!kept[j] && !is_blank(old_text(static_cast<int>(j + 1)))) ++dropped[j].dropped;
        return Status::success();
    }

    Status run(engine::DbfFile* to, engine::DbtFile* to_memo) {
        std::string out;
        std::vector<std::string> memos;
        const std::uint32_t total = from.record_count();
        for (std::uint32_t r = 1; r <= total; ++r) {
            bool deleted = false;
            if (Status s = from.read_record(r, image, &deleted); !s.ok()) return s;
            // Comes before the test for deleted records, so progress follows the records read and
            // not those copied.
            if (options.progress && r % 512 == 0) options.progress(r, total);
            if (deleted && options.skip_deleted) continue;
            ++preview.records;
            if (Status s = convert(r, &out, &memos); !s.ok()) return s;
            // A preview ends here for each record, with everything counted and nothing written.
            if (to == nullptr) continue;
            // The image holds the fields end to end with no deleted mark, so the first one starts
            // at 0 and each field moves the offset on by its width.
            std::size_t offset = 0;
            for (std::size_t i = 0; i < plan.fields.size(); ++i) {
                if (plan.fields[i].type == 'M' && !memos[i].empty()) {
                    if (to_memo == nullptr)
                        return Status::error(Code::invalid, engine::kDetailMemoNotOpen,
                                             "no memo file for the new structure");
                    std::string reference;
                    const qb::Bytes text{reinterpret_cast<const std::uint8_t*>(memos[i].data()),
                                         memos[i].size()};
                    if (Status s = to_memo->write(text, &reference); !s.ok()) return s;
                    // The reference must be exactly as wide as the field, or every later field in
                    // the image would shift.
                    out.replace(offset, plan.fields[i].width, reference);
                }
                offset += plan.fields[i].width;
            }
            std::uint32_t rec = 0;
            const qb::Bytes bytes{reinterpret_cast<const std::uint8_t*>(out.data()), out.size()};
            if (Status s = to->append_record(bytes, &rec); !s.ok()) return s;
            // The mark is not part of the image and is set afterwards, on the number the record
            // got in the target, which need not be r if the target already held records.
            if (deleted) {
                if (Status s = to->set_deleted(rec, true); !s.ok()) return s;
            }
        }
        // The names are filled in only now, and only for fields with a loss: first the new fields
        // in their order, then the old ones that were dropped. A run that fails earlier leaves no
        // losses in the preview.
        for (std::size_t i = 0; i < plan.fields.size(); ++i) {
            FieldLoss& l = loss_by_field[i];
            if (l.cut > 0 || l.failed > 0) {
                l.field = std::string(plan.fields[i].name.view());
                preview.losses.push_back(l);
            }
        }
        for (std::size_t j = 0; j < old_fields.size(); ++j) {
            if (dropped[j].dropped > 0) {
                dropped[j].field = std::string(old_fields[j].name.view());
                preview.losses.push_back(dropped[j]);
            }
        }
        return Status::success();
    }
};

}  // namespace

Status preview_copy(engine::DbfFile& from, engine::DbtFile* from_memo, const CopyPlan& plan,
                    const CopyOptions& options, CopyPreview* out) {
    Copier copier(from, from_memo, plan, options);
    // *out is set only after a full run, so an error leaves the caller's preview unchanged.
    if (Status s = copier.run(nullptr, nullptr); !s.ok()) return s;
    *out = std::move(copier.preview);
    return Status::success();
}

Status copy_records(engine::DbfFile& from, engine::DbtFile* from_memo, engine::DbfFile& to,
                    engine::DbtFile* to_memo, const CopyPlan& plan, const CopyOptions& options) {
    // The counts of this run are discarded; a caller who wants them calls preview_copy first.
    // Nothing is undone on an error, so the records and memos written before it remain in the
    // target.
    Copier copier(from, from_memo, plan, options);
    return copier.run(&to, to_memo);
}

}  // namespace qb::utility
