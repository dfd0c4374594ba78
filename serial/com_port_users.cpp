// Users of a port component: windows and callbacks told when the port has
// opened, is about to close and has closed.
#include <algorithm>

#include "serial/com_port.h"

void TCustomComPort::AddUser(TUser User) {
    // Ids keep rising and are never reused, so registering the same window twice gives two
    // entries.
    if (!User.Window && !User.Callback.Code && !User.CallbackEx.Code) return;  // nobody to tell
    User.Id = FNextUserId++;
    FUsers.push_back(User);
}

void TCustomComPort::RegisterUser(TTriggerWindow* Window) {
    TUser u;
    u.Window = Window;
    AddUser(u);
}

void TCustomComPort::RegisterUserEx(TTriggerWindow* Window) {
    TUser u;
    u.Window = Window;
    u.Extended = true;
    AddUser(u);
}

void TCustomComPort::RegisterUserCallback(TPortCallback Callback) {
    TUser u;
    u.Callback = Callback;
    AddUser(u);
}

void TCustomComPort::RegisterUserCallbackEx(TPortCallbackEx Callback) {
    TUser u;
    u.CallbackEx = Callback;
    u.Extended = true;
    AddUser(u);
}

void TCustomComPort::DeregisterUser(TTriggerWindow* Window) {
    if (FDestroying) return;
    // Removes every entry for that window. Nothing is removed while the component is being
    // destroyed.
    std::erase_if(FUsers, [Window](const TUser& u) { return u.Window && u.Window == Window; });
}

void TCustomComPort::DeregisterUserCallback(TPortCallback Callback) {
    if (FDestroying) return;
    // Matches plain callbacks only, so an extended registration with the same object is left
    // alone.
    std::erase_if(FUsers, [Callback](const TUser& u) { return !u.Window && !u.Extended && u.Callback == Callback; });
}

void TCustomComPort::DeregisterUserCallbackEx(TPortCallbackEx Callback) {
    if (FDestroying) return;
    std::erase_if(FUsers,
                  [Callback](const TUser& u) { return !u.Window && u.Extended && u.CallbackEx == Callback; });
}

void TCustomComPort::NotifyUsers(TCallbackType Type) {
    // Each notification sends the window message with both parameters 0.
    const uint32_t msg = Type == ctOpen ? PortOpenMsg : Type == ctClosing ? PortClosingMsg : PortClosedMsg;
    // A user may (de)register others while it is told: walk a copy and skip
    // whoever has gone meanwhile.
    const std::vector<TUser> users = FUsers;
    // Users are told in reverse order, so the most recently registered hears first.
    for (auto u = users.rbegin(); u != users.rend(); ++u) {
        // Only extended users hear of the closing.
        if (Type == ctClosing && !u->Extended) continue;
        const uint64_t id = u->Id;
        // A user deregistered by an earlier handler in this same pass is skipped.
        if (std::none_of(FUsers.begin(), FUsers.end(), [id](const TUser& live) { return live.Id == id; })) continue;
        if (u->Window)
            u->Window->WindowProc(msg, 0, 0);
        else if (u->Extended)
            u->CallbackEx.Code(u->CallbackEx.Object, *this, Type);
        else
            u->Callback.Code(u->Callback.Object, *this, Type == ctOpen);
    }
}

void TCustomComPort::PortOpen() {
    // Registered users are told before the component's own OnPortOpen event.
    NotifyUsers(ctOpen);
    Raise(OnPortOpen, *this);
}

void TCustomComPort::PortClosing() { NotifyUsers(ctClosing); }

void TCustomComPort::PortClose() {
    NotifyUsers(ctClosed);
    Raise(OnPortClose, *this);
}
