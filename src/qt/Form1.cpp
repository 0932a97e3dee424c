#include "qt/Form1.h"

#include "friends/FriendEdits.h"
#include "storage/FriendsStore.h"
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
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcut>

#include <limits>

namespace palkeep::qt {

namespace {

QString addRefusal(AddOutcome outcome, const QString& typed)
{
    switch (outcome) {
    case AddOutcome::TableFull:
        return QStringLiteral("you Have 100 friends sorry there is no more room, please consult your provider.");
    case AddOutcome::BoxEmpty:
        return QStringLiteral("You must type something in first");
    case AddOutcome::HasComma:
        return QStringLiteral("That name was not added: a name can't have a comma in it. "
                              "Take the comma out and try again.");
    case AddOutcome::StartsWithQuote:
        return QStringLiteral("That name was not added: a name can't start with a double quote. "
                              "Take the quote off the front and try again.");
    case AddOutcome::HasLineBreak:
        return QStringLiteral("That name was not added: a name has to fit on one line. "
                              "Put it on one line and try again.");
    case AddOutcome::HasUnsupportedCharacter:
        return QStringLiteral("That name was not added: Palkeep can't keep the character \"%1\" in it. "
                              "Leave it out or use a plain letter instead, and try again.")
            .arg(firstCharacterOutsideCodePage(typed));
    case AddOutcome::Added:
        break;
    }
    return {};
}

} // namespace

Form1::Form1(QWidget* parent, FileSystem& files)
    : QMainWindow(parent)
    , m_files(files)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("                 Palkeep"));
    setWindowIcon(appIcon());

    auto* client = new QWidget(this);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(twipsToPixels(4692, this), twipsToPixels(636, this));

    const QString currentFriends = QStringLiteral("Current Friends ");
    const QString inputNewFriend = QStringLiteral("Input New Friend");
    TwipsLayout controls(client, 3864, 2352);
    controls.place(new QLabel(currentFriends, client), "Label1", currentFriends, {120, 240, 1812, 252});
    lstFriend = controls.place(new QListWidget(client), "lstFriend", currentFriends, {120, 600, 1932, 1584});
    auto* Label2 = controls.place(new QLabel(inputNewFriend, client), "Label2", inputNewFriend, {2280, 240, 1812, 252});
    txtFriend = controls.place(new QLineEdit(client), "txtFriend", inputNewFriend, {2280, 600, 1452, 372});
    cmdAddFriend = controls.place(new QPushButton(QStringLiteral("Add New Friend"), client), "cmdAddFriend",
                                  QStringLiteral("Add New Friend"), {2280, 1080, 1452, 492});
    cmdExit = controls.place(new QPushButton(QStringLiteral("SAVE "), client), "cmdExit", QStringLiteral("SAVE "),
                             {2280, 1680, 612, 492});
    Command2 = controls.place(new QPushButton(QStringLiteral("EXIT"), client), "Command2", QStringLiteral("EXIT"),
                              {3120, 1680, 612, 492});
    controls.apply();

    Label2->setBuddy(txtFriend);
    txtFriend->setMaxLength(std::numeric_limits<int>::max());
    txtFriend->setAccessibleDescription(
        QStringLiteral("Type a friend's name here, then press Enter or Add New Friend to add it to the list."));
    cmdExit->setAccessibleDescription(QStringLiteral("Writes the friends list to the friends file."));
    Command2->setAccessibleDescription(QStringLiteral("Ends Palkeep without saving."));
    lstFriend->setSelectionMode(QAbstractItemView::SingleSelection);
    outlineCurrentRow(lstFriend);
    for (QPushButton* button : {cmdAddFriend, cmdExit, Command2}) {
        button->setAutoDefault(false);
        pressOnEnter(button);
    }

    setTabOrder(txtFriend, cmdAddFriend);
    setTabOrder(cmdAddFriend, lstFriend);
    setTabOrder(lstFriend, cmdExit);
    setTabOrder(cmdExit, Command2);

    QAction* help = menuBar()->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);

    connect(cmdAddFriend, &QPushButton::clicked, this, &Form1::AddFriend);
    connect(txtFriend, &QLineEdit::returnPressed, this, &Form1::AddFriend);
    connect(lstFriend, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { DeleteFriend(lstFriend->row(item)); });
    lstFriend->installEventFilter(this);
    connect(cmdExit, &QPushButton::clicked, this, &Form1::SaveFriends);
    connect(save, &QShortcut::activated, this, &Form1::SaveFriends);
    connect(Command2, &QPushButton::clicked, this, &Form1::close);
    connect(help, &QAction::triggered, this, &Form1::showHelp);
}

