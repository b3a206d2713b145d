// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/runUntilIdle.h"
#include "support/core/spinUntil.h"
#include "support/widgets/Gesture.h"
#include "support/widgets/testMain.h"
#include "ui/CommandButton.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

// The button's Click, driven by mouse and keyboard the way a person drives
// it, on a real window: once per press, at the press, never while disabled.
class tst_CommandButton : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test runs init and cleanup around every test function, and around each row of a test with
    // data, so no press carries over to the next.
    void init();
    void cleanup();

    void raisesClickOncePerPress_data();
    void raisesClickOncePerPress();
    void clickComesBeforeTheRepaint_data();
    void clickComesBeforeTheRepaint();
    void accessKeyShowsThePushWithoutTakingTheFocus();
    void everyPressOfTheAccessKeyCounts_data();
    void everyPressOfTheAccessKeyCounts();
    void pressCountsOnlyWhileEnabled();
    void keysShowThePushOnlyOnceClickHasRun_data();
    void keysShowThePushOnlyOnceClickHasRun();
    void aRefusedPressMayOpenABoxInsideClick_data();
    void aRefusedPressMayOpenABoxInsideClick();

  private:
    // Owns the button and the box as its children; the two plain pointers are good only from init
    // to cleanup.
    std::unique_ptr<QWidget> window;
    CommandButton *button = nullptr;
    QLineEdit *box = nullptr;
    // What happened, in order: "Click" from the signal and, in the repaint test, "Paint" from an
    // event filter.
    QStringList log;
};

void tst_CommandButton::init()
{
    log.clear();
    window = std::make_unique<QWidget>();
    window->resize(300, 200);
    box = new QLineEdit(window.get());
    box->setGeometry(10, 10, 120, 30);
    button = new CommandButton(QStringLiteral("&Forward"), window.get());
    button->setGeometry(10, 60, 190, 40);
    // Gives Alt+B a real button to press. Its clicks are not logged, so the log speaks for the
    // Forward button alone.
    auto *other = new QPushButton(QStringLiteral("&Back"), window.get());
    other->setGeometry(10, 120, 190, 40);
    connect(button, &CommandButton::Click, this, [this] { log << QStringLiteral("Click"); });
    window->show();
    // Access keys and focus work only in an active window, so the tests must not start before it
    // is one.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The focus starts away from the button, so that a test can tell whether a press moved it.
    box->setFocus();
}

void tst_CommandButton::cleanup()
{
    // Takes the button, the box and their connections with it.
    window.reset();
}

// Each row gives a gesture, the key for Alt, whether the button is enabled and how many clicks
// must come. A row that expects 0 still performs the whole gesture.
void tst_CommandButton::raisesClickOncePerPress_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<Qt::Key>("accessKey");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    const Qt::Key own = Qt::Key_F;
    QTest::newRow("left click") << Gesture::LeftClick << own << true << 1;
    QTest::newRow("released outside") << Gesture::ReleasedOutside << own << true << 0;
    QTest::newRow("right button") << Gesture::RightClick << own << true << 0;
    QTest::newRow("pressed outside, released inside")
        << Gesture::PressedOutsideReleasedInside << own << true << 0;
    QTest::newRow("dragged out and back in") << Gesture::DraggedOutAndBackIn << own << true << 1;
    QTest::newRow("space on the focused button") << Gesture::Space << own << true << 1;
    QTest::newRow("access key") << Gesture::AccessKey << own << true << 1;
    // Alt+B presses the Back button, so the Forward button must stay silent.
    QTest::newRow("another button's access key") << Gesture::AccessKey << Qt::Key_B << true << 0;
    QTest::newRow("click() from code") << Gesture::ClickSlot << own << true << 1;
    QTest::newRow("disabled, left click") << Gesture::LeftClick << own << false << 0;
    QTest::newRow("disabled, access key") << Gesture::AccessKey << own << false << 0;
    QTest::newRow("disabled, click() from code") << Gesture::ClickSlot << own << false << 0;
}

