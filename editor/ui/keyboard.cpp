/*
 * Builds the on-screen piano as child widgets of one area and later relabels its keys for a given
 * keyboard octave. buildKeyboard makes one button for each key table entry, routes clicks to the
 * caller's callback, and puts one shared event filter over the buttons for keyboard focus. The
 * vector it returns follows the key table, and showComputerKeys depends on that, pairing button i
 * with entry i. The area owns the widgets through Qt parenting, so the returned pointers hold only
 * while it lives.
 */
#include "editor/ui/keyboard.h"

#include "editor/pckeys.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace cbx {

namespace {
struct OctaveLabel {
    const char *caption;
    // Layout units, turned into pixels by px(): 240 gives (240 + 7) / 15 = 16.
    int bracketFrom, bracketTo, captionLeft;
};
const OctaveLabel kOctaves[] = {
    {"Octave -2", 240, 1680, 480},   {"Octave -1", 1920, 3360, 2160}, {"Octave 0", 3600, 5040, 3840},
    {"Octave +1", 5280, 6720, 5520}, {"Octave +2", 6960, 8400, 7200},
};
constexpr int kBracketY = 2640, kTickTop = 2520, kCaptionTop = 2760, kCaptionWidth = 975, kCaptionHeight = 255;

// Tab reaches the piano once, on the key it left last; Left and Right (Home and End) go
// along the keys by pitch, Space plays the key, as on a toolbar.
class PianoFocus : public QObject {
public:
    PianoFocus(std::vector<QPushButton *> keys, QObject *parent) : QObject(parent), keys_(std::move(keys)) {}

protected:
    // Returning true keeps the press from the button; returning false lets the button handle it,
    // which is how Space still plays the key.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        // Shift is not in the mask, so Shift+Left still moves along the keys.
        if (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const auto at = std::find(keys_.begin(), keys_.end(), watched);
        if (at == keys_.end()) return false;
        std::ptrdiff_t to = at - keys_.begin();
        switch (press->key()) {
        case Qt::Key_Left: --to; break;
        case Qt::Key_Right: ++to; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = std::ssize(keys_) - 1; break;
        default: return false;
        }
        // Left on the first key gives -1 and is brought back to 0. The focus then stays put, but
        // the press still counts as handled.
        to = std::clamp<std::ptrdiff_t>(to, 0, std::ssize(keys_) - 1);
        QPushButton *next = keys_[static_cast<std::size_t>(to)];
        if (next != *at) {
            (*at)->setFocusPolicy(Qt::NoFocus);
            // The Tab stop moves together with the focus, so exactly one key accepts Tab at any
            // time and Tab comes back to the key left last.
            next->setFocusPolicy(Qt::TabFocus);
            next->setFocus(Qt::TabFocusReason);
        }
        return true;
    }

private:
    std::vector<QPushButton *> keys_;
};

// An index into the key table, which therefore needs at least 25 entries.
constexpr int kFirstFocusedKey = 24; // C3, where a #PLAY starts

QFrame *line(QWidget *parent, int x, int y, int w, int h) {
    auto *f = new QFrame(parent);
    f->setGeometry(x, y, w, h);
    f->setAutoFillBackground(true);
    QPalette palette = f->palette();
    palette.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    f->setPalette(palette);
    return f;
}

// A key of the piano, drawn by itself (60 style sheets would hold the start): white or
// black, darker while down, a blue edge while it has the focus, its computer key small
// near its foot.
class PianoKey : public QPushButton {
public:
    PianoKey(bool black, QWidget *parent) : QPushButton(parent), black_(black) {
        QFont small = font();
        small.setPixelSize(8);
        setFont(small);
    }

protected:
    // Replaces the style's own button drawing entirely. The border is a full fill with the inner
    // fill laid over it, inset by the edge width.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const int edge = hasFocus() ? 2 : 1;
        const QColor border = hasFocus() ? QColor(0x30, 0x70, 0xff)
                              : black_   ? QColor(0, 0, 0)
                                         : QColor(0x30, 0x30, 0x30);
        const QColor fill = black_ ? (isDown() ? QColor(0x50, 0x50, 0x50) : QColor(0x10, 0x10, 0x10))
                                   : (isDown() ? QColor(0xd8, 0xd8, 0xe8) : QColor(0xff, 0xff, 0xff));
        p.fillRect(rect(), border);
        p.fillRect(rect().adjusted(edge, edge, -edge, -edge), fill);
        if (text().isEmpty()) return;
        p.setPen(black_ ? QColor(0xb0, 0xb0, 0xc0) : QColor(0x90, 0x90, 0xa8));
        const int top = black_ ? 30 : 68; // below the part of the key a finger hides
        p.drawText(rect().adjusted(edge, edge + top, -edge, -edge), Qt::AlignCenter, text());
    }

private:
    bool black_;
};
} // namespace

