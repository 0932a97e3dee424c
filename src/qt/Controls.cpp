/*
 * Turns a window's layout table into Qt widgets and key bindings. buildControls walks the table
 * twice: first it makes, names, places, describes and styles each control and collects the Tab
 * stops, then it links labels to their controls and chains the sorted Tab stops. bindKeys and the
 * label links find controls by object name through child, which throws on a missing one, so
 * bindKeys must run after buildControls and after any named action exists. sequenceOf serves both
 * bindKeys and pressed, so a key that is bound and a key that is tested are read the same way.
 */
#include "qt/Controls.h"

#include "qt/Twips.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <utility>

namespace palkeep::qt {

namespace {

// Turns Enter on the button it watches into a click; pressOnEnter installs it only on buttons and
// parents it to that button.
class EnterPresses : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad's Enter carries KeypadModifier, so it is masked out to count as a plain
            // press, while Shift+Enter and other modifiers fall through.
            const Qt::KeyboardModifiers other = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && other == Qt::NoModifier) {
                static_cast<QPushButton*>(watched)->click();
                // Returning true consumes the key, so the button does not also handle it.
                return true;
            }
        }
        return false;
    }
};

QColor colour(const layout::Rgb& rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// A control's own font and colours, where its table gives them.
void applyLooks(QWidget* widget, const layout::ControlTable& control)
{
    if (const layout::FontTable* own = control.font) {
        // Where that face is missing, the font database falls back to the nearest sans serif.
        // Never smaller than the user's own font.
        QFont font(QString::fromUtf8(own->face), own->points, own->bold ? QFont::Bold : QFont::Normal);
        // For example, a table size of 8 points with a 10-point user font gives 10 points, and 12
        // points in the table stays 12.
        font.setPointSizeF(std::max<qreal>(own->points, widget->font().pointSizeF()));
        font.setStyleHint(QFont::SansSerif);
        widget->setFont(font);
    }
    if (const layout::ColourTable* own = control.colours) {
        QPalette colours = widget->palette();
        // Only these two roles change; the rest of the palette stays as the widget inherited it.
        colours.setColor(QPalette::Base, colour(own->background));
        colours.setColor(QPalette::Text, colour(own->text));
        widget->setPalette(colours);
    }
}

} // namespace

void buildControls(QWidget* client, const layout::WindowTable& table, TwipsLayout& layout)
{
    using layout::ControlKind;
    QList<std::pair<int, QWidget*>> tabStops;
    for (const layout::ControlTable& control : table) {
        const QString text = QString::fromUtf8(control.text);
        // A Line gets no widget: the layout draws it at its top from left to left plus width, for
        // example from 120 to 2120 twips for a width of 2000.
        if (control.kind == ControlKind::Line) {
            layout.line(control.name, control.place.left, control.place.top, control.place.left + control.place.width);
            continue;
        }
        QWidget* widget = nullptr;
        switch (control.kind) {
        case ControlKind::Label:
            widget = new QLabel(text, client);
            break;
        case ControlKind::List: {
            auto* list = new QListWidget(client);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            widget = list;
            break;
        }
        case ControlKind::TextBox:
            widget = new QLineEdit(text, client);
            break;
        case ControlKind::Button: {
            auto* button = new QPushButton(text, client);
            // Without autoDefault, focus does not make the button the default; Enter reaches it
            // through pressOnEnter instead.
            button->setAutoDefault(false);
            pressOnEnter(button);
            widget = button;
            break;
        }
        // Lines have already left the loop above; this case only completes the switch.
        case ControlKind::Line:
            break;
        }
        const char* accessibleName = table.accessibleNameOf(control);
        // The table's accessible name is used when it gives one, otherwise the control's own text.
        layout.place(widget, control.name, accessibleName ? QString::fromUtf8(accessibleName) : text, control.place);
        if (control.description)
            widget->setAccessibleDescription(QString::fromUtf8(control.description));
        // A tabOrder of zero or less keeps the control out of the explicit chain.
        if (control.tabOrder > 0)
            tabStops.append({control.tabOrder, widget});
        applyLooks(widget, control);
    }
    // A second pass is needed because a label can name a control that comes later in the table,
    // and both must exist before they can be found.
    for (const layout::ControlTable& control : table) {
        if (const layout::ControlTable* label = table.labelOf(control))
            child<QLabel>(client, label->name)->setBuddy(child<QWidget>(client, control.name));
    }
    // For example, orders 3, 1 and 2 give the chain 1, then 2, then 3; std::sort does not keep the
    // table order between equal tabOrders.
    std::sort(tabStops.begin(), tabStops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
}

namespace {

QKeySequence sequenceOf(const layout::KeyTable& key)
{
    using layout::Key;
    // Ctrl is the only modifier a table key can carry.
    const Qt::KeyboardModifiers modifiers = key.ctrl ? Qt::ControlModifier : Qt::NoModifier;
    switch (key.key) {
    case Key::Enter:
        return QKeySequence(modifiers | Qt::Key_Return);
    case Key::Escape:
        return QKeySequence(modifiers | Qt::Key_Escape);
    case Key::Delete:
        return QKeySequence(modifiers | Qt::Key_Delete);
    case Key::F1:
        return QKeySequence(modifiers | Qt::Key_F1);
    case Key::S:
        return QKeySequence(modifiers | Qt::Key_S);
    }
    // A key outside the cases gets an empty sequence, which no press matches.
    return {};
}

} // namespace

void bindKeys(QWidget* window, const layout::WindowTable& table)
{
    for (std::size_t i = 0; i < table.keyCount; ++i) {
        const layout::KeyTable& key = table.keys[i];
        if (!key.in) {
            // An index at or past controlCount means `does` is not a control of the table, so it
            // names a menu action.
            if (table.indexOf(key.does) >= table.controlCount) {
                child<QAction>(window, key.does)->setShortcut(sequenceOf(key));
            } else {
                auto* button = child<QPushButton>(window, key.does);
                QObject::connect(new QShortcut(sequenceOf(key), window), &QShortcut::activated, button,
                                 &QPushButton::click);
            }
        } else if (table.control(key.in).kind == layout::ControlKind::TextBox && key.key == layout::Key::Enter) {
            QObject::connect(child<QLineEdit>(window, key.in), &QLineEdit::returnPressed,
                             child<QPushButton>(window, key.does), &QPushButton::click);
        }
    }
}

bool pressed(const QKeyEvent* event, const layout::KeyTable& key)
{
    // Delete as the platform has it (also the keypad's).
    if (key.key == layout::Key::Delete && !key.ctrl)
        return event->matches(QKeySequence::Delete);
    // The combination holds the modifiers as well, so Ctrl+S matches only Ctrl with S, and a
    // keypad key, which carries KeypadModifier, does not match.
    return QKeySequence(event->keyCombination()) == sequenceOf(key);
}

void pressOnEnter(QPushButton* button)
{
    // The filter is parented to the button, so it is deleted with it.
    button->installEventFilter(new EnterPresses(button));
}

} // namespace palkeep::qt
