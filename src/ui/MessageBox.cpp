/*
 * Shows a plain-text box with an OK button, unless an observer is set; then the text goes only to
 * the observer and no box appears.
 */
#include "ui/MessageBox.h"

#include <QMessageBox>

namespace palkeep::ui {

namespace {

MessageObserver& observer()
{
    static MessageObserver instance;
    return instance;
}

} // namespace

void showMessage(QWidget* parent, const QString& text)
{
    if (observer()) {
        observer()(text);
        return;
    }
    // Carriage returns become line feeds so the box breaks lines there.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("MS-Palkeep"), QString(text).replace(u'\r', u'\n'),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void setMessageObserver(MessageObserver newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace palkeep::ui
