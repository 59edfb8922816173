// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QColor>
#include <QLabel>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/text_runs.h"
#include "ui/line_index.h"

namespace velko {

// Shows the terminal text read-only, one line per CR, LF or CR LF, in a
// fixed-pitch font. It keeps the text and an index of line starts and paints
// only the lines and columns in sight, so appending, cutting the front and
// showing megabytes cost what changed or what is visible, not what is stored.
//
// With SetWrap on, a line longer than the view is wide goes on in the rows
// below it, and the view scrolls by rows; the text, its lines, the selection
// and what copies take stay as the lines are.
//
// After each new text it shows the end, with the caret there and no selection.
// With SetHoldView on it follows the end only while it is at the end; scrolled
// back (or while the mouse drags a selection in it, or while KeepPlace is on)
// it stays on the same lines and keeps the selection while text arrives, keeps
// the lines from the first one in sight on even when the terminal text's cut
// has taken them, and tells how many new lines wait below.
class TerminalView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);

    // Brings the view to 'text', which is the terminal text whose first
    // character is number 'first' of all characters ever appended. 'runs' say
    // which stretches are echo or system text (any part of the list may be
    // passed; what the view already has is not read again).
    void ShowText(const QString& text, int64_t first, std::span<const TextRun> runs = {});
    // Empties the view; the next ShowText fills it completely.
    void ClearView();
    // Echo and system text in colours of their own; off paints all as received.
    // The styles of received text (the board's colours) are painted either way.
    void SetTextColours(bool on);
    // Long lines wrap at the view's width; off, a horizontal scroll bar shows them.
    void SetWrap(bool on);
    // Exactly the text shown, as the terminal text holds it; while held, from
    // the first line in sight on, also where the terminal text was cut since.
    const QString& shown() const { return text_; }
    // The shown text with every line end as one '\n'.
    QString toPlainText() const;
    int lineCount() const { return index_.count(); }
    // Rows the lines take: as many as lines unless they wrap.
    int rowCount() const { return index_.rowCount(); }
    // Characters a wrapped row holds; 0 while lines do not wrap.
    int wrapColumns() const { return int(index_.wrap()); }
    // Line 'line' as shown, without its line break.
    QString lineText(int line) const;
    // The kind runs the view holds, in the numbering of ShowText.
    const TextRuns& runs() const { return runs_; }
    // The selection as positions in shown(); equal when nothing is selected.
    qsizetype selectionStart() const { return std::min(anchor_, caret_); }
    qsizetype selectionEnd() const { return std::max(anchor_, caret_); }
    qsizetype caret() const { return caret_; }
    QString selectedText() const;
    // The selection with every line end as one '\n', as copies take it.
    QString selectedLines() const;
    // The line the top row shows (part of).
    int firstVisibleLine() const;
    // Whether the view shows the last line and so follows new text.
    bool atEnd() const;

    void selectAll();
    // Selects [start, end) of shown() and scrolls it into view.
    void SelectRange(qsizetype start, qsizetype end);
    // While on, new text does not scroll the view, even at the end (a search
    // keeps its match in sight), and the view holds as it does scrolled back.
    void KeepPlace(bool on) { keep_place_ = on; }
    // Scrolled back, the view holds its lines and selection while text arrives.
    void SetHoldView(bool on);
    // How many lines came below the last one in sight while the view held;
    // 0 while it follows the end.
    int64_t newLinesBelow() const;
    // The notice of those lines, shown over the view's bottom right.
    const QLabel* belowNotice() const { return below_; }
    // Puts selectedLines() on the clipboard.
    void copy() const;
    // Sends the view a key press as if the key had reached it.
    void PassKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Where a selection made with the mouse goes as well: the primary selection
    // where the platform has one, nowhere otherwise.
    void SetMouseSelectionTarget(std::optional<QClipboard::Mode> mode) { mouse_target_ = mode; }

signals:
    // Printable text typed while the view has the focus; it has no place to go here.
    void typedText(const QString& text);
    // Back at its end after holding, the view may lack text it did not take
    // and hold lines the terminal text has lost: it is to be shown the
    // terminal text again.
    void wantsText();

