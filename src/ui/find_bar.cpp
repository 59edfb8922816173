// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include "app/messages.h"
#include "terminal/hex_views.h"
#include "terminal/text_find.h"
#include "ui/controls.h"
#include "ui/input_frame.h"
#include "ui/main_window.h"

namespace velko {

namespace {
constexpr int kStatusWidth = 160;
}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 0, 0);
    row->setSpacing(4);
    caption = new QLabel(QStringLiteral("Find:"), this);
    // On the window's black, in the status line's colour.
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, QColor(0xFF, 0xCC, 0x88));
    caption->setPalette(pal);
    edit = new QLineEdit(this);
    edit->setPlaceholderText(QStringLiteral("Find"));
    FrameFindField(edit);
    edit->installEventFilter(this);
    auto button = [this](const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);  // the typed needle keeps the focus
        b->setFixedHeight(kFindBarHeight - 2);
        return b;
    };
    previous = button(QStringLiteral("Previous"), QStringLiteral("Previous match (Shift+Return)"));
    next = button(QStringLiteral("Next"), QStringLiteral("Next match (Return)"));
    status = new QLabel(this);
    status->setTextFormat(Qt::PlainText);
    status->setFixedWidth(kStatusWidth);
    status->setPalette(pal);
    close = button(QString(QChar(0xD7)), QStringLiteral("Close (Escape)"));
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(close, &QToolButton::clicked, this, &FindBar::closeRequested);
    row->addWidget(caption);
    row->addWidget(edit, 1);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(status);
    row->addWidget(close);
}

bool FindBar::eventFilter(QObject* watched, QEvent* e) {
    if (watched != edit || e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (key->modifiers() & Qt::ShiftModifier) {
                emit findPrevious();
            } else {
                emit findNext();
            }
            return true;
        case Qt::Key_Up:
            emit findPrevious();
            return true;
        case Qt::Key_Down:
            emit findNext();
            return true;
        case Qt::Key_Escape:
            emit closeRequested();
            return true;
        default:
            return false;
    }
}

bool FindBarKeepsKey(int event) {
    switch (event) {
        case kReturnKey:
        case kUpKey:
        case kDownKey:
        case kEscapeKey:
        case kHomeKey:
        case kEndKey:
        case kSelectAll:
        case kCopy:
            return true;
        default:
            return false;
    }
}

void OpenFindBar(MainWindow& window) {
    MainWindow* const w = &window;
    App& app = w->app();
    if (HexModeActive(app.s)) {  // the terminal view is not shown to find in
        ErrorBeep(app);
        return;
    }
    w->find_bar->status->clear();
    w->find_bar->show();
    w->terminal->KeepPlace(true);
    w->Layout();
    w->find_bar->edit->setFocus();
    w->find_bar->edit->selectAll();
}

void CloseFindBar(MainWindow& window) {
    MainWindow* const w = &window;
    w->find_bar->hide();
    w->terminal->KeepPlace(false);
    w->Layout();
    w->input->setFocus();
}

void FindInTerminal(MainWindow& window, bool backward) {
    MainWindow* const w = &window;
    App& app = w->app();
    const QString needle = w->find_bar->edit->text();
    if (needle.isEmpty()) return;
    QLabel* status = w->find_bar->status;
    if (HexModeActive(app.s)) {
        status->setText(QStringLiteral("Not in a hex view"));
        ErrorBeep(app);
        return;
    }
    const QString& text = w->terminal->shown();  // TerminalText as the view holds it
    TerminalView* view = w->terminal;
    const bool selected = view->selectionEnd() > view->selectionStart();
    const qsizetype from = selected ? view->selectionStart() : (backward ? -1 : view->caret() - 1);
    const qsizetype at = FindMatch(text, needle, from, backward);
    if (at < 0) {
        status->setText(QStringLiteral("Not found"));
        ErrorBeep(app);
        return;
    }
    view->SelectRange(at, at + needle.size());
    const auto [number, count] = MatchNumber(text, needle, at);
    const bool wrapped = selected && (backward ? at > from : at < from);
    status->setText(QString(QStringLiteral("%1 of %2%3"))
                        .arg(number)
                        .arg(count)
                        .arg(wrapped ? QStringLiteral(", wrapped") : QStringLiteral("")));
}

void PlaceFindBar(MainWindow& window) {
    MainWindow* const w = &window;
    if (w->find_bar->isHidden()) return;
    const QRect view = w->terminal->geometry();
    const int bar = std::min(kFindBarHeight, view.height());
    w->terminal->setGeometry(view.x(), view.y(), view.width(), view.height() - bar);
    w->find_bar->setGeometry(view.x(), view.y() + view.height() - bar, view.width(), bar);
}

}  // namespace velko
