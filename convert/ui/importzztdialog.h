#pragma once
// "Import from ZZT": the music programs of a world or board, one row each, to choose from.

#include "convert/zztimport.h"

#include <QDialog>

class QTreeWidget;

namespace cbx {

class ImportZztDialog : public QDialog {
    Q_OBJECT
public:
    ImportZztDialog(const std::string &fileName, const ProgramListing &listing, QWidget *parent = nullptr);
    // The index into the listing's programs, or -1.
    int chosen() const;
    QTreeWidget *table() const { return table_; }

private:
    QTreeWidget *table_ = nullptr;
};

} // namespace cbx
