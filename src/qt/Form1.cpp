#include "qt/Form1.h"

#include "qt/Accessibility.h"
#include "qt/AppIcon.h"
#include "qt/Controls.h"
#include "qt/Form2.h"
#include "qt/MessageBox.h"
#include "qt/ToolTip.h"
#include "qt/Twips.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QKeyEvent>

#include <limits>
#include <utility>

namespace palkeep::qt {

namespace {

// Not constexpr: under the sanitizers GCC cannot compare the table's addresses at compile time.
const layout::KeyTable& deleteKey = layout::mainWindow.keyOf("lstFriend", "lstFriend");

// The progress of a load or a save. Neither Escape nor its frame dismisses it before the work
// ends: while it shows, it keeps the user's input out of the other windows, as a modal dialog does.
class ProgressDialog : public QProgressDialog {
public:
    // No Cancel: a save stopped halfway must not be offered as if it were undone.
    explicit ProgressDialog(QWidget* parent)
        : QProgressDialog(QString(), QString(), 0, layout::progressWindow.steps, parent,
                          Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
    }

    void reject() override {}

protected:
    // Not QProgressDialog's, which hides the dialog as if cancelled.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

Form1::Form1(FriendsLocation location, QWidget* parent, FileSystem& files)
    : QMainWindow(parent)
    , m_controller(std::move(location), files)
{
    const layout::WindowTable& table = layout::mainWindow;
    setObjectName(QString::fromUtf8(table.name));
    setWindowTitle(QString::fromUtf8(table.caption));
    setWindowIcon(appIcon());

    auto* client = new QWidget(this);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(twipsToPixels(table.frame.left, this), twipsToPixels(table.frame.top, this));

    TwipsLayout controls(client, table);
    buildControls(client, table, controls);
    lstFriend = child<QListWidget>(client, "lstFriend");
    txtFriend = child<QLineEdit>(client, "txtFriend");
    cmdAddFriend = child<QPushButton>(client, "cmdAddFriend");
    cmdExit = child<QPushButton>(client, "cmdExit");
    Command2 = child<QPushButton>(client, "Command2");
    controls.apply();

    txtFriend->setMaxLength(std::numeric_limits<int>::max());
    outlineCurrentRow(lstFriend);

    QAction* help = menuBar()->addAction(QString::fromUtf8(layout::helpMenuItem.text));
    help->setObjectName(QString::fromUtf8(layout::helpMenuItem.name));
    help->setStatusTip(QString::fromUtf8(layout::helpMenuItem.description));
    describeMenuItems();
    bindKeys(this, table);

    const auto addTypedName = [this] { play(m_controller.add(txtFriend->text().toStdU16String())); };
    const auto saveList = [this] {
        const Reply reply = m_controller.save();
        // The session ended while the save went on: it ends now, the save done.
        if (std::exchange(m_quitAfterSave, false)) {
            QCoreApplication::quit();
            return;
        }
        play(reply);
        showFileInUse(); // the save may have moved the list to this user's own copy
    };
    connect(cmdAddFriend, &QPushButton::clicked, this, addTypedName);
    connect(lstFriend, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { play(m_controller.deleteRow(lstFriend->row(item))); });
    lstFriend->installEventFilter(this);
    // The end of the session waits for a save: the session manager is asked to cancel it, and
    // where it ends the program all the same, the program ends once the save is done.
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
        if (m_controller.saving())
            session.cancel();
    });
    connect(cmdExit, &QPushButton::clicked, this, saveList);
    connect(Command2, &QPushButton::clicked, this, &Form1::close);
    connect(help, &QAction::triggered, this, &Form1::showHelp);
    showProgressAfter(Controller::progressDelay);
    m_controller.askWith(
        [this](const std::string& question) { return askQuestion(this, QString::fromStdString(question)); });
}

void Form1::showProgressAfter(std::chrono::milliseconds after)
{
    m_controller.showProgressWith([this](const std::string& what, int thousandths) { showProgress(what, thousandths); },
                                  after);
}

void Form1::showProgress(const std::string& what, int thousandths)
{
    if (thousandths < 0) {
        delete m_progress;
        return;
    }
    if (!m_progress) {
        m_progress = new ProgressDialog(isVisible() ? this : nullptr);
        const layout::ProgressTable& table = layout::progressWindow;
        m_progress->setObjectName(QString::fromUtf8(table.name));
        m_progress->setWindowTitle(QString::fromUtf8(table.caption));
        m_progress->setMinimumWidth(layout::twipsToPixels(table.width, m_progress->logicalDpiX()));
        m_progress->setWindowModality(Qt::ApplicationModal);
        m_progress->setMinimumDuration(0);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
    }
    m_progress->setLabelText(QString::fromStdString(what));
    m_progress->setValue(thousandths);
    m_progress->show();
    // The windows keep painting; the modal dialog keeps the user's input out meanwhile.
    QCoreApplication::processEvents();
}

void Form1::load()
{
    showFileInUse();
    play(m_controller.start([this] { showWindow(); }));
    showWindow();
    txtFriend->setFocus();
}

void Form1::showFileInUse()
{
    lstFriend->setAccessibleDescription(QString::fromStdString(m_controller.listDescription()));
    lstFriend->setToolTip(toolTipLines(QString::fromStdString(m_controller.listToolTip()), lstFriend));
}

void Form1::play(const Reply& reply)
{
    for (const Step& step : reply) {
        switch (step.kind) {
        case Step::Kind::Message: {
            // What reaches the window from behind the box (another program driving it) is refused.
            const Controller::BoxShown shown(m_controller);
            showMessage(this, QString::fromStdString(step.text));
            break;
        }
        case Step::Kind::FillList: {
            QStringList rows;
            for (int row = 0; row < m_controller.rowCount(); ++row)
                rows << QString::fromStdU16String(m_controller.rowText(row));
            lstFriend->addItems(rows);
            break;
        }
        case Step::Kind::AppendRow:
            lstFriend->scrollToItem(new QListWidgetItem(QString::fromStdU16String(m_controller.rowText(step.row)), lstFriend));
            txtFriend->clear();
            txtFriend->setFocus();
            break;
        case Step::Kind::RemoveRow:
            delete lstFriend->takeItem(step.row);
            break;
        }
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // The end of the program while a save or its question is under way: kept for after it.
    // Passed on, it would first close every window, the question's box among them, which
    // answers No.
    if (watched == qApp && event->type() == QEvent::Quit && m_controller.saving()) {
        m_quitAfterSave = true;
        return true;
    }
    // The window system may close Help although the progress blocks it: not until the work ends.
    if (event->type() == QEvent::Close && m_controller.working() && watched == m_help) {
        event->ignore();
        return true;
    }
    // Delete on the selected row does what a double-click does. Only a row that shows as
    // selected goes: the current row alone is not a choice the user made.
    if (watched == lstFriend && event->type() == QEvent::KeyPress
        && pressed(static_cast<QKeyEvent*>(event), deleteKey)) {
        const QList<QListWidgetItem*> selected = lstFriend->selectedItems();
        if (!selected.isEmpty())
            play(m_controller.deleteRow(lstFriend->row(selected.first())));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Not while a load or a save runs: the work ends first, whatever slipped past its progress.
    if (m_controller.working()) {
        event->ignore();
        return;
    }
    // Closing the main window ends the program, whatever other window is still open.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}

void Form1::showWindow()
{
    bringForward(this);
}

void Form1::showHelp()
{
    if (!m_help) {
        m_help = new Form2(this);
        m_help->installEventFilter(this);
        connect(m_help, &Form2::okClicked, this, &Form1::showWindow);
    }
    bringForward(m_help);
}

} // namespace palkeep::qt
