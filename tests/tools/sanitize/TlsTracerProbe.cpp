// Loads the thread-local library and has the allocator place its block 16
// bytes past a page boundary, then exits, so the leak check's exit-time
// tracer meets a block at the one offset where the sanitizer runtime's
// __tls_get_addr interceptor guesses its bounds from the bytes before it.
// Exit status 0 when the leak check ran and found nothing.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Kept reachable, so the spray is no leak.
void* gSpray[4096];

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto address = reinterpret_cast<char* (*)()>(dlsym(library, "tls_block_address"));
    if (address == nullptr)
        return 2;
    // Chunks of the block's size class follow each other 48 bytes apart:
    // stop one short of the page boundary, so the block takes the next.
    for (void*& chunk : gSpray) {
        chunk = std::malloc(40);
        if (reinterpret_cast<uintptr_t>(chunk) % 4096 == 4096 - 48)
            break;
    }
    char* block = address();
    std::printf("thread-local block at %p, %lu past a page boundary\n", static_cast<void*>(block),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block) % 4096));
    return 0;
}
