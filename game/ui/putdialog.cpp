/*
 * Lets the user pick where in a world the song goes: a free tile on a drawn map, or a music
 * program in a list. Choosing a board refills both from the world, which the dialog holds by
 * reference and which must outlive it. Tile and program exclude each other: the map reports a
 * change through chosenChanged and the dialog clears the list, while picking a program makes the
 * dialog reset the map's choice directly. The dialog's own update() then asks spot() for the
 * present choice and sets the Put button and the sentence below from it.
 */
#include "game/ui/putdialog.h"

#include "common/ui/qtcodec.h"
#include "zzt/boardlayout.h"
#include "zzt/music/simulator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cbx {

namespace {
// Pixels per tile: 60 by 25 tiles give a map of 540 by 300.
constexpr int kCellW = 9, kCellH = 12;

// The sixteen text-mode colours.
QColor textColour(int index) {
    static const QRgb kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // The mask keeps the index inside the table and lets callers pass a whole colour byte: 0x1E
    // gives 14, its foreground.
    return QColor(kPalette[index & 15]);
}
} // namespace

TileMap::TileMap(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tilemap"));
    setFixedSize(sizeHint());
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Board map"));
    setToolTip(QStringLiteral("Click an empty (black) tile for a new object, or move to one with the arrow keys"));
}

QSize TileMap::sizeHint() const { return {zzt::kBoardWidth * kCellW, zzt::kBoardHeight * kCellH}; }

// Keeps the pointer without owning the board, so the board must stay alive while it is shown; null
// gives a black map. The cursor stays where it was and no signal goes out, so the caller refreshes
// what depends on the choice.
void TileMap::setBoard(const zzt::Board *board) {
    board_ = board;
    chosen_.reset();
    mark_.reset();
    update();
}

// A status element can stand on a tile whose element is Empty, so both are checked. The
// coordinates must already be in range: choose() tests them and moveCursor() clamps them first.
bool TileMap::isFree(const zzt::Board &board, int x, int y) {
    if (board.tileAt(x, y).element != zzt::element::Empty) return false;
    for (const zzt::StatusElement &e : board.elements)
        if (e.x == x && e.y == y) return false;
    return true;
}

// A tile that is taken or off the board is ignored: the former choice stays and no signal goes
// out. The range test has to come before isFree(), which reads the tile.
void TileMap::choose(int x, int y) {
    if (!board_ || x < 1 || x > zzt::kBoardWidth || y < 1 || y > zzt::kBoardHeight || !isFree(*board_, x, y)) return;
    chosen_ = {x, y};
    cursor_ = {x, y};
    mark_.reset();
    update();
    emit chosenChanged();
}

void TileMap::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!board_) return;
    for (int y = 1; y <= zzt::kBoardHeight; ++y)
        for (int x = 1; x <= zzt::kBoardWidth; ++x) {
            const zzt::Tile t = board_->tileAt(x, y);
            if (t.element == zzt::element::Empty) continue;
            const QRect cell((x - 1) * kCellW, (y - 1) * kCellH, kCellW, kCellH);
            // Background, then a block of the foreground: enough to tell the board apart.
            p.fillRect(cell, textColour((t.colour >> 4) & 7));
            // Walls fill the cell; other elements get a 5 by 6 block in the middle of the 9 by 12
            // cell, with the background showing around it.
            const bool solid = t.element == zzt::element::SolidWall || t.element == zzt::element::NormalWall;
            p.fillRect(solid ? cell : cell.adjusted(2, 3, -2, -3), textColour(t.colour));
        }
    auto ring = [&](std::pair<int, int> at, QColor colour) {
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect((at.first - 1) * kCellW, (at.second - 1) * kCellH, kCellW - 1, kCellH - 1);
    };
    if (chosen_) ring(*chosen_, QColor(255, 64, 255));
    if (mark_) ring(*mark_, QColor(64, 255, 255));
    // An empty chosen_ compares unequal to any position, so the cursor is also ringed when nothing
    // is chosen.
    if (hasFocus() && cursor_ != chosen_) ring(cursor_, Qt::white);
}

