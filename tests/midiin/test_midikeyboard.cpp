// A MIDI keyboard in the running composer, through a JACK server of the test's own (its
// dummy driver needs no sound card; `jackd` of either JACK): each table row sends notes from
// a port of the test and must give exactly the lines the same piano keys give when clicked.
// Without any MIDI system the program says so, quietly, and goes on; a server that comes
// later, goes and comes back is followed; a flood of notes writes what a person plays.

#include "app/ui/application.h"
#include "fakes.h"
#include "program.h"
#include "jackkeyboard.h"
#include "jackserver.h"
#include "midiin/jackclient.h"
#include "midiin/midinotes.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <dlfcn.h>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace cbx;
using namespace cbx::test;

namespace {

// The test's clients that need not go stay until the process ends (the program keeps its
// own likewise), also those of a server that went away.
template <class T> T &keptForTheRun(std::unique_ptr<T> client) {
    static auto *kept = new std::vector<std::shared_ptr<void>>;
    kept->push_back(std::shared_ptr<T>(std::move(client)));
    return *static_cast<T *>(kept->back().get());
}

// The test's own clients, made and closed with SIGPIPE blocked as the program's are: JACK 1's threads,
// which inherit it, write to the next client of the graph, and one that went away would end
// the test. Whether the program's survive is the test's to see.
template <class F> auto withoutSigpipe(F make) {
    sigset_t pipe, was;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &was);
    auto made = make();
    const timespec now{};
    while (sigtimedwait(&pipe, nullptr, &now) > 0) {} // a write that failed meanwhile
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    return made;
}

// A keyboard of the test, connected to the composer's port "Cantobox".
struct Sender {
    JackKeyboard out{"cbxsender"};
    // The ports named Cantobox that a client may connect to.
    QString cantoboxPorts() {
        QStringList names;
        for (const std::string &port : out.inputs())
            if (port.rfind("Cantobox", 0) == 0) names << QString::fromStdString(port);
        return names.join(QLatin1Char(' '));
    }
    bool connectToCantobox() { return out.connectTo("Cantobox:Cantobox"); }
    void send(const std::vector<std::uint8_t> &m) { out.send(m); }
};

struct Step {
    enum { Note, Off, Pedal } kind;
    int value;
};

} // namespace

Q_DECLARE_METATYPE(Step)

class TestMidiKeyboard : public QObject, public StandIns {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder_;
    JackServer jack_;

