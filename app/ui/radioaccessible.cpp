/*
 * Registers with Qt an accessible interface that gives ChoiceButton the radio-button role. The
 * first button built installs the factory; from then on Qt hands it a class name and an object,
 * and gets back a RadioLikeButton or null, which lets the search go on. The interface keeps no
 * state of its own: it reads and clicks the button itself.
 */
#include "app/ui/radioaccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>

namespace cbx {

namespace {
class RadioLikeButton : public QAccessibleWidget {
public:
    explicit RadioLikeButton(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::RadioButton) {}
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(object()); }

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        // The base class knows nothing of a button's caption, so without a name set for it the
        // button is read by its text.
        if (t == QAccessible::Name && own.isEmpty()) return button()->text();
        return own;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override {
        if (action == pressAction() && button()->isEnabled()) button()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Asked before the widgets' own reading, as its class is looked up first.
QAccessibleInterface *radioLikeFactory(const QString &className, QObject *object) {
    // The meta-object's name carries the namespace, cbx::ChoiceButton, and this match is what
    // makes the cast below valid.
    if (className != QLatin1String(ChoiceButton::staticMetaObject.className())) return nullptr;
    return new RadioLikeButton(static_cast<ChoiceButton *>(object));
}
} // namespace

ChoiceButton::ChoiceButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    static const bool installed = [] {
        QAccessible::installFactory(radioLikeFactory);
        return true;
    }();
    (void)installed;
}

} // namespace cbx
