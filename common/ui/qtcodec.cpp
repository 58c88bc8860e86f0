/*
 * Converts text between byte strings and QString one byte per character, and paths through the
 * system's own encoding; no state is kept between calls.
 */
#include "common/ui/qtcodec.h"

#include <QFile>

namespace cbx {

QString toQt(const std::string &bytes) {
    // The length is passed along, so a zero byte inside the text does not end it.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string fromQt(const QString &text) {
    const QByteArray latin = text.toLatin1();
    return std::string(latin.constData(), static_cast<std::size_t>(latin.size()));
}

QString toQtPath(const std::filesystem::path &path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

std::filesystem::path fromQtPath(const QString &path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace cbx
