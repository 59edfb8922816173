#pragma once

namespace velko {

// Creates the toolkit and the real platform, then StartUp, the loop, ShutDown.
int RunVelko(int argc, char** argv);

}  // namespace velko
