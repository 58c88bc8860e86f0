// The import and fitting dialogs on their own: what they list and tell, Listen and Stop,
// and what Enter does. CBX_SHOTS=<folder> saves pictures of them there.

#include "controls.h"
#include "midifiles.h"
#include "tempdir.h"
#include "convert/conversion.h"
#include "convert/midifile.h"
#include "convert/ui/fitdialog.h"
#include "convert/ui/importmididialog.h"
#include "convert/ui/importrecordingdialog.h"
#include "convert/ui/importzzmdialog.h"
#include "convert/ui/importzztdialog.h"
#include "convert/zzm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace cbx;
using Lines = std::vector<std::string>;

namespace {
// CBX_WORLDS_DIR must be a string literal supplied by the build; the file name is appended to it
// to give the world that the program listing test reads.
const std::string kHarbour = std::string(CBX_WORLDS_DIR) + "/HARBOUR.ZZT";

// Enter imports wherever the focus is, also from Listen; `heard` counts what Listen played.
void enterImportsFromListen(QDialog &dialog, const int &heard) {
    // Focus can only land on a button in the active window, so the dialog is shown and activated
    // before setFocus, and hasFocus is polled because the change may arrive later.
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *listenButton = dialog.findChild<QPushButton *>(QStringLiteral("listen"));
    listenButton->setFocus();
    QTRY_VERIFY(listenButton->hasFocus());
    // The counter comes in by reference, so a Listen callback run by the key press would show in
    // it. The value is noted just before the press, since callers may have listened already.
    const int before = heard;
    QTest::keyClick(listenButton, Qt::Key_Return);
    QCOMPARE(heard, before);
    // A dialog starts with the result Rejected, so Accepted can only come from the key press. This
    // also ends the dialog, which is why callers do it last. A failed check in here returns from
    // this helper only, and the calling test runs on.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}
} // namespace

// Qt Test runs each private slot as a test of its own, apart from init. Buttons and labels without
// an accessor are looked up by object name, such as "listen", "stop" or "verdict"; findChild gives
// null for an unknown name, so renaming one in a dialog means changing it here too.
class TestConvertDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> folder; // the MIDI files the dialogs are shown
    // The default length is 8 ticks of ZZT's clock at about 54.925 ms each, so a quarter fits
    // whole ticks exactly: 60,000,000 / 439403 is about 137 quarters a minute. A second call in
    // one test writes to the same tune.mid, so read the first before asking for another.
    std::string midiFile(int channel = 0, int microsecondsPerQuarter = 439403) {
        return test::writeTune(folder->path() / "tune.mid", channel, microsecondsPerQuarter);
    }

private slots:
    // Runs before every test, so each gets a new folder and none sees another's files. The pointer
    // is null until then.
    void init() { folder = std::make_unique<test::TempDir>(); }

