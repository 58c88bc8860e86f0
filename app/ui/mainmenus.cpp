// The main window's menu bar, and the Transpose dialog of its Edit menu.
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
#include <QToolButton>

namespace cbx {

// Builds the menu bar and keeps the actions in menu_, where the commands that carry them out can
// reach them. Entries made by add() start disabled; the window binds its own at the end of this
// method. Undo and Redo come from the history's stack instead and are partly rewired below. The
// history must exist by now, as its stack is asked for here.
void MainWindow::buildMenus() {
    // Qt runs slots in the order they were connected. As settle() is connected while the action is
    // being made, whatever is bound to the returned action comes after it.
    auto add = [this](QMenu *menu, const char *name, const char *caption, QKeySequence keys = {}) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        a->setEnabled(false); // enabled by the command that carries it out
        // Before the command: it sees every key pressed before it.
        connect(a, &QAction::triggered, this, [this] { history_.settle(); });
        return a;
    };
    // Adds a menu to the bar. The menu and its action are two objects, and both get the name so
    // that either can be found by it.
    auto menu = [this](const char *name, const char *caption) {
        QMenu *m = menuBar()->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    QMenu *file = menu("mnufile", "&File");
    menu_.newSong = add(file, "mnunew", "New", QKeySequence(Qt::CTRL | Qt::Key_N));
    menu_.load = add(file, "mnuload", "Load", QKeySequence(Qt::CTRL | Qt::Key_L));
    file->addSeparator();
    menu_.save = add(file, "mnudirectsave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    menu_.saveAs = add(file, "mnusave", "Save as...");
    // Made by hand because menu() adds to the menu bar, and this one belongs inside File.
    QMenu *exportMenu = file->addMenu(QStringLiteral("Export"));
    exportMenu->setObjectName(QStringLiteral("mnuexport"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnuexport"));
    menu_.saveBoard = add(exportMenu, "mnusavebrd", "Save as *.brd");
    menu_.saveText = add(exportMenu, "mnusavetxt", "Save as *.txt");
    menu_.savePicture = add(exportMenu, "mnusavepng", "Picture of the song\u2026");
    // add() reads captions as Latin-1, which has no ellipsis character, so the text is set again
    // from a Unicode literal.
    menu_.savePicture->setText(QStringLiteral("Picture of the song\u2026"));
    menu_.saveZzm = add(exportMenu, "mnusavezzm", "Save as *.zzm");
    file->addSeparator();
    // Puts the ellipsis after a caption as a QChar, since fromLatin1() cannot produce it.
    // Returning the action lets the call wrap add(), whose own caption is then replaced.
    auto ellipsis = [](QAction *a, const char *caption) {
        a->setText(QString::fromLatin1(caption) + QChar(0x2026));
        return a;
    };
    menu_.importZzt =
        ellipsis(add(file, "mnuimportzzt", "Import from ZZT", QKeySequence(Qt::CTRL | Qt::Key_I)), "Import from ZZT");
    menu_.importMidi = ellipsis(add(file, "mnuimportmidi", "Import MIDI"), "Import MIDI");
    menu_.importZzm = ellipsis(add(file, "mnuimportzzm", "Import ZZM"), "Import ZZM");
    menu_.importRecording = ellipsis(add(file, "mnuimportrecording", "Import recording"), "Import recording");
    menu_.exportWav = ellipsis(add(file, "mnuexportwav", "Export WAV"), "Export WAV");
    menu_.exportMidi = ellipsis(add(file, "mnuexportmidi", "Export MIDI"), "Export MIDI");
    file->addSeparator();
    menu_.putWorld = ellipsis(add(file, "mnuputworld", "Put into a world"), "Put into a world");
    file->addSeparator();
    menu_.quit = add(file, "mnuleave", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *edit = menu("mnuedit", "&Edit");
    // The stack's action comes with text, enabling and trigger already wired to the stack. The
    // text stays so and goes on naming the step to be undone; the trigger, and for Undo the
    // enabling, are replaced below. Not made by add(), these two have no settle() slot.
    menu_.undo = history_.stack().createUndoAction(this, QStringLiteral("Undo"));
    menu_.undo->setObjectName(QStringLiteral("mnuundo"));
    menu_.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    menu_.redo = history_.stack().createRedoAction(this, QStringLiteral("Redo"));
    menu_.redo->setObjectName(QStringLiteral("mnuredo"));
    menu_.redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The notes still sounding are written before an undo takes a step back: Undo can be
    // used while they wait, even when the history held nothing before them.
    disconnect(menu_.undo, &QAction::triggered, &history_.stack(), nullptr);
    // If the stack's own slot stayed, one click would step once through the stack and once more
    // through history_.redo().
    disconnect(menu_.redo, &QAction::triggered, &history_.stack(), nullptr);
    connect(menu_.undo, &QAction::triggered, this, [this] { history_.undo(); });
    connect(menu_.redo, &QAction::triggered, this, [this] { history_.redo(); });
    // Done for Undo alone: the stack would disable it as soon as it had no step, though notes may
    // still be waiting. Redo keeps the stack's rule.
    disconnect(&history_.stack(), &QUndoStack::canUndoChanged, menu_.undo, nullptr);
    // With an empty history and one note still sounding, canUndo() is false and waiting() true, so
    // Undo is enabled. Either can change without the other, hence the two signals below.
    auto enableUndo = [this] { menu_.undo->setEnabled(history_.stack().canUndo() || keyEntry_.waiting()); };
    connect(&history_.stack(), &QUndoStack::canUndoChanged, this, enableUndo);
    connect(&keyEntry_, &KeyEntry::waitingChanged, this, enableUndo);
    edit->addAction(menu_.undo);
    edit->addAction(menu_.redo);
    edit->addSeparator();
    menu_.deleteLine = add(edit, "mnudelline", "Delete code line", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    menu_.insertLine = add(edit, "mnuinsertline", "Insert code line", QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    edit->addSeparator();
    menu_.transpose = add(edit, "mnutranspose", "Transpose\u2026");
    // Set again for the same reason as the picture entry: the ellipsis does not survive add().
    menu_.transpose->setText(QStringLiteral("Transpose\u2026"));
    menu_.transposeUp =
        add(edit, "mnutransposeup", "Transpose up a semitone", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    menu_.transposeDown =
        add(edit, "mnutransposedown", "Transpose down a semitone", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    edit->addSeparator();
    menu_.quickEntry = add(edit, "mnuquickentry", "Quick entry");
    menu_.quickEntry->setCheckable(true);
    menu_.quickEntry->setToolTip(QStringLiteral("Each note is written as its key is pressed, not when its sound ends"));
    menu_.showRoll = add(edit, "mnushowroll", "Show piano roll");
    menu_.showRoll->setCheckable(true);
    menu_.maximize = add(edit, "mnumaximize", "Maximize window");
    menu_.maximize->setCheckable(true);
    // Not bound through bindCommand(), so nothing else would enable it; its handler is connected
    // further down.
    menu_.maximize->setEnabled(true); // the window's own
    menu_.preferences = add(edit, "mnusetup", "Preferences");

    QMenu *tools = menu("mnutool", "&Tools");
    menu_.ripper = add(tools, "mnurip", "Zzt music ripper");
    menu_.codeEditor = add(tools, "mnudedit", "Manual code editor", QKeySequence(Qt::CTRL | Qt::Key_E));
    // Menus do not show tool tips unless told to; without this, the one set on Preview song would
    // stay unseen.
    tools->setToolTipsVisible(true);
    menu_.generator = add(tools, "mnugenerate", "Music line generator");
    menu_.fitTiming = add(tools, "mnufit", "Fit timing");
    tools->addSeparator();
    menu_.play = add(tools, "mnuplay", "Play", QKeySequence(Qt::Key_F5));
    menu_.playLine = add(tools, "mnuplayline", "Play current line", QKeySequence(Qt::Key_F6));
    menu_.stop = add(tools, "mnustop", "Stop", QKeySequence(Qt::Key_F8));
    // setShortcuts() replaces the whole list, so F8 has to be named again beside Escape.
    menu_.stop->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_Escape)});
    menu_.playZzt = add(tools, "mnuplayzzt", "Play in ZZT", QKeySequence(Qt::CTRL | Qt::Key_F5));
    menu_.preview = add(tools, "mnupreview", "Preview song", QKeySequence(Qt::Key_F7));
    menu_.preview->setToolTip(QStringLiteral("The song in the previewer, as ZZT's object would play it (F7)"));

    QMenu *help = menu("mnuhelp", "&Help");
    menu_.help = add(help, "mnuhow", "How does it work?", QKeySequence(Qt::Key_F1));
    menu_.keyboardHelp = add(help, "mnukeyboard", "Keyboard");
    menu_.readme = add(help, "mnulismoi", "Readme.txt");
    menu_.previewHelp = add(help, "mnuhelppreview", "Preview.txt");
    menu_.playHelp = add(help, "mnuhelpplay", "#Play description");
    help->addSeparator();
    menu_.about = add(help, "mnuabout", "About...");

    // From here on come the commands that the window carries out itself. The calls stand after all
    // menus are built, as they need the actions in menu_ to be set.
    bindCommand(*menu_.deleteLine, *this, [this] { fsuprime(); });
    bindCommand(*menu_.insertLine, *this, [this] { finsert(); });
    bindCommand(*menu_.transpose, *this, [this] { ftranspose(); });
    // Connected directly because the handler needs the new check state: `on` is the state after
    // the click.
    connect(menu_.maximize, &QAction::triggered, this, [this](bool on) { setMaximized(on); });
    bindCommand(*menu_.keyboardHelp, *this, [this] {
        // Put together when the entry is chosen, from the lists of bindings for the window and the
        // piano roll, so a key added to either list shows up here. The paragraph on quick entry is
        // fixed text and has to be kept in step by hand.
        std::string text;
        for (const std::string &line : keyboardBindings()) text += line + "\n";
        text += "\nIn the piano roll (Edit > Show piano roll), once Tab has brought the focus there:\n";
        for (const std::string &line : roll::rollKeyBindings()) text += line + "\n";
        text += "\nQuick entry (Edit menu, on at first): each note is written as soon as its key is\n"
                "pressed, while its sound plays on. Off, each note is written when its sound has\n"
                "ended, and keys pressed meanwhile wait their turn, in order.\n";
        dialogs_.fixedWidthMessage("Keyboard", text);
    });
    // Up is +1 and down is -1, the same sign as in the dialog's spin box.
    bindCommand(*menu_.transposeUp, *this, [this] { transposeBy(1); });
    bindCommand(*menu_.transposeDown, *this, [this] { transposeBy(-1); });
}

// Asks how far to transpose and what, and changes nothing itself: the choice goes back to the
// caller, or nothing at all after Cancel. The dialog is a local that exec() keeps open, so the
// widgets made with it as parent go when the method returns.
std::optional<TransposeRequest> MainWindow::transposeDialog() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("transposeDialog"));
    dialog.setWindowTitle(QStringLiteral("Transpose"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *steps = new QSpinBox(&dialog);
    steps->setObjectName(QStringLiteral("semitones"));
    // The row's caption spells the limits out in figures, so a change of kTransposeRange needs a
    // change there as well.
    steps->setRange(-kTransposeRange, kTransposeRange);
    // Starts at one and not at zero, because zero is treated as no request at the end.
    steps->setValue(1);
    steps->setToolTip(QStringLiteral("Ctrl+Shift+Up / Ctrl+Shift+Down move the selection by one"));
    form->addRow(QStringLiteral("Semitones (-24 to +24):"), steps);
    layout->addLayout(form);
    auto *group = new QButtonGroup(&dialog);
    const std::pair<TransposeScope, const char *> scopes[] = {{TransposeScope::Selection, "The selected code line"},
                                                              {TransposeScope::CurrentLine, "The current line"},
                                                              {TransposeScope::Song, "The whole song"}};
    for (const auto &[scope, caption] : scopes) {
        auto *b = new QRadioButton(QLatin1String(caption), &dialog);
        // The scope's number serves as the button's id, so checkedId() can be cast straight back.
        // No scope may be -1, which QButtonGroup uses for "none checked".
        group->addButton(b, static_cast<int>(scope));
        layout->addWidget(b);
    }
    // selected() is negative while no code line is selected. The first choice is then disabled and
    // the whole song is checked instead, so the dialog never opens on a choice that cannot be
    // made.
    const bool selected = editor_.document().selected() >= 0;
    group->button(static_cast<int>(TransposeScope::Selection))->setEnabled(selected);
    group->button(static_cast<int>(selected ? TransposeScope::Selection : TransposeScope::Song))->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // OK with zero semitones counts as Cancel, which spares the caller an edit without effect. OK
    // with -3 and the whole song returns Song and -3.
    if (dialog.exec() != QDialog::Accepted || steps->value() == 0) return std::nullopt;
    return TransposeRequest{static_cast<TransposeScope>(group->checkedId()), steps->value()};
}

} // namespace cbx
