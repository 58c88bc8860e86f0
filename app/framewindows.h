#pragma once
// The splash window "intro", the About window "frmAbout" and the Easter-egg window "Egg".

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace cbx {

// Splash: "Get ready !", the title picture, "START !" and "V 1.1.1".
class IntroWindow : public QWidget {
    Q_OBJECT
public:
    // `picturePath` is help/title.jpg; when it cannot be read the title is drawn instead.
    IntroWindow(const QString &picturePath, std::function<void()> start);

protected:
    // Closed in any other way than "START !" (Alt+F4, the window manager), it starts all
    // the same: the main window is hidden behind it and nothing else could show it.
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> start_;
};

class EggWindow : public QWidget {
    Q_OBJECT
public:
    EggWindow();
};

// About: modeless, shown while the main window is disabled. "OK", Enter and Esc hide it;
// its close box destroys it. Both give the main window back.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `open` hands an address to the shell; `done` enables the main window again;
    // `showEgg` shows the Easter-egg window.
    AboutWindow(std::function<void(const char *)> open, std::function<void()> done,
                std::function<void()> showEgg);

    void reject() override;  // Esc, like OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ok();
    std::function<void()> done_;
};

} // namespace cbx
