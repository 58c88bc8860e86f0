#pragma once
// ZZM song collections: plain text, one #PLAY statement's argument a line, songs marked by
// command lines beginning "; $" (TITLE, SONG n, SONG TITLE n title, SONG ENDS, SONGS
// BEGIN, SONGS END, GENDATE, GENTIME, EOF). In titles "~" stands for a space. Version 1.1
// adds "y", a 64th note ZZT lacks; it is read as "t", ZZT's shortest.

#include "common/result.h"

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx::zzm {

// 500 songs come to about 1 MB; a text file far past that is no collection.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

struct Song {
    int number = 0;                 // as the file numbers it (see readCollection)
    std::string title;              // "~" already turned into spaces
    std::vector<std::string> lines; // each one #PLAY statement's argument
};

struct Collection {
    std::string version; // "1.0", "1.1" or empty (no header line)
    std::string title;
    std::string gendate, gentime;
    std::vector<Song> songs;
    int shortened = 0;              // 64th notes ("y") read as "t"
    int tripletsDropped = 0;        // "3" after such a note, which would make "t" last 256 ticks
    std::vector<std::string> notes; // odd things read past, one sentence each
    const Song *find(int number) const;
};

// Reads a collection. Fails when the text is no ZZM file (binary bytes, no song at all).
// A song number missing, unreadable or used twice becomes one more than the highest so far.
Result<Collection> readCollection(std::string_view text);

// Timer ticks the song's notes last, each line played as one statement.
long long songTicks(const Song &song);
double songSeconds(const Song &song);

struct Stamp {
    std::time_t when = 0;
    bool utc = true; // SOURCE_DATE_EPOCH is UTC; the time of writing is the user's own
};
// The time to stamp a file with: SOURCE_DATE_EPOCH when it is set to a number, or now.
Stamp stampTime();

// A v1.0 file with CR LF line ends; GENDATE and GENTIME from `stamp`.
std::string writeCollection(const Collection &collection, const Stamp &stamp);

// The #PLAY arguments of a program's own #PLAY statements, trimmed, empty ones left out.
std::vector<std::string> playArguments(const std::vector<std::string> &program);

// The song's lines as #PLAY code lines that fit a song file's line, each piece playing
// what its part of the statement plays.
std::vector<std::string> playLinesOf(const Song &song, std::size_t lineRoom);

} // namespace cbx::zzm
