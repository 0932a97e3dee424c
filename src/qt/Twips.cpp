#include "qt/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace palkeep::qt {

namespace {

// Space between a row's text and the row's edges, as the item views draw it.
int rowTextMargin(const QListWidget* list)
{
    return list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
}

// The width a row's text may take in a list `width` pixels wide.
int rowTextWidth(const QListWidget* list, int width)
{
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    return layout::rowTextWidth(width, 2 * list->frameWidth(), scrollBar, rowTextMargin(list));
}

int rowTextWidth(const QListWidget* list)
{
    return rowTextWidth(list, list->width());
}

// The current row's outline, and the space kept between it and the row's text above and below:
// the outline never crosses a letter, and every row has the same room around its text.
constexpr int outlineWidth = 2;
int rowTextPadding(const QListWidget* list)
{
    return outlineWidth + std::max(2, list->logicalDpiY() / 48);
}

QRect wrappedBounds(const QFontMetrics& metrics, int width, const QString& text)
{
    return metrics.boundingRect(QRect(0, 0, width, INT_MAX / 4), Qt::TextWordWrap, text);
}

QRect wrappedBounds(const QListWidget* list, const QString& text)
{
    return wrappedBounds(list->fontMetrics(), rowTextWidth(list), text);
}

// How high a text is wrapped at `width` in `metrics`; layout::neverFits where a word is wider.
int wrappedHeight(const QFontMetrics& metrics, int width, const QString& text)
{
    const QRect bounds = wrappedBounds(metrics, width, text);
    return bounds.width() > width ? layout::neverFits : bounds.height();
}

// The height of all the rows, and of the tallest, in a list `width` pixels wide whose rows wrap.
layout::RowsHeight rowsHeight(const QListWidget* list, int width)
{
    const int textWidth = rowTextWidth(list, width);
    std::vector<int> texts;
    for (int row = 0; row < list->count(); ++row)
        texts.push_back(wrappedHeight(list->fontMetrics(), textWidth, list->item(row)->text()));
    return layout::rowsHeight(texts, rowTextPadding(list), 2 * list->frameWidth());
}

layout::PixelSize pixelSize(const QSize& size)
{
    return {size.width(), size.height()};
}

// What a control's text needs of the control, in its own font and style.
layout::TextNeed measureText(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return {pixelSize(label->fontMetrics().size(0, label->text())), {}, {}};
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        option.text = button->text();
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The style's own padding stays between the text and the button's edges.
        const int padding = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return {pixelSize(text + QSize(padding, 0)), pixelSize(button->size() - room.size()), {}};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return {{0, edit->minimumSizeHint().height()}, {}, {}};
    if (const auto* list = qobject_cast<const QListWidget*>(control)) {
        if (list->wordWrap())
            return {{}, {}, [list](int width) { return rowsHeight(list, width).all; }};
        return {{0, list->fontMetrics().height()}, {0, 2 * list->frameWidth()}, {}};
    }
    return {};
}

class CurrentRowOutline : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const auto* list = qobject_cast<const QListWidget*>(parent());
        if (list && list->wordWrap()) {
            // Wrapped rows are drawn at the width they were measured at, below their padding, so
            // that each row holds its lines exactly and the rows are evenly spaced.
            QStyleOptionViewItem background = option;
            initStyleOption(&background, index);
            background.text.clear();
            list->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, list);
            painter->save();
            painter->setFont(option.font);
            painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            const QRect text(option.rect.left() + rowTextMargin(list), option.rect.top() + rowTextPadding(list),
                             rowTextWidth(list), option.rect.height() - 2 * rowTextPadding(list));
            painter->drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, index.data().toString());
            painter->restore();
        } else {
            QStyledItemDelegate::paint(painter, option, index);
        }
        if (!(option.state & QStyle::State_HasFocus))
            return;
        // In the row's own text colour, which the scheme keeps readable on the row's background.
        constexpr int width = outlineWidth;
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect r = option.rect;
        painter->drawRect(r.left(), r.top(), r.width(), width);
        painter->drawRect(r.left(), r.bottom() - width + 1, r.width(), width);
        painter->drawRect(r.left(), r.top(), width, r.height());
        painter->drawRect(r.right() - width + 1, r.top(), width, r.height());
        painter->restore();
    }
};

// A screen reader takes a list's current row for the focused one; once the focus has moved on,
// no row should say so. The current row is put aside while the list is without the focus, and
// comes back with it (unless its row has gone); the selection stays as it is.
class CurrentRowWhileFocused : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = static_cast<QListWidget*>(watched);
        QItemSelectionModel* selection = list->selectionModel();
        if (event->type() == QEvent::FocusOut && selection->currentIndex().isValid()) {
            m_current = selection->currentIndex();
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        } else if (event->type() == QEvent::FocusIn && m_current.isValid() && !selection->currentIndex().isValid()) {
            selection->setCurrentIndex(m_current, QItemSelectionModel::NoUpdate);
            m_current = QPersistentModelIndex();
        }
        return false;
    }

private:
    QPersistentModelIndex m_current;
};

} // namespace

int twipsToPixels(int twips, const QWidget* widget)
{
    return layout::twipsToPixels(twips, widget->logicalDpiX());
}

TwipsLayout::TwipsLayout(QWidget* client, const layout::WindowTable& table)
    : m_client(client)
    , m_table(table)
{
}

