// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velko {

// Starts the program's own executable again as a new process, without arguments.
class Restarter {
public:
    virtual ~Restarter() = default;
    virtual bool restart() = 0;
};

class ProcessRestarter : public Restarter {
public:
    bool restart() override;
};

}  // namespace velko
