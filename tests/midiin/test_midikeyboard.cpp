// A MIDI keyboard in the running composer, through a JACK server of the test's own (its
// dummy driver needs no sound card): each table row sends notes from a port of the test and
// must give exactly the lines the same piano keys give when clicked. And without any MIDI
// system the program says so and goes on.

#include "app/ui/application.h"
#include "fakes.h"
#include "midiin/midinotes.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <rtmidi/RtMidi.h>

#include <cstdlib>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

using namespace cbx;
using namespace cbx::test;

namespace {

// RtMidi takes a JACK port away while its client still runs, which now and then crashes
// libjack (the program keeps its own clients for the same reason): the test's clients that
// need not go stay until the process ends.
template <class T> T &keptForTheRun(std::unique_ptr<T> client) {
    static auto *kept = new std::vector<std::shared_ptr<void>>;
    kept->push_back(std::shared_ptr<T>(std::move(client)));
    return *static_cast<T *>(kept->back().get());
}

// jackd with its dummy driver under a name of this test's own, ended with the test.
class JackServer {
public:
    bool start() {
        name_ = QStringLiteral("cbx-test-%1").arg(::getpid());
        const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
        if (jackd.isEmpty()) return false;
        qputenv("JACK_DEFAULT_SERVER", name_.toUtf8());
        qputenv("JACK_NO_AUDIO_RESERVATION", "1");
        process_.setProgram(jackd);
        process_.setArguments({QStringLiteral("-n"), name_, QStringLiteral("--no-realtime"), QStringLiteral("-d"),
                               QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("48000"),
                               QStringLiteral("-p"), QStringLiteral("512")});
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // A test that crashes leaves no server behind (JACK runs only a few at once).
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process_.start();
        if (!process_.waitForStarted(5000)) return false;
        // Up once a client can open a port on it.
        for (int i = 0; i < 100; ++i) {
            QTest::qWait(50);
            bool failed = false;
            try {
                auto probe = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "cbxprobe");
                probe->setErrorCallback(
                    [](RtMidiError::Type type, const std::string &, void *data) {
                        if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
                            *static_cast<bool *>(data) = true;
                    },
                    &failed);
                probe->openVirtualPort("probe");
                if (!failed) {
                    keptForTheRun(std::move(probe)).setErrorCallback(nullptr, nullptr);
                    return true;
                }
            } catch (const RtMidiError &) {
                failed = true;
            }
        }
        return false;
    }
    ~JackServer() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(3000);
    }
    QString log() { return QString::fromLocal8Bit(process_.readAll()); }

private:
    QString name_;
    QProcess process_;
};

// A keyboard of the test: an output port, connected to the composer's port "Cantobox".
struct Sender {
    RtMidiOut out{RtMidi::UNIX_JACK, "cbxsender"};
    bool connectToCantobox() {
        for (unsigned i = 0; i < out.getPortCount(); ++i)
            if (out.getPortName(i).find("Cantobox:Cantobox") != std::string::npos) {
                out.openPort(i, "keys");
                return true;
            }
        return false;
    }
    void send(std::vector<unsigned char> m) { out.sendMessage(&m); }
};

struct Step {
    enum { Note, Off, Pedal } kind;
    int value;
};

} // namespace

Q_DECLARE_METATYPE(Step)