void tst_CommandButton::raisesClickOncePerPress()
{
    QFETCH(Gesture, gesture);
    QFETCH(Qt::Key, accessKey);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);
    button->setEnabled(enabled);
    Gestures::perform(gesture, button, accessKey);
    // At once: nothing waits for the event loop or a timer.
    QCOMPARE(log.size(), clicks);
    // And nothing follows later, when the toolkit finishes the press.
    QVERIFY(Gestures::pressesEnded(window.get()));
    // Counted twice on purpose: the first count finds a click that comes late, this one a click
    // that comes again when the push ends.
    QCOMPARE(log.size(), clicks);
}

void tst_CommandButton::clickComesBeforeTheRepaint_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::newRow("mouse release") << Gesture::LeftClick;
    QTest::newRow("space released") << Gesture::Space;
    QTest::newRow("access key") << Gesture::AccessKey;
}

// Splits the press from the release, so that only what the release causes is logged. The access
// key has no such split: its whole press runs with the filter in place.
void tst_CommandButton::clickComesBeforeTheRepaint()
{
    QFETCH(Gesture, gesture);
    struct PaintLog : QObject
    {
        QStringList &log;
        explicit PaintLog(QStringList &log)
            : log(log)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                log << QStringLiteral("Paint");
            // False lets the event go on to the button; true would swallow the paint.
            return false;
        }
    } paints(log);
    // The press itself may paint the pushed-in button: that is before the click.
    if (gesture == Gesture::LeftClick) {
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    } else if (gesture == Gesture::Space) {
        button->setFocus();
        QTest::keyPress(button, Qt::Key_Space);
    }
    // Delivers the repaint that the press asked for before the filter is there to see it. Left
    // pending, it would be logged as the first entry and fail the test.
    QCoreApplication::processEvents();
    button->installEventFilter(&paints);
    if (gesture == Gesture::LeftClick)
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    else if (gesture == Gesture::Space)
        QTest::keyRelease(button, Qt::Key_Space);
    else
        Gestures::perform(gesture, button, Qt::Key_F);
    // Without a repaint in the log the order would prove nothing: a lone "Click" would be first in
    // any case.
    QTRY_VERIFY(log.contains(QStringLiteral("Paint")));
    QCOMPARE(log.first(), QStringLiteral("Click"));
    QCOMPARE(log.count(QStringLiteral("Click")), 1);
}

void tst_CommandButton::accessKeyShowsThePushWithoutTakingTheFocus()
{
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    // The click is there as soon as the key event returns, while the button still shows the push.
    QCOMPARE(log, QStringList{QStringLiteral("Click")});
    QVERIFY(button->isDown());
    QCOMPARE(QApplication::focusWidget(), box);
    // Waits for the push to end by itself; the focus is checked again afterwards because the end
    // of a push could move it too.
    QTRY_VERIFY(!button->isDown());
    QCOMPARE(QApplication::focusWidget(), box);
    // The next press after the push is a press of its own.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    QCOMPARE(log.size(), 2);
}

// Repeats are the extra key presses the keyboard sends while a key is held. Two presses with five
// repeats each make twelve key-down events but only 2 clicks.
void tst_CommandButton::everyPressOfTheAccessKeyCounts_data()
{
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("clicks");
    QTest::newRow("pressed again at once") << 2 << 0 << 2;
    QTest::newRow("twenty presses in a row") << 20 << 0 << 20;
    QTest::newRow("held down, repeating by itself") << 1 << 10 << 1;
    QTest::newRow("held, let go, pressed and held again") << 2 << 5 << 2;
}

