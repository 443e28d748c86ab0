/*
 * Splits CSV text into records and puts values back into CSV form. The reader moves at_ through
 * text it does not own, so that text must outlive it, and counts lines on the way. Its first error
 * is final: each later next() returns false. The writing functions keep no state and append to the
 * caller's string.
 */
#include "transfer/csv.h"

#include <cstring>

namespace qb::transfer {

std::string_view csv_error_text(CsvError error) {
    switch (error) {
        case CsvError::none:
            return "";
        case CsvError::unterminated_quote:
            return "a quoted value is not closed";
        case CsvError::text_after_quote:
            return "text follows a closing quote";
        case CsvError::binary:
            return "the file holds NUL bytes: it is not a text file";
    }
    return "";
}

CsvReader::CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {
    // Left in place, the mark would become part of the first field and hide a quote that opens it.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    // The whole text is searched up front, so a NUL in the last record already keeps the first
    // from being read.
    if (std::memchr(text_.data(), 0, text_.size()) != nullptr) error_ = CsvError::binary;
}

bool CsvReader::next(std::vector<std::string>* fields) {
    if (error_ != CsvError::none) return false;
    // Wholly empty lines hold no record.
    while (at_ < text_.size() && (text_[at_] == '\n' || text_[at_] == '\r')) {
        if (text_[at_] == '\n') ++line_;
        ++at_;
    }
    if (at_ >= text_.size()) return false;
    // Taken before the fields are read, because line breaks inside quotes move line_ on.
    record_line_ = line_;
    std::size_t count = 0;
    // Hands out the next string, cleared but with its memory kept. The reference holds only until
    // the next call, which may move the strings.
    auto field = [&]() -> std::string& {
        if (fields->size() <= count) fields->emplace_back();
        std::string& f = (*fields)[count++];
        f.clear();
        return f;
    };
    const char* data = text_.data();
    const std::size_t size = text_.size();
    for (;;) {
        std::string& value = field();
        if (at_ < size && data[at_] == '"') {
            ++at_;
            for (;;) {
                const void* quote = std::memchr(data + at_, '"', size - at_);
                if (quote == nullptr) {
                    error_ = CsvError::unterminated_quote;
                    return false;
                }
                const std::size_t q =
                    static_cast<std::size_t>(static_cast<const char*>(quote) - data);
                for (std::size_t i = at_; i < q; ++i)
                    if (data[i] == '\n') ++line_;
                value.append(data + at_, q - at_);
                at_ = q + 1;
                // A doubled quote stands for one and the field goes on: "a""b" gives a, then a
                // quote, then b, and the last quote closes it.
                if (at_ < size && data[at_] == '"') {
                    value.push_back('"');
                    ++at_;
                    continue;
                }
                break;
            }
            if (at_ < size && data[at_] != separator_ && data[at_] != '\r' && data[at_] != '\n') {
                // *fields is left half filled here and may still hold values of an earlier record.
                error_ = CsvError::text_after_quote;
                return false;
            }
        } else {
            std::size_t end = at_;
            while (end < size && data[end] != separator_ && data[end] != '\n' && data[end] != '\r')
                ++end;
            value.append(data + at_, end - at_);
            at_ = end;
        }
        // A separator always opens another field, so "a," at the end of the text gives two, the
        // second one empty.
        if (at_ < size && data[at_] == separator_) {
            ++at_;
            continue;
        }
        // The line's end: CR LF, LF, or a lone CR.
        if (at_ < size && data[at_] == '\r') ++at_;
        // At the end of the text neither test matches, so a last record without a line break still
        // counts.
        if (at_ < size && data[at_] == '\n') ++at_;
        ++line_;
        break;
    }
    // Cuts off strings left over from a longer record before this one.
    fields->resize(count);
    return true;
}

void append_csv_field(std::string* out, std::string_view value, char separator) {
    // A value that starts with a byte order mark is quoted: at the start of a file the mark would
    // be taken for the file's own.
    bool quote = value.substr(0, 3) == "\xEF\xBB\xBF";
    for (char c : value) {
        if (c == separator || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out->append(value);
        return;
    }
    out->push_back('"');
    for (char c : value) {
        if (c == '"') out->push_back('"');
        out->push_back(c);
    }
    out->push_back('"');
}

}  // namespace qb::transfer

namespace qb::transfer {

void append_csv_record(std::string* out, const std::vector<std::string>& values, char separator) {
    // Two empty values need no such care: they give a lone separator, which reads back as two
    // fields.
    if (values.size() == 1 && values[0].empty()) {
        out->append("\"\"\r\n");
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out->push_back(separator);
        append_csv_field(out, values[i], separator);
    }
    out->append("\r\n");
}

}  // namespace qb::transfer
