#include "ui/terminal_view.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace velko {

QString ViewForm(QStringView text, bool after_cr) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\r') {
            out += u'\n';
            after_cr = true;
        } else if (c == u'\n') {
            if (!after_cr) out += u'\n';
            after_cr = false;
        } else {
            out += c;
            after_cr = false;
        }
    }
    return out;
}

TerminalView::TerminalView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The selection stays visible while another control has the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void TerminalView::SetAll(const QString& text, int64_t first) {
    mirror_ = text;
    first_ = first;
    valid_ = true;
    document()->setPlainText(ViewForm(text, false));
}

void TerminalView::ShowText(const QString& text, int64_t first) {
    const int64_t end = first + text.size();
    const int64_t mirror_end = first_ + mirror_.size();
    if (!valid_ || first < first_ || first >= mirror_end || end < mirror_end) {
        SetAll(text, first);
    } else {
        QTextCursor cursor(document());
        const qsizetype cut = qsizetype(first - first_);
        if (cut > 0) {
            const QStringView gone = QStringView(mirror_).left(cut);
            qsizetype remove = ViewForm(gone, false).size();
            // A CR LF pair split by the cut: the LF now breaks the line on its own.
            if (gone.back() == u'\r' && mirror_.at(cut) == u'\n') --remove;
            cursor.setPosition(0);
            cursor.setPosition(int(remove), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            mirror_.remove(0, cut);
            first_ = first;
        }
        const QStringView fresh = QStringView(text).mid(mirror_.size());
        if (!fresh.isEmpty()) {
            const bool after_cr = !mirror_.isEmpty() && mirror_.back() == u'\r';
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(ViewForm(fresh, after_cr));
            mirror_ += fresh;
        }
    }
    QTextCursor end_cursor = textCursor();
    end_cursor.movePosition(QTextCursor::End);
    setTextCursor(end_cursor);
    ensureCursorVisible();
}

void TerminalView::ClearView() {
    document()->clear();
    mirror_.clear();
    valid_ = false;
}

void TerminalView::PassKey(int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    keyPressEvent(&press);
}

}  // namespace velko
