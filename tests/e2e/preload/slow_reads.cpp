// Loaded into the real program by the end-to-end tests (LD_PRELOAD): every
// read at an offset takes 20 ms, as on a slow disk, so that long
// work (End on a large file) stays long enough to be seen and cut short.
#include <dlfcn.h>
#include <sys/types.h>
#include <time.h>

namespace {

using Pread = ssize_t (*)(int, void*, size_t, off_t);

ssize_t SlowRead(const char* name, int fd, void* into, size_t count, off_t offset) {
    static Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, name));
    const timespec pause{0, 20000000};
    nanosleep(&pause, nullptr);
    return real(fd, into, count, offset);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* into, size_t count, off_t offset) {
    return SlowRead("pread", fd, into, count, offset);
}
extern "C" ssize_t pread64(int fd, void* into, size_t count, off_t offset) {
    return SlowRead("pread64", fd, into, count, offset);
}
