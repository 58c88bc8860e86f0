/*
 * Builds the two texts for a document that cannot be shown, each with the document's name in it.
 */
#include "platform/shell.h"

namespace cbx {

std::string cannotOpenText(const std::string &document) {
    return "No program on this system could show\n" + document +
           "\nOpen it yourself with a text viewer or a web browser.";
}

std::string documentMissingText(const std::string &document) { return "The document " + document + " is missing."; }

} // namespace cbx
