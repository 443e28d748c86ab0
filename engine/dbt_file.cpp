#include "engine/dbt_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/detail_codes.h"

namespace qb::engine {
namespace {

using dbt::kTextEnd;

// The first `byte` in [from, from + length), or from + length (memchr: every memo of a run
// through the records is scanned twice).
const std::uint8_t* find_byte(const std::uint8_t* from, std::size_t length, std::uint8_t byte) {
    const void* at = std::memchr(from, byte, length);
    return at == nullptr ? from + length : static_cast<const std::uint8_t*>(at);
}

// The first end mark or NUL in [from, from + length), or from + length: one pass where a memo
// ends within its first piece, as nearly every memo does.
const std::uint8_t* find_end_or_nul(const std::uint8_t* from, std::size_t length) {
    const std::uint8_t* at = from;
    const std::uint8_t* const end = from + length;
#if defined(__SSE2__)
    const __m128i mark = _mm_set1_epi8(static_cast<char>(kTextEnd));
    const __m128i zero = _mm_setzero_si128();
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, mark), _mm_cmpeq_epi8(bytes, zero))));
        if (hits != 0) return at + std::countr_zero(hits);
    }
#endif
    for (; at != end; ++at) {
        if (*at == kTextEnd || *at == 0) return at;
    }
    return end;
}

std::uint64_t blocks_for(std::uint64_t bytes) {
    return (bytes + kMemoBlock - 1) / kMemoBlock;
}

}  // namespace

bool parse_memo_reference(std::string_view reference, std::uint32_t* block) {
    // Blanks (or NULs), the digits, blanks: a run through the records parses one per memo.
    const char* at = reference.data();
    const char* const end = at + reference.size();
    // Or-ing 0x20 takes a NUL and a blank, and no other byte, to a blank.
    auto blank = [](char c) { return (static_cast<unsigned char>(c) | 0x20) == ' '; };
    auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    // The leading blanks eight at a time: or-ing 0x20 into every byte and taking 0x20 away again
    // leaves zero bytes where they stand.
    constexpr std::uint64_t kBlanks = 0x2020202020202020;
    while (std::endian::native == std::endian::little && end - at >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        const std::uint64_t others = (word | kBlanks) ^ kBlanks;
        if (others != 0) {
            at += std::countr_zero(others) / 8;  // the first byte is the lowest
            break;
        }
        at += 8;
    }
    while (at != end && blank(*at)) ++at;
    std::uint64_t value = 0;
    // Nineteen digits cannot overflow the sum; the limit is looked at once after them.
    const char* const unchecked = at + std::min<std::ptrdiff_t>(end - at, 19);
    for (; at != unchecked && digit(*at); ++at)
        value = value * 10 + static_cast<unsigned>(*at - '0');
    if (value > UINT32_MAX) return false;
    for (; at != end && digit(*at); ++at) {  // leading zeros beyond nineteen places
        value = value * 10 + static_cast<unsigned>(*at - '0');
        if (value > UINT32_MAX) return false;
    }
    while (at != end && blank(*at)) ++at;
    if (at != end) return false;
    *block = static_cast<std::uint32_t>(value);
    return true;
}

Status DbtFile::open(std::unique_ptr<File> file, bool writable, std::unique_ptr<DbtFile>* out) {
    std::unique_ptr<DbtFile> dbt(new DbtFile());
    dbt->file_ = std::move(file);
    dbt->writable_ = writable;
    Status status = dbt->load_header();
    if (!status.ok()) return status;
    *out = std::move(dbt);
    return status;
}

Status DbtFile::load_header() {
    std::uint64_t size = 0;
    Status status = file_->size(&size);
    if (!status.ok()) return status;
    std::uint8_t head[4];
    std::size_t got = 0;
    status = file_->read_at(dbt::kOffNextFree, head, sizeof head, &got);
    if (!status.ok()) return status;
    if (got < sizeof head) {
        return Status::error(Code::not_this_kind, kDetailNotMemoFile, "not a memo file");
    }
    // New texts go after the last block really in the file, whatever the header's next free
    // block says (every write rewrites it): a damaged value past the end must not make a write
    // land gigabytes beyond it, and one inside the file must not make a write overwrite texts.
    next_free_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(UINT32_MAX, std::max<std::uint64_t>(1, blocks_for(size))));
    return Status::success();
}

Status DbtFile::create(std::unique_ptr<File> file, std::unique_ptr<DbtFile>* out) {
    std::vector<std::uint8_t> block(kMemoBlock, 0);
    put_u32(block, dbt::kOffNextFree, 1);
    block[dbt::kOffVersion] = dbt::kVersion;
    Status status = file->truncate(0);
    if (status.ok()) status = file->write_at(0, block.data(), block.size());
    if (!status.ok()) return status;
    return open(std::move(file), true, out);
}

