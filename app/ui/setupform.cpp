/*
 * Builds the preferences window and carries values between its fields and the editor state, the
 * song document, the ZZT page, the MIDI choice and the configuration file. The constructor makes
 * the widgets, loads the file into the state and fills the fields from there; apply goes the other
 * way and stops before it takes anything if the ZZT page refuses. The background list is filled by
 * calls from outside: listBackgrounds first, then selectBackground, which searches the rows
 * already there. The MIDI list is rebuilt at each show, and its rows pair with listedPorts_ by
 * index.
 */
#include "app/ui/setupform.h"

#include "app/ui/application.h"
#include "app/configfile.h"
#include "app/ui/mainwindow.h"
#include "common/fileio.h"
#include "common/ui/qtcodec.h"
#include "editor/editor.h"
#include "files/songfile.h"
#include "game/ui/zztpage.h"
#include "zzt/music/oopline.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace cbx {

namespace {
// Check boxes store 0 (unchecked) or 1 (checked); a third state is neither.
int checkValue(const QCheckBox *box) {
    // The partly checked state gives 2, so the flag conversions can tell it from a plain yes or
    // no.
    switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    default: return 2;
    }
}

void setCheck(QCheckBox *box, std::int16_t flag) {
    // The box's present value goes in beside the flag, and a result other than 0 or 1 leaves the
    // box as it is.
    const int value = flagToCheck(flag, checkValue(box));
    if (value == 0)
        box->setCheckState(Qt::Unchecked);
    else if (value == 1)
        box->setCheckState(Qt::Checked);
}

QLineEdit *textBox(const char *name, const char *initial, std::size_t room, QWidget *parent) {
    auto *edit = new QLineEdit(QLatin1String(initial), parent);
    edit->setObjectName(QLatin1String(name));
    // The limit holds for text set by code as well as typed text: a longer title passed to setText
    // is cut to this length.
    edit->setMaxLength(static_cast<int>(room));
    return edit;
}
} // namespace

