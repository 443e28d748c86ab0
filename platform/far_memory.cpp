// First-fit allocator over the paragraphs of the machine block's far heap.  Segment s addresses
// paragraph s - 1, so segment 0 is never handed out.  All bookkeeping lives in the block itself,
// so allocations made by one program stay valid in the next.
#include "platform/far_memory.h"

#include <algorithm>
#include <cstring>

#include "platform/machine_layout.h"

namespace qb::platform {
namespace {

constexpr std::size_t kParagraph = 16;

detail::FarHeap& heap() {
    return detail::layout().far;
}

// Saturates above the heap's size, so a huge request fails instead of wrapping to a tiny block.
std::size_t paragraphs_for(std::size_t bytes) {
    // Checked before rounding, because adding 15 to a size near the top of std::size_t would wrap.
    if (bytes > kFarParagraphs * kParagraph) return kFarParagraphs + 1;
    // Rounds up: 16 bytes take 1 paragraph, 17 bytes take (17 + 15) / 16 = 2. Zero bytes still
    // take 1, because a length of 0 in block_length means that no block starts there.
    std::size_t count = (bytes + kParagraph - 1) / kParagraph;
    return count == 0 ? 1 : count;
}

// Paragraph index of an allocated block's start, or -1.
long block_start(Segment segment) {
    // Keeps the table index below in range. A segment that points into the middle of a block also
    // gives -1, as only a block's first paragraph has a length.
    if (segment == 0 || segment > kFarParagraphs) return -1;
    long start = segment - 1;
    return heap().block_length[start] == 0 ? -1 : start;
}

// Free paragraphs from `start` on, counted up to `enough` (a session's first allocations meet
// one free run as long as the heap: counting it whole each time was most of their cost).
std::size_t free_run_at(std::size_t start, std::size_t enough = kFarParagraphs) {
    std::size_t limit = std::min(kFarParagraphs - start, enough);
    const std::uint8_t* from = heap().in_use + start;
    const void* used = std::memchr(from, 1, limit);
    return used == nullptr
               ? limit
               : static_cast<std::size_t>(static_cast<const std::uint8_t*>(used) - from);
}

void mark(std::size_t start, std::size_t count, std::uint8_t used) {
    std::memset(heap().in_use + start, used, count);
}

bool range_ok(Segment segment, std::size_t offset, std::size_t length) {
    // The size is 0 for an unallocated segment, so even an empty range fails there. Subtracting
    // after the offset check avoids the overflow that offset + length could have. In a 32-byte
    // block, offset 30 allows length 2 but not 3.
    std::size_t size = far_block_bytes(segment);
    return size != 0 && offset <= size && length <= size - offset;
}

}  // namespace

Segment far_allocate(std::size_t bytes) {
    std::size_t wanted = paragraphs_for(bytes);
    if (wanted > kFarParagraphs) return 0;
    for (std::size_t p = 0; p < kFarParagraphs;) {
        // Each step of the walk lands just past a block or a free run, so a used p is a block's
        // start and the whole block is skipped at once.
        if (heap().in_use[p]) {
            p += heap().block_length[p] ? heap().block_length[p] : 1;
            continue;
        }
        std::size_t run = free_run_at(p, wanted);
        if (run >= wanted) {
            // Both tables must change together: in_use keeps later searches out of the block, and
            // block_length makes its segment valid. The paragraphs are cleared because far_free
            // leaves old contents in place.
            mark(p, wanted, 1);
            heap().block_length[p] = static_cast<std::uint16_t>(wanted);
            std::memset(heap().paragraphs + p * kParagraph, 0, wanted * kParagraph);
            return static_cast<Segment>(p + 1);
        }
        // The run ended at a used paragraph or the heap's end before reaching `wanted`, so no
        // later start inside it can fit either.
        p += run;
    }
    return 0;
}

void far_free(Segment segment) {
    long start = block_start(segment);
    if (start < 0) return;
    // The length is read before it is zeroed, since it tells how many paragraphs to release.
    // Freeing the same segment again straight away then does nothing.
    mark(start, heap().block_length[start], 0);
    heap().block_length[start] = 0;
}

bool far_resize(Segment segment, std::size_t bytes) {
    long start = block_start(segment);
    if (start < 0) return false;
    std::size_t have = heap().block_length[start];
    std::size_t wanted = paragraphs_for(bytes);
    if (wanted < have) {
        mark(start + wanted, have - wanted, 0);
    } else if (wanted > have) {
        std::size_t after = start + have;
        // The bounds test comes first, so the free run is never looked up past the table; it also
        // refuses a saturated count. A block at 10 growing from 4 to 6 paragraphs needs 14 and 15
        // free.
        if (after + (wanted - have) > kFarParagraphs || free_run_at(after) < wanted - have)
            return false;
        mark(after, wanted - have, 1);
        std::memset(heap().paragraphs + after * kParagraph, 0, (wanted - have) * kParagraph);
    }
    heap().block_length[start] = static_cast<std::uint16_t>(wanted);
    return true;
}

std::uint16_t far_largest_free() {
    std::size_t best = 0;
    for (std::size_t p = 0; p < kFarParagraphs;) {
        if (heap().in_use[p]) {
            ++p;
            continue;
        }
        std::size_t run = free_run_at(p);
        if (run > best) best = run;
        p += run;
    }
    return static_cast<std::uint16_t>(best > 0xFFFF ? 0xFFFF : best);
}

std::size_t far_block_bytes(Segment segment) {
    long start = block_start(segment);
    return start < 0 ? 0 : std::size_t{heap().block_length[start]} * kParagraph;
}

std::uint8_t* far_pointer(Segment segment) {
    long start = block_start(segment);
    return start < 0 ? nullptr : heap().paragraphs + start * kParagraph;
}

FarBlock far_block(Segment segment) {
    const long start = block_start(segment);
    if (start < 0) return {};
    detail::FarHeap& far = heap();
    return {far.paragraphs + start * kParagraph, std::size_t{far.block_length[start]} * kParagraph};
}

bool far_copy_to(Segment segment, std::size_t offset, std::string_view bytes) {
    if (!range_ok(segment, offset, bytes.size())) return false;
    std::memcpy(far_pointer(segment) + offset, bytes.data(), bytes.size());
    return true;
}

bool far_copy_from(Segment segment, std::size_t offset, std::size_t length, std::string* out) {
    if (!range_ok(segment, offset, length)) return false;
    out->assign(reinterpret_cast<const char*>(far_pointer(segment) + offset), length);
    return true;
}

bool far_copy_padded(Segment segment, std::size_t offset, std::string_view bytes, std::size_t total,
                     std::uint8_t fill) {
    // Checking the whole `total` first means nothing is written on failure, and that the fill
    // length cannot wrap: 3 bytes with a total of 8 get 5 fill bytes.
    if (bytes.size() > total || !range_ok(segment, offset, total)) return false;
    std::uint8_t* target = far_pointer(segment) + offset;
    std::memcpy(target, bytes.data(), bytes.size());
    std::memset(target + bytes.size(), fill, total - bytes.size());
    return true;
}

bool far_copy_double(Segment segment, std::size_t offset, double value) {
    if (!range_ok(segment, offset, sizeof value)) return false;
    std::memcpy(far_pointer(segment) + offset, &value, sizeof value);
    return true;
}

bool far_copy_far(Segment source, std::size_t source_offset, Segment target,
                  std::size_t target_offset, std::size_t length) {
    if (!range_ok(source, source_offset, length) || !range_ok(target, target_offset, length))
        return false;
    // Source and target may be overlapping ranges of one block, which memmove handles and memcpy
    // does not.
    std::memmove(far_pointer(target) + target_offset, far_pointer(source) + source_offset, length);
    return true;
}

}  // namespace qb::platform
