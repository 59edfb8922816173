#include "terminal/receive_hooks.h"

#include "terminal/hex_views.h"
#include "ui/main_window.h"

namespace velko {

void RefreshTerminalView(App& app) {
    if (!app.w) return;
    app.w->terminal->ShowText(app.s.TerminalText, app.terminal_appended - app.s.TerminalText.size());
}

void ReceivedInHexView(App& app) { FollowReceivedEnd(app); }

}  // namespace velko
