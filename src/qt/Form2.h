#pragma once

#include <QWidget>

namespace palkeep::qt {

// The help window: how to use the program, and who wrote it.
class Form2 : public QWidget {
    Q_OBJECT

public:
    explicit Form2(QWidget* mainWindow);

signals:
    void okClicked();
};

} // namespace palkeep::qt