void TwipsLayout::place(QWidget* widget, const char* name, const QString& accessibleName, const TwipsRect& twips)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessibleName);
    m_controls.append({widget, twips, false});
}

void TwipsLayout::line(const char* name, int left, int y, int right)
{
    auto* frame = new QFrame(m_client);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    m_controls.append({frame, {left, y, right - left, 0}, true});
}

int TwipsLayout::pixels(int twips) const
{
    return layout::twipsToPixels(twips, m_client->logicalDpiX(), m_scale);
}

void TwipsLayout::setScale(qreal scale)
{
    m_scale = scale;
    m_client->setFixedSize(pixels(m_table.frame.width), pixels(m_table.frame.height));
    for (const Control& control : m_controls) {
        const TwipsRect& t = control.twips;
        if (control.isLine) {
            // A sunken line is two pixels high: centre them on its y.
            control.widget->setGeometry(pixels(t.left), pixels(t.top) - 1, pixels(t.width), 2);
            continue;
        }
        control.widget->setGeometry(pixels(t.left), pixels(t.top), pixels(t.width), pixels(t.height));
        if (auto* list = qobject_cast<QListWidget*>(control.widget); list && list->wordWrap())
            wrapRows(list);
    }
}

qreal TwipsLayout::apply()
{
    setScale(1);
    std::vector<layout::TextNeed> needs;
    for (const Control& control : m_controls)
        needs.push_back(control.isLine ? layout::TextNeed{} : measureText(control.widget));
    const qreal scale = layout::textScale(m_table, needs, m_client->logicalDpiX());
    if (scale != m_scale)
        setScale(scale);
    return scale;
}

namespace {

// What a control needs in height at a width, in its own font: a label's words wrapped, a
// button's text on its one line, a list's wrapped rows.
layout::HeightNeed heightNeed(QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return {[label, text = label->text()](int width) { return wrappedHeight(label->fontMetrics(), width, text); },
                {}};
    }
    if (const auto* list = qobject_cast<const QListWidget*>(control); list && list->wordWrap()) {
        return {[list](int width) { return rowsHeight(list, width).all; },
                [list](int width) { return rowsHeight(list, width).tallest; }};
    }
    return layout::oneLineNeed(measureText(control));
}

// What a window's frame adds around it: known once the window system has framed it, else
// as the style would draw a title bar and edges.
layout::PixelSize frameOf(const QWidget* window)
{
    const QSize known = window->frameGeometry().size() - window->geometry().size();
    const int edge = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {std::max(known.width(), 2 * edge), std::max(known.height(), title + 2 * edge)};
}

std::optional<QRect> workAreaForTesting;

} // namespace

void setWorkAreaForTesting(const QRect* area)
{
    workAreaForTesting = area ? std::optional<QRect>(*area) : std::nullopt;
}

QRect workArea(const QWidget* window)
{
    if (workAreaForTesting)
        return *workAreaForTesting;
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, INT_MAX / 4, INT_MAX / 4);
}

layout::Placement TwipsLayout::applyWithin()
{
    const qreal scale = apply();
    std::vector<layout::HeightNeed> needs;
    for (const Control& control : m_controls)
        needs.push_back(control.isLine ? layout::HeightNeed{} : heightNeed(control.widget));
    const QRect area = workArea(m_client);
    const layout::Placement placement = layout::fitWithinArea(
        m_table, needs, m_client->logicalDpiX(), scale, frameOf(m_client), {area.width(), area.height()});
    place(placement);
    return placement;
}

void TwipsLayout::place(const layout::Placement& placement)
{
    m_scale = placement.scale;
    m_client->setFixedSize(placement.client.width, placement.client.height);
    for (qsizetype i = 0; i < m_controls.size(); ++i) {
        const Control& control = m_controls[i];
        const layout::PixelRect& at = placement.places[static_cast<std::size_t>(i)];
        if (control.isLine) {
            control.widget->setGeometry(at.left, at.top - 1, at.width, 2);
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(control.widget))
            label->setWordWrap(placement.wraps);
        control.widget->setGeometry(at.left, at.top, at.width, at.height);
        if (auto* list = qobject_cast<QListWidget*>(control.widget); list && list->wordWrap())
            wrapRows(list);
    }
}

void wrapRows(QListWidget* list)
{
    list->setWordWrap(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const int width = rowTextWidth(list) + 2 * rowTextMargin(list);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        item->setSizeHint(QSize(width, wrappedBounds(list, item->text()).height() + 2 * rowTextPadding(list)));
    }
}

void outlineCurrentRow(QListWidget* list)
{
    list->setItemDelegate(new CurrentRowOutline(list));
    list->installEventFilter(new CurrentRowWhileFocused(list));
}

void bringForward(QWidget* window)
{
    const bool appearing = !window->isVisible();
    window->show();
    if (const QScreen* screen = window->screen(); appearing && screen) {
        const QRect free = workArea(window);
        const QRect frame = window->frameGeometry();
        const layout::PixelPoint to = layout::keptOnArea({frame.left(), frame.top(), frame.width(), frame.height()},
                                                         {free.left(), free.top(), free.width(), free.height()});
        if (QPoint(to.x, to.y) != frame.topLeft())
            window->move(to.x, to.y);
    }
    window->raise();
    window->activateWindow();
}

} // namespace palkeep::qt
