#pragma once
// The tool windows: the manual code editor "modify", the music line generator "Frmgen" and
// the music ripper "frmripper". Top-level windows without a parent, owned by ToolWindows.

#include "tools/ripper.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cbx {

class MainWindow;

// Manual code editor: modeless. "Close" hides it; its close box destroys it with its text.
class ModifyWindow : public QWidget {
    Q_OBJECT
public:
    explicit ModifyWindow(MainWindow &main);
    // The selected line of the code list, if any, goes into the edit box.
    void takeSelectedLine();
    QLineEdit *editBox() const { return Texttomod_; }
    // The edit box takes 42 typed characters; a longer line put there by an opening stays
    // whole, and typing only shortens it until it is back within 42.
    void setBoxText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void tool(int index);
    MainWindow &main_;
    QLineEdit *Texttomod_ = nullptr;
};

// Music line generator: the main window is disabled while it is shown.
class GeneratorWindow : public QWidget {
    Q_OBJECT
public:
    explicit GeneratorWindow(MainWindow &main);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void generate();
    void dismiss();
    MainWindow &main_;
    QLineEdit *Txtsent_ = nullptr;
};

// Music ripper: the main window is disabled while it is shown.
class RipperWindow : public QWidget {
    Q_OBJECT
public:
    explicit RipperWindow(MainWindow &main);
    void setDumperTimeout(int msecs) { dumperTimeoutMs_ = msecs; }
    bool running() const { return running_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseWorld();
    void grab();
    void dismiss();
    void setStatus(const std::string &text);
    MainWindow &main_;
    QLineEdit *Text1_ = nullptr;
    QLineEdit *Text2_ = nullptr;
    QLabel *lblstat_ = nullptr;
    QPushButton *Command1_ = nullptr, *Command2_ = nullptr, *Command3_ = nullptr;
    QRadioButton *Option1_ = nullptr, *Option2_ = nullptr, *Option3_ = nullptr;
    QGroupBox *Frame1_ = nullptr;
    int dumperTimeoutMs_ = 60000;
    bool running_ = false;
};

// Owns the tool windows of one main window (a child of it) and opens them.
class ToolWindows : public QObject {
    Q_OBJECT
public:
    explicit ToolWindows(MainWindow &main);
    ~ToolWindows() override;
    static ToolWindows *of(const MainWindow &main);

    void fdirectedit();    // opens the manual code editor
    void showGenerator();  // shows Frmgen, then disables the main window
    void showRipper();     // disables the main window, then shows frmripper

    ModifyWindow *modify() const { return modify_; }
    GeneratorWindow *generator() const { return generator_; }
    RipperWindow *ripper() const { return ripper_; }

private:
    MainWindow &main_;
    QPointer<ModifyWindow> modify_;
    QPointer<GeneratorWindow> generator_;
    QPointer<RipperWindow> ripper_;
};

} // namespace cbx
