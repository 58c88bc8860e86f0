#pragma once
// The "ZZT" page of Preferences: the path of ZZT.EXE and the emulator's command line, kept
// in the settings file and checked when applied.

#include "game/playinzzt.h"

#include <QString>
#include <QWidget>

class QLineEdit;

namespace cbx {

class ZztPage : public QWidget {
    Q_OBJECT
public:
    explicit ZztPage(QString settingsFile, QWidget *parent = nullptr);
    ZztSettings fromFields() const;
    void fill(); // from the settings file
    // Checks what is filled in; when fine, keeps it. The failure names what to mend.
    Status apply(const std::string &path);

    // The settings as kept in `settingsFile`.
    static ZztSettings load(const QString &settingsFile);

private:
    QString settingsFile_;
    QLineEdit *exe_ = nullptr;
    QLineEdit *emulator_ = nullptr;
};

} // namespace cbx
