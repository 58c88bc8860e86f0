/*
 * Builds a fixed-size dialog of labels, document links and an OK button, and tells its owner when
 * the user is finished with it. The clicks run functions handed in by the caller, so the window
 * itself opens no document and knows nothing of the main window. It ends in one of two ways: OK
 * and Esc share a path that hides the object for reuse, while the close box destroys it. Both ways
 * run the same done function.
 */
#include "app/ui/aboutwindow.h"

#include "app/ui/clickablelabel.h"
#include "app/ui/framekit.h"
#include "app/ui/icons.h"
#include "app/links.h"
#include "app/version.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cbx {

// `open` and `showEgg` live on as copies inside the click handlers; `done` is a member because
// ok() and closeEvent() both need it. `done` may be empty and is tested before its calls. The
// other two are called untested, so they must hold a function.
AboutWindow::AboutWindow(std::function<void(const char *)> open, std::function<void()> done,
                         std::function<void()> showEgg)
    : QDialog(nullptr), done_(std::move(done)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kAppTitle));
    // A tool window stays out of the task bar; it has no parent, so that disabling the
    // main window while it shows does not disable it too.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(toolIcon(QStringLiteral("cantobox")).pixmap(48, 48));
    auto *title = new QLabel(QString::fromLatin1(kAppTitle), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *version = new QLabel(QStringLiteral("Version ") + versionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));

    auto *description =
        new QLabel(QStringLiteral("Cantobox lets you compose music for ZZT with a piano on the screen and "
                                  "turns it into #PLAY code, a ZZT board or a text file. Tell me what you "
                                  "think of it, what is missing and what goes wrong: the credits say how."),
                   this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);

    auto *links = new QGridLayout;
    int row = 0;
    // Adds one row of caption, link and hint; a null caption leaves the first column empty. `row`
    // is captured by reference and grows by one per call, so Readme lands in row 0 and Credits,
    // the fifth call, in row 4. Capturing by reference works because this lambda runs only within
    // the constructor.
    auto addLink = [&](const char *caption, const char *name, const links::Link &link, const char *hint) {
        if (caption) links->addWidget(new QLabel(QLatin1String(caption), this), row, 0);
        auto *label = new ClickableLabel(QLatin1String(link.shown), this);
        label->setObjectName(QLatin1String(name));
        label->setToolTip(QLatin1String(link.shown));
        label->setCursor(Qt::PointingHandCursor);
        label->setStyleSheet(QStringLiteral("color: #0000ff; font-weight: bold; text-decoration: underline;"));
        // The click handler outlives the constructor, so it takes copies. Of the document name it
        // copies just the pointer: the text behind it must live as long as the window.
        const char *document = link.document;
        connect(label, &ClickableLabel::clicked, this, [open, document] { open(document); });
        links->addWidget(label, row, 1);
        auto *hintLabel = new QLabel(QLatin1String(hint), this);
        links->addWidget(hintLabel, row, 2);
        ++row;
    };
    // The rows open the program's own documents.
    addLink("Readme :", "Label2", links::kReadme, "(Click if you wanna read about it)");
    addLink("Help :", "Label3", links::kHelp, "(Click if you wanna see how it works)");
    addLink("#Play :", "Label10", links::kPlay, "(Click if you wanna learn the notation)");
    addLink("Mr. Tone :", "Label13", links::kPreviewer, "(Click if you wanna read about his previewer)");
    addLink("Credits :", "Label16", links::kCredits, "(Click if you wanna know who made it)");

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *credits = new QLabel(QStringLiteral("Written by Varnok, one note at a time; the icon, the key sounds and the "
                                              "pictures were made for Cantobox too. The previewer is the work of "
                                              "Mr. Tone, and the world dumper zztff lets the ripper look inside ZZT "
                                              "worlds."),
                               this);
    credits->setObjectName(QStringLiteral("Label9"));
    credits->setWordWrap(true);
    auto *testers =
        new ClickableLabel(QStringLiteral("Beta testers of 1.0 and 1.1: Quaver, Semibreve, Treble and Bass, who "
                                          "clicked every button twice."),
                           this);
    testers->setObjectName(QStringLiteral("Label11"));
    testers->setWordWrap(true);
    // This label has no hand cursor, tool tip or underline like the links above, yet a click on it
    // runs showEgg.
    connect(testers, &ClickableLabel::clicked, this, [showEgg] { showEgg(); });
    auto *thanks = new QLabel(QStringLiteral("Thanks to everyone who still makes ZZT worlds, and to those who sent "
                                             "songs, ideas and kind words."),
                              this);
    thanks->setObjectName(QStringLiteral("Label12"));
    thanks->setWordWrap(true);
    auto *licence =
        new QLabel(QStringLiteral("Cantobox is free software: the Cantobox developers release it, with every "
                                  "file it ships, under the MIT licence (its text is in the credits)."),
                   this);
    licence->setObjectName(QStringLiteral("lblLicence"));
    licence->setWordWrap(true);
    auto *libraries =
        new QLabel(QStringLiteral("Made with the libraries Qt (windows), SDL2 (sound), libsmf (MIDI files), "
                                  "ALSA and JACK (MIDI keyboards), each under its own free licence."),
                   this);
    libraries->setObjectName(QStringLiteral("lblLibraries"));
    libraries->setWordWrap(true);

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    okButton->setMinimumWidth(90);
    connect(okButton, &QPushButton::clicked, this, &AboutWindow::ok);

    auto *head = new QGridLayout;
    head->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    head->addWidget(title, 0, 1);
    head->addWidget(version, 1, 1);
    head->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(description);
    layout->addLayout(links);
    layout->addWidget(line);
    layout->addWidget(credits);
    layout->addWidget(testers);
    layout->addWidget(thanks);
    layout->addWidget(licence);
    layout->addWidget(libraries);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user cannot resize it. Centring
    // comes after, since the position depends on that size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    okButton->setFocus();
    centreOnScreen(*this);
}

// hide() sends no close event, so closeEvent() does not run as well and done_ is called once. The
// object stays alive and can be shown again.
void AboutWindow::ok() {
    hide();
    if (done_) done_();
}

// Replaces the QDialog version, so Esc sets no result and emits neither rejected() nor finished().
void AboutWindow::reject() { ok(); }

// QDialog's own handler would call reject(), and through it ok(), so calling the base here would
// run done_ twice. Deletion waits for the event loop because Qt still uses the window after this
// returns. The owner's QPointer then turns null, which makes AppFrame::showAbout() build a new
// window next time.
void AboutWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    if (done_) done_();
    deleteLater();
}

} // namespace cbx
