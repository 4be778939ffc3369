// Loaded with LD_PRELOAD: when the program brings SDL's game-controller subsystem up, an
// SDL virtual game controller is attached, and a thread of its own reads commands from
// the FIFO that TAMBER_PAD_FIFO names, one a line: "down B" and "up B" press and release
// button B (SDL's game-controller numbers: 0 A, 1 B, 2 X, 3 Y, 6 Start, 11-14 the D-pad
// up, down, left, right), "detach" and "attach" unplug and plug the controller. The
// values take effect when the program next reads its controllers, as a real pad's do; the
// next command waits until the program has read a button's change, so that no press is
// shorter than the program's reading period, however slowly the program runs.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

SDL_Joystick *pad = nullptr;
int pad_index = -1;

void Attach() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.name = "Virtual pad";
    pad_index = SDL_JoystickAttachVirtualEx(&desc);
    pad = pad_index >= 0 ? SDL_JoystickOpen(pad_index) : nullptr;
}

void Detach() {
    if (pad != nullptr) {
        SDL_JoystickClose(pad);
        pad = nullptr;
        SDL_JoystickDetachVirtual(pad_index);
    }
}

// Sets a button and waits until the program's next read of the controllers reports it
// (SDL's reported state changes only there). The bound only keeps a program that stopped
// reading from holding the reader forever.
void SetButton(int button, Uint8 state) {
    SDL_JoystickSetVirtualButton(pad, button, state);
    for (int i = 0; i < 10000 && SDL_JoystickGetButton(pad, button) != state; ++i) {
        usleep(1000);
    }
}

void Run(const char *line) {
    int button = 0;
    if (std::sscanf(line, "down %d", &button) == 1 && pad != nullptr) {
        SetButton(button, SDL_PRESSED);
    } else if (std::sscanf(line, "up %d", &button) == 1 && pad != nullptr) {
        SetButton(button, SDL_RELEASED);
    } else if (std::strncmp(line, "detach", 6) == 0) {
        Detach();
    } else if (std::strncmp(line, "attach", 6) == 0 && pad == nullptr) {
        Attach();
    }
}

// Opened for reading and writing, the FIFO never reports an end when a writer leaves.
void *ReadCommands(void *) {
    const int fd = open(std::getenv("TAMBER_PAD_FIFO"), O_RDWR | O_CLOEXEC);
    char line[64];
    size_t length = 0;
    char c;
    while (fd >= 0 && read(fd, &c, 1) == 1) {
        if (c != '\n' && length + 1 < sizeof(line)) {
            line[length++] = c;
            continue;
        }
        line[length] = '\0';
        length = 0;
        Run(line);
    }
    return nullptr;
}

void Start() {
    static bool started = false;
    if (started || std::getenv("TAMBER_PAD_FIFO") == nullptr) {
        return;
    }
    started = true;
    // A reference of its own keeps the virtual device when the program lets go of the
    // subsystem.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        return;
    }
    Attach();
    pthread_t thread;
    if (pthread_create(&thread, nullptr, ReadCommands, nullptr) == 0) {
        pthread_detach(thread);
    }
}

}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    static const auto real = reinterpret_cast<int (*)(Uint32)>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    const int result = real(flags);
    if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) != 0) {
        Start();
    }
    return result;
}
