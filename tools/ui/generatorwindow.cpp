/*
 * Turns a typed sentence into one generated line and appends it to the song. OK or Enter runs
 * generate(), which edits the document, refreshes the view and leaves through dismiss(), the way
 * Cancel takes directly. Both that way and the close box release the Generator hold, but dismiss()
 * only hides the window, while closing destroys it.
 */
#include "tools/ui/generatorwindow.h"

#include "common/ui/qtcodec.h"
#include "editor/editor.h"
#include "editor/ui/editorview.h"
#include "editor/ui/songhistory.h"
#include "tools/linegenerator.h"
#include "tools/ui/windowkit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cbx {

GeneratorWindow::GeneratorWindow(Editor &editor, RandomSource &random, EditorView &view, MainWindowHold &hold)
    : editor_(editor), random_(random), view_(view), hold_(hold) {
    setObjectName(QStringLiteral("Frmgen"));
    setWindowTitle(QStringLiteral("Code generator"));
    // A tool window stays out of the task bar.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Deletion follows a close, not a hide: after OK or Cancel the widget and its sentence live
    // on.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *label =
        new QLabel(QStringLiteral("Enter a sentence, and this strange box will transform it into random music."), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    Txtsent_ = new QLineEdit(this);
    Txtsent_->setObjectName(QStringLiteral("Txtsent"));
    Txtsent_->setAccessibleName(QStringLiteral("Sentence"));
    auto *ok = toolButton("Command1", QStringLiteral("OK"), this);
    auto *cancel = toolButton("Command2", QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &GeneratorWindow::generate);
    connect(cancel, &QPushButton::clicked, this, &GeneratorWindow::dismiss);
    // Enter clicks the button instead of calling generate(), so both take one path.
    connect(Txtsent_, &QLineEdit::returnPressed, ok, &QPushButton::click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Txtsent_);
    layout->addLayout(buttons);
    setFixedWidth(340);
    setFixedHeight(sizeHint().height());
}

void GeneratorWindow::generate() {
    const std::string line = generateLine(fromQt(Txtsent_->text()), random_);
    // The line is already made here, so the edit holds just the one append.
    editor_.document().edit("Generate line", [&](SongWriter &w) { w.append(line); });
    view_.refresh();
    dismiss();
}

void GeneratorWindow::dismiss() {
    // The hold goes before the window hides, so the main window can take the focus; otherwise it
    // could pass to another program.
    hold_.release(Holder::Generator);
    hide();
}

void GeneratorWindow::closeEvent(QCloseEvent *event) {
    // The close box does not pass through dismiss(), so the hold is released here too.
    event->accept();
    hold_.release(Holder::Generator);
}

} // namespace cbx
