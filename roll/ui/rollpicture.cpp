/*
 * Sizes a layout to the song's own rows and length, paints the roll into an image, encodes that as
 * PNG in memory and hands the finished bytes to writeFileSafely. A failed encoding returns before
 * the target path is touched.
 */
#include "roll/ui/rollpicture.h"

#include "common/safewrite.h"
#include "roll/ui/rollpainter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace cbx::roll {

QImage songPicture(const RollSong &song) {
    RollLayout l;
    // Only the rows the song uses, an octave at least, and a row of room either side.
    int low = 127, high = -1;
    bool drums = false;
    for (const Bar &b : song.bars) {
        if (b.drum) {
            drums = true;
            continue;
        }
        low = std::min<int>(low, b.row);
        high = std::max<int>(high, b.row);
    }
    if (high < 0) low = 36, high = 47;
    // Widens upwards to twelve rows: a song only on row 60 gets 60 to 71, then 59 to 72 with the
    // margins.
    if (high - low < 11) high = low + 11;
    l.lowRow = low - 1;
    l.highRow = high + 1;
    const double ticks = static_cast<double>(std::max<std::int64_t>(song.endTick, 1) + 8);
    // The lower bound wins for a very long song, whose picture then grows past kPictureMostWidth.
    l.zoom = std::clamp((kPictureMostWidth - l.keysWidth) / ticks, kMinZoom / 4, kDefaultZoom);
    const int width = l.keysWidth + static_cast<int>(ticks * l.zoom) + 1;
    const int height = l.rulerHeight + static_cast<int>(drums ? l.contentHeight() : l.laneTop());
    // QImage starts with uninitialised pixels, so paintRoll must cover the whole size.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    paintRoll(p, song, l, RollLook{}, image.size());
    return image;
}

Status writeSongPicture(const RollSong &song, const std::filesystem::path &path) {
    // Fonts need a gui application; the command line runs without one.
    std::unique_ptr<QGuiApplication> own;
    // QGuiApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "cantobox";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        // Must precede the constructor, which picks the platform; a value already set is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        own = std::make_unique<QGuiApplication>(argc, argv);
    }
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!songPicture(song).save(&buffer, "PNG")) return Status::failure("the picture could not be made");
    }
    const auto written = writeFileSafely(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                                         WriteForm::Whole);
    if (!written) return Status::failure(written.message());
    return {};
}

Status paintSongPicture(const Song &song, int start, const std::filesystem::path &path) {
    return writeSongPicture(buildRoll(song.lines, song.currentLine, start), path);
}

} // namespace cbx::roll
