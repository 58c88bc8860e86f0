/*
 * Maps each byte to the Latin-1 character of the same number, so any byte string survives the
 * round trip.
 */
#include "common/qtcodec.h"

namespace cbx {

QString toQt(const std::string &bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string fromQt(const QString &text) {
    const QByteArray latin = text.toLatin1();
    return std::string(latin.constData(), static_cast<std::size_t>(latin.size()));
}

} // namespace cbx
