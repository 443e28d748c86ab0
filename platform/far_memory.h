// Far memory: a heap of 16-byte paragraphs in the machine block, addressed by 16-bit segments.
// Segments stay valid across program changes.  Segment 0 is never handed out and means failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb::platform {

using Segment = std::uint16_t;

// Rounds bytes up to whole paragraphs.  Returns 0 when no free block is large enough.
Segment far_allocate(std::size_t bytes);
void far_free(Segment segment);
// Grows or shrinks a block in place.  Returns false (block unchanged) when it cannot.
bool far_resize(Segment segment, std::size_t bytes);
// Size of the largest free block, in paragraphs.
std::uint16_t far_largest_free();
// Size of an allocated block in bytes (0 for a segment that is not allocated).
std::size_t far_block_bytes(Segment segment);
// The bytes of an allocated block, or nullptr when the segment is not allocated.  Offsets past the
// block are the caller's fault; the copy helpers below check them.
std::uint8_t* far_pointer(Segment segment);
// Both at once (one look-up): the block's bytes and its size; {nullptr, 0} when not allocated.
struct FarBlock {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};
FarBlock far_block(Segment segment);

// Copy helpers; each returns false (and copies nothing) when the range leaves the block.
bool far_copy_to(Segment segment, std::size_t offset, std::string_view bytes);
bool far_copy_from(Segment segment, std::size_t offset, std::size_t length, std::string* out);
bool far_copy_padded(Segment segment, std::size_t offset, std::string_view bytes, std::size_t total,
                     std::uint8_t fill);
bool far_copy_double(Segment segment, std::size_t offset, double value);
bool far_copy_far(Segment source, std::size_t source_offset, Segment target,
                  std::size_t target_offset, std::size_t length);

}  // namespace qb::platform
