#pragma once
// The web and mail addresses that the program opens, kept in one place. Each has the text
// shown in the About window and the address handed to the shell.

namespace cbx::links {

struct Link {
    const char *shown;
    const char *address;
};

// Tools > "Search the KRBS": the web music archive.
inline constexpr Link kMusicArchive{"music.example.org/krbs", "https://music.example.org/krbs/"};
// About window rows.
inline constexpr Link kAuthorMail{"varnok@example.com", "mailto:varnok@example.com"};
inline constexpr Link kAuthorHome{"www.example.com/varnok", "https://www.example.com/varnok/"};
inline constexpr Link kGroupSite{"www.example.org/bluebytes", "https://www.example.org/bluebytes/"};
inline constexpr Link kPreviewerMail{"mrtone@example.com", "mailto:mrtone@example.com"};
inline constexpr Link kPreviewerHome{"www.example.com/mrtone", "https://www.example.com/mrtone/"};

} // namespace cbx::links
