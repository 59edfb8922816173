#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <cstdint>

namespace velko {

// Shows the terminal text. It keeps a copy of what it shows and, on each
// refresh, removes what was cut from the front and appends what is new,
// instead of setting the whole text again. CR, LF and CR LF each break the line.
class TerminalView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);

    // Brings the view to 'text', which is the terminal text whose first
    // character is number 'first' of all characters ever appended.
    void ShowText(const QString& text, int64_t first);
    // Empties the view; the next ShowText fills it completely.
    void ClearView();
    // Exactly the text shown, as the terminal text holds it.
    const QString& shown() const { return mirror_; }
    // Sends the view a key press as if the key had reached it.
    void PassKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

private:
    void SetAll(const QString& text, int64_t first);
    QString mirror_;
    int64_t first_ = 0;  // number of mirror_'s first character
    bool valid_ = false;
};

// The view form of 'text': every CR, lone LF and CR LF pair becomes one '\n'.
// 'after_cr' says whether the text before it ended with CR.
QString ViewForm(QStringView text, bool after_cr);

}  // namespace velko
