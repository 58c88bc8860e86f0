/*
 * Edits one code line by hand in a text box and stores it as a new last line or in place of the
 * selected one. The tool buttons change only the box; the song changes when Add or Modify is
 * pressed. Both put the box text into a copy of the song, have linesOrSay() turn it into the
 * pieces to store or show why not, then write the pieces in one document edit and refresh the
 * view.
 */
#include "tools/ui/modifywindow.h"

#include "common/ui/qtcodec.h"
#include "editor/editor.h"
#include "editor/ui/editorview.h"
#include "editor/ui/songhistory.h"
#include "platform/dialogs.h"
#include "tools/codelinerules.h"
#include "tools/ui/windowkit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cbx {

ModifyWindow::ModifyWindow(Editor &editor, Dialogs &dialogs, EditorView &view, MainWindowHold &hold)
    : editor_(editor), dialogs_(dialogs), view_(view), hold_(hold) {
    setObjectName(QStringLiteral("modify"));
    setWindowTitle(QStringLiteral("Manual code editor"));
    setWindowFlags(kFixedWindow);
    setAttribute(Qt::WA_DeleteOnClose);

    Texttomod_ = new QLineEdit(this);
    Texttomod_->setObjectName(QStringLiteral("Texttomod"));
    Texttomod_->setAccessibleName(QStringLiteral("Code line"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // Where the named font is not installed, the hint asks for another monospaced one.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    mono.setBold(true);
    Texttomod_->setFont(mono);
    Texttomod_->setStyleSheet(QStringLiteral("QLineEdit { background: #0000a8; color: #ffff55;"
                                             " selection-background-color: #ffff55; selection-color: #0000a8; }"));
    // In a monospaced font one M is as wide as any other letter, so this shows kEditBoxLength
    // characters without scrolling.
    Texttomod_->setMinimumWidth(QFontMetrics(mono).horizontalAdvance(QString(kEditBoxLength, QLatin1Char('M'))) + 12);
    auto *del = toolButton("Command20", QStringLiteral("del"), this);
    del->setToolTip(QStringLiteral("Empty the line"));
    del->setFixedWidth(40);
    connect(del, &QPushButton::clicked, this, [this] { setBoxText(QString()); });

    auto *tools = new QGroupBox(QStringLiteral("Tools :"), this);
    tools->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(tools);
    for (int i = 0; i < static_cast<int>(kToolButtons.size()); ++i) {
        const ToolButton &tb = kToolButtons[static_cast<std::size_t>(i)];
        auto *b = toolButton(tb.name, QLatin1String(tb.caption), tools);
        b->setToolTip(QStringLiteral("Puts \"%1\" %2 the line")
                          .arg(QLatin1String(tb.text), tb.before ? QStringLiteral("before") : QStringLiteral("after")));
        // Five buttons to a row: button 7 lands in row 1, column 2.
        grid->addWidget(b, i / 5, i % 5);
        // The index is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(b, &QPushButton::clicked, this, [this, i] { tool(i); });
    }

    auto *close = toolButton("Command4", QStringLiteral("Close"), this);
    auto *remove = toolButton("Command3", QStringLiteral("Delete this line"), this);
    auto *add = toolButton("Command2", QStringLiteral("Add to the code"), this);
    auto *modify = toolButton("Command1", QStringLiteral("Modify "), this);
    // Hiding sends no close event, so WA_DeleteOnClose does not act and the box keeps its text.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    // Empties the box only, as "del" does; the song keeps its line.
    connect(remove, &QPushButton::clicked, this, [this] { setBoxText(QString()); });
    connect(add, &QPushButton::clicked, this, [this] {
        std::vector<std::string> song = editor_.document().lines();
        song.push_back(fromQt(Texttomod_->text()));
        // The new line is the last of the copy: added to a song of 10 lines, it is judged at index
        // 10.
        const auto pieces = linesOrSay(song, song.size() - 1);
        // After a refusal both the song and the box stay as they were, so the text can be
        // corrected.
        if (!pieces) return;
        editor_.document().edit("Add code line", [&](SongWriter &w) {
            for (const std::string &p : *pieces) w.append(p);
        });
        view_.refresh();
    });
    // Enter in the line adds it, as "Add to the code" does.
    connect(Texttomod_, &QLineEdit::returnPressed, add, &QPushButton::click);
    connect(modify, &QPushButton::clicked, this, [this] {
        const int at = editor_.document().selected();
        // With no line selected there is nothing to replace, and the index below would be out of
        // range.
        if (at < 0) return;
        std::vector<std::string> song = editor_.document().lines();
        song[static_cast<std::size_t>(at)] = fromQt(Texttomod_->text());
        const auto pieces = linesOrSay(song, static_cast<std::size_t>(at));
        if (!pieces) return;
        editor_.document().edit("Modify code line", [&](SongWriter &w) {
            w.replace(at, pieces->front());
            for (std::size_t k = 1; k < pieces->size(); ++k) w.insert(at + static_cast<int>(k), (*pieces)[k]);
            // Selecting comes last, so after the inserts the selection stands on the first piece.
            w.select(at);
        });
        view_.refresh();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(Texttomod_, 1);
    top->addWidget(del);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {close, remove, add, modify}) bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tools);
    layout->addLayout(bottom);
    // The layout holds the window at its size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ModifyWindow::setBoxText(const QString &text) { Texttomod_->setText(text); }

// Here `at` is an index into the copy that already holds the new text, not into the document.
// Nothing returned means the user has been told, so callers just stop.
std::optional<std::vector<std::string>> ModifyWindow::linesOrSay(const std::vector<std::string> &song, std::size_t at) {
    auto pieces = codeLinesFor(song, at);
    if (!pieces) {
        dialogs_.message("Manual code editor", pieces.message());
        return std::nullopt;
    }
    return std::move(*pieces);
}

void ModifyWindow::takeSelectedLine() {
    const SongDocument &doc = editor_.document();
    // Without a selection the box keeps what it held.
    if (doc.selected() >= 0) setBoxText(toQt(doc.line(doc.selected())));
}

void ModifyWindow::tool(int index) {
    // The index comes from the constructor's loop over kToolButtons and is not checked again. When
    // the tool fails, the box keeps its text.
    const ToolOutcome o = applyToolButton(kToolButtons[static_cast<std::size_t>(index)], fromQt(Texttomod_->text()));
    if (!o.status) {
        dialogs_.message(kImpossibleTitle, o.status.message());
        return;
    }
    setBoxText(toQt(o.text));
}

void ModifyWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    // Modeless: the main window was never disabled by it, but closing gives it back,
    // unless a window that holds it disabled is still up.
    hold_.giveBack();
}

} // namespace cbx
