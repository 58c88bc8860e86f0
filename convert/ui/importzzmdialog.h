#pragma once
// "Import ZZM": the songs of a collection, one row each (number, title, lines, length),
// with Listen and Stop to hear one before choosing.

#include "convert/zzm.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;

namespace cbx {

class ImportZzmDialog : public QDialog {
    Q_OBJECT
public:
    ImportZzmDialog(const std::string &fileName, const zzm::Collection &collection, QWidget *parent = nullptr);
    ~ImportZzmDialog() override;
    // The index into the collection's songs, or -1.
    int chosen() const;
    QTreeWidget *table() const { return table_; }

    // Set by the command: plays a song, stops it.
    std::function<void(const zzm::Song &)> listen;
    std::function<void()> stopListening;

private:
    const zzm::Collection &collection_;
    QTreeWidget *table_ = nullptr;
    QPushButton *import_ = nullptr;
};

} // namespace cbx
