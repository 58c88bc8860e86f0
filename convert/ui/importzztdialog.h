#pragma once
// "Import from ZZT": the music programs of a world or board, one row each, to choose from,
// with Listen and Stop to hear one before choosing.

#include "convert/zztimport.h"

#include <QDialog>

#include <functional>

class QTreeWidget;

namespace cbx {

class ImportZztDialog : public QDialog {
    Q_OBJECT
public:
    ImportZztDialog(const std::string &fileName, const ProgramListing &listing, QWidget *parent = nullptr);
    ~ImportZztDialog() override; // stops what Listen started
    // The index into the listing's programs, or -1.
    int chosen() const;
    QTreeWidget *table() const { return table_; }

    // Listen: the chosen program; Stop.
    std::function<void(const MusicProgram &)> listen;
    std::function<void()> stopListening;

private:
    QTreeWidget *table_ = nullptr;
    const ProgramListing &listing_;
};

} // namespace cbx