std::vector<QPushButton *> buildKeyboard(QWidget *area, std::function<void(const Key &)> onKey) {
    std::vector<QPushButton *> buttons(keyTable().size());
    // White keys first so that the black keys lie above them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Key &key : keyTable()) {
            if (key.black != (pass == 1)) continue;
            auto *b = new PianoKey(key.black, area);
            // Keys are created out of table order, white before black, so the slot comes from the
            // entry's address. This needs keyTable() to give the same contiguous table on each
            // call.
            buttons[static_cast<std::size_t>(&key - keyTable().data())] = b;
            b->setObjectName(QLatin1String(key.control));
            b->setAccessibleName(QString::fromStdString(accessibleKeyName(key)));
            // One stop of Tab for the whole piano (see PianoFocus); a click takes no focus.
            b->setFocusPolicy(Qt::NoFocus);
            if (key.black)
                b->setGeometry(px(key.left), px(kKeyTop), px(kBlackKeyWidth), px(kBlackKeyHeight));
            else
                b->setGeometry(px(key.left), px(kKeyTop), px(kWhiteKeyWidth), px(kWhiteKeyHeight));
            // The connection keeps this pointer, so the table must outlive the buttons.
            const Key *k = &key;
            QObject::connect(b, &QPushButton::clicked, area, [onKey, k] { onKey(*k); });
        }
    }
    auto *focus = new PianoFocus(buttons, area);
    for (QPushButton *b : buttons) b->installEventFilter(focus);
    buttons[static_cast<std::size_t>(kFirstFocusedKey)]->setFocusPolicy(Qt::TabFocus);
    for (const OctaveLabel &o : kOctaves) {
        const int y = px(kBracketY);
        // Both ends are included: 240 to 1680 runs from pixel 16 to 112, hence 97 wide, reaching
        // under the right tick.
        line(area, px(o.bracketFrom), y, px(o.bracketTo) - px(o.bracketFrom) + 1, 1);
        // The ticks fill rows 168 to 175 and stop just above the horizontal line at 176.
        line(area, px(o.bracketFrom), px(kTickTop), 1, y - px(kTickTop));
        line(area, px(o.bracketTo), px(kTickTop), 1, y - px(kTickTop));
        auto *caption = new QLabel(QLatin1String(o.caption), area);
        caption->setGeometry(px(o.captionLeft), px(kCaptionTop), px(kCaptionWidth), px(kCaptionHeight));
        caption->setAlignment(Qt::AlignCenter);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, QColor(0x50, 0x00, 0x50));
        caption->setPalette(palette);
    }
    return buttons;
}

void showComputerKeys(const std::vector<QPushButton *> &keys, int keyboardOctave) {
    for (std::size_t i = 0; i < keys.size() && i < keyTable().size(); ++i) {
        const Key &key = keyTable()[i];
        const char c = computerKeyFor(key, keyboardOctave);
        const QString name = QString::fromStdString(accessibleKeyName(key));
        // A zero character means no computer key plays this one at that octave; the empty text
        // makes paintEvent stop after the fill.
        keys[i]->setText(c ? QString(QLatin1Char(c)) : QString());
        keys[i]->setToolTip(c ? name + QStringLiteral(" (key ") + QLatin1Char(c) + QLatin1Char(')') : name);
    }
}

} // namespace cbx