SetupForm::SetupForm(Editor &editor, Services services, MainWindow &window)
    : QWidget(nullptr), editor_(editor), services_(services), window_(window) {
    setObjectName(QStringLiteral("setupform"));
    setWindowTitle(QStringLiteral("Cantobox Setup"));
    // CustomizeWindowHint turns off the default title bar buttons, so just the title and the close
    // button named here are asked for.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto *song = new QGroupBox(QStringLiteral("Song Informations"), this);
    song->setObjectName(QStringLiteral("Frame1"));
    // The song file has less room than the configuration: what Apply takes, Save stores.
    songtitle_ = textBox("songtitle", "(Untitled)", songfile::kTitleRoom, song);
    songauthor_ = textBox("songauthor", "Unknown", songfile::kAuthorRoom, song);
    auto *songForm = new QFormLayout(song);
    songForm->addRow(QStringLiteral("Song Title :"), songtitle_);
    songForm->addRow(QStringLiteral("Author :"), songauthor_);

    auto *file = new QGroupBox(QStringLiteral("File Informations"), this);
    file->setObjectName(QStringLiteral("Frame2"));
    objectname_ = textBox("Objectname", "Music", cfg::kObjectNameRoom, file);
    check3_ = new QCheckBox(QStringLiteral("Music loop"), file);
    check3_->setObjectName(QStringLiteral("Check3"));
    // A name ZZT cannot #send to is still taken (it is the user's), but said beside the box.
    namewarning_ = new QLabel(file);
    namewarning_->setObjectName(QStringLiteral("objectnamewarning"));
    namewarning_->setWordWrap(true);
    namewarning_->setTextFormat(Qt::PlainText);
    namewarning_->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    // Room for two lines at all times: the window does not jump while the name is typed.
    namewarning_->setMinimumHeight(2 * namewarning_->fontMetrics().lineSpacing());
    namewarning_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The box got its first text before this connection, so no warning has been worked out yet;
    // fillFromState does that at the end of the constructor.
    connect(objectname_, &QLineEdit::textChanged, this, [this] { showNameWarning(); });
    auto *fileForm = new QFormLayout(file);
    fileForm->addRow(QStringLiteral("Object name:"), objectname_);
    fileForm->addRow(QString(), namewarning_);
    fileForm->addRow(check3_);

    auto *options = new QGroupBox(QStringLiteral("Editor options"), this);
    options->setObjectName(QStringLiteral("Frame3"));
    check1_ = new QCheckBox(QStringLiteral("Auto add rests"), options);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setChecked(true);
    check2_ = new QCheckBox(QStringLiteral("Splash screen at startup"), options);
    check2_->setObjectName(QStringLiteral("Check2"));
    check2_->setChecked(true);
    auto *label = new QLabel(QStringLiteral("Current background image :"), options);
    label->setObjectName(QStringLiteral("labal3"));
    listback_ = new QListWidget(options);
    listback_->setObjectName(QStringLiteral("listback"));
    listback_->setSelectionMode(QAbstractItemView::SingleSelection);
    listback_->setFixedHeight(96);
    label->setBuddy(listback_);
    auto *optionsBox = new QVBoxLayout(options);
    optionsBox->addWidget(check1_);
    optionsBox->addWidget(check2_);
    optionsBox->addWidget(label);
    optionsBox->addWidget(listback_);

    auto *midi = new QGroupBox(QStringLiteral("MIDI input"), this);
    midi->setObjectName(QStringLiteral("FrameMidi"));
    midiports_ = new QListWidget(midi);
    midiports_->setObjectName(QStringLiteral("midiports"));
    midiports_->setAccessibleName(QStringLiteral("MIDI input"));
    midiports_->setToolTip(QStringLiteral("The MIDI keyboards and programs Cantobox listens to"));
    midiports_->setFixedHeight(72);
    auto *midiBox = new QVBoxLayout(midi);
    midiBox->addWidget(midiports_);

    auto *applyButton = new QPushButton(QStringLiteral("Apply Changes"), this);
    applyButton->setObjectName(QStringLiteral("Command1"));
    // Outside a QDialog a default button is not pressed by Enter; keyPressEvent does that work
    // here.
    applyButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Command2"));
    connect(applyButton, &QPushButton::clicked, this, &SetupForm::apply);
    connect(cancelButton, &QPushButton::clicked, this, &SetupForm::cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto *general = new QWidget(this);
    auto *generalBox = new QVBoxLayout(general);
    generalBox->addWidget(song);
    generalBox->addWidget(file);
    generalBox->addWidget(options);
    generalBox->addWidget(midi);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->addTab(general, QStringLiteral("Song and editor"));
    // The ZZT settings file lies in the same folder as the configuration file, under its own name.
    zzt_ = new ZztPage(toQtPath(services_.paths.configFile().parent_path() / kSettingsFileName), this);
    pages_->addTab(zzt_, QStringLiteral("ZZT"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    // The window takes the size its layout asks for and cannot be resized by hand, so a wider
    // field, as set on the next line, widens the whole window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    songtitle_->setMinimumWidth(230);
    // Tab goes down the window as it reads.
    const QList<QWidget *> order = {songtitle_, songauthor_, objectname_, check3_,     check1_,
                                    check2_,    listback_,   midiports_,  applyButton, cancelButton};
    // Each call links a widget to the one before it, so the loop starts at 1: ten widgets make
    // nine links. A new field needs its place in the list above.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // Its creation reads the file: all fields but the background name.
    EditorState &state = editor_.state;
    // A damaged file was reported at start-up; here it only fills what it can.
    (void)loadConfigFile(services_.paths.configFile(), state, ConfigFields::AllButBackground);
    // This must follow the load, since the fields show what the file has just put into the state.
    fillFromState();
}

// The object name and the two editor options come from the state, while title, author and music
// loop come from the document through refillSong.
void SetupForm::fillFromState() {
    const EditorState &state = editor_.state;
    objectname_->setText(toQt(state.objectName));
    // Setting a text equal to the one already there sends no textChanged, so the warning is
    // brought up to date by hand.
    showNameWarning();
    setCheck(check1_, state.autoRests);
    setCheck(check2_, state.showSplash);
    refillSong();
}

// Leaves the object name and the editor options alone, so what the user has typed there but not
// applied survives a song load.
void SetupForm::refillSong() {
    const SongDocument &doc = editor_.document();
    songtitle_->setText(toQt(doc.title()));
    songauthor_->setText(toQt(doc.author()));
    setCheck(check3_, doc.musicLoop());
}

void SetupForm::listBackgrounds() {
    listback_->clear();
    // A name is shown as the file system spells it and kept as its bytes, which the
    // configuration file stores and the folder is searched for.
    for (const std::string &name : cbx::listBackgrounds(services_.paths.backgroundFolders())) {
        // Giving the list as parent appends the item and makes the list its owner; the clear above
        // deletes such items.
        auto *item = new QListWidgetItem(toQtPath(std::filesystem::path(name)), listback_);
        item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    }
    // On an empty list this selects nothing, which is why apply checks for a current item.
    listback_->setCurrentRow(0);
}

void SetupForm::selectBackground() {
    const QByteArray wanted = QByteArray::fromStdString(editor_.state.backgroundImage);
    // Compares the stored bytes, not the shown text, so the match is exact, case included. Without
    // a match the current row stays where it was.
    for (int i = 0; i < listback_->count(); ++i) {
        if (listback_->item(i)->data(Qt::UserRole).toByteArray() == wanted) {
            listback_->setCurrentRow(i);
            return;
        }
    }
}

// After the ZZT page agrees, the state and the document change, the main window follows, the MIDI
// choice is handed on and the window hides; the file is written last. A picture that does not load
// or a file that cannot be saved is reported, but undoes nothing that was already taken.
void SetupForm::apply() {
    // The ZZT page first: a path that does not work is mended before anything is taken.
    const char *searchPath = std::getenv("PATH");
    // getenv gives null when the variable is not set, so an empty text stands in for it. On a
    // refusal the page is brought to the front before the message, and the window stays open for
    // the correction.
    if (const Status zzt = zzt_->apply(searchPath ? searchPath : ""); !zzt) {
        pages_->setCurrentWidget(zzt_);
        services_.dialogs.message("Cantobox Setup", zzt.message());
        return;
    }
    EditorState &state = editor_.state;
    // The old flag goes in beside the box's value, the mirror of setCheck, as the value may be the
    // 2 that is neither on nor off.
    state.autoRests = checkToFlag(checkValue(check1_), state.autoRests);
    state.showSplash = checkToFlag(checkValue(check2_), state.showSplash);
    state.songTitle = fromQt(songtitle_->text());
    state.songAuthor = fromQt(songauthor_->text());
    // The song file holds them: a change is an undo step and marks the song unsaved.
    const std::int16_t loop = checkToFlag(checkValue(check3_), editor_.document().musicLoop());
    // Title, author and loop go in under a single edit, so that they are undone together and not
    // one by one.
    editor_.document().edit("Song details", [&](SongWriter &w) {
        w.setTitle(state.songTitle);
        w.setAuthor(state.songAuthor);
        w.setMusicLoop(loop);
    });
    // The name line shows at once the name the exports will write.
    editor_.setObjectName(fromQt(objectname_->text()));
    window_.refresh();
    // Without a current row the background name from before is kept.
    if (QListWidgetItem *item = listback_->currentItem())
        state.backgroundImage = item->data(Qt::UserRole).toByteArray().toStdString();

    Dialogs &dialogs = services_.dialogs;
    // The name stays in the state even when its picture does not load, and is saved below with the
    // rest.
    if (!applyBackgroundPicture(window_, services_.paths, state.backgroundImage)) {
        dialogs.message("Cantobox Setup",
                        "The background picture \"" + state.backgroundImage + "\" could not be loaded.");
    }
    // With no ports listed, the list holds just a placeholder row and there is no tick to read, so
    // the choice is not handed on at all.
    if (midi_.apply && !listedPorts_.empty()) {
        // Starts from the choice in force and sets the listed ports alone, so what it holds about
        // ports that are not present now is carried over.
        midiin::MidiPortChoice choice = midi_.choice();
        for (std::size_t i = 0; i < listedPorts_.size(); ++i)
            choice.set(listedPorts_[i], midiports_->item(static_cast<int>(i))->checkState() == Qt::Checked);
        midi_.apply(choice);
    }
    // Hidden before the file is written, so a failed save is reported with this window already
    // gone.
    hide();

    const auto path = services_.paths.configFile();
    // An installed copy keeps it in the user's configuration folder, made on first use.
    std::error_code error;
    // Saving is tried only when the folder is there; otherwise the folder's error becomes the
    // status, and both failures share the message below.
    const Status saved = AppPaths::makeFolder(path.parent_path(), error) ? saveConfigFile(path, state)
                                                                         : Status::failure(describeError(error));
    if (!saved) {
        dialogs.message("Cantobox Setup",
                        "The preferences could not be saved in " + path.string() + ": " + saved.message() + ".");
    }
}

// Runs at each change of the name and at each fill. The label shows the text, and the box carries
// the same text as its description, so a screen reader can give it with the field; an empty text
// clears both.
void SetupForm::showNameWarning() {
    const QString warning = toQt(music::sendNameWarning(fromQt(objectname_->text())));
    namewarning_->setText(warning);
    objectname_->setAccessibleDescription(warning);
}

// Of the fields, the ZZT page alone is filled again here. The others keep what was typed until
// fillFromState or refillSong runs, and the MIDI ticks until the next show.
void SetupForm::cancel() {
    zzt_->fill();
    hide();
}

void SetupForm::setMidiPorts(MidiPorts ports) {
    midi_ = std::move(ports);
    // Lists at once, since a window already on screen gets no show event to do it.
    listMidiPorts();
}

void SetupForm::showEvent(QShowEvent *event) {
    // Ports come and go while the window is hidden, so the rows are built anew and ticks that were
    // not applied give way to the choice in force.
    listMidiPorts();
    QWidget::showEvent(event);
}

void SetupForm::listMidiPorts() {
    midiports_->clear();
    // The callables may be unset, as they are before setMidiPorts; that counts as no ports and a
    // default choice.
    listedPorts_ = midi_.present ? midi_.present() : std::vector<midiin::MidiPort>{};
    const midiin::MidiPortChoice choice = midi_.choice ? midi_.choice() : midiin::MidiPortChoice{};
    for (const midiin::MidiPort &port : listedPorts_) {
        auto *item = new QListWidgetItem(QString::fromStdString(port.name), midiports_);
        // Without the selectable flag a row can be ticked but not highlighted, as the tick is all
        // that counts.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(choice.wants(port) ? Qt::Checked : Qt::Unchecked);
    }
    // The placeholder has no flags, so it can be neither ticked nor selected, and listedPorts_
    // stays empty beside it. With input on and nothing plugged in it says there are no ports; an
    // unset "on" reads as off.
    if (listedPorts_.empty()) {
        auto *none = new QListWidgetItem(midi_.on && midi_.on() ? QStringLiteral("(no MIDI ports)")
                                                                : QStringLiteral("(MIDI input is off)"),
                                         midiports_);
        none->setFlags(Qt::NoItemFlags);
    }
}

void SetupForm::keyPressEvent(QKeyEvent *event) {
    // Keys reach this handler when the focused child leaves them unhandled. Enter together with a
    // modifier is not taken as Apply.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        apply();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool applyBackgroundPicture(MainWindow &window, const AppPaths &paths, const std::string &name) {
    if (name == kNoBackground) {
        window.setBackgroundPicture(QPixmap());
        return true;
    }
    QPixmap picture;
    // A name that fails this test is not looked up on disk: the picture stays null, so the window
    // loses its background and the caller gets false, just as for a file that cannot be read.
    if (isPlainFileName(name)) {
        picture.load(toQtPath(paths.backgroundFile(name)));
    }
    window.setBackgroundPicture(picture);
    return !picture.isNull();
}

} // namespace cbx
