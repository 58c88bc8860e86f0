/*
 * Shows help documents in a text browser and decides where a clicked link leads. showDocument()
 * sets the source as HTML; the browser then asks HelpBrowser::loadResource(), which wraps a .txt
 * file in a page, and sourceChanged renews the window title. Links come to follow(), since the
 * browser's own link opening is off: existing local files load here, and an address outside goes
 * to the openOutside callback.
 */
#include "app/ui/helpwindow.h"

#include "common/ui/qtcodec.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace cbx {

namespace {
// Our text documents are shown as written: fixed width, line for line.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Text files arrive as HtmlResource too, because showDocument() and follow() ask for that
    // type, so the name's ending tells them apart.
    QVariant loadResource(int type, const QUrl &name) override {
        const QVariant loaded = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource || !name.fileName().endsWith(QStringLiteral(".txt"))) return loaded;
        const QString text = QString::fromUtf8(loaded.toByteArray());
        // One arg() call with both values fills them in a single pass, so a "%1" inside the text
        // stays as written; escaping keeps angle brackets from being read as markup.
        return QStringLiteral("<html><head><title>%1</title></head><body><pre>%2</pre></body></html>")
            .arg(name.fileName(), text.toHtmlEscaped());
    }
};
} // namespace

HelpWindow::HelpWindow(std::function<void(const std::string &)> openOutside, QWidget *parent)
    : QWidget(parent, Qt::Window), openOutside_(std::move(openOutside)) {
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("Cantobox help"));
    browser_ = new HelpBrowser(this);
    browser_->setObjectName(QStringLiteral("helpText"));
    browser_->setAccessibleName(QStringLiteral("Help text"));
    browser_->setOpenLinks(false); // ours are followed here, the others go out
    browser_->setFocusPolicy(Qt::StrongFocus);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle((title.isEmpty() ? QFileInfo(browser_->source().toLocalFile()).fileName() : title) +
                       QStringLiteral(" - Cantobox help"));
    });

    auto *back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("helpBack"));
    // The signal comes with navigation, so the state before the first document is set by hand.
    back->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("helpClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *closeKey = new QAction(this);
    closeKey->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    addAction(closeKey);

    auto *row = new QHBoxLayout;
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addLayout(row);
    resize(720, 640);
}

void HelpWindow::showDocument(const std::string &path) {
    const QUrl url = QUrl::fromLocalFile(toQtPath(path));
    browser_->setSource(url, QTextDocument::HtmlResource);
    show();
    // The window may already be open behind others, where show() alone changes nothing.
    raise();
    activateWindow();
    browser_->setFocus();
}

QUrl HelpWindow::source() const { return browser_->source(); }

void HelpWindow::follow(const QUrl &link) {
    // In /help/a.html the link b.html#x resolves to /help/b.html#x; toLocalFile() drops the
    // fragment, so the file test still holds.
    const QUrl url = browser_->source().resolved(link);
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) {
        browser_->setSource(url, QTextDocument::HtmlResource);
        return;
    }
    // On a page that exists on disk a bare fragment was taken above, since it resolves to that
    // page itself.
    if (link.scheme().isEmpty() && link.hasFragment()) return browser_->scrollToAnchor(link.fragment());
    if (openOutside_) openOutside_(url.toString().toStdString());
}

} // namespace cbx
