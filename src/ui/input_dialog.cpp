#include "ui/input_dialog.h"

#include "log/log_file.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/title_bar.h"

namespace velko {

InputWindow::InputWindow(App& app, const QString& title, const QString& prompt_text,
                         const QString& text)
    : ModalWindow(app, title, QSize(380, 115), "#2A2A2A", 0) {
    prompt = new QLabel(prompt_text, this);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setGeometry(4, 8, 372, 20);
    SetWidgetColours(prompt, "#DDDDDD", "#2A2A2A");
    field = new QLineEdit(text, this);
    field->setGeometry(4, 32, 372, 22);
    SetWidgetColours(field, "#44FF00", "#1A1A1A");
    ok = new QPushButton("OK", this);
    ok->setGeometry(216, 68, 76, 22);
    cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(298, 68, 76, 22);
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        SetToolkitColours(b);  // plain buttons in the dark window
    }

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(field, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    field->setFocus();
    field->selectAll();
}

QString InputDialog(App& app, const QString& title, const QString& prompt, const QString& text) {
    app.s.dialog_result = 0;
    InputWindow window(app, title, prompt, text);
    app.s.dialog_result = window.Run() == QDialog::Accepted ? 1 : 0;
    return app.s.dialog_result == 1 ? window.field->text() : QString();
}

void LogButtonPressed(App& app) {
    if (app.s.log_active == 1) {
        StopLog(app);
    } else {
        StartLog(app, [&app](const QString& title, const QString& prompt, const QString& text) {
            return InputDialog(app, title, prompt, text);
        });
    }
    if (!app.w) return;
    app.w->Button(kLogButton)->setText(LogButtonCaption(app.s));
    UpdateTitle(app);
    app.w->input->setFocus();
}

}  // namespace velko
