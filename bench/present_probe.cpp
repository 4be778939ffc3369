// Loaded into a program with LD_PRELOAD by program_bench.py: counts the program's
// SDL_RenderPresent calls and notes when the first one returned, and counts its wake-ups:
// each return from SDL_WaitEvent, SDL_WaitEventTimeout or SDL_Delay. The counts go to a
// small file that the benchmark reads while the program runs (TAMBER_PROBE_FILE names it).
// With TAMBER_PROBE_CONTROLLER set, SDL_Init also attaches a virtual game controller
// (SDL's mapping of an Xbox 360 pad), so that the idle cost with a controller shows.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

// The file's layout, read by program_bench.py as three little-endian 64-bit integers.
struct Counters {
    std::atomic<int64_t> presents;
    std::atomic<int64_t> first_present_ns;  // CLOCK_REALTIME, 0 until the first present
    std::atomic<int64_t> wakeups;
};

Counters *MapCounters() {
    const char *path = std::getenv("TAMBER_PROBE_FILE");
    if (path == nullptr) {
        return nullptr;
    }
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(Counters)) != 0) {
        return nullptr;
    }
    void *mapped = mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return mapped == MAP_FAILED ? nullptr : static_cast<Counters *>(mapped);
}

int64_t RealtimeNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

Counters *Shared() {
    static Counters *const counters = MapCounters();
    return counters;
}

// SDL's own function of that name.
template <typename F>
F Real(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void CountWakeUp() {
    if (Counters *counters = Shared()) {
        ++counters->wakeups;
    }
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer *renderer) {
    static const auto real = Real<void (*)(SDL_Renderer *)>("SDL_RenderPresent");
    real(renderer);
    if (Counters *counters = Shared()) {
        if (counters->presents.fetch_add(1) == 0) {
            counters->first_present_ns = RealtimeNs();
        }
    }
}

extern "C" int SDL_WaitEvent(SDL_Event *event) {
    static const auto real = Real<int (*)(SDL_Event *)>("SDL_WaitEvent");
    const int result = real(event);
    CountWakeUp();
    return result;
}

extern "C" int SDL_WaitEventTimeout(SDL_Event *event, int timeout) {
    static const auto real = Real<int (*)(SDL_Event *, int)>("SDL_WaitEventTimeout");
    const int result = real(event, timeout);
    CountWakeUp();
    return result;
}

extern "C" void SDL_Delay(Uint32 ms) {
    static const auto real = Real<void (*)(Uint32)>("SDL_Delay");
    real(ms);
    CountWakeUp();
}

// The joystick subsystem stays up for the controller: the program starting and stopping
// it again would detach it.
extern "C" int SDL_Init(Uint32 flags) {
    static const auto real = Real<int (*)(Uint32)>("SDL_Init");
    const int result = real(flags);
    if (std::getenv("TAMBER_PROBE_CONTROLLER") != nullptr && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.vendor_id = 0x045e;
        desc.product_id = 0x028e;
        desc.name = "Probe pad";
        SDL_JoystickAttachVirtualEx(&desc);
    }
    return result;
}
