#include "engine/mapped_reads.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace qb::engine {
namespace {

// Files smaller than this are read with pread: a mapping costs more than it saves.
constexpr std::uint64_t kSmallestMapped = 64 * 1024;

struct sigaction g_handler_before {};

#if defined(__x86_64__) && defined(__linux__)
// A copy whose faulting load the handler turns into a return of false: no jump buffer is set up
// for each of the two or more copies a run through the records makes per record.  Short copies
// go thirty-two bytes at a time (the last sixteen overlapping), long ones as one string move.
extern "C" {
bool qb_copy_or_fault(void* out, const void* from, std::size_t length);
extern const char qb_copy_or_fault_failed[];
}
asm(R"(
    .pushsection .text
    .p2align 4
    # Global, hidden: a link-time optimised build may put this apart from the code calling it.
    .globl qb_copy_or_fault
    .hidden qb_copy_or_fault
    .globl qb_copy_or_fault_failed
    .hidden qb_copy_or_fault_failed
    .type qb_copy_or_fault, @function
qb_copy_or_fault:
    cmpq $512, %rdx
    jae 4f
    cmpq $16, %rdx
    jb 2f
    leaq -16(%rsi,%rdx), %r8
    leaq -16(%rdi,%rdx), %r9
1:  cmpq $32, %rdx
    jbe 5f
    movdqu (%rsi), %xmm0
    movdqu 16(%rsi), %xmm1
    movdqu %xmm0, (%rdi)
    movdqu %xmm1, 16(%rdi)
    addq $32, %rsi
    addq $32, %rdi
    subq $32, %rdx
    jmp 1b
5:  cmpq $16, %rdx
    jbe 6f
    movdqu (%rsi), %xmm0
    movdqu %xmm0, (%rdi)
6:  movdqu (%r8), %xmm0
    movdqu %xmm0, (%r9)
    movl $1, %eax
    ret
2:  testq %rdx, %rdx
    je 3f
    movb (%rsi), %al
    movb %al, (%rdi)
    incq %rsi
    incq %rdi
    decq %rdx
    jmp 2b
3:  movl $1, %eax
    ret
4:  movq %rdx, %rcx
    rep movsb
    movl $1, %eax
    ret
qb_copy_or_fault_failed:
    xorl %eax, %eax
    ret
    .size qb_copy_or_fault, .-qb_copy_or_fault
    .popsection
)");

bool resumed_copy(void* context) {
    auto* machine = static_cast<ucontext_t*>(context);
    greg_t& at = machine->uc_mcontext.gregs[REG_RIP];
    const auto first = reinterpret_cast<greg_t>(&qb_copy_or_fault);
    const auto failed = reinterpret_cast<greg_t>(qb_copy_or_fault_failed);
    if (at < first || at >= failed) return false;
    at = failed;
    return true;
}

bool guarded_copy(void* out, const std::uint8_t* from, std::size_t length) {
    return qb_copy_or_fault(out, from, length);
}
#else
// The copy under way in this thread, where a SIGBUS returns to.
thread_local sigjmp_buf* t_copy_guard = nullptr;

bool resumed_copy(void* /*context*/) {
    sigjmp_buf* guard = t_copy_guard;
    if (guard == nullptr) return false;
    t_copy_guard = nullptr;
    siglongjmp(*guard, 1);
}

// memcpy that reports a SIGBUS instead of dying of it.  No object with a destructor lives here:
// the jump leaves the frame as it is.
bool guarded_copy(void* out, const std::uint8_t* from, std::size_t length) {
    sigjmp_buf here;
    if (sigsetjmp(here, 0) != 0) return false;
    t_copy_guard = &here;
    // The fences keep the compiler from dropping or moving the guard's stores around the copy,
    // which the signal handler needs to see.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(out, from, length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_copy_guard = nullptr;
    return true;
}
#endif

extern "C" void on_bus_error(int signal_number, siginfo_t* info, void* context) {
    if (resumed_copy(context)) return;
    // Not a read of ours: whatever handled the signal before us takes it.  A fault repeats as
    // the faulting instruction runs again; a signal sent by a program is sent again.
    sigaction(signal_number, &g_handler_before, nullptr);
    if (info == nullptr || info->si_code <= 0) raise(signal_number);
}

// Installed when a file is first mapped (and again should someone have replaced it since).
void guard_bus_errors() {
    struct sigaction now {};
    sigaction(SIGBUS, nullptr, &now);
    if ((now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == on_bus_error) return;
    struct sigaction ours {};
    ours.sa_sigaction = on_bus_error;
    ours.sa_flags = SA_SIGINFO | SA_NODEFER;  // NODEFER: nothing stays blocked after the jump
    sigemptyset(&ours.sa_mask);
    sigaction(SIGBUS, &ours, &g_handler_before);
}

}  // namespace

MappedReads::~MappedReads() {
    drop();
}

void MappedReads::drop() {
    if (base_ != nullptr) ::munmap(const_cast<std::uint8_t*>(base_), length_);
    base_ = nullptr;
    length_ = 0;
}

bool MappedReads::map(int descriptor, std::uint64_t needed) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        unusable_ = true;
        return false;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Mapped again only when the file has grown by an eighth: a file that grows a little at a
    // time (appends read back) is read with pread meanwhile.
    if (size < needed || size < kSmallestMapped || size < length_ + length_ / 8) return false;
    drop();
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0);
    if (at == MAP_FAILED) {
        unusable_ = true;
        return false;
    }
    guard_bus_errors();
    base_ = static_cast<const std::uint8_t*>(at);
    length_ = size;
    return true;
}

// Out of line on purpose: inlined, the compiler may take a function that only prefetches for
// one without effects and drop its calls.
void MappedReads::prefetch(std::uint64_t offset, std::size_t length) const {
    constexpr std::size_t kLine = 64;
    if (length == 0 || offset > length_ || length > length_ - offset) return;
    // Every line of the bytes, up to an index page's worth; the last one always.
    const std::uint8_t* const from = base_ + offset;
    for (std::size_t at = 0; at < std::min<std::size_t>(length, 512); at += kLine)
        __builtin_prefetch(from + at);
    __builtin_prefetch(from + length - 1);
}

bool MappedReads::copy(int descriptor, std::uint64_t offset, void* out, std::size_t length) {
    if (length == 0) return true;
    if (unusable_ || descriptor < 0) return false;
    const std::uint64_t end = offset + length;
    if (end < offset) return false;
    if (end > length_) {
        // Past the mapping (or none yet): the file's length is looked at on the first such read
        // and then on every 256th, so that reading a small file costs no more than pread.
        if (misses_++ % 256 != 0 || !map(descriptor, end)) return false;
    }
    if (guarded_copy(out, base_ + offset, length)) return true;
    drop();
    unusable_ = true;
    return false;
}

}  // namespace qb::engine
