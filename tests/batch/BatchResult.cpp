// One test's CTest entry in a batched test executable: prints the result
// file its batch wrote (the test's own output) and exits with its status.
// Kept to the C library so that thousands of these start in no time.

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: varno_batch_result RESULT_FILE [BATCH]\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::printf("No result: the batch %s that runs this test did not write one.\n", argc > 2 ? argv[2] : "");
        return 1;
    }
    char status[32] = "";
    if (std::fgets(status, sizeof(status), file) == nullptr)
        status[0] = '\0';
    char buffer[65536];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        std::fwrite(buffer, 1, read, stdout);
    std::fclose(file);
    if (std::strcmp(status, "PASSED\n") == 0 || std::strcmp(status, "SKIPPED\n") == 0)
        return 0;
    return 1;
}