    std::unique_ptr<Application> start() {
        auto a = std::make_unique<Application>(services(folder_->paths()));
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
    void initTestCase() { folder_ = std::make_unique<ProgramFolder>(ProgramFolder::BoardTemplate); }

    // Before any server runs: no MIDI input, one line says why (on stderr too, once), nothing
    // on stderr from the MIDI libraries (ALSA, libjack), and the piano works.
    void withoutAnyMidiSystemTheProgramSaysSoAndWorks() {
        qputenv("JACK_DEFAULT_SERVER", "cbx-nobody-runs-this");
        auto a = start();
        QTemporaryFile said;
        QVERIFY(said.open());
        std::fflush(stderr);
        const int stderrWas = ::dup(2);
        ::dup2(said.handle(), 2);
        a->startMidi();
        // Looked for twice: the first look and the next.
        QTest::qWait(static_cast<int>(midiin::MidiInput::kLookEvery.count()) + 500);
        std::fflush(stderr);
        ::dup2(stderrWas, 2);
        ::close(stderrWas);
        QVERIFY(said.seek(0));
        QCOMPARE(QString::fromLocal8Bit(said.readAll()),
                 QStringLiteral("cantobox: MIDI input is off: no ALSA sequencer and no JACK server.\n"));
        QVERIFY(!a->midiKeyboard().running());
        QCOMPARE(a->mainWindow().statusText(),
                 QStringLiteral("MIDI input is off: no ALSA sequencer and no JACK server."));
        QVERIFY(dialogs.messages.empty());
        a->mainWindow().pressPianoKey(*midiin::pianoKeyOf(60));
        QVERIFY(a->editor().currentLine() != kFreshLine);
    }

    // Faster than anyone plays (a sequencer playing a file into the port): a burst is
    // written, the rest left out, and the status line says so once.
    void aFloodWritesWhatAPersonPlays() {
        auto a = start();
        const int steps0 = a->history().stack().count();
        std::thread flood([&] {
            for (int i = 0; i < 20000; ++i) a->midiKeyboard().take({0x90, static_cast<std::uint8_t>(40 + i % 50), 100});
        });
        flood.join();
        QTRY_COMPARE(a->midiKeyboard().notesDropped() + static_cast<std::size_t>(a->history().stack().count() - steps0),
                     std::size_t{20000});
        QVERIFY2(a->history().stack().count() - steps0 <= 2 * midiin::NoteQueue::kBurst,
                 qPrintable(QString::number(a->history().stack().count() - steps0)));
        QCOMPARE(a->mainWindow().statusText(),
                 QStringLiteral("MIDI input: notes came faster than anyone plays; some were left out."));
        // Quick entry off, each sound 200 ms: the notes waiting for their sounds stay few.
        FakeSound slow;
        slow.length = std::chrono::milliseconds(200);
        auto b = std::make_unique<Application>(Services{slow, shell, dialogs, random, folder_->paths()});
        b->frame().setQuitFunction([] {});
        b->setQuickEntry(false);
        std::thread([&] {
            for (int i = 0; i < 2000; ++i) b->midiKeyboard().take({0x90, static_cast<std::uint8_t>(40 + i % 50), 100});
        }).join();
        QTest::qWait(500);
        QVERIFY2(b->mainWindow().keyEntry().waitingCount() <= 16,
                 qPrintable(QString::number(b->mainWindow().keyEntry().waitingCount())));
        QVERIFY(b->midiKeyboard().notesDropped() >= 2000 - 16 - midiin::NoteQueue::kBurst);
        b->setQuickEntry(true);
        b.reset();
        // Every key let go of on the keyboard is shown let go of.
        std::thread([&] {
            for (int n = 40; n < 90; ++n) a->midiKeyboard().take({0x80, static_cast<std::uint8_t>(n), 0});
        }).join();
        const QList<QPushButton *> buttons = a->mainWindow().findChildren<QPushButton *>();
        QTRY_VERIFY(std::none_of(buttons.begin(), buttons.end(), [](QPushButton *b) { return b->isDown(); }));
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
            QVERIFY2(jack_.start(), ("jackd did not start: " + jack_.log()).c_str());
            up = true;
        }
        const midiin::MidiSystem jack = midiin::MidiSystem::Jack;
        auto byMidi = start();
        byMidi->startMidi(&jack);
        QTRY_VERIFY2(byMidi->midiKeyboard().running(), qPrintable(byMidi->mainWindow().statusText()));
        QVERIFY(byMidi->mainWindow().statusText().contains(QStringLiteral("JACK")));
        // One keyboard for every row: the program's port stays from one start to the next.
        static Sender *keys = nullptr;
        if (!keys) {
            keys = &keptForTheRun(withoutSigpipe([] { return std::make_unique<Sender>(); }));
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
        QTRY_VERIFY(a->midiKeyboard().running());
        const std::string name = "cbxkeyboard:out";
        auto keyboard = withoutSigpipe([] { return std::make_unique<JackKeyboard>("cbxkeyboard"); });
        auto present = [&] {
            for (const midiin::MidiPort &p : a->midiKeyboard().ports())
                if (p.name == name) return true;
            return false;
        };
        QVERIFY(keyboard->ok());
        QTRY_VERIFY(present());
        QVERIFY(!a->midiKeyboard().input()->connected().count(name)); // a program's: not by default
        // Checked in Preferences' "MIDI input" list, and applied.
        SetupForm &setup = *a->frame().setupForm();
        auto check = [&](const std::string &port) {
            setup.show();
            setup.listMidiPorts();
            QListWidget &list = *setup.findChild<QListWidget *>(QStringLiteral("midiports"));
            const auto found = list.findItems(QString::fromStdString(port), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            QCOMPARE(found[0]->checkState(), Qt::Unchecked);
            found[0]->setCheckState(Qt::Checked);
            setup.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        };
        check(name);
        QTRY_VERIFY_WITH_TIMEOUT(a->midiKeyboard().input()->connected().count(name), 6000);
        // Connected by JACK: still the one port named Cantobox, Preferences open or not.
        QCOMPARE(keptForTheRun(withoutSigpipe([] { return std::make_unique<Sender>(); })).cantoboxPorts(),
                 QStringLiteral("Cantobox:Cantobox"));
        const std::vector<std::uint8_t> note{0x90, 60, 90}, volume{0xB0, 7, 100};
        // Live from JACK's next cycle on: a message that writes nothing shows when.
        auto waitForTheLink = [&] {
            const std::size_t before = a->midiKeyboard().messagesTaken();
            QTRY_VERIFY_WITH_TIMEOUT((keyboard->send(volume), a->midiKeyboard().messagesTaken() > before), 10000);
        };
        waitForTheLink();
        keyboard->send(note);
        QTRY_VERIFY(a->editor().currentLine() != kFreshLine);
        const std::string afterOne = a->editor().currentLine();

        withoutSigpipe([&] { // unplugged: nothing is lost
            keyboard.reset();
            return 0;
        });
        QTRY_VERIFY_WITH_TIMEOUT(!a->midiKeyboard().input()->connected().count(name), 6000);
        QCOMPARE(a->editor().currentLine(), afterOne);
        keyboard = withoutSigpipe([] { return std::make_unique<JackKeyboard>("cbxkeyboard"); });
        QVERIFY(keyboard->ok());
        // JACK 1 frees a client's name only a while after it closed: the program comes back
        // under another, a port of its own to check.
        const std::string back = keyboard->portName();
        if (back != name) {
            QTRY_VERIFY(std::any_of(a->midiKeyboard().ports().begin(), a->midiKeyboard().ports().end(),
                                    [&](const midiin::MidiPort &p) { return p.name == back; }));
            check(back);
        }
        QTRY_VERIFY_WITH_TIMEOUT(a->midiKeyboard().input()->connected().count(back), 6000);
        waitForTheLink();
        keyboard->send(note);
        QTRY_VERIFY(a->editor().currentLine() != afterOne);
        keptForTheRun(std::move(keyboard));
        // Kept for the next start.
        auto again = start();
        again->startMidi(&jack);
        QVERIFY(again->midiKeyboard().choice().checked.count(name));
    }

    // Started before any server: the server that comes is taken, one that stops is said to
    // be gone, and the one started again is taken again; notes are written each time.
    void aServerThatComesLaterGoesAndComesBackIsTaken() {
        // The server's name is known, none runs under it yet.
        if (jack_.name().empty()) QVERIFY2(jack_.start(), ("jackd did not start: " + jack_.log()).c_str());
        jack_.stop();
        auto a = start();
        a->startMidi();
        QTRY_COMPARE(a->mainWindow().statusText(),
                     QStringLiteral("MIDI input is off: no ALSA sequencer and no JACK server."));
        for (int round = 0; round < 2; ++round) {
            // The same name each time, as a user's server has.
            QVERIFY2(jack_.start(), ("jackd did not start: " + jack_.log()).c_str());
            QTRY_VERIFY_WITH_TIMEOUT(a->midiKeyboard().running(), 5000);
            QCOMPARE(a->mainWindow().statusText(), QStringLiteral("MIDI input: port \"Cantobox\" on JACK."));
            // The sender goes with its server: kept, never touched again.
            Sender &keys = keptForTheRun(withoutSigpipe([] { return std::make_unique<Sender>(); }));
            QVERIFY(keys.connectToCantobox());
            QCOMPARE(keys.cantoboxPorts(), QStringLiteral("Cantobox:Cantobox"));
            const std::size_t before = a->midiKeyboard().messagesTaken();
            QTRY_VERIFY_WITH_TIMEOUT((keys.send({0xB0, 7, 100}), a->midiKeyboard().messagesTaken() > before), 10000);
            const std::string was = a->editor().currentLine();
            keys.send({0x90, static_cast<unsigned char>(60 + round), 100});
            QTRY_VERIFY(a->editor().currentLine() != was);
            jack_.stop();
            QTRY_VERIFY_WITH_TIMEOUT(!a->midiKeyboard().running(), 5000);
            QCOMPARE(a->mainWindow().statusText(), QStringLiteral("MIDI input is off: the JACK server stopped."));
        }
    }

    // The quick look before a client is asked for finds a server where either JACK puts its
    // socket, this user's or every user's (JACK_PROMISCUOUS_SERVER, which the program need
    // not share), and none once it stopped.
    void aServerIsSeenWhereverItListens_data() {
        QTest::addColumn<bool>("everyUser");
        QTest::newRow("this user's") << false;
        QTest::newRow("every user's") << true;
    }
    void aServerIsSeenWhereverItListens() {
        QFETCH(bool, everyUser);
        // JACK 1's library settles on one of the two at its first client in a process, and
        // this process had one (JACK 2's has jack_get_version_string).
        if (everyUser && !::dlsym(RTLD_DEFAULT, "jack_get_version_string"))
            QSKIP("JACK 1's library reaches every user's server only in a process that started so");
        if (everyUser) qputenv("JACK_PROMISCUOUS_SERVER", "1");
        JackServer server;
        const bool up = server.start();
        qunsetenv("JACK_PROMISCUOUS_SERVER");
        QVERIFY2(up, ("jackd did not start: " + server.log()).c_str());
        QVERIFY(midiin::JackClient::serverMayRun());
        server.stop();
        QVERIFY(!midiin::JackClient::serverMayRun());
    }
};

QTEST_MAIN(TestMidiKeyboard)
#include "test_midikeyboard.moc"
