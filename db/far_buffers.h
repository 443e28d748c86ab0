// Far buffers of the open database.  An allocation that fails ends the module the way the
// system always does: "Not enough memory to allocate buffer space.." on row 24 and a return to
// the main menu.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb::db {

// Allocates `bytes` (rounded up to paragraphs); never returns 0: a failure does not return.
std::uint16_t allocate_far_buffer(std::size_t bytes);
// Frees *segment when it is allocated and sets it to 0.
void free_far_buffer(std::uint16_t* segment);
// Shrinks or grows in place; a failure is reported like an allocation failure.
void resize_far_buffer(std::uint16_t segment, std::size_t bytes);

}  // namespace qb::db
