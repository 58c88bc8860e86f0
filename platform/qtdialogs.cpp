/*
 * Shows modal Qt dialogs, owned by the active window, and turns their outcome into plain values.
 * Texts pass through toQt, while paths use the local 8-bit encoding in both directions, so a
 * returned path can serve as the next preset.
 */
#include "platform/qtdialogs.h"

#include "common/qtcodec.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace cbx {

namespace {
QWidget *owner() { return QApplication::activeWindow(); }
} // namespace

std::optional<std::string> QtDialogs::chooseFile(const FileDialogRequest &request) {
    QFileDialog dialog(owner(), toQt(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Qt would ask about the name as typed; chooseSaveTarget asks itself, once the extension has
    // been added.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString filter = toQt(request.filterDescription).trimmed();
    // Qt reads the patterns from the parentheses, so a description without them gets the pattern
    // appended: "Songs" with "*.mid" becomes "Songs (*.mid)".
    if (!filter.contains(QLatin1Char('('))) filter += QLatin1String(" (") + toQt(request.filterPattern) + QLatin1Char(')');
    dialog.setNameFilter(filter);
    const std::string &preset =
        request.initialName.empty() ? lastNames_[request.dialogName] : request.initialName;
    if (!preset.empty()) dialog.selectFile(QString::fromLocal8Bit(preset.c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::string chosen = dialog.selectedFiles().first().toLocal8Bit().toStdString();
    // Reached only on acceptance, so Cancel keeps the former name.
    lastNames_[request.dialogName] = chosen;
    return chosen;
}

int QtDialogs::question(const std::string &title, const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, toQt(title), toQt(text),
                    QMessageBox::Ok | QMessageBox::Cancel, owner());
    box.setDefaultButton(QMessageBox::Ok);
    // Esc or closing the box counts as Cancel and gives 2.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok ? 1 : 2;
}

void QtDialogs::message(const std::string &title, const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, toQt(title), toQt(text), QMessageBox::Ok, owner());
    box.exec();
}

} // namespace cbx
