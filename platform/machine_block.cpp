/*
 * Sets up the shared memory block for this process and hands out views of its regions. One process
 * creates the block and puts its descriptor number in the environment; later ones read that
 * number, map the same memory and check its header. Both ways end in map_block, which sets the two
 * globals that the accessors rely on, so one of them must succeed before any region is used.
 */
#include "platform/machine_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cassert>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/machine_layout.h"

namespace qb::platform {
namespace {

// The mapped bytes are used as a MachineLayout directly, with no constructor run, and are shared
// between processes, so the type must be plain data.
static_assert(std::is_trivially_copyable_v<detail::MachineLayout>);

detail::MachineLayout* g_block = nullptr;
int g_fd = -1;

bool map_block(int fd, std::string* error) {
    void* address =
        mmap(nullptr, sizeof(detail::MachineLayout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        *error = std::string("no machine block: cannot map it: ") + std::strerror(errno);
        return false;
    }
    // The globals are set only once the mapping worked, so a failed call leaves them as they were.
    g_block = static_cast<detail::MachineLayout*>(address);
    g_fd = fd;
    return true;
}

}  // namespace

bool create_machine_block(std::string* error) {
    // Not close-on-exec: every program of the chain inherits the descriptor.
    int fd = memfd_create("quillbase-machine", 0);
    if (fd < 0 || ftruncate(fd, sizeof(detail::MachineLayout)) != 0) {
        *error = std::string("cannot create the machine block: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    if (!map_block(fd, error)) {
        close(fd);
        return false;
    }
    // ftruncate zero-fills; only the header needs writing.
    std::memcpy(g_block->magic, kMachineMagic, sizeof kMachineMagic);
    g_block->version = kMachineVersion;
    g_block->total_size = sizeof(detail::MachineLayout);
    // The 1 overwrites a value inherited from an outer session, which would name a different
    // descriptor.
    setenv(kMachineFdVariable, std::to_string(fd).c_str(), 1);
    return true;
}

bool attach_machine_block(std::string* error) {
    const char* text = std::getenv(kMachineFdVariable);
    if (text == nullptr || *text == '\0') {
        *error = "no machine block: start QUILLBASE with the quillbase launcher";
        return false;
    }
    int fd = -1;
    const char* end = text + std::strlen(text);
    auto [rest, failure] = std::from_chars(text, end, fd);
    struct stat info {};
    // The whole text must be a number: "12x" stops at the x and is refused, and "-1" parses but
    // fails the sign test.
    if (failure != std::errc() || rest != end || fd < 0 || fstat(fd, &info) != 0) {
        *error = std::string("no machine block: bad descriptor \"") + text + "\"";
        return false;
    }
    // Checked before mapping, because touching a mapped page past the end of a shorter file raises
    // SIGBUS.
    if (static_cast<std::size_t>(info.st_size) != sizeof(detail::MachineLayout)) {
        *error = "no machine block: the block has the wrong size (damaged or another version)";
        return false;
    }
    if (!map_block(fd, error)) return false;
    if (std::memcmp(g_block->magic, kMachineMagic, sizeof kMachineMagic) != 0 ||
        g_block->version != kMachineVersion ||
        g_block->total_size != sizeof(detail::MachineLayout)) {
        // The mapping is already published by map_block, so it is undone and both globals go back
        // to their unset values.
        munmap(g_block, sizeof(detail::MachineLayout));
        g_block = nullptr;
        g_fd = -1;
        *error = "no machine block: its header is damaged or of another version";
        return false;
    }
    return true;
}

namespace detail {
MachineLayout& layout() {
    assert(g_block != nullptr && "the machine block is not created or attached");
    return *g_block;
}
}  // namespace detail

ScreenMemory& screen_memory() {
    return detail::layout().screen;
}
std::span<std::uint8_t, kSessionBytes> session_bytes() {
    return std::span<std::uint8_t, kSessionBytes>(detail::layout().session, kSessionBytes);
}
std::span<std::uint8_t, kResidentBytes> resident_bytes() {
    return std::span<std::uint8_t, kResidentBytes>(detail::layout().resident, kResidentBytes);
}
std::span<std::uint8_t, kKeyScriptBytes> key_script_bytes() {
    return std::span<std::uint8_t, kKeyScriptBytes>(detail::layout().key_script, kKeyScriptBytes);
}
std::span<std::uint8_t> far_heap_bytes() {
    // Covers the whole FarHeap, tables included: 73,728 bytes of bookkeeping, then 393,216 bytes
    // of paragraphs.
    return std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&detail::layout().far),
                                   sizeof detail::layout().far);
}
int machine_block_fd() {
    // Gives -1 while no block is mapped.
    return g_fd;
}
PlatformConfig& platform_config() {
    return detail::layout().config;
}

}  // namespace qb::platform