protected:
    void paintEvent(QPaintEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Takes the new text into text_, the index and the runs, keeping what it
    // has from 'keep_from' on where that is before 'first'; returns the lines
    // cut whole from the front, or -1 when the text was replaced.
    int Take(const QString& text, int64_t first, std::span<const TextRun> runs, int64_t keep_from);
    // The view was at the end and stops following: lines after 'end' are new.
    void StartHold(int64_t end);
    void EndHold();
    // Counts the lines of the text that the view leaves untaken while it holds.
    void CountUntaken(const QString& text, int64_t first);
    // The notice of new lines below, for the lines in sight now.
    void UpdateBelow();
    // The user scrolled: back at the end, the hold is over.
    void ScrolledByUser();
    void BuildBelowNotice();
    qsizetype LineStart(int line) const { return qsizetype(index_.start(line) - first_); }
    qsizetype LineEnd(int line) const { return qsizetype(index_.end(line) - first_); }
    int LineOf(qsizetype pos) const { return index_.LineOf(first_ + pos); }
    // The row that shows position 'pos' of text_; a line's end is in its last row.
    int RowAt(qsizetype pos) const;
    // Where row 'row' starts in text_, and the last place in it the caret can take.
    qsizetype RowStart(int row) const;
    qsizetype RowEnd(int row) const;
    int TopRow() const;
    int LastVisibleLine() const;
    // Characters a wrapped row holds.
    int WrapColumns() const;
    qsizetype PosAt(QPoint viewport_pos) const;
    void MoveCaret(qsizetype pos, bool extend);
    void UpdateScrollBars();
    // New scroll bar ranges for a new size or font; at the end stays at the end.
    void Relayout();
    void ScrollToCaret();
    bool CaretColumnInSight() const;
    // Repaints 'rows' rows from 'from_row' on (-1: to the bottom).
    void UpdateRows(int from_row, int rows = -1);
    void OfferMouseSelection();
    void PaintLine(QPainter& painter, int line, int y, qsizetype col0, int cols);
    // The board's backgrounds, and the text in the colours of its runs, of the
    // 'n' characters from 'from' in the row at 'y'.
    void PaintBackgrounds(QPainter& painter, int y, qsizetype from, qsizetype n);
    void PaintRuns(QPainter& painter, int y, qsizetype from, qsizetype n);
    void DrawCells(QPainter& painter, QPointF at, QStringView cells, bool bold);
    // The face of the board's bold text, made when first asked for.
    const QRawFont& BoldFace();
    // Asks for the whole viewport; until it is painted no pixels need moving.
    void UpdateAll();
    int Rows() const;
    int Columns() const;
    qreal ColumnX(qsizetype col) const;

    QString text_;
    int64_t first_ = 0;   // number of text_'s first character
    bool valid_ = false;  // false after ClearView: refill completely
    bool keep_place_ = false;
    bool colours_ = false;
    bool wrap_ = false;
    bool hold_view_ = false;
    bool holding_ = false;       // scrolled back (or kept in place) while text arrived
    int64_t hold_start_ = 0;     // the end when the hold began: lines after it are new
    int64_t untaken_end_ = 0;    // how far text was seen and not taken while holding
    int64_t untaken_lines_ = 0;  // the line ends in it
    bool untaken_after_cr_ = false;
    QLabel* below_ = nullptr;
    LineIndex index_;
    TextRuns runs_;
    qsizetype anchor_ = 0, caret_ = 0;
    bool renumbering_ = false;  // scroll bar moves that do not move the picture
    bool dragging_ = false;     // the left button is down in the view
    bool follow_after_drag_ = false;
    std::optional<QClipboard::Mode> mouse_target_;
    bool full_pending_ = false;
    QRawFont raw_font_;
    QFont bold_font_;  // for the board's bold (the ansi key)
    QRawFont raw_bold_;
    bool bold_ready_ = false;
    std::vector<quint32> glyphs_;
    std::vector<QPointF> cell_x_;  // where each column's glyph goes, from the first
    qreal char_w_ = 8;             // fixed-pitch fonts often advance by fractions of a pixel
    int line_h_ = 14, ascent_ = 11;
};

// Colours of echoed sent lines and system messages while text colours are on;
// received text keeps the view's text colour.
inline constexpr QRgb kEchoColour = 0x80E8FF;    // light cyan
inline constexpr QRgb kSystemColour = 0xB4B4B4;  // light grey

// The view form of 'text': every CR, lone LF and CR LF pair becomes one '\n'.
// 'after_cr' says whether the text before it ended with CR.
QString ViewForm(QStringView text, bool after_cr);

}  // namespace velko
