// Loaded into the real program by the end-to-end tests (LD_PRELOAD): memory
// runs out for every aligned allocation of 1 MiB or more (the line table's
// larger pieces), so that a file of many lines makes the program meet the
// end of its memory early, as a machine short of memory would. Smaller
// ones go to the allocator the program would have used.
#include <dlfcn.h>

#include <cstddef>
#include <new>

namespace {

constexpr std::size_t kLargest = (1u << 20) - 1;

using AlignedNew = void* (*)(std::size_t, std::align_val_t);

}  // namespace

void* operator new(std::size_t size, std::align_val_t alignment) {
    static const auto next = reinterpret_cast<AlignedNew>(dlsym(RTLD_NEXT, "_ZnwmSt11align_val_t"));
    if (size > kLargest || next == nullptr) throw std::bad_alloc();
    return next(size, alignment);
}
