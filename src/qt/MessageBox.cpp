#include "qt/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace palkeep::qt {

namespace {

MessageObserver& observer()
{
    static MessageObserver instance;
    return instance;
}

} // namespace

std::unique_ptr<QMessageBox> createMessageBox(QWidget* parent, const QString& text)
{
    // A label shows no carriage return as a line break.
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("MS-Palkeep"),
                                             QString(text).replace(u'\r', u'\n'), QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Ok)->setIcon(QIcon()); // some desktop styles give buttons icons
    return box;
}

void showMessage(QWidget* parent, const QString& text)
{
    if (observer()) {
        observer()(text);
        return;
    }
    createMessageBox(parent, text)->exec();
}

void setMessageObserver(MessageObserver newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace palkeep::qt
