#pragma once
// "Put into a world": the world's boards by name, the chosen board's tiles as a small map
// to click a free tile on, and its music programs to replace one of instead.

#include "game/put.h"
#include "convert/zztimport.h"
#include "zzt/world.h"

#include <QDialog>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace cbx {

// The 60 x 25 tiles of a board in their colours; a click on a free tile chooses it, and so
// do the arrow keys, which move a cursor from tile to tile (with Shift, five at a time).
class TileMap : public QWidget {
    Q_OBJECT
public:
    explicit TileMap(QWidget *parent = nullptr);
    void setBoard(const zzt::Board *board);
    // The chosen tile (1-based), if any.
    std::optional<std::pair<int, int>> chosen() const { return chosen_; }
    void choose(int x, int y); // as a click on that tile
    // Where the keyboard's cursor stands (1-based).
    std::pair<int, int> cursor() const { return cursor_; }
    static bool isFree(const zzt::Board &board, int x, int y);
    QSize sizeHint() const override;

signals:
    void chosenChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void moveCursor(int x, int y);
    const zzt::Board *board_ = nullptr;
    std::pair<int, int> cursor_{zzt::kBoardWidth / 2, zzt::kBoardHeight / 2};
    std::optional<std::pair<int, int>> chosen_;
    std::optional<std::pair<int, int>> mark_; // a program chosen in the list
    friend class PutDialog;
};

class PutDialog : public QDialog {
    Q_OBJECT
public:
    PutDialog(const std::string &fileName, const zzt::World &world, QWidget *parent = nullptr);
    // The spot chosen: a free tile or a program to replace; nothing until one is chosen.
    std::optional<PutSpot> spot() const;

    QComboBox *boards() const { return boards_; }
    TileMap *tileMap() const { return map_; }
    QTreeWidget *programs() const { return programs_; }

private:
    void showBoard();
    void update();

    const zzt::World &world_;
    ProgramListing listing_;
    QComboBox *boards_ = nullptr;
    TileMap *map_ = nullptr;
    QTreeWidget *programs_ = nullptr;
    QLabel *choice_ = nullptr;
    QPushButton *put_ = nullptr;
};

} // namespace cbx
