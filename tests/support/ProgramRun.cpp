// Spawning a program with its output going to a file in its working folder.
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace TestSupport {

namespace {

// Under an emulator the program runs several times slower: its time limit
// grows as every test's does there (docs/testing.md).
#ifdef VARNO_TESTS_EMULATED
double const kTimeScale = 3.0;
#else
double const kTimeScale = 1.0;
#endif

} // namespace

ProgramRun ProgramRun::run(std::string const& program, std::vector<std::string> const& arguments,
                           std::string const& workingFolder, double timeoutSeconds)
{
    ProgramRun result;
    std::string const outputPath = workingFolder + "/program-output.txt";

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The inherited PWD is dropped so that the one added below is the only entry of that name.
        if (std::strncmp(*entry, "PWD=", 4) != 0)
            environment.push_back(*entry);
    }
    environment.push_back("PWD=" + workingFolder);
    std::vector<char*> envp;
    // Pointers are taken only once the vector is complete, as growing it could move the strings.
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);

    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The output file is opened after this change of folder, so workingFolder should be absolute;
    // a relative one would be looked up inside itself.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both streams share one open file and its offset, so their output interleaves instead of
    // overwriting.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    int const spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns the error number itself, so errno is not consulted.
        result.output = std::string("could not start: ") + std::strerror(spawned);
        return result;
    }

    int status = 0;
    int waited = 0;
    // waitpid answers 0 while the child runs, so this polls about every 10 ms: a limit of 2
    // seconds at scale 1 allows some 200 rounds.
    for (double left = timeoutSeconds * kTimeScale; (waited = waitpid(child, &status, WNOHANG)) == 0; left -= 0.01) {
        if (left <= 0.0) {
            kill(child, SIGKILL);
            // Waits for the killed child to be gone, which leaves no zombie behind.
            waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        usleep(10000);
    }
    // A program ended by a signal has no exit status and keeps the -1.
    if (!result.timedOut && waited == child && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);

    std::ifstream in(outputPath);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

} // namespace TestSupport
