#pragma once
// What the About window's link rows open: documents of our
// own, shipped with the program, so that nothing points at an address we do not have.
// Each has the text shown in the About window and its name in the program's data.

namespace cbx::links {

struct Link {
    const char *shown;
    const char *document; // relative to the data folder, as AppPaths::file takes it
};

// About window rows.
inline constexpr Link kReadme{"readme.txt", "\\readme.txt"};
inline constexpr Link kHelp{"help/help.html", "\\help\\help.html"};
inline constexpr Link kPlay{"play.txt", "\\play.txt"};
inline constexpr Link kPreviewer{"preview.txt", "\\preview.txt"};
inline constexpr Link kCredits{"credits.txt", "\\credits.txt"};

} // namespace cbx::links
