// The main window as a view of the song document: each change shows only what it changed.
#include "app/ui/mainwindow.h"

#include "app/ui/mainwindowparts.h"
#include "app/ui/clickablelabel.h"
#include "app/ui/icons.h"
#include "app/ui/radioaccessible.h"
#include "app/ui/windowframe.h"
#include "common/ui/qtcodec.h"
#include "editor/ui/keyboard.h"
#include "editor/pckeys.h"
#include "editor/ui/pianokeys.h"
#include "editor/ui/songhistory.h"
#include "roll/rollhelp.h"
#include "platform/dialogs.h"
#include "platform/dialogs.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QUndoStack>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWindow>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace cbx {

void MainWindow::showSongFile() {
    const QString path = toQtPath(editor_.document().fileName());
    const QString name = QFileInfo(path).fileName();
    const bool unsaved = !history_.isClean() && !editor_.holdsNothing();
    const QString text = unsaved ? name + QStringLiteral(" *") : name;
    songFile_->setText(songFile_->fontMetrics().elidedText(text, Qt::ElideMiddle, songFile_->width()));
    songFile_->setToolTip(unsaved ? path + QStringLiteral("\nUnsaved changes") : path);
    songFile_->setAccessibleName(unsaved ? QStringLiteral("Song file: %1, unsaved changes").arg(name)
                                         : QStringLiteral("Song file: %1").arg(name));
}

void MainWindow::refresh() {
    showCurrentLine();
    showComposer();
    showSongFile();
}

void MainWindow::showCurrentLine() {
    nextcode_->setText(toQt(editor_.currentLine()));
    // Screen readers read the name: it carries the line itself.
    nextcode_->setAccessibleName(QStringLiteral("Current line: ") + nextcode_->text());
}

void MainWindow::showComposer() {
    syncing_ = true;
    tempo_->setText(QString::number(editor_.state.tempo));
    static const std::string letters = "TSIQHW";
    for (std::size_t k = 0; k < durations_.size(); ++k) durations_[k]->setChecked(letters[k] == editor_.state.duration);
    const bool on = editor_.state.recording == kTrue;
    if (record_->property("bordered").toBool() != on || record_->icon().isNull()) {
        record_->setIcon(toolIcon(on ? QStringLiteral("record") : QStringLiteral("recordoff")));
        record_->setAutoRaise(!on);
        record_->setStyleSheet(on ? QStringLiteral("QToolButton { border: 1px solid #000; }")
                                  : QStringLiteral("QToolButton { border: none; }"));
        record_->setProperty("bordered", on);
    }
    const QString idles = toQt(editor_.idlesText());
    if (idles_->text() != idles) idles_->setText(idles);
    syncing_ = false;
}

void MainWindow::songChanged(const SongChange &change) {
    if (change.has(SongChange::Lines)) syncList(change);
    if (change.has(SongChange::Lines | SongChange::Selection)) syncSelection();
    if (change.has(SongChange::CurrentLine)) showCurrentLine();
    if (change.has(SongChange::Entry)) showComposer();
    // What "unsaved" shows depends on the lines and the current line too (an empty song is
    // never unsaved).
    if (change.has(SongChange::FileName | SongChange::Saved | SongChange::Lines | SongChange::CurrentLine))
        showSongFile();
}

void MainWindow::syncList(const SongChange &change) {
    syncing_ = true;
    const SongDocument &doc = editor_.document();
    bool measure = change.reset;
    if (change.reset) {
        // One insertion for the whole song, not one per line.
        QStringList texts;
        texts.reserve(doc.count());
        for (const auto &l : doc.lines()) texts.push_back(toQt(l));
        codetext_->clear();
        codetext_->addItems(texts);
    } else {
        for (const SongChange::Line &l : change.lines) {
            switch (l.kind) {
            case SongChange::Line::Kind::Inserted:
                codetext_->insertItem(l.index, toQt(l.text));
                longest_ = std::max(longest_, l.text.size());
                // The list follows the work: a line added at the end is brought into view.
                if (l.index == codetext_->count() - 1) codetext_->scrollToItem(codetext_->item(l.index));
                break;
            case SongChange::Line::Kind::Removed:
                delete codetext_->takeItem(l.index);
                measure = true;
                break;
            case SongChange::Line::Kind::Replaced:
                codetext_->item(l.index)->setText(toQt(l.text));
                if (l.text.size() >= longest_)
                    longest_ = l.text.size();
                else
                    measure = true;
                break;
            case SongChange::Line::Kind::Reset: break;
            }
        }
    }
    if (measure) {
        longest_ = 0;
        for (const std::string &l : doc.lines()) longest_ = std::max(longest_, l.size());
    }
    // The rows' width follows the longest line with the next frame: laying out every row
    // again is no part of a key's way to its note.
    if (!columnsDue_) {
        columnsDue_ = true;
        QTimer::singleShot(0, this, [this] {
            columnsDue_ = false;
            lineDelegate_->setColumns(static_cast<int>(longest_), codetext_->model());
        });
    }
    syncing_ = false;
}

void MainWindow::syncSelection() {
    syncing_ = true;
    // The view may move its selection on its own (say after a removal); the core's
    // selection is the one that counts.
    const int selected = editor_.document().selected();
    if (viewSelection() != selected) {
        if (selected < 0) {
            codetext_->clearSelection();
            codetext_->setCurrentRow(-1);
        } else if (codetext_->hasFocus()) {
            codetext_->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
        } else {
            // A list's new current row is told to screen readers as its focus, even while
            // another control (the piano roll) has it: only the selection moves now, the
            // current row when the list takes the focus.
            codetext_->selectionModel()->select(codetext_->model()->index(selected, 0),
                                                QItemSelectionModel::ClearAndSelect);
        }
    }
    syncing_ = false;
}

void MainWindow::currentRowToSelection() {
    const int selected = editor_.document().selected();
    if (selected < 0 || codetext_->currentRow() == selected) return;
    syncing_ = true;
    codetext_->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

int MainWindow::viewSelection() const {
    const QModelIndexList rows = codetext_->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace cbx
