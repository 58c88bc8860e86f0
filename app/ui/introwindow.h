#pragma once
// The splash window "intro".

#include <QWidget>

#include <functional>

namespace cbx {

// Splash: "Get ready !", the title picture, "START !" and "V " with the version.
class IntroWindow : public QWidget {
    Q_OBJECT
public:
    // `picturePath` is help/title.jpg; when it cannot be read the title is drawn instead.
    IntroWindow(const QString &picturePath, std::function<void()> start);

protected:
    // Closed in any other way than "START !" (Alt+F4, the window manager), it starts all
    // the same: the main window is hidden behind it and nothing else could show it.
    void closeEvent(QCloseEvent *event) override;
    // Enter and Space are "START !": the splash takes the keys as soon as it shows.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::function<void()> start_;
    QWidget *button_ = nullptr;
};

} // namespace cbx
