#pragma once
// The whole song's piano roll as a picture, drops and gaps drawn as in the window.

#include "common/result.h"
#include "common/song.h"
#include "roll/rollsong.h"

#include <QImage>

#include <filesystem>

namespace cbx::roll {

inline constexpr int kPictureMostWidth = 16000; // pixels; a longer song is drawn narrower

QImage songPicture(const RollSong &song);
// As PNG, saved safely. Works without a window system (it starts an offscreen one when the
// program has none).
Status writeSongPicture(const RollSong &song, const std::filesystem::path &path);
// The picture of `song` as the roll draws it from game clock `start`: the painter the .png
// row of the table of formats writes with.
Status paintSongPicture(const Song &song, int start, const std::filesystem::path &path);

} // namespace cbx::roll
