#pragma once

#include "command/CommandText.h"

#include <functional>
#include <string>
#include <string_view>

// What a command server does with one request: the whole decision, free of
// sockets and windows. The caller reads the pending bytes, passes them here,
// and carries out the outcome (write, close, or hand an action to the GUI).
namespace command {

// The two servers speak the same protocol and differ in their window command:
// the launcher navigates on "jumpto", the game window shows a balloon on "showTip".
enum class ServerRole { Launcher, Game };

struct Balloon {
    std::u16string title;
    std::u16string text;
    int kind = 0; // the tray's icon kind; values outside 0..3 keep the current one
};

struct Outcome {
    enum class Action {
        Reply,               // write `reply`, keep the connection
        PolicyReplyAndClose, // write `reply`, then close the connection
        Navigate,            // launcher browser goes to `address`; nothing is written
        ShowBalloon,         // game tray shows `balloon`; nothing is written
    };
    Action action = Action::Reply;
    std::string reply;      // GBK bytes
    std::u16string address;
    Balloon balloon;
};

// The socket policy that browser plug-ins ask for before they may connect.
inline constexpr std::string_view PolicyReply =
    "<?xml version=\"1.0\" ?> <cross-domain-policy> "
    "<allow-access-from domain=\"*\" to-ports=\"*\"/> </cross-domain-policy>";
static_assert(PolicyReply.size() == 112);

// The request decoded as GBK with U+0000..U+0020 trimmed from both ends; this
// is what is compared with the policy request.
std::u16string policyView(std::string_view request);

// Decides what one request (all bytes pending on the connection, at least one)
// gets. `connectionCount` is called only for "check". Throws RequestError when
// the request fails: no reply, and the connection ends.
Outcome handleRequest(std::string_view request, ServerRole role, const std::function<int()>& connectionCount);

}
