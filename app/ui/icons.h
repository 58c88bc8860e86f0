#pragma once
// The tool row's pictures, drawn in code so that they scale and need no files.

#include <QIcon>
#include <QString>

namespace cbx {

// Known names: newsong, Loadsong, saveascbx, saveastextfile, saveasbrd, record, recordoff,
// tempodown, tempoup, Insert, delline, preview, cantobox.
QIcon toolIcon(const QString &name);

} // namespace cbx
