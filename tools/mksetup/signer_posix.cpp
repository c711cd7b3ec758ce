// The signer's process on Linux: the PATH's form and an executable file, and the
// run by posix_spawn, its standard output sent to /dev/null.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tools/mksetup/signer.h"

// Finds executables and runs one as a child, waiting for its end; the arguments go over as a list
// without a shell, so blanks and quotes need no escaping.
extern char **environ;

namespace mksetup {

const char PathListSeparator = ':';

std::string ProgramInFolder(const std::string &folder, const std::string &name)
{
    return folder + "/" + name;
}

bool IsProgramFile(const std::string &path)
{
    struct stat status;
    // Folders usually carry the execute bit too, hence the test for a regular file.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

int RunProgram(const std::vector<std::string> &argv)
{
    std::vector<char *> arguments;
    for (const std::string &argument : argv)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search the PATH, so argv[0] must be a path, and it returns its error
    // number directly.
    int started = posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child killed by signal 9 gives 137, so SignImage sees a failure and not an exit status of
    // 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace mksetup
