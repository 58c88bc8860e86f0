#pragma once
// A song of a ZZM collection made into the editor's song, and the editor's song made into a
// one-song collection.

#include "common/job.h"
#include "convert/zzm.h"
#include "convert/songimport.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cbx {

struct ZzmImport {
    ImportedSong song;              // the #PLAY lines with the fitter's idles
    std::vector<std::string> notes; // worth telling the user
    // Why there is no song: its lines cut into more code lines than a song holds.
    std::optional<std::string> refusal;
};

// The collection in the file at `path` (no more than zzm::kMaxFileBytes).
Result<zzm::Collection> readZzmFile(const std::filesystem::path &path);

// Each line of the song as #PLAY lines that fit a code line (cut without changing the
// notes), the idles chosen by the timing fitter, the song's title; played once. A song
// longer than a song holds is refused before it is fitted.
ZzmImport songFromZzm(const zzm::Song &song, const JobControl &job = {});

// The song as a collection of one: its title, and the notes of each #PLAY statement of the
// program the exports build for the object named `objectName`.
zzm::Collection collectionOf(const Song &song, const std::string &objectName);

} // namespace cbx