class TestMidiKeyboard : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    SilentSoundPlayer sound_;
    FakeShell shell_;
    FakeDialogs dialogs_;
    TimeSeededRandom random_;
    JackServer jack_;

    std::unique_ptr<Application> start() {
        auto a = std::make_unique<Application>(
            Services{sound_, shell_, dialogs_, random_, AppPaths(folder_.path().toStdString())});
        a->frame().setQuitFunction([] {});
        return a;
    }
    static QStringList textOf(Application &a) {
        QStringList all;
        for (const std::string &line : a.editor().document().lines()) all << QString::fromStdString(line);
        all << QString::fromStdString(a.editor().currentLine());
        return all;
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QVERIFY(QFile::copy(QStringLiteral(CBX_APP_DIR "/cbx.dat"), folder_.filePath(QStringLiteral("cbx.dat"))));
    }

    // Before any server runs: no MIDI input, one line says why, and the piano works.
    void withoutAnyMidiSystemTheProgramSaysSoAndWorks() {
        qputenv("JACK_DEFAULT_SERVER", "cbx-nobody-runs-this");
        auto a = start();
        a->startMidi();
        QVERIFY(!a->midiKeyboard().running());
        QVERIFY2(a->mainWindow().statusText().startsWith(QStringLiteral("MIDI input is off: ")),
                 qPrintable(a->mainWindow().statusText()));
        QVERIFY(dialogs_.messages.empty());
        a->mainWindow().pressPianoKey(*midiin::pianoKeyOf(60));
        QVERIFY(a->editor().currentLine() != kFreshLine);
    }

    void notesGiveTheLinesTheirKeysGive_data() {
        QTest::addColumn<QVector<Step>>("steps");
        QTest::addColumn<bool>("outside");
        QTest::newRow("inside the piano")
            << QVector<Step>{{Step::Note, 60}, {Step::Off, 60}, {Step::Note, 64}, {Step::Note, 67}, {Step::Note, 72}}
            << false;
        QTest::newRow("its edges") << QVector<Step>{{Step::Note, 36}, {Step::Note, 95}, {Step::Note, 36}} << false;
        QTest::newRow("outside it") << QVector<Step>{{Step::Note, 35}, {Step::Note, 60}, {Step::Note, 96}} << true;
        QTest::newRow("two at once") << QVector<Step>{{Step::Note, 60}, {Step::Note, 64}} << false;
        QTest::newRow("the sustain pedal") << QVector<Step>{{Step::Note, 62},
                                                            {Step::Pedal, 127},
                                                            {Step::Pedal, 90},
                                                            {Step::Pedal, 0},
                                                            {Step::Note, 62}}
                                           << false;
        // Enough notes for the line builder to commit lines, with octave signs on the way.
        QVector<Step> many;
        for (int i = 0; i < 40; ++i) many.push_back({Step::Note, 40 + (i * 7) % 50});
        QTest::newRow("a long run") << many << false;
    }
    void notesGiveTheLinesTheirKeysGive() {
        QFETCH(QVector<Step>, steps);
        QFETCH(bool, outside);
        static bool up = false;
        if (!up) {
            QVERIFY2(jack_.start(), qPrintable(QStringLiteral("jackd did not start: ") + jack_.log()));
            up = true;
        }
        const midiin::MidiSystem jack = midiin::MidiSystem::Jack;
        auto byMidi = start();
        byMidi->startMidi(&jack);
        QVERIFY2(byMidi->midiKeyboard().running(), qPrintable(byMidi->mainWindow().statusText()));
        QVERIFY(byMidi->mainWindow().statusText().contains(QStringLiteral("JACK")));
        // One keyboard for every row: the program's port stays from one start to the next.
        static Sender *keys = nullptr;
        if (!keys) {
            keys = &keptForTheRun(std::make_unique<Sender>());
            QVERIFY(keys->connectToCantobox());
        }
        Sender &sender = *keys;
        // The connection counts from JACK's next cycle on: until a message that writes
        // nothing (the volume controller) comes through.
        QTRY_VERIFY_WITH_TIMEOUT((sender.send({0xB0, 7, 100}), byMidi->midiKeyboard().messagesTaken() > 0), 10000);
        const int steps0 = byMidi->history().stack().count();
        int written = 0;
        for (const Step &s : steps) {
            if (s.kind == Step::Note) sender.send({0x90, static_cast<unsigned char>(s.value), 100});
            if (s.kind == Step::Off) sender.send({0x80, static_cast<unsigned char>(s.value), 0});
            if (s.kind == Step::Pedal) sender.send({0xB0, 64, static_cast<unsigned char>(s.value)});
        }

        auto byKeys = start();
        int lastPedal = 0;
        for (const Step &s : steps) {
            if (s.kind == Step::Note && midiin::pianoKeyOf(s.value)) {
                byKeys->mainWindow().pressPianoKey(*midiin::pianoKeyOf(s.value));
                ++written;
            }
            if (s.kind == Step::Pedal) {
                if (s.value >= 64 && lastPedal < 64) {
                    byKeys->mainWindow().pressRest();
                    ++written;
                }
                lastPedal = s.value;
            }
        }
        // One undo step a note, as a click.
        QTRY_COMPARE(byMidi->history().stack().count() - steps0, written);
        QCOMPARE(textOf(*byMidi), textOf(*byKeys));
        if (outside) QCOMPARE(byMidi->mainWindow().statusText(), QStringLiteral("outside the piano"));
    }

    // A port of another program is connected to when checked in Preferences, and again when
    // it comes back after it went away (a keyboard plugged out and in).
    void checkedPortsAreConnectedAndComeBack() {
        const midiin::MidiSystem jack = midiin::MidiSystem::Jack;
        auto a = start();
        a->startMidi(&jack);
        QVERIFY(a->midiKeyboard().running());
        auto keyboard = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "cbxkeyboard");
        keyboard->openVirtualPort("out");
        const std::string name = "cbxkeyboard:out";
        auto present = [&] {
            for (const midiin::MidiPort &p : a->midiKeyboard().ports())
                if (p.name == name) return true;
            return false;
        };
        QTRY_VERIFY(present());
        QVERIFY(!a->midiKeyboard().input()->connected().count(name)); // a program's: not by default
        // Checked in Preferences' "MIDI input" list, and applied.
        SetupForm &setup = *a->frame().setupForm();
        setup.show();
        QListWidget &list = *setup.findChild<QListWidget *>(QStringLiteral("midiports"));
        const auto found = list.findItems(QString::fromStdString(name), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0]->checkState(), Qt::Unchecked);
        found[0]->setCheckState(Qt::Checked);
        setup.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(a->midiKeyboard().input()->connected().count(name), 6000);
        std::vector<unsigned char> note{0x90, 60, 90}, volume{0xB0, 7, 100};
        // Live from JACK's next cycle on: a message that writes nothing shows when.
        auto waitForTheLink = [&] {
            const std::size_t before = a->midiKeyboard().messagesTaken();
            QTRY_VERIFY_WITH_TIMEOUT((keyboard->sendMessage(&volume), a->midiKeyboard().messagesTaken() > before),
                                     10000);
        };
        waitForTheLink();
        keyboard->sendMessage(&note);
        QTRY_VERIFY(a->editor().currentLine() != kFreshLine);
        const std::string afterOne = a->editor().currentLine();

        keyboard.reset(); // unplugged: nothing is lost
        QTRY_VERIFY_WITH_TIMEOUT(!a->midiKeyboard().input()->connected().count(name), 6000);
        QCOMPARE(a->editor().currentLine(), afterOne);
        keyboard = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "cbxkeyboard");
        keyboard->openVirtualPort("out");
        QTRY_VERIFY_WITH_TIMEOUT(a->midiKeyboard().input()->connected().count(name), 6000);
        waitForTheLink();
        keyboard->sendMessage(&note);
        QTRY_VERIFY(a->editor().currentLine() != afterOne);
        keptForTheRun(std::move(keyboard));
        // Kept for the next start.
        auto again = start();
        again->startMidi(&jack);
        QVERIFY(again->midiKeyboard().choice().checked.count(name));
    }
};

QTEST_MAIN(TestMidiKeyboard)
#include "test_midikeyboard.moc"