Status DbtFile::read(std::string_view reference, MutableBytes buffer, std::size_t* length) {
    *length = 0;
    if (buffer.empty()) return Status::error(Code::invalid, kDetailNoMemoBuffer, "no buffer");
    buffer[0] = 0;
    std::uint32_t block = 0;
    if (!block_of(reference, &block)) {
        return Status::error(Code::invalid, kDetailBadMemoReference,
                             "memo reference '" + std::string(reference) + "'");
    }
    if (block == 0) return Status::success();
    const std::uint64_t start = std::uint64_t{block} * kMemoBlock;
    const std::size_t capacity = buffer.size() - 1;
    // Read straight into the buffer until the end mark, a short piece first and then a block at a
    // time: most memos are a line or two.  One byte more than fits tells a memo that fills the
    // buffer from one that is too long.
    std::size_t got = 0;
    std::size_t n = capacity + 1;  // stays so when no end mark is found within the buffer
    while (got < capacity + 1) {
        const std::size_t want =
            std::min(got == 0 ? kMemoBlock / 4 : kMemoBlock, capacity + 1 - got);
        std::size_t chunk = 0;
        // A mapped file gives the piece without a status: a run reads a memo for each record.
        if (file_->copy_in_memory(start + got, buffer.data() + got, want)) {
            chunk = want;
        } else if (Status status = file_->read_at(start + got, buffer.data() + got, want, &chunk);
                   !status.ok()) {
            buffer[0] = 0;
            return status;
        }
        if (got == 0 && chunk == 0) {  // nothing there: the block lies beyond the file
            return Status::error(Code::corrupt, kDetailMemoPastFile,
                                 "memo block " + std::to_string(block) + " beyond the memo file",
                                 start);
        }
        const auto* from = buffer.data() + got;
        if (got == 0) {  // most memos end in their first piece, with no NUL before the mark
            const auto* stop = find_end_or_nul(from, chunk);
            if (stop != from + chunk && *stop == kTextEnd) {
                n = static_cast<std::size_t>(stop - from);  // < chunk <= capacity + 1
                buffer[n] = 0;
                *length = n;
                return Status::success();
            }
        }
        const auto* end = find_byte(from, chunk, kTextEnd);
        got += chunk;
        if (end != from + chunk) {
            n = static_cast<std::size_t>(end - buffer.data());
            break;
        }
        if (chunk < want) {  // the file stops short of an end mark
            n = got;
            break;
        }
    }
    Status result = Status::success();
    if (n > capacity) {
        n = capacity;
        result = Status::error(Code::no_space, kDetailMemoTooLong,
                               "memo longer than the memo buffer; cut", start);
    }
    // A NUL inside the text would end it early in the buffer: that is where it ends for us too.
    n = static_cast<std::size_t>(find_byte(buffer.data(), n, 0) - buffer.data());
    buffer[n] = 0;
    *length = n;
    return result;
}

bool DbtFile::block_of(std::string_view reference, std::uint32_t* block) const {
    if (reference.size() == kMemoReferenceLength) {
        std::uint64_t head = 0;
        std::uint16_t tail = 0;
        std::memcpy(&head, reference.data(), sizeof head);
        std::memcpy(&tail, reference.data() + sizeof head, sizeof tail);
        for (const Parsed& parsed : parsed_) {
            if (parsed.block != 0 && parsed.head == head && parsed.tail == tail) {
                *block = parsed.block;
                return true;
            }
        }
    }
    return parse_memo_reference(reference, block);
}

void DbtFile::prefetch(std::string_view reference) {
    std::uint32_t block = 0;
    if (!parse_memo_reference(reference, &block) || block == 0) return;
    file_->prefetch(std::uint64_t{block} * kMemoBlock, kMemoBlock / 4);
    if (reference.size() != kMemoReferenceLength) return;
    newest_parsed_ ^= 1;
    Parsed& parsed = parsed_[newest_parsed_];
    std::memcpy(&parsed.head, reference.data(), sizeof parsed.head);
    std::memcpy(&parsed.tail, reference.data() + sizeof parsed.head, sizeof parsed.tail);
    parsed.block = block;
}

Status DbtFile::write(Bytes text, std::string* reference) {
    if (!writable_) {
        return Status::error(Code::invalid, kDetailReadOnly, "the memo file is open read-only");
    }
    std::size_t n = static_cast<std::size_t>(std::find(text.begin(), text.end(), 0) - text.begin());
    if (std::find(text.begin(), text.begin() + n, kTextEnd) != text.begin() + n) {
        return Status::error(Code::invalid, kDetailMemoTextHasEof,
                             "memo text contains the end-of-text byte 0x1A");
    }
    if (n == 0) {
        *reference = std::string(kMemoReferenceLength, ' ');
        return Status::success();
    }
    std::uint64_t blocks = blocks_for(n + 2);
    std::vector<std::uint8_t> bytes(blocks * kMemoBlock, 0);
    std::memcpy(bytes.data(), text.data(), n);
    bytes[n] = kTextEnd;
    bytes[n + 1] = kTextEnd;
    std::uint32_t block = next_free_;
    if (std::uint64_t{block} + blocks > UINT32_MAX) {
        return Status::error(Code::no_space, kDetailMemoFileFull, "memo file full");
    }
    Status status = file_->write_at(std::uint64_t{block} * kMemoBlock, bytes.data(), bytes.size());
    if (!status.ok()) return status;
    std::uint8_t head[4];
    put_u32(MutableBytes(head, 4), dbt::kOffNextFree, static_cast<std::uint32_t>(block + blocks));
    status = file_->write_at(dbt::kOffNextFree, head, sizeof head);
    if (!status.ok()) return status;
    next_free_ = static_cast<std::uint32_t>(block + blocks);
    std::string number = std::to_string(block);
    *reference = std::string(kMemoReferenceLength - number.size(), ' ') + number;
    return Status::success();
}

}  // namespace qb::engine