void tst_CommandButton::everyPressOfTheAccessKeyCounts()
{
    QFETCH(int, presses);
    QFETCH(int, repeats);
    QFETCH(int, clicks);
    // Each press follows the last long before the push has stopped showing.
    for (int press = 0; press < presses; ++press) {
        // The last argument marks a press as a repeat. QTest::keyClick cannot set it, so the
        // events are made by hand.
        QTest::simulateEvent(window.get(), true, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"), false);
        for (int repeat = 0; repeat < repeats; ++repeat)
            QTest::simulateEvent(window.get(), true, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"), true);
        QTest::simulateEvent(window.get(), false, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"), false);
    }
    QCOMPARE(log.size(), clicks);
    // The key is already up here, yet the push still shows: it lasts on its own account, not as
    // long as the key is held.
    QVERIFY(button->isDown());
    QTRY_VERIFY(!button->isDown());
    // The end of the push must not add a click to those counted above.
    QCOMPARE(log.size(), clicks);
}

// Calls press() directly, without mouse or keyboard. Two calls in a row count twice even though
// the first push is still showing; a call while disabled neither counts nor pushes the button in.
void tst_CommandButton::pressCountsOnlyWhileEnabled()
{
    button->press();
    button->press();
    QCOMPARE(log.size(), 2);
    QVERIFY(button->isDown());
    // The first push must be over, or the last check could not tell it from one caused by the
    // disabled press.
    QTRY_VERIFY(!button->isDown());
    button->setEnabled(false);
    button->press();
    QCOMPARE(log.size(), 2);
    QVERIFY(!button->isDown());
}

void tst_CommandButton::keysShowThePushOnlyOnceClickHasRun_data()
{
    QTest::addColumn<bool>("fromElsewhere");
    QTest::newRow("access key") << false;
    QTest::newRow("press() from elsewhere, as a clicker's key") << true;
}

void tst_CommandButton::keysShowThePushOnlyOnceClickHasRun()
{
    QFETCH(bool, fromElsewhere);
    // The word goes out inside Click: nothing of the push may come before it.
    bool downAtClick = true;
    connect(button, &CommandButton::Click, this, [&] { downAtClick = button->isDown(); });
    if (fromElsewhere)
        button->press();
    else
        Gestures::perform(Gesture::AccessKey, button, Qt::Key_F);
    QCOMPARE(log.size(), 1);
    QVERIFY(!downAtClick);
    QVERIFY(button->isDown());
    QTRY_VERIFY(!button->isDown());
}

void tst_CommandButton::aRefusedPressMayOpenABoxInsideClick_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<bool>("modalBox");
    QTest::addColumn<bool>("pushShownBehindTheBox");
    QTest::newRow("mouse click, an event loop of its own") << Gesture::LeftClick << false << false;
    // The toolkit lets go of the mouse's push when the box opens, as it does
    // for its own buttons: that press was seen while the button was held.
    QTest::newRow("mouse click, a modal box") << Gesture::LeftClick << true << false;
    QTest::newRow("access key, a modal box") << Gesture::AccessKey << true << true;
    QTest::newRow("press() from elsewhere, a modal box") << Gesture::ClickSlot << true << true;
}

void tst_CommandButton::aRefusedPressMayOpenABoxInsideClick()
{
    QFETCH(Gesture, gesture);
    QFETCH(bool, modalBox);
    QFETCH(bool, pushShownBehindTheBox);
    // A handler that runs an event loop of its own, as a modal box does,
    // while the press is being handled: the press still counts once. A box
    // shows the key's push behind it, and nothing of the press comes after
    // the box; this one stays open until the push has ended, as a box that a
    // person reads does.
    bool seenDown = false;
    connect(button, &CommandButton::Click, this, [&] {
        if (!modalBox) {
            QCoreApplication::processEvents();
            return;
        }
        QDialog box(window.get());
        QTimer watch;
        QElapsedTimer open;
        open.start();
        connect(&watch, &QTimer::timeout, &box, [&] {
            seenDown = seenDown || button->isDown();
            // Bounded, so that a push that never shows fails instead of hanging.
            if (!pushShownBehindTheBox || (seenDown && !button->isDown()) || open.elapsed() > 5000)
                box.accept();
        });
        watch.start(1);
        box.exec();
    });
    if (gesture == Gesture::ClickSlot)
        button->press();
    else
        Gestures::perform(gesture, button, Qt::Key_F);
    QCOMPARE(log.size(), 1);
    // A mouse's push behind the box is the toolkit's to show or not, and on
    // Wine it sometimes still shows at the box's first look.
    if (pushShownBehindTheBox)
        QVERIFY(seenDown);
    QVERIFY(!button->isDown());
    QVERIFY(runUntilIdle());
    QCOMPARE(log.size(), 1);
    QVERIFY(!button->isDown());
}

TOLVANE_TEST_MAIN(tst_CommandButton)
#include "tst_CommandButton.moc"
