// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeLoginStart.h"
#if defined(TOLVANE_WEB_REMOTE)
#include "receiver/web/PhonePairing.h"
#include "receiver/web/WebRemote.h"
#include "receiver/window/PhonePairingPanel.h"
#endif
#include "receiver/window/frmReceiver.h"
#include "support/core/ReceiverRig.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#if defined(TOLVANE_WEB_REMOTE)
#include "pairedWithTheQrCode.h"
#include "receiverTestMain.h"
#endif

// Checks the receiver's window from outside: clicks and TCP sockets go in, and label texts, list
// rows, recorded keys and settings files are compared. init() prepares a rig that is not started
// yet, so a test can still write settings; start() then starts the receiver and shows a window
// over it. connectFrom() and letIn() reach the receiver through the address and port on the
// window's labels, so a wrong label fails those tests too. Words written to the socket show up in
// rig->keys.made and in the window's list. These effects arrive through the event loop, so the
// first check after an action mostly waits with QTRY_ and the ones after it compare directly. The
// declaration here lets a TrustAnswer travel through a test's data table.
Q_DECLARE_METATYPE(TrustAnswer)

// The receiver's window over a real receiver on loopback, with the real
// start-at-login binding in a settings folder of the test's own, driven by
// clicks as a person drives it.
class tst_frmReceiver : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of one
    // that has a data table.
    void init();
    void cleanup();
    void showsAnAddressAPeerCanConnectTo();
    // Qt Test pairs a table with its test by name: the name of the test plus _data.
    void thePromptLetsInOrRefuses_data();
    void thePromptLetsInOrRefuses();
    void listsTheLastButtonsAndWhatEachDid();
    void aTrustedRemoteTakingOverIsShown();
    void pauseMakesNoKeysAndKeepsTheRemote();
    void removeTakesBackTrust();
    void closingLeavesItRunningAndQuitEnds();
    void itsTextBecomesSelectableOnceShownWhereItWas();
    void startsAtLoginOnlyWhenTicked();
    void saysWhyNoKeysCanBeMade();
    // These three are declared in builds without the browser remote as well; there their bodies
    // only skip.
    void showsThePhonesPairingCodeOnlyWhenAsked();
    void listsThePairedPhonesAndRemovesOne();
    void saysWhenThePhonesFileCannotBeKept();

  private:
    void start(const QString &problem = QString());
    std::unique_ptr<QTcpSocket> connectFrom(const QString &address);
    template <typename T> T *control(const QString &name) const
    {
        // The window is searched first, then the prompt, and both the name and the type must
        // match. Null when neither has such a child.
        T *found = window->findChild<T *>(name);
        if (!found)
            found = window->trustPrompt().findChild<T *>(name);
        return found;
    }
    void letIn(TrustAnswer answer);
    QString settingsPath() const { return rig->settingsPath(); }

    // On 127.0.0.7, asking about strangers; a new one for each test.
    std::unique_ptr<ReceiverRig> rig;
    // Declared before the window, so it is destroyed after it: the window is built on a reference
    // to it.
    std::unique_ptr<LoginStart> loginStart;
    std::unique_ptr<frmReceiver> window;
    std::unique_ptr<QTcpSocket> remote;
};

void tst_frmReceiver::init()
{
    // Only prepared here, not started: a test can still write the settings file or change the
    // options before the receiver exists.
    rig = std::make_unique<ReceiverRig>();
    rig->options.address = QHostAddress(QStringLiteral("127.0.0.7"));
    rig->asking = true;
    loginStart = makeLoginStart();
    // The settings folder is one for the whole run, so an entry that a failed test left behind
    // would make the next one start with the box ticked.
    loginStart->turnOff();
}

void tst_frmReceiver::cleanup()
{
    // The window goes before the rig, because it was built on the rig's receiver.
    remote.reset();
    window.reset();
    rig.reset();
}

