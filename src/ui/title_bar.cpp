#include "ui/title_bar.h"

#include "app/title.h"
#include "ui/main_window.h"

namespace velko {

void UpdateTitle(App& app) {
    if (app.w) app.w->setWindowTitle(TitleText(app.s));
}

void UpdateStatusLine(App& app) {
    if (app.w) app.w->status->setText(StatusLineText(app.s, app.p.clock->local_now()));
}

}  // namespace velko
