#pragma once
// The tool windows of the main window: the manual code editor, the music line generator
// and the music ripper. Top-level windows without a parent, owned by ToolWindows.

#include "editor/ui/editorview.h"
#include "platform/services.h"
#include "tools/ui/generatorwindow.h"
#include "tools/ui/modifywindow.h"
#include "tools/ui/ripperwindow.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAction;

namespace cbx {

class Editor;
class MainWindowHold;

// The controls that open the tool windows.
struct ToolControls {
    QAction &directEdit;
    QAbstractButton &directEditButton;
    QAction &generate;
    QAction &rip;
};

class ToolWindows : public QObject {
    Q_OBJECT
public:
    // `worldFilter`: the ripper's dialog filter, from the table of formats.
    ToolWindows(Editor &editor, Services services, EditorView &view, MainWindowHold &hold, const ToolControls &controls,
                FileFilter worldFilter);
    ~ToolWindows() override;

    void fdirectedit();   // opens the manual code editor
    void showGenerator(); // shows Frmgen, then disables the main window
    void showRipper();    // disables the main window, then shows frmripper

    ModifyWindow *modify() const { return modify_; }
    GeneratorWindow *generator() const { return generator_; }
    RipperWindow *ripper() const { return ripper_; }

private:
    Editor &editor_;
    Services services_;
    EditorView &view_;
    MainWindowHold &hold_;
    FileFilter worldFilter_;
    QPointer<ModifyWindow> modify_;
    QPointer<GeneratorWindow> generator_;
    QPointer<RipperWindow> ripper_;
};

} // namespace cbx
