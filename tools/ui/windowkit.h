#pragma once
// What the tool windows share: their frame, their buttons, and where they first appear.

#include <QWidget>

class QPushButton;

namespace cbx {

inline constexpr Qt::WindowFlags kFixedWindow = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;

// A push button that Enter in a text box does not press.
QPushButton *toolButton(const char *name, const QString &caption, QWidget *parent);

// Shown the first time over the main window, as a dialog would be: in its middle. Beside
// puts it next to the main window where the screen has room, else over the piano, so that
// the menus, the tool row and the code list stay in sight. Later showings keep wherever
// the user moved it.
enum class Place { Middle, Beside };
void bringUp(QWidget &window, QWidget &main, Place place = Place::Middle);

// A tool window of the main window: kept above it by the window system (transient for it,
// without being its child, so that disabling the main window leaves it usable), and
// closed by Esc. Call before each showing: the main window's native window may be new.
void makeToolWindowOf(QWidget &window, QWidget &main);

// The windows that keep the main window disabled while they show.
enum class Holder { Generator, Ripper, About };

// Counts who holds the main window disabled: each holder takes the hold when it shows and
// releases it on every way of closing; the main window is enabled once nobody holds it.
// Taking twice, or releasing what was not taken, changes nothing.
class MainWindowHold {
public:
    explicit MainWindowHold(QWidget &main) : main_(main) {}
    MainWindowHold(const MainWindowHold &) = delete;
    MainWindowHold &operator=(const MainWindowHold &) = delete;

    void take(Holder holder);    // disables the main window
    void release(Holder holder); // enables it when no other holds it
    bool held() const { return holders_ != 0; }
    // For windows that do not hold it (the code editor): enabled unless someone holds it.
    void giveBack();

private:
    static unsigned bit(Holder h) { return 1u << static_cast<unsigned>(h); }
    QWidget &main_;
    unsigned holders_ = 0;
};

} // namespace cbx
