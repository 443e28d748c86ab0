/*
 * Hands out, resizes and frees far heap segments for the database code. A failed allocation or
 * resize shows a message, waits at the prompt on row 25 and leaves the module, so callers need no
 * failure check.
 */
#include "db/far_buffers.h"

#include "db/status_check.h"
#include "framework/main_menu_return.h"
#include "platform/far_memory.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::db {
namespace {

[[noreturn]] void out_of_far_memory() {
    ui::beep();
    ui::message_line("Not enough memory to allocate buffer space..", ui::MessageKind::error);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::press_enter();
    framework::return_to_main_menu(program_kind() == ProgramKind::main
                                       ? framework::LoadingTitle::main_program
                                       : framework::LoadingTitle::module);
}

}  // namespace

std::uint16_t allocate_far_buffer(std::size_t bytes) {
    const platform::Segment segment = platform::far_allocate(bytes);
    if (segment == 0) out_of_far_memory();
    return segment;
}

// Takes the address of the caller's variable so that a second call with it does nothing; other
// copies of the segment number are not reset.
void free_far_buffer(std::uint16_t* segment) {
    if (*segment != 0) platform::far_free(*segment);
    *segment = 0;
}

void resize_far_buffer(std::uint16_t segment, std::size_t bytes) {
    if (!platform::far_resize(segment, bytes)) out_of_far_memory();
}

}  // namespace qb::db
