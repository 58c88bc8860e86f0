/*
 * Holds the piano roll's help as two fixed tables, one of key and mouse lines and one of colours
 * with their meanings, each built on the first call and handed out by reference from then on.
 */
#include "roll/rollhelp.h"

namespace cbx::roll {

// The text is laid out by hand: the key takes the first 26 columns and what it does starts after
// them, so the widest key here, "Shift+Left / Shift+Right" with its 24 characters, still leaves
// two spaces. An entry that begins with spaces continues the one above it, so the order matters
// and sorting or filtering single lines would tear such pairs apart.
const std::vector<std::string> &rollKeyBindings() {
    static const std::vector<std::string> lines = {
        "Tab                       into the piano roll (below the code frame)",
        "Left / Right              the note before / after; Home / End: the first / last",
        "Shift+Left / Shift+Right  widen or narrow the selection (Shift+Home / Shift+End too)",
        "Up / Down                 the selected notes a semitone up / down (with Shift: an octave)",
        "Alt+1 ... Alt+6           the selected notes 32nd ... Whole, with their rests",
        "Alt+.                     dotted on / off",
        "Alt+T                     triplet on / off",
        "Delete                    delete the selected notes and their rests",
        "Alt+A / Alt+L / Alt+H     Make arpeggio / Alternate / Hold as one note (also the",
        "                          right-click menu), on the selected notes or code line",
        "Ctrl+A                    select every note",
        "Ctrl+C / Ctrl+X / Ctrl+V  copy / cut / paste after the selection (or at the end)",
        "a piano key               insert its note after the selected one",
        "Ctrl+= / Ctrl+-           zoom in / out (Ctrl+wheel too)",
        "Ctrl+0                    show the whole song, its time and its pitches",
        "click                     a note: select it (Shift+click: add or take away);",
        "                          empty space: put a note there; the ruler: play from there",
        "drag                      a note up or down: change its pitch; empty space: select",
    };
    return lines;
}

const std::vector<LegendEntry> &rollLegend() {
    // The order here is the order a legend shows. Colours come from the constants in the header,
    // so changing one there changes the legend too; the background and the black key rows have no
    // entry. Name and meaning are bare pointers, which string literals keep valid for the whole
    // run.
    static const std::vector<LegendEntry> entries = {
        {colours::kNote, "note", "a note as ZZT plays it: its row is its pitch, its length how long it lasts"},
        {colours::kDrum, "drum", "a drum, in the lane of the ten drums at the foot of the view"},
        {colours::kSelected, "selected", "the notes the keys and the edits work on"},
        {colours::kHighlighted, "line in the list", "the notes of the code line selected in the code list"},
        {colours::kGhost, "dropped",
         "hatched: a #PLAY line ZZT drops (its queue is full), where it would have sounded"},
        {colours::kGap, "silence", "where ZZT's music stops because its queue ran dry"},
        {colours::kPlayhead, "playing", "the line of what is heard while F5 or F6 plays"},
    };
    return entries;
}

} // namespace cbx::roll