void Form1::load(const FriendsLocation& location)
{
    m_location = location;
    m_friendsPath = location.path;
    lstFriend->setAccessibleDescription(
        QStringLiteral("Your friends, as kept in %1. Double-click a friend, or select one and press Delete, "
                       "to remove the selected friend.")
            .arg(QString::fromLocal8Bit(m_friendsPath)));
    m_load = LoadFriends(m_table, m_friendsPath, [this] { showWindow(); }, m_files);
    QStringList rows;
    for (int k = 1; k <= m_table.FriendCount; ++k)
        rows << rowText(k);
    lstFriend->addItems(rows);

    if (m_load.failure)
        ReportFailure(this, *m_load.failure, m_location.missingFolderAdvice);
    else
        showMessage(this, QStringLiteral("You currently have %1 friends.").arg(m_table.FriendCount));

    showWindow();
    txtFriend->setFocus();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Delete on the selected row does what a double-click does, for keyboard users. Only a
    // row that shows as selected goes: the current row alone is not a choice the user made.
    if (watched == lstFriend && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        const QList<QListWidgetItem*> selected = lstFriend->selectedItems();
        if (!selected.isEmpty())
            DeleteFriend(lstFriend->row(selected.first()));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, whatever other window is still open.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}

void Form1::showWindow()
{
    const bool appearing = !isVisible();
    show();
    if (appearing)
        keepOnScreen(this);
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
        showMessage(this, addRefusal(outcome, txtFriend->text()));
        return;
    }
    auto* added = new QListWidgetItem(rowText(m_table.FriendCount), lstFriend);
    lstFriend->scrollToItem(added);
    txtFriend->clear();
    txtFriend->setFocus();
}

void Form1::DeleteFriend(int row)
{
    QListWidgetItem* item = lstFriend->item(row);
    if (!item)
        return;
    showMessage(this, QStringLiteral("Deleting '") + nameForMessage(item->text())
                          + QStringLiteral("' from your friends list."));
    if (palkeep::DeleteFriend(m_table, row) == DeleteOutcome::NoSuchRow) {
        ReportFailure(this, Failure{FailureKind::InvalidArgument, {}, {}}, m_location.missingFolderAdvice);
        return;
    }
    delete lstFriend->takeItem(row);
}

void Form1::SaveFriends()
{
    SaveQuestions questions;
    questions.replaceChanged = [this] {
        return askQuestion(this, QString::fromStdString(changedFileQuestion(m_friendsPath)));
    };
    const SaveResult result = palkeep::SaveFriends(m_table, m_friendsPath, m_load, questions, m_files);
    switch (result.outcome) {
    case SaveOutcome::Refused:
        showMessage(this, QString::fromStdString(saveRefusedText(m_load, m_friendsPath)));
        break;
    case SaveOutcome::Failed:
        ReportFailure(this, *result.failure, m_location.missingFolderAdvice);
        break;
    case SaveOutcome::SavedNotFlushed:
        showMessage(this, QString::fromStdString(notFlushedText(*result.failure)));
        break;
    case SaveOutcome::Saved:
    case SaveOutcome::KeptChanged:
    case SaveOutcome::KeptOwned:
        break;
    }
}

void Form1::showHelp()
{
    if (!m_help) {
        m_help = new Form2(this);
        connect(m_help, &Form2::okClicked, this, &Form1::showWindow);
    }
    const bool appearing = !m_help->isVisible();
    m_help->show();
    if (appearing)
        keepOnScreen(m_help);
    m_help->raise();
    m_help->activateWindow();
}

} // namespace palkeep::qt
