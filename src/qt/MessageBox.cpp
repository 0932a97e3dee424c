/*
 * Routes every message and yes/no question either to a modal box or, while a test has set an
 * observer, to that observer instead. Both boxes come from one builder: no icon, the shared title,
 * plain text. The observers live in function-local statics, so they exist from their first use and
 * stay empty until set.
 */
#include "qt/MessageBox.h"

#include "layout/WindowTables.h"

#include <QMessageBox>
#include <QPushButton>

namespace palkeep::qt {

namespace {

MessageObserver& observer()
{
    static MessageObserver instance;
    return instance;
}

QuestionObserver& questionObserver()
{
    static QuestionObserver instance;
    return instance;
}

std::unique_ptr<QMessageBox> createBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)
{
    // A label shows no carriage return as a line break.
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QString::fromUtf8(layout::messageTitle),
                                             QString(text).replace(u'\r', u'\n'), buttons, parent);
    // Plain text, so a name containing markup characters shows exactly as typed instead of being
    // read as rich text.
    box->setTextFormat(Qt::PlainText);
    for (QAbstractButton* button : box->buttons())
        button->setIcon(QIcon()); // some desktop styles give buttons icons
    return box;
}

} // namespace

std::unique_ptr<QMessageBox> createMessageBox(QWidget* parent, const QString& text)
{
    return createBox(parent, text, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> createQuestionBox(QWidget* parent, const QString& text)
{
    auto box = createBox(parent, text, QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

bool askQuestion(QWidget* parent, const QString& text)
{
    // An empty std::function tests false, so the box is shown only when no observer is set.
    if (questionObserver())
        return questionObserver()(text);
    // The box is freed when exec returns. Any answer other than Yes, including closing the box,
    // counts as No.
    return createQuestionBox(parent, text)->exec() == QMessageBox::Yes;
}

void setQuestionObserver(QuestionObserver newObserver)
{
    questionObserver() = std::move(newObserver);
}

void showMessage(QWidget* parent, const QString& text)
{
    if (observer()) {
        observer()(text);
        return;
    }
    // exec blocks until the box is dismissed, and the temporary box is destroyed afterwards.
    createMessageBox(parent, text)->exec();
}

void setMessageObserver(MessageObserver newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace palkeep::qt
