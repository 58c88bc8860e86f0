#pragma once
// The main window "main": tool row, piano, durations, code frame and menu bar. It maps
// clicks to Editor calls and shows the result; the rules live in the core.

#include "platform/services.h"
#include "editor/editor.h"

#include <QMainWindow>
#include <QPixmap>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace cbx {

class ClickableLabel;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Services services, QWidget *parent = nullptr);
    ~MainWindow() override;

    Editor &editor() { return editor_; }
    Services &services() { return services_; }

    // Menu entries and controls by their names ("mnuload", "Loadsong").
    QAction *action(const QString &name) const;
    QAbstractButton *button(const QString &name) const;
    QListWidget *codeList() const { return codetext_; }

    // Shows the editor state again (current line, tempo, record border, idles box).
    void refresh();

    // Background picture drawn at the content area's top-left at its own size.
    void setBackgroundPicture(const QPixmap &picture);
    QPixmap backgroundPicture() const;

    // The load step of the window: editor defaults, file name, name line.
    void load();

    // Procedures of the composing core.
    void playnote(const QString &notename);
    void Fnew();
    void finsert();
    void fsuprime();

signals:
    // A song file was loaded into the editor (title, author and loop may have changed).
    void songLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolRow(QWidget *area);
    void buildLowerPart(QWidget *area);
    void syncList(CodeList::Change change, int index);
    int viewSelection() const;
    QToolButton *pictureButton(QWidget *area, const QString &name, const QString &tip, int left);

    Services services_;
    Editor editor_;
    QWidget *content_ = nullptr;
    ClickableLabel *nextcode_ = nullptr;
    QListWidget *codetext_ = nullptr;
    QLabel *tempo_ = nullptr;
    QToolButton *record_ = nullptr;
    QLineEdit *idles_ = nullptr;
    bool syncing_ = false;
};

// Hooks that each area uses to connect its commands to the main window's menu entries
// and buttons (and to enable them). Each lives in its own area.
void installFileCommands(MainWindow &window);
void installToolCommands(MainWindow &window);
void installAppFrame(MainWindow &window);

} // namespace cbx
