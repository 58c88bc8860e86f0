#pragma once
// The platform services handed to the windows; tests pass fakes.

#include "platform/apppaths.h"
#include "platform/dialogs.h"
#include "platform/randomsource.h"
#include "platform/shell.h"
#include "platform/soundplayer.h"

namespace cbx {

struct Services {
    SoundPlayer &sound;
    Shell &shell;
    Dialogs &dialogs;
    RandomSource &random;
    AppPaths paths;
};

} // namespace cbx
