// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace velko {

void RegisterFontSubstitutions() {
    QFont::insertSubstitutions("Courier New",
                               QStringList{"Liberation Mono", "DejaVu Sans Mono", "Monospace"});
    QFont::insertSubstitutions("Verdana",
                               QStringList{"DejaVu Sans", "Liberation Sans", "Sans Serif"});
}

}  // namespace velko
