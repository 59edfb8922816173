#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include <cstdint>
#include <vector>

namespace velko {

// Shows the terminal text read-only, one line per CR, LF or CR LF, in a
// fixed-pitch font. It keeps the text and an index of line starts and paints
// only the lines and columns in sight, so appending, cutting the front and
// showing megabytes cost what changed or what is visible, not what is stored.
class TerminalView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);

    // Brings the view to 'text', which is the terminal text whose first
    // character is number 'first' of all characters ever appended; the caret
    // goes to the end with nothing selected, scrolled into view.
    void ShowText(const QString& text, int64_t first);
    // Empties the view; the next ShowText fills it completely.
    void ClearView();
    // Exactly the text shown, as the terminal text holds it.
    const QString& shown() const { return text_; }
    // The shown text with every line end as one '\n'.
    QString toPlainText() const;
    int lineCount() const { return int(starts_.size()); }
    // The selection as positions in shown(); equal when nothing is selected.
    qsizetype selectionStart() const { return std::min(anchor_, caret_); }
    qsizetype selectionEnd() const { return std::max(anchor_, caret_); }
    qsizetype caret() const { return caret_; }
    QString selectedText() const;
    int firstVisibleLine() const;

    void selectAll();
    // Selects [start, end) of shown() and scrolls it into view.
    void SelectRange(qsizetype start, qsizetype end);
    // While on, new text no longer moves the caret and the selection to the end
    // (a search keeps its match in sight); off returns to following the end.
    void KeepPlace(bool on) { keep_place_ = on; }
    void copy() const;
    // Sends the view a key press as if the key had reached it.
    void PassKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void Index(qsizetype from);
    qsizetype LineEnd(int line) const;
    int LineOf(qsizetype pos) const;
    qsizetype PosAt(QPoint viewport_pos) const;
    void MoveCaret(qsizetype pos, bool extend);
    void UpdateScrollBars();
    void ScrollToCaret();
    int Rows() const;
    int Columns() const;

    QString text_;
    int64_t first_ = 0;         // number of text_'s first character
    bool valid_ = false;        // false after ClearView: refill completely
    bool keep_place_ = false;
    std::vector<qsizetype> starts_{0};  // where each line starts in text_
    qsizetype widest_ = 0;      // longest line, in characters
    qsizetype anchor_ = 0, caret_ = 0;
    int char_w_ = 8, line_h_ = 14, ascent_ = 11;
};

// The view form of 'text': every CR, lone LF and CR LF pair becomes one '\n'.
// 'after_cr' says whether the text before it ended with CR.
QString ViewForm(QStringView text, bool after_cr);

}  // namespace velko
