/*
 * Opens the tool windows from the main window's controls. Each is built when its pointer is null,
 * at first or after the window was deleted, and otherwise shown again with what it holds. The
 * generator and the ripper also take the hold that disables the main window; the code editor does
 * not.
 */
#include "tools/ui/toolwindows.h"

#include "tools/ui/windowkit.h"

namespace cbx {

ToolWindows::ToolWindows(Editor &editor, Services services, EditorView &view, MainWindowHold &hold,
                         const ToolControls &c, FileFilter worldFilter)
    : editor_(editor), services_(services), view_(view), hold_(hold), worldFilter_(std::move(worldFilter)) {
    bindCommand(c.directEdit, *this, [this] { fdirectedit(); });
    bindCommand(c.directEditButton, *this, [this] { fdirectedit(); });
    bindCommand(c.generate, *this, [this] { showGenerator(); });
    bindCommand(c.rip, *this, [this] { showRipper(); });
}

ToolWindows::~ToolWindows() {
    // The windows have no parent to delete them. The pointer to one already gone is null, and
    // deleting null does nothing.
    delete modify_.data();
    delete generator_.data();
    delete ripper_.data();
}

void ToolWindows::fdirectedit() {
    if (!modify_) modify_ = new ModifyWindow(editor_, services_.dialogs, view_, hold_);
    modify_->takeSelectedLine();
    bringUp(*modify_, view_.mainWidget(), Place::Beside);
}

void ToolWindows::showGenerator() {
    if (!generator_) generator_ = new GeneratorWindow(editor_, services_.random, view_, hold_);
    bringUp(*generator_, view_.mainWidget());
    hold_.take(Holder::Generator);
}

void ToolWindows::showRipper() {
    if (!ripper_) ripper_ = new RipperWindow(services_, view_, hold_, worldFilter_);
    hold_.take(Holder::Ripper);
    bringUp(*ripper_, view_.mainWidget());
}

} // namespace cbx
