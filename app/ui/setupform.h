#pragma once
// The Preferences window "setupform": song title, author, object name, music loop, automatic
// rests, splash and background picture. Modeless; closing it hides it like "Cancel".

#include "platform/services.h"

#include "midiin/midiinput.h"

#include <QWidget>

#include <functional>
#include <vector>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QPushButton;

namespace cbx {

class Editor;
class MainWindow;
class ZztPage;

class SetupForm : public QWidget {
    Q_OBJECT
public:
    SetupForm(Editor &editor, Services services, MainWindow &window);

    // Fills title, author and object name, and the three check boxes, from the editor state.
    void fillFromState();
    // After a song load: the song's own title, author and music loop.
    void refillSong();

    // Puts "None" and the background folder's files into listback, "None" selected.
    void listBackgrounds();
    // Selects the entry equal to the state's background name (else "None" stays).
    void selectBackground();

    void apply();  // "Apply Changes"
    void cancel(); // "Cancel"

    QListWidget *backgroundList() const { return listback_; }
    ZztPage *zztPage() const { return zzt_; }
    QTabWidget *pages() const { return pages_; }

    // The "MIDI input" list: the ports present and the choice, read each time the window
    // shows; Apply hands the new choice on.
    struct MidiPorts {
        std::function<bool()> on; // is there MIDI input at all
        std::function<std::vector<midiin::MidiPort>()> present;
        std::function<midiin::MidiPortChoice()> choice;
        std::function<void(const midiin::MidiPortChoice &)> apply;
    };
    void setMidiPorts(MidiPorts ports);
    void listMidiPorts();
    QListWidget *midiPortList() const { return midiports_; }

protected:
    void showEvent(QShowEvent *event) override;
    // Enter anywhere in the window is "Apply Changes" (Esc closes it, as Cancel does).
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showNameWarning();

    Editor &editor_;
    Services services_;
    MainWindow &window_;
    QLineEdit *songtitle_;
    QLineEdit *songauthor_;
    QLineEdit *objectname_;
    QLabel *namewarning_;
    QCheckBox *check1_;
    QCheckBox *check2_;
    QCheckBox *check3_;
    QListWidget *listback_;
    QListWidget *midiports_;
    MidiPorts midi_;
    std::vector<midiin::MidiPort> listedPorts_;
    QTabWidget *pages_;
    ZztPage *zzt_;
};

// Loads background folder + name into the main window, or removes the picture for "None".
// False when the picture could not be loaded (the window is then left without one).
bool applyBackgroundPicture(MainWindow &window, const AppPaths &paths, const std::string &name);

} // namespace cbx
