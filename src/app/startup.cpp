#include "app/startup.h"

#include <QApplication>

#include "platform/fonts.h"

namespace velko {

int RunVelko(int argc, char** argv) {
    QApplication qapp(argc, argv);
    RegisterFontSubstitutions();
    return 0;
}

}  // namespace velko
