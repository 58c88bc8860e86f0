/*
 * Lists a collection's songs in a table and lets the user hear one and pick one to import. Each
 * row stands at the same index as its song, and chosen() turns the current row back into that
 * index. Whenever the current row changes, Import is switched on or off by whether that song has
 * lines. The hooks listen and stopListening are tested at the click, so they may be set after
 * construction.
 */
#include "convert/ui/importzzmdialog.h"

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

// Keeps a reference to the collection, not a copy: the click handlers read its songs later, so it
// must outlive the dialog.
ImportZzmDialog::ImportZzmDialog(const std::string &fileName, const zzm::Collection &collection, QWidget *parent)
    : QDialog(parent), collection_(collection) {
    setObjectName(QStringLiteral("importzzm"));
    setWindowTitle(QStringLiteral("Import ZZM"));
    auto *layout = new QVBoxLayout(this);
    QString intro = QStringLiteral("Songs in %1").arg(toQtPath(std::filesystem::path(fileName).filename()));
    if (!collection.title.empty()) intro += QStringLiteral(" (\u201c%1\u201d)").arg(toQt(collection.title));
    layout->addWidget(new QLabel(intro + QStringLiteral(": choose the one that becomes the song."), this));

    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("songs"));
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Title"), QStringLiteral("Lines"), QStringLiteral("Length")});
    // Rows are added in the songs' order and sorting is left off; chosen() relies on both.
    for (const zzm::Song &s : collection.songs) {
        auto *row = new QTreeWidgetItem(table_);
        row->setText(0, QString::number(s.number));
        row->setText(1, toQt(s.title));
        row->setText(2, QString::number(s.lines.size()));
        row->setText(3, QStringLiteral("%1 s").arg(zzm::songSeconds(s), 0, 'f', 1));
        for (int c : {0, 2, 3}) row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (s.lines.empty()) row->setToolTip(1, QStringLiteral("This song holds no music."));
    }
    table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call that sets the mode of all columns, which would overwrite it.
    table_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->header()->setStretchLastSection(false);
    layout->addWidget(table_, 1);

    if (!collection.notes.empty()) {
        QString text;
        for (const std::string &n : collection.notes)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + toQt(n);
        auto *notes = new QLabel(text, this);
        notes->setObjectName(QStringLiteral("notes"));
        notes->setWordWrap(true);
        layout->addWidget(notes);
    }
    auto *legend = new QLabel(QStringLiteral("The song is imported as #PLAY lines with the idles the timing fitter "
                                             "chooses, so that ZZT drops nothing and the music never stops."),
                              this);
    legend->setWordWrap(true);
    layout->addWidget(legend);

    auto *row = new QHBoxLayout;
    const auto [listenButton, stopButton] =
        makeListenButtons(this, QStringLiteral("Play the chosen song as ZZT would"));
    row->addWidget(listenButton);
    row->addWidget(stopButton);
    row->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    import_ = buttons->button(QDialogButtonBox::Ok);
    import_->setText(QStringLiteral("Import"));
    row->addWidget(buttons);
    layout->addLayout(row);

    connect(listenButton, &QPushButton::clicked, this, [this] {
        const int i = chosen();
        if (i >= 0 && listen) listen(collection_.songs[static_cast<std::size_t>(i)]);
    });
    connect(stopButton, &QPushButton::clicked, this, [this] {
        if (stopListening) stopListening();
    });
    // With no current row the index is -1, and the test stops before the songs are touched.
    auto update = [this] {
        const int i = chosen();
        import_->setEnabled(i >= 0 && !collection_.songs[static_cast<std::size_t>(i)].lines.empty());
    };
    connect(table_, &QTreeWidget::currentItemChanged, this, update);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A song without lines can be double-clicked too, so the button's state decides whether that
    // counts as Import.
    connect(table_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (import_->isEnabled()) accept();
    });
    if (!collection.songs.empty()) table_->setCurrentItem(table_->topLevelItem(0));
    // Needed for an empty collection: no row becomes current, so no signal comes and Import would
    // stay enabled.
    update();
    resize(560, 400);
}

// Stops the playing whether the dialog was accepted, cancelled or just destroyed.
ImportZzmDialog::~ImportZzmDialog() {
    if (stopListening) stopListening();
}

int ImportZzmDialog::chosen() const {
    QTreeWidgetItem *item = table_->currentItem();
    return item ? table_->indexOfTopLevelItem(item) : -1;
}

} // namespace cbx
