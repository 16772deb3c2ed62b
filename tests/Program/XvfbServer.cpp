#include "XvfbServer.h"

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace VandrilTest {

namespace {

    // Reads the display number Xvfb writes once it accepts connections.
    std::string ReadDisplayNumber(int fd)
    {
        std::string number;
        char c = 0;
        while (read(fd, &c, 1) == 1 && c != '\n')
            number += c;
        return number;
    }

} // namespace

XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& options, Reset reset)
{
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("pipe failed");
    // Made before the fork: the child of a threaded test must not allocate.
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> arguments { "Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp" };
    if (reset == Reset::Never)
        arguments.push_back("-noreset");
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        // A test killed by its timeout takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(ready[1]);
    const std::string number = ReadDisplayNumber(ready[0]);
    close(ready[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    displayName_ = ":" + number;
    if (reset == Reset::WhenTheLastClientLeaves)
        return;
    display_ = XOpenDisplay(displayName_.c_str());
    if (!display_)
        throw std::runtime_error("cannot connect to " + displayName_);
}

XvfbServer::~XvfbServer()
{
    if (display_)
        XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace VandrilTest