// Clamping stops the cursor at the edge: from column 58, Shift+Right aims at 63 and lands on 60.
// Unlike a click, a move onto a taken tile drops the former choice.
void TileMap::moveCursor(int x, int y) {
    cursor_ = {std::clamp(x, 1, zzt::kBoardWidth), std::clamp(y, 1, zzt::kBoardHeight)};
    // The tile under the cursor is the choice, as a click on it would be; a taken one is none.
    if (board_ && isFree(*board_, cursor_.first, cursor_.second)) {
        choose(cursor_.first, cursor_.second);
        return;
    }
    chosen_.reset();
    mark_.reset();
    update();
    emit chosenChanged();
}

void TileMap::keyPressEvent(QKeyEvent *event) {
    const int step = event->modifiers() & Qt::ShiftModifier ? 5 : 1;
    const auto [x, y] = cursor_;
    switch (event->key()) {
    case Qt::Key_Left: moveCursor(x - step, y); break;
    case Qt::Key_Right: moveCursor(x + step, y); break;
    case Qt::Key_Up: moveCursor(x, y - step); break;
    case Qt::Key_Down: moveCursor(x, y + step); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// The cursor's ring is drawn just while the map has focus, so gaining or losing it needs a
// repaint.
void TileMap::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update();
}

void TileMap::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

// Pixels count from 0 and tiles from 1: a click at 100,50 gives column 100 / 9 + 1 = 12 and row 50
// / 12 + 1 = 5.
void TileMap::mousePressEvent(QMouseEvent *event) {
    const QPointF at = event->position();
    choose(static_cast<int>(at.x()) / kCellW + 1, static_cast<int>(at.y()) / kCellH + 1);
}

PutDialog::PutDialog(const std::string &fileName, const zzt::World &world, QWidget *parent)
    : QDialog(parent), world_(world), listing_(musicOfWorld(world)) {
    setObjectName(QStringLiteral("putworld"));
    setWindowTitle(QStringLiteral("Put into a world"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Put the song into %1: choose a board, then an empty tile for a new "
                                                "object, or a music program to replace.")
                                     .arg(toQtPath(std::filesystem::path(fileName).filename())),
                                 this));
    auto *boardRow = new QHBoxLayout;
    auto *boardLabel = new QLabel(QStringLiteral("Board:"), this);
    boards_ = new QComboBox(this);
    boards_->setObjectName(QStringLiteral("boards"));
    for (const zzt::WorldBoard &wb : world.boards)
        boards_->addItem(QStringLiteral("%1: %2").arg(wb.index).arg(toQt(wb.board.name)), wb.index);
    boardLabel->setBuddy(boards_);
    boardRow->addWidget(boardLabel);
    boardRow->addWidget(boards_, 1);
    layout->addLayout(boardRow);

    auto *middle = new QHBoxLayout;
    map_ = new TileMap(this);
    middle->addWidget(map_, 0, Qt::AlignTop);
    programs_ = new QTreeWidget(this);
    programs_->setObjectName(QStringLiteral("programs"));
    programs_->setRootIsDecorated(false);
    programs_->setHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Position"), QStringLiteral("@name"), QStringLiteral("Lines")});
    programs_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    programs_->setMinimumWidth(220);
    programs_->setToolTip(
        QStringLiteral("Music programs of this board: choose one to replace its program with the song"));
    middle->addWidget(programs_, 1);
    layout->addLayout(middle);

    choice_ = new QLabel(this);
    choice_->setObjectName(QStringLiteral("choice"));
    choice_->setWordWrap(true);
    layout->addWidget(choice_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    put_ = buttons->button(QDialogButtonBox::Ok);
    put_->setText(QStringLiteral("Put"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the boards are filled in: adding the first one changes the current index,
    // and showBoard() would then run before the map and the list exist.
    connect(boards_, &QComboBox::currentIndexChanged, this, [this] { showBoard(); });
    connect(map_, &TileMap::chosenChanged, this, [this] {
        // spot() looks at the list before the map, so the list's current item must go for the tile
        // to count. The handler below is then called with null and returns at once.
        programs_->setCurrentItem(nullptr);
        programs_->clearSelection();
        update();
    });
    connect(programs_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item) return;
        // Reset directly rather than through a signal: chosenChanged would clear the very item
        // just picked.
        map_->chosen_.reset();
        const MusicProgram &p = listing_.programs[item->data(0, Qt::UserRole).toULongLong()];
        map_->mark_ = std::make_pair(p.x, p.y);
        // This repaints the map; the plain update() after it is the dialog's own and refreshes the
        // button and the text.
        map_->update();
        update();
    });
    showBoard();
}

void PutDialog::showBoard() {
    const int index = boards_->currentData().toInt();
    const zzt::Board *board = nullptr;
    for (const zzt::WorldBoard &wb : world_.boards)
        if (wb.index == index) board = &wb.board;
    map_->setBoard(board);
    programs_->clear();
    for (std::size_t i = 0; i < listing_.programs.size(); ++i) {
        const MusicProgram &p = listing_.programs[i];
        if (p.board != index) continue;
        auto *row = new QTreeWidgetItem(programs_);
        row->setText(0, QString::number(p.number));
        row->setText(1, QString::fromStdString(positionText(p)));
        row->setText(2, toQt(p.name));
        row->setText(3, QString::number(p.lines.size()));
        // The row keeps its index in the whole world's listing, because the list shows one board's
        // programs: the first row here may be entry 4 there.
        row->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
    }
    programs_->setCurrentItem(nullptr);
    update();
}

// A current list item wins over a tile. For a new object replace stays -1, which is how update()
// tells the two cases apart.
std::optional<PutSpot> PutDialog::spot() const {
    PutSpot s;
    s.board = boards_->currentData().toInt();
    if (QTreeWidgetItem *item = programs_->currentItem()) {
        const MusicProgram &p = listing_.programs[item->data(0, Qt::UserRole).toULongLong()];
        s.replace = static_cast<int>(p.element);
        s.x = p.x;
        s.y = p.y;
        return s;
    }
    if (auto at = map_->chosen()) {
        s.x = at->first;
        s.y = at->second;
        return s;
    }
    return std::nullopt;
}

void PutDialog::update() {
    const std::optional<PutSpot> s = spot();
    put_->setEnabled(s.has_value());
    if (!s && map_->hasFocus() && map_->board_ &&
        !TileMap::isFree(*map_->board_, map_->cursor().first, map_->cursor().second))
        choice_->setText(QStringLiteral("The tile %1,%2 is taken: move to an empty (black) tile.")
                             .arg(map_->cursor().first)
                             .arg(map_->cursor().second));
    else if (!s)
        choice_->setText(QStringLiteral("Nothing chosen yet."));
    else if (s->replace >= 0) {
        const MusicProgram &p = listing_.programs[programs_->currentItem()->data(0, Qt::UserRole).toULongLong()];
        // As the put's message will say it.
        const int timedFor = music::SimOptions{}.cycle;
        // Its own %1 and %2 are filled before it goes into the sentence as %4. With equal cycles
        // it is empty, and the sentence ends after the name.
        const QString cycle = p.cycle == timedFor ? QString()
                                                  : QStringLiteral(", and its cycle goes from %1 to %2, the cycle the "
                                                                   "song is timed for")
                                                        .arg(p.cycle)
                                                        .arg(timedFor);
        choice_->setText(
            QStringLiteral("The program at %1,%2 of board %3 is replaced by the song; the object keeps its name%4.")
                .arg(s->x)
                .arg(s->y)
                .arg(s->board)
                .arg(cycle));
    } else
        choice_->setText(
            QStringLiteral("A new object at %1,%2 of board %3 plays the song.").arg(s->x).arg(s->y).arg(s->board));
}

} // namespace cbx
