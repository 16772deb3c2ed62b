#include "InstanceLock.h"

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VandrilTest {

void WriteInstanceLock(const ProgramDriver& program, pid_t owner)
{
    const std::string lockFile = program.HomePath() + "/Vandril-" + getpwuid(getuid())->pw_name;
    std::ofstream(lockFile, std::ios::trunc) << owner;
    std::filesystem::permissions(lockFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void LeaveAStaleInstanceLock(const ProgramDriver& program)
{
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    WriteInstanceLock(program, ended);
}

} // namespace VandrilTest
