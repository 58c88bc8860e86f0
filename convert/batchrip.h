#pragma once
// Ripping many worlds at once: each world's music into a folder of its own named after
// the world's file, with the ripper's own file names, worlds in parallel, and one index
// of everything ripped.

#include "tools/ripper.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cbx {

struct BatchRipResult {
    int worlds = 0;                    // ripped
    int files = 0;                     // written
    int cycled = 0;                    // of them, songs that start with a #cycle line for their object
    std::vector<std::string> errors;   // worlds skipped and files not written, with why
    std::vector<std::string> warnings; // read, but damaged in places
    Status index;                      // writing index.tsv
};

inline constexpr const char *kRipIndexName = "index.tsv";
// An index grows by every run into its folder; this bounds what is read of it.
inline constexpr std::size_t kMaxRipIndexBytes = std::size_t{64} << 20;
inline constexpr const char *kRipIndexHeader = "world\tboard\tposition\tname\tfile\tlines\tseconds\tdropped";

// `threads` 0 uses every core. Writes OUT_DIR/<world>/... and OUT_DIR/index.tsv (not when no
// world could be ripped); an index already there gets the new rows after its own.
BatchRipResult ripWorlds(const std::vector<std::filesystem::path> &worlds, const std::filesystem::path &outDir,
                         FileKind kind, const std::filesystem::path &boardTemplate, unsigned threads = 0);

} // namespace cbx
