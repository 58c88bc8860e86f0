#pragma once
// The About window "frmAbout".

#include <QDialog>

#include <functional>

namespace cbx {

// About: modeless, shown while the main window is disabled. "OK", Enter and Esc hide it;
// its close box destroys it. Both give the main window back.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `open` hands an address to the shell; `done` enables the main window again;
    // `showEgg` shows the Easter-egg window.
    AboutWindow(std::function<void(const char *)> open, std::function<void()> done, std::function<void()> showEgg);

    void reject() override; // Esc, like OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ok();
    std::function<void()> done_;
};

} // namespace cbx
