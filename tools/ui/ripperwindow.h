#pragma once
// The music ripper "frmripper": the main window is disabled while it is shown.

#include "platform/services.h"

#include <QWidget>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cbx {

class EditorView;
class MainWindowHold;

class RipperWindow : public QWidget {
    Q_OBJECT
public:
    // `worldFilter`: the world dialog's filter, from the table of formats.
    RipperWindow(Services services, EditorView &view, MainWindowHold &hold, FileFilter worldFilter);
    bool running() const { return running_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseWorld();
    void worldNamed(const QString &path);
    void grab();
    void dismiss();
    void setStatus(const std::string &text);
    Services services_;
    EditorView &view_;
    MainWindowHold &hold_;
    FileFilter worldFilter_;
    QLineEdit *Text1_ = nullptr;
    QLineEdit *Text2_ = nullptr;
    QLabel *lblstat_ = nullptr;
    QPushButton *Command1_ = nullptr, *Command2_ = nullptr, *Command3_ = nullptr;
    QRadioButton *Option1_ = nullptr, *Option2_ = nullptr, *Option3_ = nullptr;
    QGroupBox *Frame1_ = nullptr;
    int dumperTimeoutMs_ = 60000;
    bool running_ = false;
    bool nameTyped_ = false; // the user's own game name is never replaced
};

} // namespace cbx