// A new receiver, and a new window over it.
void tst_frmReceiver::start(const QString &problem)
{
    // An old window must be gone before the rig starts again, since it stands on the receiver of
    // the start before. This lets a test call start() twice.
    window.reset();
    rig->start();
    // The path has a space in it on purpose: the login entry has to quote it, which
    // startsAtLoginOnlyWhenTicked() checks.
    window = std::make_unique<frmReceiver>(*rig->receiver, *loginStart,
                                           QStringLiteral("/opt/Tolvane Receiver/tolvane-receiver"), problem);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

// To the address and port that the window shows.
std::unique_ptr<QTcpSocket> tst_frmReceiver::connectFrom(const QString &address)
{
    // The port label reads like "Port 50001": the part after the first space, "50001", becomes the
    // number. The first address is the one the socket connects from, and so the name the receiver
    // knows the remote by.
    return rig->connectFrom(
        QHostAddress(address), QHostAddress(control<QLabel>(QStringLiteral("lblAddress"))->text()),
        control<QLabel>(QStringLiteral("lblPort"))->text().section(QLatin1Char(' '), 1).toUShort());
}

void tst_frmReceiver::letIn(TrustAnswer answer)
{
    // Kept in the member, since the connection would close with the socket. The click is sent
    // without waiting for what it leads to, so callers wait for the remote or the state
    // themselves.
    remote = connectFrom(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(window->trustPrompt().isVisible());
    const char *button = answer == TrustAnswer::AllowOnce ? "cmdAllowOnce"
                         : answer == TrustAnswer::Always  ? "cmdAlways"
                                                          : "cmdRefuse";
    QTest::mouseClick(control<QPushButton>(QLatin1String(button)), Qt::LeftButton);
}

void tst_frmReceiver::showsAnAddressAPeerCanConnectTo()
{
    start();
    QCOMPARE(control<QLabel>(QStringLiteral("lblAddress"))->text(), QStringLiteral("127.0.0.7"));
    // The port is compared with the one the receiver really has, as no fixed port is asked for
    // here.
    QCOMPARE(control<QLabel>(QStringLiteral("lblPort"))->text(),
             QStringLiteral("Port %1").arg(rig->receiver->port()));
    QCOMPARE(control<QLabel>(QStringLiteral("lblState"))->text(), QStringLiteral("Waiting for a remote"));
    // Its own icon, for the title bar, the task bar and the tray.
    QVERIFY(!window->windowIcon().pixmap(QSize(32, 32)).isNull());
    remote = connectFrom(QStringLiteral("127.0.0.2"));
    QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
    QTRY_VERIFY(window->trustPrompt().isVisible());
    QCOMPARE(control<QLabel>(QStringLiteral("lblQuestion"))->text(),
             QStringLiteral("Let 127.0.0.2 steer the slideshow?"));
    // These are only the settings that keep the prompt from taking the focus from the slideshow.
    // Whether a window manager honours them is tested under Xvfb.
    QVERIFY(window->trustPrompt().testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(window->trustPrompt().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // It went away: so does the question.
    remote.reset();
    // Nobody answered: the lost connection alone has to close the prompt.
    QTRY_VERIFY(!window->trustPrompt().isVisible());
}

void tst_frmReceiver::thePromptLetsInOrRefuses_data()
{
    // The columns are filled in this order by the rows below, and QFETCH asks for them by the same
    // names and types.
    QTest::addColumn<TrustAnswer>("answer");
    QTest::addColumn<bool>("steers");
    QTest::addColumn<QStringList>("trusted");
    QTest::newRow("Allow once") << TrustAnswer::AllowOnce << true << QStringList();
    // The one answer that is remembered: both accepting answers let the remote steer, but only
    // this one leaves an address in the trusted list.
    QTest::newRow("Always") << TrustAnswer::Always << true << QStringList{"127.0.0.2"};
    QTest::newRow("Refuse") << TrustAnswer::Refuse << false << QStringList();
}

void tst_frmReceiver::thePromptLetsInOrRefuses()
{
    QFETCH(TrustAnswer, answer);
    QFETCH(bool, steers);
    QFETCH(QStringList, trusted);

    start();
    letIn(answer);
    QTRY_VERIFY(!window->trustPrompt().isVisible());
    auto *state = control<QLabel>(QStringLiteral("lblState"));
    if (steers) {
        QTRY_VERIFY2(state->text().startsWith(QLatin1String("Steered by 127.0.0.2 since ")),
                     qPrintable(state->text()));
        QVERIFY(QTime::fromString(state->text().section(QLatin1Char(' '), -1), QStringLiteral("HH:mm"))
                    .isValid());
    } else {
        // A refusal closes the connection from the receiver's side, and the window goes back to
        // waiting.
        QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(state->text(), QStringLiteral("Waiting for a remote"));
    }
    auto *list = control<QListWidget>(QStringLiteral("lstTrusted"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, trusted);
    // A second TrustList over the same file shows what was really saved, not only what the window
    // lists.
    QCOMPARE(TrustList(settingsPath()).remotes(), trusted);
}

void tst_frmReceiver::listsTheLastButtonsAndWhatEachDid()
{
    start();
    letIn(TrustAnswer::AllowOnce);
    QTRY_VERIFY(rig->receiver->hasRemote());
    // Eight words with nothing between them, so "command12" must not be taken for "command1" and a
    // stray "2". Seven of them make a key; command12, Quit Slideshow, makes none.
    remote->write("command2command4command3command12command9command11command10command2");
    auto *list = control<QListWidget>(QStringLiteral("lstPresses"));
    QTRY_COMPARE(rig->keys.made.size(), 7);
    // The list is cut to its limit and has the newest on top. Counting back from the end of the
    // words, row 0 is the last command2, row 2 is command11, row 4 is command12 and row 5 is
    // command3.
    QTRY_COMPARE(list->count(), frmReceiver::pressesShown);
    QVERIFY2(list->item(0)->text().endsWith(QLatin1String("Back: PgUp")), qPrintable(list->item(0)->text()));
    QVERIFY(list->item(2)->text().endsWith(QLatin1String("Normal: Normal window")));
    QVERIFY(list->item(4)->text().endsWith(QLatin1String("Quit Slideshow: does nothing")));
    QVERIFY(list->item(5)->text().endsWith(QLatin1String("Start: F5")));
}

void tst_frmReceiver::aTrustedRemoteTakingOverIsShown()
{
    // Written before start(), so that the new receiver finds both addresses trusted. They stand on
    // one line with a space between them.
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Trusted]\nRemotes=127.0.0.2 127.0.0.3\n");
    file.close();
    start();
    remote = connectFrom(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(control<QLabel>(QStringLiteral("lblState"))
                    ->text()
                    .startsWith(QLatin1String("Steered by 127.0.0.2")));
    // A trusted remote does not wait for the first one to leave: it takes its place at once, and
    // no question is asked even though the rig asks about strangers.
    auto other = connectFrom(QStringLiteral("127.0.0.3"));
    QTRY_VERIFY(control<QLabel>(QStringLiteral("lblState"))
                    ->text()
                    .startsWith(QLatin1String("Steered by 127.0.0.3")));
    auto *list = control<QListWidget>(QStringLiteral("lstPresses"));
    // The takeover is the only row: the first remote's arrival is not listed, and neither has sent
    // a word.
    QCOMPARE(list->count(), 1);
    QVERIFY2(list->item(0)->text().endsWith(QLatin1String("127.0.0.3 took over from 127.0.0.2")),
             qPrintable(list->item(0)->text()));
    QVERIFY(!window->trustPrompt().isVisible());
    // The remote that was replaced is disconnected, so once the second leaves there is nobody to
    // go back to and the window waits again.
    QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
    other.reset();
    QTRY_COMPARE(control<QLabel>(QStringLiteral("lblState"))->text(), QStringLiteral("Waiting for a remote"));
}

void tst_frmReceiver::pauseMakesNoKeysAndKeepsTheRemote()
{
    start();
    letIn(TrustAnswer::AllowOnce);
    QTRY_VERIFY(rig->receiver->hasRemote());
    // A click goes to the middle of a widget unless told otherwise, and a check box wider than its
    // text ignores clicks out there. Near the left edge it hits the box itself.
    QTest::mouseClick(control<QCheckBox>(QStringLiteral("chkPause")), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(control<QLabel>(QStringLiteral("lblState"))
                    ->text()
                    .endsWith(QLatin1String("(paused: no keys are made)")));
    remote->write("command1command2");
    auto *list = control<QListWidget>(QStringLiteral("lstPresses"));
    // Both words are listed although paused, each with the key it would have made. Waiting for the
    // rows first gives the next check its meaning: by then the words were handled, and still no
    // key was made.
    QTRY_VERIFY(list->count() == 2);
    QVERIFY2(list->item(0)->text().endsWith(QLatin1String("Back: paused: PgUp not made")),
             qPrintable(list->item(0)->text()));
    QVERIFY(rig->keys.made.isEmpty());
    QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
    QTest::mouseClick(control<QCheckBox>(QStringLiteral("chkPause")), Qt::LeftButton, {}, QPoint(5, 5));
    remote->write("command4");
    // One key for command4 and none for the two words sent while paused: they are dropped, not
    // saved up for later.
    QTRY_COMPARE(rig->keys.made.size(), 1);
}

void tst_frmReceiver::removeTakesBackTrust()
{
    start();
    letIn(TrustAnswer::Always);
    QTRY_VERIFY(rig->receiver->hasRemote());
    auto *list = control<QListWidget>(QStringLiteral("lstTrusted"));
    auto *remove = control<QPushButton>(QStringLiteral("cmdRemove"));
    QTRY_COMPARE(list->count(), 1);
    // Remove works on the selected row, so it stays disabled until there is one.
    QVERIFY(!remove->isEnabled());
    list->setCurrentRow(0);
    QVERIFY(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_COMPARE(list->count(), 0);
    // Taking back trust also ends the connection of the remote that is steering at that moment; it
    // does not wait for the next time it connects.
    QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(control<QLabel>(QStringLiteral("lblState"))->text(), QStringLiteral("Waiting for a remote"));
    QCOMPARE(TrustList(settingsPath()).remotes(), QStringList());
}

void tst_frmReceiver::closingLeavesItRunningAndQuitEnds()
{
    start();
    // The spy is there before the window closes, so that a quit request sent by closing would be
    // counted.
    QSignalSpy quit(window.get(), &frmReceiver::quitRequested);
    window->close();
    // In the tray where there is one, minimized where there is none.
    QTRY_VERIFY(!window->isVisible() || window->isMinimized());
    // tray() is null where the desktop has no tray, and then the window must stay reachable as a
    // minimized one.
    QVERIFY(window->tray() ? window->tray()->isVisible() : window->isMinimized());
    QCOMPARE(quit.count(), 0);
    // A new remote is still asked about, which shows that the receiver goes on listening behind
    // the closed window.
    remote = connectFrom(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(window->trustPrompt().isVisible());
    // The quit button is on the window that was just closed, so it has to be back before it can be
    // clicked.
    window->showNormal();
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdQuit")), Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
    // The question was never answered: quitting closes it too.
    QVERIFY(!window->trustPrompt().isVisible());
}

namespace {
// Where each label of the window is at its first paint, before the window
// goes on to what can wait.
class FirstPaintPlaces : public QObject
{
  public:
    explicit FirstPaintPlaces(QWidget &window)
        : window(window)
    {
        // Only the window itself is watched, not its labels. The filter must be installed before
        // show(), or the first paint is missed.
        window.installEventFilter(this);
    }
    QMap<QString, QRect> places;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter sees the event before the window paints. Once places are stored, later paints
        // change nothing. mapTo() gives each position relative to the window, however deep in its
        // layouts the label is.
        if (event->type() == QEvent::Paint && places.isEmpty())
            for (const QLabel *label : window.findChildren<QLabel *>())
                places.insert(label->objectName(), QRect(label->mapTo(&window, QPoint(0, 0)), label->size()));
        // False lets the event go on to the window, which still has to paint.
        return false;
    }

  private:
    QWidget &window;
};

bool isSelectable(const QLabel *label)
{
    return label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
}
} // namespace

// Selecting needs a text document for each label, made after the first
// paint: the labels stay where they were painted, and a part that comes
// later is selectable at once.
void tst_frmReceiver::itsTextBecomesSelectableOnceShownWhereItWas()
{
    // Not through start(), which shows the window at once: the labels have to be seen before that,
    // and the paint filter set up. The problem text is there so that lblProblem has a place to
    // compare.
    rig->start();
    window = std::make_unique<frmReceiver>(*rig->receiver, *loginStart, QStringLiteral("tolvane-receiver"),
                                           QStringLiteral("A problem"));
    auto *early = new QLabel(QStringLiteral("A part's text, before the window shows"));
    // The name is what the stored places and control() find it by.
    early->setObjectName(QStringLiteral("lblEarly"));
    frmReceiver::selectableOnceShown(early);
    // The window becomes its parent, which is how control() finds it below, and deletes it.
    window->addPart(early);
    auto *address = control<QLabel>(QStringLiteral("lblAddress"));
    QVERIFY(!isSelectable(address));
    QVERIFY(!isSelectable(early));
    FirstPaintPlaces painted(*window);
    window->show();
    // Waits, because the change comes only after the first paint.
    QTRY_VERIFY(isSelectable(address));
    QVERIFY(!painted.places.isEmpty());
    for (const char *name : {"lblAddress", "lblPort", "lblState", "lblProblem", "lblTypeThis", "lblEarly"}) {
        const auto *label = control<QLabel>(QLatin1String(name));
        QVERIFY2(isSelectable(label), name);
        // Same corner and same size as at the first paint, so nothing jumps in front of the user.
        // A label that was not there yet would give an empty rectangle and fail here too.
        QCOMPARE(QRect(label->mapTo(window.get(), QPoint(0, 0)), label->size()),
                 painted.places.value(QLatin1String(name)));
    }
    auto *late = new QLabel(QStringLiteral("A part's text, once the window is up"));
    frmReceiver::selectableOnceShown(late);
    window->addPart(late);
    // Checked without waiting: for a part added now, the first paint is already over.
    QVERIFY(isSelectable(late));
}

void tst_frmReceiver::startsAtLoginOnlyWhenTicked()
{
    start();
    auto *tick = control<QCheckBox>(QStringLiteral("chkLoginStart"));
    QVERIFY(!tick->isChecked());
    // The box and the real setting are checked apart, as the box could be right while nothing is
    // written.
    QVERIFY(!loginStart->isOn());
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(loginStart->isOn());
#if !defined(_WIN32)
    // Under XDG_CONFIG_HOME, which main() points at a temporary folder, so the user's own
    // autostart folder is not touched.
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/autostart/tolvane-receiver.desktop");
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides make this match the whole line: with the quotes the path stays
    // one program name despite its space, and no arguments follow it.
    QVERIFY2(text.contains(QLatin1String("\nExec=\"/opt/Tolvane Receiver/tolvane-receiver\"\n")),
             qPrintable(text));
    QVERIFY(text.contains(QLatin1String("\nName=Tolvane Receiver\n")));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is an optional extra: without it the test still passes on the checks above.
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {entry});
        QVERIFY(check.waitForFinished(20000));
        // Warnings count as well: the validator must end with 0 and print nothing.
        QVERIFY2(check.exitCode() == 0 && check.readAll().isEmpty(),
                 qPrintable(check.readAllStandardOutput()));
    } else {
        qInfo("no desktop-file-validate here: the entry is not validated");
    }
#endif
    // The window says what is there when it opens again.
    window.reset();
    // loginStart is the same as before, but the window is new, so its tick can only come from the
    // setting.
    start();
    tick = control<QCheckBox>(QStringLiteral("chkLoginStart"));
    QVERIFY(tick->isChecked());
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!loginStart->isOn());
}

void tst_frmReceiver::saysWhyNoKeysCanBeMade()
{
    start(QStringLiteral("No keys can be made here: this is a Wayland session without X11"));
    auto *problem = control<QLabel>(QStringLiteral("lblProblem"));
    // The text given to the window is shown as it is; the label needs no click or remote to
    // appear.
    QVERIFY(problem->isVisible());
    QVERIFY(problem->text().contains(QLatin1String("Wayland session without X11")));
}

// The code that pairs a phone shows on request only (the screen may be the
// audience's), carries the pairing address, and goes once a phone paired.
void tst_frmReceiver::showsThePhonesPairingCodeOnlyWhenAsked()
{
#if !defined(TOLVANE_WEB_REMOTE)
    QSKIP("built without the browser remote");
#else
    start();
    // In the rig's own folder, which starts without such a file, so no phone is paired yet.
    PhonePairing pairing(rig->folder.filePath(QStringLiteral("phones.json")));
    WebRemote web(
        QHostAddress::LocalHost, 0, AllowList::localNetworks(), pairing, [](const QString &, std::size_t) {},
        [](const QString &, const QString &) {});
    // Listens before the panel is shown: with port 0 the system picks the port, and the address on
    // the page label includes it.
    web.listen();
    PhonePairingPanel::showIn(*window, web, pairing);
    auto *page = control<QLabel>(QStringLiteral("lblBrowserRemote"));
    auto *code = control<QLabel>(QStringLiteral("picPairingCode"));
    QTRY_VERIFY(page->isVisible());
    QVERIFY(page->text().contains(web.pageAddress()));
    QVERIFY(!code->isVisible());
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdPairPhone")), Qt::LeftButton);
    QTRY_VERIFY(code->isVisible());
    // The address to type and the one in the picture are asked for separately: the label is
    // checked against typingAddress(), the decoded code against pairingAddress().
    QVERIFY(control<QLabel>(QStringLiteral("lblPairingAddress"))->text().contains(web.typingAddress()));
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (reader.isEmpty()) {
        qInfo("no zbarimg here: the code is not read back");
    } else {
        const QString picture = rig->folder.filePath(QStringLiteral("code.png"));
        QVERIFY(code->pixmap().save(picture));
        QProcess read;
        // --raw prints just the decoded text without the kind of code before it, and trimmed()
        // takes off the line break at its end.
        read.start(reader, {QStringLiteral("--raw"), QStringLiteral("-q"), picture});
        QVERIFY(read.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(read.readAllStandardOutput()).trimmed(), web.pairingAddress());
    }
    // Pairs directly on the pairing object with its current secret. The panel is not told by the
    // test, so it has to notice the new phone itself to hide the code.
    QVERIFY(pairedWithTheQrCode(pairing, QStringLiteral("Test phone")));
    QTRY_VERIFY(!code->isVisible());
#endif
}

// A phones file that cannot be read stops nothing, and the window says why.
void tst_frmReceiver::saysWhenThePhonesFileCannotBeKept()
{
#if !defined(TOLVANE_WEB_REMOTE)
    QSKIP("built without the browser remote");
#else
    start();
    const QString path = rig->folder.filePath(QStringLiteral("phones-broken.json"));
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Written before PhonePairing opens the path, so it meets a file that is there but is no list.
    broken.write("not a list");
    broken.close();
    PhonePairing pairing(path);
    WebRemote web(
        QHostAddress::LocalHost, 0, AllowList::localNetworks(), pairing, [](const QString &, std::size_t) {},
        [](const QString &, const QString &) {});
    web.listen();
    PhonePairingPanel::showIn(*window, web, pairing);
    // The same label that shows why no keys can be made. start() was given no problem here, so the
    // text comes from the phones file.
    auto *problem = control<QLabel>(QStringLiteral("lblProblem"));
    QTRY_VERIFY(problem->isVisible());
    QVERIFY2(problem->text().contains(QLatin1String("is not a list of paired phones")),
             qPrintable(problem->text()));
#endif
}

void tst_frmReceiver::listsThePairedPhonesAndRemovesOne()
{
#if !defined(TOLVANE_WEB_REMOTE)
    QSKIP("built without the browser remote");
#else
    start();
    PhonePairing pairing(rig->folder.filePath(QStringLiteral("phones-listed.json")));
    WebRemote web(
        QHostAddress::LocalHost, 0, AllowList::localNetworks(), pairing, [](const QString &, std::size_t) {},
        [](const QString &, const QString &) {});
    web.listen();
    // One phone before the panel exists and one after: the list has to take in those already
    // paired, and then follow new ones.
    QVERIFY(pairedWithTheQrCode(pairing, QStringLiteral("Phone before the window")));
    PhonePairingPanel::showIn(*window, web, pairing);
    QVERIFY(pairedWithTheQrCode(pairing, QStringLiteral("Phone after it")));

    auto *phones = control<QListWidget>(QStringLiteral("lstPhones"));
    auto *remove = control<QPushButton>(QStringLiteral("cmdRemovePhone"));
    QTRY_VERIFY(phones->isVisible());
    QCOMPARE(phones->count(), 2);
    // Rows keep the order of pairing, the same as pairing.phones(), which the removal below relies
    // on.
    QVERIFY(phones->item(0)->text().startsWith(QLatin1String("Phone before the window")));
    QVERIFY(phones->item(1)->text().startsWith(QLatin1String("Phone after it")));
    // Two phones of one kind are told apart by their names, and by when
    // they were paired and last used.
    QVERIFY2(phones->item(1)->text().contains(QLatin1String(", paired "))
                 && phones->item(1)->text().contains(QLatin1String(", last used ")),
             qPrintable(phones->item(1)->text()));
    QVERIFY(!remove->isEnabled());

    QSignalSpy removed(&pairing, &PhonePairing::phoneRemoved);
    // Taken before the click, since the phone is gone from the list afterwards. Row 1 in the
    // window is entry 1 here.
    const QString second = pairing.phones().at(1).id;
    phones->setCurrentRow(1);
    QTRY_VERIFY(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    // No waiting: the click removes the phone before it returns, and reports it once, with the id
    // of the selected phone and not of the first.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toString(), second);
    QCOMPARE(pairing.phones().size(), 1);
    QTRY_COMPARE(phones->count(), 1);
    QVERIFY(phones->item(0)->text().startsWith(QLatin1String("Phone before the window")));
#endif
}

// Becomes main(). The platform is offscreen unless QT_QPA_PLATFORM says otherwise, so no display
// is needed, and the settings folder lasts until the last test has run.
TOLVANE_RECEIVER_TEST_MAIN(tst_frmReceiver)

#include "tst_frmReceiver.moc"
