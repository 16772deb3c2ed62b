// Mixed synthetic mouse, keyboard and joystick input through the devices and
// the focus manager, over controls whose handlers kill, hide, disable and
// delete controls while the events are being handed out. Run under
// AddressSanitizer it shows that no handler reaches a freed control.

#include "Platforms/wxWidgets/Joystick.h"
#include "tests/Common/Input/SceneInputFixture.h"

#include <algorithm>
#include <random>

namespace {

using namespace InputTesting;

constexpr int CONTROL_COUNT = 200;
constexpr int EVENT_COUNT = 100000;
constexpr int EVENTS_PER_FRAME = 10;

class ChaosControl;

// The controls alive, the random source and the root they live under.
struct Chaos {
    std::mt19937 random { 20261214 };
    std::vector<ChaosControl*> alive;
    Scene* root = nullptr;
    int handled = 0;
    int deleted = 0;

    int Next(int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); }
    ChaosControl* Pick() { return alive.empty() ? nullptr : alive[Next(static_cast<int>(alive.size()))]; }
};

class ChaosControl : public Control {
public:
    explicit ChaosControl(Chaos& chaos)
        : chaos(chaos)
    {
        SetCompound(true);
        SetFocusable(true);
        chaos.alive.push_back(this);
    }
    ~ChaosControl() override { chaos.alive.erase(std::find(chaos.alive.begin(), chaos.alive.end(), this)); }

    void DoFocusedInput(const InputEvent&) override { Act(); }
    void DoModalInput(const InputEvent&) override { Act(); }
    void DoOtherInput(const InputEvent&) override { Act(); }
    void OnFocusGained() override { Act(); }
    void OnFocusLost() override { Act(); }

private:
    // Mostly nothing; now and then something to another control, or to
    // this one. Deleting is the last thing a handler does.
    void Act()
    {
        Chaos& shared = chaos;
        ++shared.handled;
        if (shared.Next(40) != 0)
            return;
        ChaosControl* target = shared.Pick();
        switch (shared.Next(6)) {
        case 0:
            target->Kill();
            break;
        case 1:
            target->SetVisible(false);
            break;
        case 2:
            target->SetEnabled(false);
            break;
        case 3:
            target->SetModal(!target->GetModal());
            break;
        case 4:
            target->SetTransparent(true);
            break;
        default:
            // As a script deletes: the manager may be holding the control.
            if (target->IsAlive() && !target->GetBusyMark().IsDeleted()) {
                ++shared.deleted;
                DeleteWhenIdle(target->GetParent()->GetActors().Extract(target));
            }
            break;
        }
    }

    Chaos& chaos;
};

class RandomizedInputTest : public SceneInputTest {
protected:
    // Panels of controls, some nested a level deeper, up to CONTROL_COUNT.
    void Populate()
    {
        while (static_cast<int>(chaos.alive.size()) < CONTROL_COUNT) {
            Actor* parent = root;
            if (ChaosControl* panel = chaos.Pick(); panel && chaos.Next(3) != 0)
                parent = panel;
            auto* control = new ChaosControl(chaos);
            control->SetPosition({ static_cast<float>(chaos.Next(900)), static_cast<float>(chaos.Next(700)) });
            control->SetSize({ 20.0f + chaos.Next(200), 20.0f + chaos.Next(200) });
            parent->GetActors().Add(control);
        }
    }

    // Brings hidden, disabled and transparent controls back now and then.
    void Revive()
    {
        for (ChaosControl* control : chaos.alive) {
            if (chaos.Next(10) != 0)
                continue;
            control->SetVisible(true);
            control->SetEnabled(true);
            control->SetTransparent(false);
        }
    }

    void SendRandomEvent()
    {
        static const int keys[] = { WXK_TAB, WXK_RETURN, WXK_ESCAPE, 'A', WXK_LEFT, WXK_SPACE, 600 };
        static const wxEventType mouseTypes[] = { wxEVT_LEFT_DOWN, wxEVT_LEFT_UP,  wxEVT_LEFT_DCLICK,
                                                  wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOUSEWHEEL };
        switch (chaos.Next(5)) {
        case 0:
            GetMouse().SetPosition(chaos.Next(1100) - 50, chaos.Next(800) - 50);
            break;
        case 1: {
            wxMouseEvent event(mouseTypes[chaos.Next(6)]);
            event.m_wheelRotation = chaos.Next(3) * 120 - 120;
            GetMouse().OnMouseEvent(event);
            break;
        }
        case 2:
            Key(chaos.Next(2) ? wxEVT_KEY_DOWN : wxEVT_KEY_UP, keys[chaos.Next(7)]);
            break;
        case 3: {
            wxKeyEvent event(wxEVT_CHAR);
            event.m_uniChar = static_cast<wxChar>(chaos.Next(0x110000));
            GetKeyboard().OnKeyEvent(event);
            break;
        }
        default: {
            wxJoystickEvent event(chaos.Next(2) ? wxEVT_JOY_BUTTON_DOWN : wxEVT_JOY_BUTTON_UP, 0, wxJOYSTICK1,
                                  1 << chaos.Next(5));
            static_cast<wxWidgets::Joystick&>(*Input().GetDevice("JOYSTICK", 0)).OnJoystickEvent(event);
            break;
        }
        }
    }

    // Whatever the manager points at must still be a control in the tree.
    void ExpectOnlyLiveControlsReferenced() const
    {
        auto isAlive = [this](Control* control) {
            return !control
                || std::find(chaos.alive.begin(), chaos.alive.end(), static_cast<ChaosControl*>(control))
                != chaos.alive.end();
        };
        ASSERT_TRUE(isAlive(focus.GetFocus()));
        for (int player = 0; player < 4; ++player)
            ASSERT_TRUE(isAlive(focus.GetHovered(player)));
    }

    Chaos chaos;
};

TEST_F(RandomizedInputTest, HandlersThatDeleteControlsNeverReachFreedOnes)
{
    chaos.root = root;
    VirtualInputDevice& player = *Input().GetVirtualDevice(0);
    player.Bind("NEXT", "KEYBOARD", "TAB");
    player.Bind("PREVIOUS", "JOYSTICK", "BUTTON2");
    player.Bind("OK", "KEYBOARD", "RETURN");
    player.Bind("CANCEL", "JOYSTICK", "BUTTON1");
    Populate();
    root->SafeUpdate(0);

    for (int sent = 0; sent < EVENT_COUNT; sent += EVENTS_PER_FRAME) {
        for (int e = 0; e < EVENTS_PER_FRAME; ++e)
            SendRandomEvent();
        Input().Update(true);
        focus.DispatchFrameEvents();
        focus.Update(20);
        root->SafeUpdate(20);
        Actor::DeleteKilledActors();
        ExpectOnlyLiveControlsReferenced();
        if (sent % 500 == 0) {
            Revive();
            Populate();
        }
    }
    // The run did what it is for: many deliveries, many deletions among them.
    EXPECT_GT(chaos.handled, EVENT_COUNT);
    EXPECT_GT(chaos.deleted, 100);
}

} // namespace
