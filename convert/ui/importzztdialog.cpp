/*
 * Lists the music programs found in a ZZT file and lets the user hear one and pick one to import.
 * The rows follow the order of the listing, so chosen() can turn the current row straight into an
 * index for Listen and for the caller. Whether there is anything to choose is settled once, while
 * the dialog is built, and Listen and Import are enabled by that alone. Parts of the file that
 * could not be read are named below the table, beside whatever was found.
 */
#include "convert/ui/importzztdialog.h"

#include "convert/ui/listenbuttons.h"
#include "common/ui/qtcodec.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cbx {

// Keeps a reference to the listing because Listen reads the program at the click; the listing must
// outlive the dialog and keep its order.
ImportZztDialog::ImportZztDialog(const std::string &fileName, const ProgramListing &listing, QWidget *parent)
    : QDialog(parent), listing_(listing) {
    setObjectName(QStringLiteral("importzzt"));
    setWindowTitle(QStringLiteral("Import from ZZT"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Music programs in %1: choose the one that becomes the song.")
                                 .arg(toQtPath(std::filesystem::path(fileName).filename())),
                             this);
    layout->addWidget(intro);

    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("programs"));
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Board"), QStringLiteral("Title"),
                             QStringLiteral("Position"), QStringLiteral("@name"), QStringLiteral("Lines"),
                             QStringLiteral("Length"), QStringLiteral("Dropped")});
    // Sorting the table would part the row index from the program index that chosen() gives.
    for (const MusicProgram &p : listing.programs) {
        auto *row = new QTreeWidgetItem(table_);
        row->setText(0, QString::number(p.number));
        row->setText(1, QString::number(p.board));
        row->setText(2, toQt(p.boardTitle));
        row->setText(3, QString::fromStdString(positionText(p)));
        row->setText(4, toQt(p.name));
        row->setText(5, QString::number(p.lines.size()));
        // An endless program has no length to show, so its seconds are left unread; otherwise
        // 12.34 shows as "12.3 s".
        row->setText(6, p.endless ? QStringLiteral("endless") : QStringLiteral("%1 s").arg(p.seconds, 0, 'f', 1));
        row->setText(7, QString::number(p.dropped));
        for (int c : {0, 1, 5, 6, 7}) row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (p.dropped > 0)
            row->setToolTip(
                7, QStringLiteral("ZZT throws away %1 of its #PLAY statements: Tools > Fit timing can mend that.")
                       .arg(p.dropped));
    }
    table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Title takes the spare width. This must come after the mode for all columns, and the last
    // column's own stretching is turned off so that the two do not share the space.
    table_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->header()->setStretchLastSection(false);
    layout->addWidget(table_, 1);
    auto *legend = new QLabel(QStringLiteral("Length and dropped statements as ZZT plays the program from its top, "
                                             "before any message reaches it: music behind a label plays only when "
                                             "something sends the object there."),
                              this);
    legend->setWordWrap(true);
    layout->addWidget(legend);
    // Makes the first program current, so Listen and Import have a choice from the start.
    if (!listing.programs.empty()) table_->setCurrentItem(table_->topLevelItem(0));

    if (!listing.problems.empty()) {
        QString text = QStringLiteral("Parts of the file could not be read:");
        for (const std::string &p : listing.problems) text += QStringLiteral("\n\u2022 ") + toQt(p);
        auto *problems = new QLabel(text, this);
        problems->setObjectName(QStringLiteral("problems"));
        problems->setWordWrap(true);
        layout->addWidget(problems);
    }

    auto *row = new QHBoxLayout;
    const auto [listenButton, stopButton] =
        makeListenButtons(this, QStringLiteral("Play the chosen program as ZZT would"));
    // The rows do not change after construction, so this needs no update later; Import follows the
    // same test below.
    listenButton->setEnabled(!listing.programs.empty());
    row->addWidget(listenButton);
    row->addWidget(stopButton);
    row->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!listing.programs.empty());
    connect(listenButton, &QPushButton::clicked, this, [this] {
        const int i = chosen();
        if (i >= 0 && listen) listen(listing_.programs[static_cast<std::size_t>(i)]);
    });
    connect(stopButton, &QPushButton::clicked, this, [this] {
        if (stopListening) stopListening();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Needs no check of its own: a row to double-click exists only when there are programs, which
    // is also when Import is enabled.
    connect(table_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    row->addWidget(buttons);
    layout->addLayout(row);
    resize(720, 420);
}

// Calls the hook even if nothing was played, so it must bear that, and what it refers to must
// still exist here.
ImportZztDialog::~ImportZztDialog() {
    if (stopListening) stopListening();
}

// Gives -1 when no row is current, as in an empty listing, so test the sign before indexing.
int ImportZztDialog::chosen() const {
    QTreeWidgetItem *item = table_->currentItem();
    return item ? table_->indexOfTopLevelItem(item) : -1;
}

} // namespace cbx
