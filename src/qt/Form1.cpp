#include "qt/Form1.h"

#include "friends/FriendEdits.h"
#include "storage/FriendsStore.h"
#include "storage/WindowsPath.h"
#include "qt/AppIcon.h"
#include "qt/Form2.h"
#include "qt/MessageBox.h"
#include "qt/ReportFailure.h"
#include "qt/Text.h"
#include "qt/Twips.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QKeyEvent>

#include <limits>

namespace palkeep::qt {

namespace {

QString addRefusal(AddOutcome outcome)
{
    switch (outcome) {
    case AddOutcome::TableFull:
        return QStringLiteral("you Have 100 friends sorry there is no more room, please consult your provider.");
    case AddOutcome::BoxEmpty:
        return QStringLiteral("You must type something in first");
    case AddOutcome::HasComma:
        return QStringLiteral("A name cannot contain a comma: the friends file would read it back as two names.");
    case AddOutcome::StartsWithQuote:
        return QStringLiteral(
            "A name cannot start with a double quote: the friends file would read it back without it.");
    case AddOutcome::HasLineBreak:
        return QStringLiteral(
            "A name cannot contain a line break: the friends file would read it back as two names.");
    case AddOutcome::HasUnsupportedCharacter:
        return QStringLiteral("This name has a character the friends file cannot hold. "
                              "Use Western European letters, digits and signs only.");
    case AddOutcome::Added:
        break;
    }
    return {};
}

} // namespace

Form1::Form1(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("                 Palkeep"));
    setWindowIcon(appIcon());

    auto* client = new QWidget(this);
    client->setFixedSize(twipsToPixels(3864, this), twipsToPixels(2352, this));
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(twipsToPixels(4692, this), twipsToPixels(636, this));

    const QString currentFriends = QStringLiteral("Current Friends ");
    const QString inputNewFriend = QStringLiteral("Input New Friend");
    auto* Label1 = place(new QLabel(currentFriends, client), "Label1", currentFriends, {120, 240, 1812, 252});
    lstFriend = place(new QListWidget(client), "lstFriend", currentFriends, {120, 600, 1932, 1584});
    auto* Label2 = place(new QLabel(inputNewFriend, client), "Label2", inputNewFriend, {2280, 240, 1812, 252});
    txtFriend = place(new QLineEdit(client), "txtFriend", inputNewFriend, {2280, 600, 1452, 372});
    cmdAddFriend = place(new QPushButton(QStringLiteral("Add New Friend"), client), "cmdAddFriend",
                         QStringLiteral("Add New Friend"), {2280, 1080, 1452, 492});
    cmdExit = place(new QPushButton(QStringLiteral("SAVE "), client), "cmdExit", QStringLiteral("SAVE "),
                    {2280, 1680, 612, 492});
    Command2 = place(new QPushButton(QStringLiteral("EXIT"), client), "Command2", QStringLiteral("EXIT"),
                     {3120, 1680, 612, 492});

    fitToWidth(Label1);
    fitToWidth(Label2);
    Label2->setBuddy(txtFriend);
    txtFriend->setMaxLength(std::numeric_limits<int>::max());
    lstFriend->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QPushButton* button : {cmdAddFriend, cmdExit, Command2})
        button->setAutoDefault(false);

    setTabOrder(txtFriend, cmdAddFriend);
    setTabOrder(cmdAddFriend, lstFriend);
    setTabOrder(lstFriend, cmdExit);
    setTabOrder(cmdExit, Command2);

    QAction* help = menuBar()->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help"));

    connect(cmdAddFriend, &QPushButton::clicked, this, &Form1::AddFriend);
    connect(txtFriend, &QLineEdit::returnPressed, this, &Form1::AddFriend);
    connect(lstFriend, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { DeleteFriend(lstFriend->row(item)); });
    lstFriend->installEventFilter(this);
    connect(cmdExit, &QPushButton::clicked, this, &Form1::SaveFriends);
    connect(Command2, &QPushButton::clicked, this, &Form1::close);
    connect(help, &QAction::triggered, this, &Form1::showHelp);
}

void Form1::load()
{
    m_friendsPath = nativePath(FriendsPath);
    m_load = LoadFriends(m_table, m_friendsPath, [this] { showWindow(); });
    QStringList rows;
    for (int k = 1; k <= m_table.FriendCount; ++k)
        rows << rowText(k);
    lstFriend->addItems(rows);

    if (m_load.failure)
        ReportFailure(this, *m_load.failure);
    else
        showMessage(this, QStringLiteral("You currently have %1 friends.").arg(m_table.FriendCount));

    showWindow();
    txtFriend->setFocus();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Delete on the selected row does what a double-click does, for keyboard users.
    if (watched == lstFriend && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        DeleteFriend(lstFriend->currentRow());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::showWindow()
{
    show();
    raise();
    activateWindow();
}

QString Form1::rowText(int slot) const
{
    constexpr std::size_t longestShownName = 1000;
    return fromFileText(textForm(m_table.slot(slot)), longestShownName);
}

void Form1::AddFriend()
{
    const AddOutcome outcome = palkeep::AddFriend(m_table, txtFriend->text().toStdU16String());
    if (outcome != AddOutcome::Added) {
        showMessage(this, addRefusal(outcome));
        return;
    }
    lstFriend->addItem(rowText(m_table.FriendCount));
    txtFriend->clear();
    txtFriend->setFocus();
}

void Form1::DeleteFriend(int row)
{
    QListWidgetItem* item = lstFriend->item(row);
    if (!item)
        return;
    showMessage(this, QStringLiteral("Deleting '") + item->text() + QStringLiteral("' from your friends list."));
    try {
        palkeep::DeleteFriend(m_table, row);
    } catch (const FailureError& failure) {
        ReportFailure(this, Failure{failure.kind(), {}, {}});
        return;
    }
    delete lstFriend->takeItem(row);
}

void Form1::SaveFriends()
{
    const SaveResult result = palkeep::SaveFriends(m_table, m_friendsPath, m_load, [this] {
        return askQuestion(this, QString::fromStdString(changedFileQuestion(m_friendsPath)));
    });
    switch (result.outcome) {
    case SaveOutcome::Refused:
        showMessage(this, QString::fromStdString(saveRefusedText(m_load, m_friendsPath)));
        break;
    case SaveOutcome::Failed:
        ReportFailure(this, *result.failure);
        break;
    case SaveOutcome::SavedNotFlushed:
        showMessage(this, QString::fromStdString(notFlushedText(*result.failure)));
        break;
    case SaveOutcome::Saved:
    case SaveOutcome::KeptChanged:
        break;
    }
}

void Form1::showHelp()
{
    if (!m_help) {
        m_help = new Form2(this);
        connect(m_help, &Form2::okClicked, this, &Form1::showWindow);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

} // namespace palkeep::qt
