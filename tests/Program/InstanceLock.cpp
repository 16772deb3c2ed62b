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
    // As the toolkit writes it, the number ended by a zero byte: its reader
    // reads the number from a buffer it does not clear, so digits left
    // there behind an unended number would name another process.
    std::ofstream(lockFile, std::ios::trunc | std::ios::binary) << owner << '\0';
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
