/*
 * Shows the outcome of a fit that has already been computed: a verdict sentence, a table of
 * figures, the problems, and the buttons that take or refuse it. All of this happens in the
 * constructor, which only reads the FitResult and keeps no reference to it, so the result need not
 * outlive the call. The dialog applies nothing itself; the caller learns the choice from the
 * accepted or rejected outcome of QDialog.
 */
#include "convert/ui/fitdialog.h"

#include "common/ui/qtcodec.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cbx {

FitDialog::FitDialog(const FitResult &r, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fittiming"));
    setWindowTitle(QStringLiteral("Fit timing"));
    auto *layout = new QVBoxLayout(this);
    QString head;
    // The unchanged cases are settled first. After them keptLines is tested before fitted(), so a
    // result that kept lines gets the partial wording whatever fitted() says.
    if (!r.changed && r.fitted())
        head = QStringLiteral("The song already plays as it should: nothing to change.");
    else if (!r.changed)
        head = QStringLiteral("No change the fitter can make leaves every start of the game clock as good as before: "
                              "the song stays as it is.");
    else if (!r.keptLines.empty())
        head = QStringLiteral("Only part of the song can be fitted; the lines named below stay as they were.");
    else if (r.fitted())
        head = QStringLiteral("With these idle lines ZZT drops no statement and the music never stops between notes.");
    else
        head = QStringLiteral("Some of the song cannot be fitted; the rest is.");
    auto *label = new QLabel(head, this);
    label->setObjectName(QStringLiteral("verdict"));
    label->setWordWrap(true);
    layout->addWidget(label);

    figures_ = new QTableWidget(3, 2, this);
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setHorizontalHeaderLabels({QStringLiteral("Before"), QStringLiteral("After")});
    figures_->setVerticalHeaderLabels(
        {QStringLiteral("Dropped statements"), QStringLiteral("Gaps"), QStringLiteral("Total length")});
    // Column 0 reads the figures before and column 1 those after, in the order of the horizontal
    // headers. The texts array below must likewise keep the order of the vertical headers.
    const TimingFigures *columns[2] = {&r.before, &r.after};
    for (int c = 0; c < 2; ++c) {
        const TimingFigures &f = *columns[c];
        const QString texts[3] = {QString::number(f.dropped), QString::number(f.gaps),
                                  QStringLiteral("%1 s").arg(f.seconds, 0, 'f', 1)};
        for (int row = 0; row < 3; ++row) {
            auto *item = new QTableWidgetItem(texts[row]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Enabled alone leaves out the selectable and editable flags: the figures can be read,
            // not altered.
            item->setFlags(Qt::ItemIsEnabled);
            figures_->setItem(row, c, item);
        }
    }
    figures_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Caps the table near the height of its rows and header, so that spare height goes to the list
    // of problems, which has the stretch factor.
    figures_->setMaximumHeight(figures_->verticalHeader()->length() + figures_->horizontalHeader()->height() + 4);
    layout->addWidget(figures_);
    if (r.splitStatements > 0)
        layout->addWidget(new QLabel(
            QStringLiteral("%1 statement(s) too big for ZZT's queue split in two.").arg(r.splitStatements), this));

    if (!r.problems.empty()) {
        layout->addWidget(new QLabel(QStringLiteral("What cannot be fitted:"), this));
        auto *list = new QListWidget(this);
        list->setObjectName(QStringLiteral("problems"));
        list->setWordWrap(true); // a problem names its lines: all of it must show
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (const std::string &p : r.problems) list->addItem(toQt(p));
        layout->addWidget(list, 1);
    }

    auto *buttons = new QDialogButtonBox(this);
    // Only a changed result offers a choice. Otherwise there is just Close, which has the reject
    // role, so pressing it ends the dialog as rejected.
    if (r.changed) {
        buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QPushButton *fit = buttons->button(QDialogButtonBox::Ok);
        QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
        fit->setText(QStringLiteral("Fit"));
        // Enter takes the fit only when it is better in every start of the game clock.
        QPushButton *chosen = r.betterEverywhere ? fit : cancel;
        (r.betterEverywhere ? cancel : fit)->setAutoDefault(false);
        // The other button has lost autoDefault above, because an auto-default button becomes the
        // default as soon as it gets the focus, and Enter would move to it.
        chosen->setDefault(true);
        chosen->setFocus();
    } else {
        buttons->setStandardButtons(QDialogButtonBox::Close);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, r.problems.empty() ? 240 : 380);
}

} // namespace cbx
