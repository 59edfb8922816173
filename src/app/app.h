#pragma once

#include "app/app_state.h"
#include "platform/platform.h"

namespace velko {

class MainWindow;

// What every operation works on: the state, the outside world, and the main
// window once it is built (null in tests that need no window).
struct App {
    AppState s;
    Platform p;
    MainWindow* w = nullptr;
};

}  // namespace velko
