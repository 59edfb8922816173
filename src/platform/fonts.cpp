// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace velko {

void RegisterFontSubstitutions() {
    QFont::insertSubstitutions(
        QStringLiteral("Courier New"),
        QStringList{QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                    QStringLiteral("Monospace")});
    QFont::insertSubstitutions(
        QStringLiteral("Verdana"),
        QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Sans Serif")});
}

}  // namespace velko
