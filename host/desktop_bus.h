// The desktop's media controls: the player published on the session bus (MPRIS 2), so that the
// desktop's sound menu, media-key daemons and playerctl see and drive it.
#pragma once

#include <string>

namespace host {

// Connects to the session bus and publishes the player as org.mpris.MediaPlayer2.cadenzo (when
// another player holds that name, org.mpris.MediaPlayer2.cadenzo.instance<pid>). The bus is
// serviced on the loop thread through the loop's descriptor watch; its calls become the same
// "Control" requests as the remote's. `canRaise`: a window exists to bring to the front. Without
// a session bus it says so in one line on stderr and returns false; the player runs on.
bool StartDesktopBus(bool canRaise);
void StopDesktopBus();
// The bus name in use; empty when the desktop bus is not running.
std::string DesktopBusName();

}  // namespace host
