/*
 * Shows two settings as text fields, fills them from the settings file and writes them back once
 * they pass their checks. Data goes from the file through load() and fill() into the fields, and
 * from the fields through fromFields() and apply() to the file. Each load and each apply opens the
 * file anew, so the page keeps no copy beyond the text in its fields. Edits reach the file through
 * apply() alone.
 */
#include "game/ui/zztpage.h"

#include "common/ui/qtcodec.h"
#include "platform/ui/oldsettings.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cbx {

ZztPage::ZztPage(QString settingsFile, QWidget *parent) : QWidget(parent), settingsFile_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("zztpage"));
    exe_ = new QLineEdit(this);
    exe_->setObjectName(QStringLiteral("zztexe"));
    exe_->setPlaceholderText(QStringLiteral("the path of ZZT.EXE"));
    auto *browse = new QPushButton(QStringLiteral("Browse\u2026"), this);
    browse->setObjectName(QStringLiteral("zztbrowse"));
    emulator_ = new QLineEdit(this);
    emulator_->setObjectName(QStringLiteral("emulator"));
    emulator_->setPlaceholderText(QStringLiteral("empty: DOSBox, found on the PATH"));
    emulator_->setToolTip(QStringLiteral("Any command line; %1 stands for the folder holding ZZT.EXE and the world"));
    auto *exeRow = new QHBoxLayout;
    exeRow->addWidget(exe_, 1);
    exeRow->addWidget(browse);
    // Built on the page, the form becomes its layout; exeRow, made without a parent, gets one when
    // it is added as a row.
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("ZZT.EXE:"), exeRow);
    form->addRow(QStringLiteral("Emulator:"), emulator_);
    auto *about = new QLabel(QStringLiteral("Tools > Play in ZZT needs ZZT 3.2 (ZZT.EXE), which does not come with "
                                            "Cantobox. The song runs in a temporary copy of ZZT's folder, removed "
                                            "when the emulator ends; your files are only read. In the emulator's "
                                            "command line, %1 stands for that folder, for example:\n"
                                            "dosbox %1/ZZT.EXE -exit"),
                             this);
    about->setWordWrap(true);
    form->addRow(about);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("ZZT.EXE"), exe_->text(),
                                                            QStringLiteral("ZZT (ZZT.EXE zzt.exe);;All files (*)"));
        // A cancelled dialog gives an empty string; the path typed before then stays.
        if (!chosen.isEmpty()) exe_->setText(chosen);
    });
    fill();
}

ZztSettings ZztPage::load(const QString &settingsFile) {
    const SettingsStore s = openSettings(fromQtPath(settingsFile));
    return {s.text(setting::zztExe), s.text(setting::emulator)};
}

void ZztPage::fill() {
    const ZztSettings s = load(settingsFile_);
    exe_->setText(toQtPath(std::filesystem::path(s.zztExe)));
    emulator_->setText(QString::fromStdString(s.emulator));
}

ZztSettings ZztPage::fromFields() const {
    // Trimmed, so that a field holding only blanks counts as empty and skips its check in apply().
    return {fromQtPath(exe_->text().trimmed()).string(), emulator_->text().trimmed().toStdString()};
}

Status ZztPage::apply(const std::string &path) {
    // Both checks come before anything is stored, so a failure in either field leaves both kept
    // settings as they were.
    const ZztSettings s = fromFields();
    // Empty is allowed (no ZZT here); what is filled in must work.
    if (!s.zztExe.empty())
        if (Status ok = checkZztExe(s.zztExe); !ok) return ok;
    if (!s.emulator.empty())
        if (Status ok = checkEmulator(s.emulator, path); !ok) return ok;
    SettingsStore settings = openSettings(fromQtPath(settingsFile_));
    bool changed = settings.set(setting::zztExe, s.zztExe);
    // set() stands left of the ||: the other way round, a changed zztExe would short-circuit and
    // the emulator would not be stored.
    changed = settings.set(setting::emulator, s.emulator) || changed;
    return changed ? settings.save() : Status();
}

} // namespace cbx
