/*
 * Turns the summary of a recording into lines of text and shows them in a dialog where the user
 * can hear the song before importing it. recordingReport builds the lines, and the constructor
 * joins them into one label. The buttons call the hooks listen and stopListening, which are tested
 * at the click, so the caller may set them once the dialog is built. Import and Cancel only set
 * the dialog's result; nothing is imported here.
 */
#include "convert/ui/importrecordingdialog.h"

#include "convert/ui/listenbuttons.h"
#include "common/ui/qtcodec.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cbx {

std::vector<std::string> recordingReport(const RecordingSummary &s) {
    std::string head = s.figures() + "; " + s.readAs() + ".";
    std::vector<std::string> lines{head};
    for (const std::string &w : s.warnings) {
        std::string line = w;
        // Only the first letter is raised, so "two notes" becomes "Two notes". std::toupper is
        // undefined for a negative char, hence the cast, and an empty warning has no first letter
        // to touch.
        if (!line.empty()) line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        lines.push_back(line);
    }
    if (!s.fit.problems.empty()) {
        lines.push_back("The timing fitter could not mend everything:");
        lines.insert(lines.end(), s.fit.problems.begin(), s.fit.problems.end());
    }
    return lines;
}

// The summary is read only while the dialog is built; no reference to it is kept.
ImportRecordingDialog::ImportRecordingDialog(const std::string &fileName, const RecordingSummary &summary,
                                             QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("importrecording"));
    setWindowTitle(QStringLiteral("Import recording"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("In %1:").arg(toQtPath(std::filesystem::path(fileName).filename())), this));
    QString text;
    for (const std::string &line : recordingReport(summary))
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + toQt(line);
    auto *found = new QLabel(text, this);
    found->setObjectName(QStringLiteral("summary"));
    found->setWordWrap(true);
    found->setTextInteractionFlags(Qt::TextSelectableByMouse);
    found->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(found, 1);
    auto *legend = new QLabel(QStringLiteral("Listen plays the song as ZZT would. Imported, it replaces the song "
                                             "(Undo brings the song back) and opens in the piano roll."),
                              this);
    legend->setWordWrap(true);
    layout->addWidget(legend);

    auto *row = new QHBoxLayout;
    const auto [listenButton, stopButton] =
        makeListenButtons(this, QStringLiteral("Play the song read from the recording as ZZT would"));
    row->addWidget(listenButton);
    row->addWidget(stopButton);
    row->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    row->addWidget(buttons);
    layout->addLayout(row);
    connect(listenButton, &QPushButton::clicked, this, [this] {
        if (listen) listen();
    });
    connect(stopButton, &QPushButton::clicked, this, [this] {
        if (stopListening) stopListening();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(520, 240);
}

// Runs however the dialog was closed, even when Listen was never pressed, so the hook must bear a
// call with nothing playing. Whatever it refers to has to outlive the dialog.
ImportRecordingDialog::~ImportRecordingDialog() {
    if (stopListening) stopListening();
}

} // namespace cbx
