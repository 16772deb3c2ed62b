#include "Platforms/wxWidgets/WxJoystickSource.h"

#include <wx/joystick.h>

#include <chrono>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

std::set<int> ThreadsOfThisProcess()
{
    std::set<int> threads;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                threads.insert(std::stoi(entry->d_name));
        closedir(tasks);
    }
    return threads;
}

bool ThreadIsRunning(int thread)
{
    struct stat status;
    return stat(("/proc/self/task/" + std::to_string(thread)).c_str(), &status) == 0;
}

} // namespace

WxJoystickSource::WxJoystickSource()
{
    const std::set<int> before = ThreadsOfThisProcess();
    joystick = std::make_unique<wxJoystick>(wxJOYSTICK1);
    std::set<int> started = ThreadsOfThisProcess();
    for (int thread : before)
        started.erase(thread);
    if (started.size() == 1)
        readerThread = *started.begin();
}

WxJoystickSource::~WxJoystickSource()
{
    // wxWidgets only asks its detached reader thread to stop; a process that
    // ends before the thread has noticed crashes in it. The reader looks up
    // every few milliseconds, so waiting for it is short.
    joystick.reset();
    for (int waited = 0; readerThread && ThreadIsRunning(readerThread) && waited < 500; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool WxJoystickSource::IsOk() const { return joystick->IsOk(); }

int WxJoystickSource::GetPosition(Axis axis) const
{
    switch (axis) {
    case X:
        return joystick->GetPosition().x;
    case Y:
        return joystick->GetPosition().y;
    case Z:
        return joystick->GetZPosition();
    case U:
        return joystick->GetUPosition();
    case V:
        return joystick->GetVPosition();
    case RUDDER:
        return joystick->GetRudderPosition();
    default:
        return 0;
    }
}

namespace {

using RangeEnd = int (wxJoystick::*)() const;

// The capability calls of each axis, in the order of JoystickSource::Axis.
const struct {
    RangeEnd min;
    RangeEnd max;
} AXIS_RANGES[JoystickSource::AXIS_COUNT] = {
    { &wxJoystick::GetXMin, &wxJoystick::GetXMax },
    { &wxJoystick::GetYMin, &wxJoystick::GetYMax },
    { &wxJoystick::GetZMin, &wxJoystick::GetZMax },
    { &wxJoystick::GetUMin, &wxJoystick::GetUMax },
    { &wxJoystick::GetVMin, &wxJoystick::GetVMax },
    { &wxJoystick::GetRudderMin, &wxJoystick::GetRudderMax },
};

} // namespace

// Without a controller wxWidgets still reports the full ranges; a missing
// controller has none, so that its axes keep their values.
int WxJoystickSource::GetMin(Axis axis) const { return IsOk() ? (*joystick.*AXIS_RANGES[axis].min)() : 0; }

int WxJoystickSource::GetMax(Axis axis) const { return IsOk() ? (*joystick.*AXIS_RANGES[axis].max)() : 0; }

int WxJoystickSource::GetButtonState() const { return IsOk() ? joystick->GetButtonState() : 0; }

void WxJoystickSource::Capture(wxWindow* window) { joystick->SetCapture(window, 0); }

void WxJoystickSource::ReleaseCapture() { joystick->ReleaseCapture(); }

} // namespace Zobrel::wxWidgets
