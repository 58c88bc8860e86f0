#pragma once
// The help pages in a window of our own: the HTML and the text documents we ship, read by
// Qt's text browser, so that no browser is needed on the system. Links between our pages
// stay in it; an address outside goes to the system.

#include <QWidget>

#include <functional>
#include <string>

class QTextBrowser;
class QUrl;

namespace cbx {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // `openOutside` takes an address that is not one of our files.
    explicit HelpWindow(std::function<void(const std::string &)> openOutside, QWidget *parent = nullptr);

    // Shows the document (a path of our data folder), raised.
    void showDocument(const std::string &path);
    QUrl source() const;
    QTextBrowser &browser() { return *browser_; }

private:
    void follow(const QUrl &url);
    QTextBrowser *browser_ = nullptr;
    std::function<void(const std::string &)> openOutside_;
};

} // namespace cbx