    void importDialogListsThePrograms() {
        // The listing below is a reference into this result, so the result has to live as long as
        // the dialog and the checks that use it.
        const Result<ProgramListing> read = listWorldMusic(test::fileBytes(kHarbour));
        QVERIFY(read.ok());
        const ProgramListing &listing = *read;
        ImportZztDialog dialog(kHarbour, listing);
        QTreeWidget *t = dialog.table();
        QCOMPARE(t->topLevelItemCount(), static_cast<int>(listing.programs.size()));
        QStringList first;
        for (int c = 0; c < t->columnCount(); ++c) first << t->topLevelItem(0)->text(c);
        // The whole first row is compared at once, so adding, dropping or moving a column in the
        // table changes this list.
        QCOMPARE(first, (QStringList{"1", "1", "Harbour gate", "30,15", "Harbour of Tunes", "9", "0.0 s", "0"}));
        QCOMPARE(dialog.chosen(), 0);
        t->setCurrentItem(t->topLevelItem(4));
        // chosen() is the row's index in the listing, counted from 0, while the Listen callback
        // below is given the program itself and notes its own number.
        QCOMPARE(dialog.chosen(), 4);
        // Listen and Stop, as the ZZM import has them.
        int heard = 0, stopped = 0;
        dialog.listen = [&](const MusicProgram &p) { heard = p.number; };
        dialog.stopListening = [&] { ++stopped; };
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("listen")), Qt::LeftButton);
        QCOMPARE(heard, listing.programs[4].number);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        QCOMPARE(stopped, 1);
        test::shoot(dialog, "importzzt");
        enterImportsFromListen(dialog, heard);
    }

    void midiDialogShowsSpeedAndError() {
        const Result<MidiSong> read = readMidiFile(midiFile());
        QVERIFY(read.ok());
        const MidiSong &song = *read;
        ImportMidiDialog dialog("tune.mid", song);
        QCOMPARE(dialog.table()->topLevelItemCount(), 1);
        QCOMPARE(dialog.table()->topLevelItem(0)->text(2), QString("Tune"));
        QCOMPARE(dialog.table()->topLevelItem(0)->text(4), QString::fromUtf8("C3 \u2013 E3"));
        QCOMPARE(dialog.ticksPerQuarter()->value(), 8);
        QVERIFY2(dialog.timing()->text().startsWith(QStringLiteral("Plays at 137 a minute; the file says 137.")),
                 qPrintable(dialog.timing()->text()));
        QVERIFY(dialog.wholeDurations()->isChecked());
        // At this tempo both ways give 8, so 4 belongs to neither: both radio buttons must go off
        // and the options must carry the typed value. Half the ticks doubles the speed, 4 x 54.925
        // ms being about 219.7 ms a quarter, or 273 a minute.
        dialog.ticksPerQuarter()->setValue(4);
        QVERIFY(dialog.timing()->text().startsWith(QStringLiteral("Plays at 273 a minute")));
        QVERIFY(!dialog.wholeDurations()->isChecked() && !dialog.keepTempo()->isChecked());
        QCOMPARE(dialog.options().ticksPerQuarter, 4);

        // At 120 a minute the two ways differ: 8 ticks a quarter, or 9 to keep the tempo.
        const Result<MidiSong> fast = readMidiFile(midiFile(0, 500000));
        QVERIFY(fast.ok());
        ImportMidiDialog other("fast.mid", *fast);
        QCOMPARE(other.ticksPerQuarter()->value(), 8);
        QVERIFY(other.timing()->text().startsWith(QStringLiteral("Plays at 137 a minute; the file says 120.")));
        // 500 ms / 54.925 ms is about 9.1, rounded to 9 ticks. Those last about 494 ms, hence 121
        // a minute against the file's 120.
        other.keepTempo()->click();
        QCOMPARE(other.options().ticksPerQuarter, 9);
        QVERIFY(other.keepTempo()->isChecked());
        QVERIFY(other.timing()->text().startsWith(QStringLiteral("Plays at 121 a minute; the file says 120.")));
        // Going back must undo the 9, which shows that the two buttons set the ticks both ways.
        other.wholeDurations()->click();
        QCOMPARE(other.options().ticksPerQuarter, 8);
        test::shoot(dialog, "importmidi");
    }

    void midiDialogChoosesChordsListensAndShowsTheSize() {
        // A C major chord held for four quarters.
        std::vector<MidiOutNote> notes;
        // At 96 ticks a quarter, 384 ticks make the four quarters. All three notes start together,
        // so without a chord rule one is kept and two are lost.
        for (int key : {60, 64, 67}) notes.push_back({0, 384, 0, key, 100});
        const std::string path = (folder->path() / "chord.mid").string();
        QVERIFY(writeMidiFile(path, 96, 439403, "Chord", notes, 384).ok());
        const Result<MidiSong> read = readMidiFile(path);
        QVERIFY(read.ok());
        ImportMidiDialog dialog("chord.mid", *read);
        // The order matters only to arpeggios, so its box stays disabled until that rule is
        // picked.
        QVERIFY(!dialog.arpeggioOrder()->isEnabled());
        QVERIFY2(dialog.timing()->text().contains(QStringLiteral("Notes taken 1, 2 lost to overlap.")),
                 qPrintable(dialog.timing()->text()));
        // The size is settled before the label is read, here and again after the rule changes; the
        // text is kept to compare the two.
        dialog.settleSize();
        QVERIFY2(dialog.size()->text().startsWith(QStringLiteral("The board: 4")), qPrintable(dialog.size()->text()));
        const QString held = dialog.size()->text();

        // Choices are made by position: row 2 of the chords is Arpeggio and row 3 Alternate, and
        // row 2 of the orders is UpDown. Reordering either box breaks the checks that follow.
        dialog.chords()->setCurrentIndex(2);
        QVERIFY(dialog.arpeggioOrder()->isEnabled());
        dialog.arpeggioOrder()->setCurrentIndex(2);
        QCOMPARE(dialog.options().chords, ChordRule::Arpeggio);
        QCOMPARE(dialog.options().order, ArpeggioOrder::UpDown);
        QVERIFY2(dialog.timing()->text().contains(QStringLiteral("Notes taken 3, 0 could not be placed.")),
                 qPrintable(dialog.timing()->text()));
        // 32 one-tick notes take more room than one held note.
        dialog.settleSize();
        QVERIFY(dialog.size()->text() != held);
        QVERIFY(dialog.size()->text().contains(QStringLiteral("of ZZT's 20,000 bytes")));

        // Empty until Listen calls back, so a callback that never ran is told apart from one with
        // the wrong options.
        std::optional<MidiImportOptions> heard;
        int stopped = 0;
        dialog.listen = [&](const MidiImportOptions &o) { heard = o; };
        dialog.stopListening = [&] { ++stopped; };
        dialog.chords()->setCurrentIndex(3);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("listen")), Qt::LeftButton);
        QVERIFY(heard && heard->chords == ChordRule::Alternate);
        // Of the three keys 60, 64 and 67 the outer two take turns, which leaves 64 as the one
        // middle voice.
        QVERIFY(dialog.timing()->text().contains(QStringLiteral("1 middle voice left out")));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        QCOMPARE(stopped, 1);
        test::shoot(dialog, "importmidichords");
        // The Enter helper compares an int, so the callback that stored options is replaced by one
        // that counts.
        int listened = 0;
        dialog.listen = [&](const MidiImportOptions &) { ++listened; };
        enterImportsFromListen(dialog, listened);
    }

    void fitDialogShowsBeforeAndAfter() {
        const Lines song{"@Music", "#PLAY " + std::string(40, 'c'), "#PLAY " + std::string(40, 'd'),
                         "#PLAY " + std::string(40, 'e'), "#PLAY " + std::string(40, 'f')};
        const FitResult r = fitTiming(song, "#PLAY ", kFalse);
        FitDialog dialog(r);
        QTableWidget *f = dialog.figures();
        // Row 0 holds the dropped notes, with column 0 for before the fit and column 1 for after
        // it.
        QCOMPARE(f->item(0, 0)->text(), QString::number(r.before.dropped));
        QCOMPARE(f->item(0, 1)->text(), QString("0"));
        QCOMPARE(f->item(1, 1)->text(), QString("0"));
        test::shoot(dialog, "fittiming");
        // This song already fits, so the dialog has to say so instead of offering a change.
        const FitResult fine = fitTiming({"@Music", "#PLAY qc", "/i"}, "#PLAY ", kFalse);
        FitDialog nothing(fine);
        QVERIFY(nothing.findChild<QLabel *>(QStringLiteral("verdict"))
                    ->text()
                    .contains(QStringLiteral("nothing to change")));
    }

    // Enter takes the fit only when it is better in every start; else Cancel is the default.
    void fitDialogDefaultsToCancelUnlessBetterEverywhere() {
        Lines part{"@Music", "#PLAY " + std::string(100, 'c'), "#PLAY " + std::string(40, 'd'), ":top"};
        // The two long lines stand before :top and play once; these short lines with their waits
        // are what #send top keeps repeating.
        for (int i = 0; i < 3; ++i) part.insert(part.end(), {"#play icdefgab", "/i/i/i/i"});
        part.push_back("#send top");
        struct Case {
            const char *name;
            Lines lines;
            bool better;
        };
        const Case cases[] = {
            {"fitted", {"@Music", "#PLAY " + std::string(100, 'c'), "#PLAY " + std::string(40, 'd'), "/i"}, true},
            {"only in part", part, false},
        };
        for (const Case &c : cases) {
            const FitResult r = fitTiming(c.lines, "#PLAY ", kFalse);
            // Both songs must really be changed by the fit, so that the default button depends on
            // betterEverywhere alone.
            QVERIFY2(r.changed, c.name);
            QCOMPARE(r.betterEverywhere, c.better);
            FitDialog dialog(r);
            dialog.show();
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            QPushButton *fit = buttons->button(QDialogButtonBox::Ok),
                        *cancel = buttons->button(QDialogButtonBox::Cancel);
            // Checked after show() because a button box without a default makes its first
            // accepting button the default when shown; Cancel must hold against that.
            QCOMPARE(fit->isDefault(), c.better);
            QCOMPARE(cancel->isDefault(), !c.better);
            // The key goes to the dialog and not to a button, so the default button decides the
            // result.
            QTest::keyClick(&dialog, Qt::Key_Return);
            QCOMPARE(dialog.result(), c.better ? int(QDialog::Accepted) : int(QDialog::Rejected));
            if (!c.better) {
                test::shoot(dialog, "fittimingpart");
                QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("verdict"))
                            ->text()
                            .contains(QStringLiteral("Only part")));
                QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("problems")));
            }
        }
    }

    void recordingDialogTellsAndListens() {
        RecordingSummary s;
        s.kind = RecordingSummary::Voice;
        s.notes = 312;
        // 12 ticks a quarter are shown as 12 / 4 = 3 ticks a sixteenth.
        s.ticksPerQuarter = 12;
        s.seconds = 41.2;
        // The warning starts in lower case and the summary puts it on its own line with a capital.
        s.warnings = {"several notes sound at once from 0:12: only the loudest is kept."};
        ImportRecordingDialog dialog("hum.mp3", s);
        auto *summary = dialog.findChild<QLabel *>(QStringLiteral("summary"));
        QVERIFY(summary);
        QCOMPARE(summary->text(), QStringLiteral("312 notes, tempo 3 ticks a sixteenth, 41.2 s; read as a single "
                                                 "voice, by its pitch.\nSeveral notes sound at once from 0:12: "
                                                 "only the loudest is kept."));
        int heard = 0, stopped = 0;
        dialog.listen = [&] { ++heard; };
        dialog.stopListening = [&] { ++stopped; };
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("listen")), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        QCOMPARE(heard, 1);
        QCOMPARE(stopped, 1);
        test::shoot(dialog, "importrecording");
        enterImportsFromListen(dialog, heard);
    }

    void zzmDialogListsAndListens() {
        // Song 1 has no music and no title. The title of song 2 comes before its block, and its
        // tilde is shown as a space.
        const auto read = zzm::readCollection("; $TITLE Tunes\n; $SONG 1\n; $SONG ENDS\n; $SONG TITLE 2 A~tune\n"
                                              "; $SONG 2\nicdefgab\nq+c\n; $SONG ENDS\n");
        QVERIFY(read.ok());
        ImportZzmDialog dialog("tunes.zzm", *read);
        QTreeWidget *t = dialog.table();
        QCOMPARE(t->topLevelItemCount(), 2);
        QStringList second;
        for (int c = 0; c < t->columnCount(); ++c) second << t->topLevelItem(1)->text(c);
        // Seven eighths of 4 ticks and a quarter of 8 make 36 ticks, at about 18.2 a second 1.98
        // s, shown as 2.0 s.
        QCOMPARE(second, (QStringList{"2", "A tune", "2", "2.0 s"}));
        auto *import = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(!import->isEnabled()); // the empty first song
        int heard = 0, stopped = 0;
        dialog.listen = [&](const zzm::Song &s) { heard = s.number; };
        dialog.stopListening = [&] { ++stopped; };
        // Import follows the current row: it is off for the empty song and comes on here. Row 1 is
        // song number 2, so chosen() gives 1 where Listen hears 2.
        t->setCurrentItem(t->topLevelItem(1));
        QVERIFY(import->isEnabled());
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("listen")), Qt::LeftButton);
        QCOMPARE(heard, 2);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        QCOMPARE(stopped, 1);
        QCOMPARE(dialog.chosen(), 1);
        test::shoot(dialog, "importzzm");
        enterImportsFromListen(dialog, heard);
    }
};

// Supplies main with an application object, which widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestConvertDialogs)
#include "test_convertdialogs.moc"
