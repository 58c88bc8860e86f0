#include "platform/ui/qtdialogs.h"

#include "common/ui/qtcodec.h"
#include "platform/ui/oldsettings.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QTimer>

namespace cbx {

namespace {
// Null when no window of the program is active; the dialog then has no parent.
QWidget *owner() { return QApplication::activeWindow(); }

// Runs a dialog. When it ends the system may leave no window active (a message at start,
// over the splash, gave the keys to nobody: Enter no longer reached START): its owner, or
// else the window left showing, takes them back.
int runModal(QDialog &dialog) {
    QPointer<QWidget> back = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const int result = dialog.exec();
    if (!back || !back->isVisible())
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != &dialog && window->isVisible() && !(window->windowFlags() & Qt::Popup) &&
                window->windowType() != Qt::ToolTip) {
                back = window;
                break;
            }
    // Once the dialog has gone: until then it is the one the system activates.
    if (back)
        QTimer::singleShot(0, back, [back] {
            if (back && back->isVisible() && !QApplication::activeWindow()) back->activateWindow();
        });
    return result;
}

// Messages mix program texts (single bytes) with file paths, which come from the system
// in its own encoding (UTF-8 on Linux). Text that is valid UTF-8 is shown as such.
QString messageText(const std::string &text) {
    // Stateless makes a sequence cut off at the end of the text count as an error, so such text
    // falls back to toQt.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return utf8.hasError() ? toQt(text) : decoded;
}
} // namespace

QtDialogs::QtDialogs(const std::filesystem::path &settingsFile)
    : settings_(std::make_unique<SettingsStore>(openSettings(settingsFile))) {
    const std::string folder = settings_->text(setting::lastFolder);
    if (!folder.empty()) folders_ = DialogFolders(folder);
}

QtDialogs::QtDialogs() = default;
QtDialogs::~QtDialogs() = default;

std::optional<std::string> QtDialogs::chooseFile(const FileDialogRequest &request) {
    QFileDialog dialog(owner(), toQt(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString filter = toQt(request.filterDescription).trimmed();
    if (!filter.contains(QLatin1Char('(')))
        filter += QLatin1String(" (") + toQt(request.filterPattern) + QLatin1Char(')');
    dialog.setNameFilter(filter);
    const DialogFolders::Start start = folders_.start(request.dialogName, request.initialName);
    if (!start.folder.empty()) dialog.setDirectory(toQtPath(start.folder));
    if (!start.selection.empty()) dialog.selectFile(toQtPath(start.selection));
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::filesystem::path chosen = fromQtPath(dialog.selectedFiles().first());
    if (folders_.chosen(request.dialogName, chosen)) saveFolder();
    return chosen.string();
}

void QtDialogs::saveFolder() {
    // A folder not kept is only missed at the next start: nothing to tell.
    if (settings_) (void)settings_->keep(setting::lastFolder, folders_.lastFolder().string());
}

int QtDialogs::question(const std::string &title, const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, toQt(title), messageText(text), QMessageBox::Ok | QMessageBox::Cancel,
                    owner());
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return runModal(box) == QMessageBox::Ok ? 1 : 2;
}

int QtDialogs::choose(const std::string &title, const std::string &text, const std::vector<std::string> &buttons) {
    QMessageBox box(QMessageBox::NoIcon, toQt(title), messageText(text), QMessageBox::NoButton, owner());
    std::vector<QAbstractButton *> added;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const QMessageBox::ButtonRole role = i == 0                    ? QMessageBox::AcceptRole
                                             : i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                       : QMessageBox::DestructiveRole;
        added.push_back(box.addButton(toQt(buttons[i]), role));
    }
    if (added.empty()) return -1;
    box.setDefaultButton(static_cast<QPushButton *>(added.front()));
    box.setEscapeButton(added.back());
    runModal(box);
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i]) return static_cast<int>(i);
    return static_cast<int>(added.size()) - 1;
}

void QtDialogs::fixedWidthMessage(const std::string &title, const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, toQt(title), QString(), QMessageBox::Ok, owner());
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<pre>") + messageText(text).toHtmlEscaped() + QStringLiteral("</pre>"));
    runModal(box);
}

void QtDialogs::message(const std::string &title, const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, toQt(title), messageText(text), QMessageBox::Ok, owner());
    runModal(box);
}

} // namespace cbx
