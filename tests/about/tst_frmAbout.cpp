// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frmAbout.h"
#include "platform/qt/QtMessageDisplay.h"
#include "support/widgets/Gesture.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/ModalBoxCatcher.h"
#include "support/widgets/testMain.h"

#include <QAction>
#include <QLabel>
#include <QWindow>

// The About window through real widgets, opened from the main window.
class tst_frmAbout : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void eachOpeningSetsEveryCaption();
    void placesEveryControl_data();
    void placesEveryControl();
    void matchesTheLayoutTable();
    void cannotBeResizedAndIsCentredOverTheMainWindow();
    void escapeAndEnterClose_data();
    void escapeAndEnterClose();
    void focusRunsPictureOKSystemInfo();
    void theMainWindowIsBlockedWhileItIsOpen();
    void systemInfoSaysItIsUnavailableWithoutARegistry();

  private:
    // Opens Help > About and runs `whileOpen` inside it; the About window is
    // closed with Escape afterwards unless `whileOpen` closed it.
    void withAboutOpen(const std::function<void(frmAbout *)> &whileOpen);

    // Declared before the rig, which is given its address, so it is destroyed after the rig.
    QtMessageDisplay realMessages;
    std::unique_ptr<MainWindowRig> rig;
};

// Every test, and every data row, starts with a new main window. It has to be active first,
// because the tests go on to check activation and focus.
void tst_frmAbout::init()
{
    rig = std::make_unique<MainWindowRig>(&realMessages);
    rig->window->show();
    QVERIFY(QTest::qWaitForWindowActive(rig->window.get()));
}

void tst_frmAbout::cleanup()
{
    // Destroys the main window now, so that no window of this test is left when the next init()
    // runs.
    rig.reset();
}

// Opening the About window blocks in its own event loop until it closes, so the checks cannot
// simply follow the trigger. They are put in a zero timer beforehand, which fires inside that
// loop. Capturing locals by reference works because trigger() returns only after the window has
// closed.
void tst_frmAbout::withAboutOpen(const std::function<void(frmAbout *)> &whileOpen)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<frmAbout *>(QApplication::activeModalWidget()));
        auto *about = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
        // qWaitForWindowActive would be satisfied by the active main window,
        // the About window's owner.
        QTRY_COMPARE(QApplication::activeWindow(), about);
        whileOpen(about);
        // A failed check in this lambda leaves only the lambda, so the flag stays false and the
        // outer function fails as well. A failure inside whileOpen returns here and is recorded by
        // the test framework, and the window is still closed.
        ran = true;
        // Some callers close the window themselves; without Escape for the others, trigger() would
        // not return.
        if (about->isVisible())
            QTest::keyClick(about, Qt::Key_Escape);
    });
    rig->window->findChild<QAction *>("mnuHelpAbout")->trigger();
    QVERIFY(ran);
    // Nothing modal may remain, or it would block the main window for the rest of the test.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_frmAbout::eachOpeningSetsEveryCaption()
{
    // The first round leaves stale texts behind, and the second passes only if opening the window
    // sets them again.
    for (int opening = 0; opening < 2; ++opening) {
        withAboutOpen([](frmAbout *about) {
            QCOMPARE(about->windowTitle(), QStringLiteral("About Tolvane"));
            QCOMPARE(about->findChild<QLabel *>("lblTitle")->text(), QStringLiteral("Tolvane"));
            QCOMPARE(about->findChild<QLabel *>("lblVersion")->text(), QStringLiteral("Version 1.0.2"));
            QCOMPARE(about->findChild<QLabel *>("lblDescription")->text(), QStringLiteral("Tolvane program"));
            const QLabel *notice = about->findChild<QLabel *>("lblDisclaimer");
            QVERIFY(!notice->text().isEmpty());
            // The notice must fit its label on one line in whatever font this system supplied.
            QVERIFY(notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->width());
            QCOMPARE(about->findChild<QPushButton *>("cmdOK")->text(), QStringLiteral("OK"));
            QCOMPARE(about->findChild<QPushButton *>("cmdSysInfo")->text(),
                     QStringLiteral("&System Info..."));
            // Tampering between openings is undone by the next load.
            about->findChild<QLabel *>("lblVersion")->setText(QStringLiteral("stale"));
            about->setWindowTitle(QStringLiteral("stale"));
        });
    }
}

void tst_frmAbout::placesEveryControl_data()
{
    QTest::addColumn<QString>("control");
    // The QRect only carries four numbers in twips; it is turned into pixels in the test itself.
    QTest::addColumn<QRect>("twips");
    QTest::newRow("lblTitle") << "lblTitle" << QRect(1050, 240, 3885, 480);
    QTest::newRow("lblVersion") << "lblVersion" << QRect(1080, 900, 5805, 345);
    QTest::newRow("lblDescription") << "lblDescription" << QRect(1080, 1410, 5805, 330);
    QTest::newRow("Line1") << "Line1" << QRect(120, 2520, 7200, 15);
    QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRect(255, 2625, 3870, 300);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(5760, 3600, 1380, 585);
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QRect(5760, 4440, 1365, 585);
    // 540 twips are 36 pixels, four more than the 32-pixel picture that matchesTheLayoutTable()
    // expects inside the sunken frame.
    QTest::newRow("picIcon, sized to its picture") << "picIcon" << QRect(240, 240, 540, 540);
}

void tst_frmAbout::placesEveryControl()
{
    QFETCH(QString, control);
    QFETCH(QRect, twips);
    // Built directly and never shown: the geometry is already set by the constructor.
    frmAbout about(rig->platform);
    const auto *widget = about.findChild<QWidget *>(control);
    QVERIFY(widget);
    // Worked out here with a plain 15, apart from the program's own conversion. For lblTitle,
    // 1050, 240, 3885 and 480 become 70, 16, 259 and 32; the height of Line1, 15, becomes one
    // pixel.
    QCOMPARE(widget->geometry(),
             QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
}

void tst_frmAbout::matchesTheLayoutTable()
{
    frmAbout about(rig->platform);
    const auto *title = about.findChild<QLabel *>("lblTitle");
    QCOMPARE(title->font().pointSize(), 18);
    QCOMPARE(title->font().weight(), QFont::Bold);
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 192, 0));
    QCOMPARE(about.findChild<QLabel *>("lblVersion")->font().pointSize(), 12);
    QCOMPARE(about.findChild<QLabel *>("lblDescription")->palette().color(QPalette::WindowText),
             QColor(Qt::black));
    // This size has a fraction, so it is read with pointSizeF(); pointSize() gives whole numbers
    // only.
    QCOMPARE(about.findChild<QPushButton *>("cmdOK")->font().pointSizeF(), 9.75);
    QCOMPARE(about.findChild<QWidget *>("Line1")->palette().color(QPalette::Window), QColor(224, 224, 224));
    const auto *picture = about.findChild<QLabel *>("picIcon");
    QCOMPARE(picture->pixmap().size(), QSize(32, 32));
    QCOMPARE(picture->frameShadow(), QFrame::Sunken);
    // The default button is what Enter presses while the picture has the focus, as
    // escapeAndEnterClose() tests.
    QVERIFY(about.findChild<QPushButton *>("cmdOK")->isDefault());
    QVERIFY(!about.findChild<QPushButton *>("cmdSysInfo")->isDefault());
}

void tst_frmAbout::cannotBeResizedAndIsCentredOverTheMainWindow()
{
    withAboutOpen([this](frmAbout *about) {
        QCOMPARE(about->size(), QSize(492, 362));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        const Qt::WindowFlags flags = about->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // Owned by the main window, so it has no taskbar button of its own.
        QCOMPARE(about->parentWidget(), rig->window.get());
        QVERIFY(about->isModal());
        // The frames are compared, title bars included. A few pixels are allowed for, as rounding
        // and window managers can shift a window slightly.
        const QPoint offCentre = about->frameGeometry().center() - rig->window->frameGeometry().center();
        QVERIFY2(qAbs(offCentre.x()) <= 4 && qAbs(offCentre.y()) <= 4,
                 qPrintable(QString::number(offCentre.y())));
    });
}

void tst_frmAbout::escapeAndEnterClose_data()
{
    QTest::addColumn<QString>("focus");
    // The key travels as an int and is cast back to Qt::Key where it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape on the picture") << "picIcon" << int(Qt::Key_Escape) << true;
    QTest::newRow("Escape on OK") << "cmdOK" << int(Qt::Key_Escape) << true;
    QTest::newRow("Escape on System Info") << "cmdSysInfo" << int(Qt::Key_Escape) << true;
    QTest::newRow("Enter on the picture") << "picIcon" << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on OK") << "cmdOK" << int(Qt::Key_Return) << true;
    // The one row that does not close the window: a focused push button takes Enter for itself,
    // ahead of the default button.
    QTest::newRow("Enter on System Info presses it") << "cmdSysInfo" << int(Qt::Key_Return) << false;
}

void tst_frmAbout::escapeAndEnterClose()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);
    // Set up before the About window opens, so that it is there for a message box raised while
    // that window is up.
    ModalBoxCatcher boxes;
    withAboutOpen([&](frmAbout *about) {
        QWidget *target = about->findChild<QWidget *>(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        if (closes) {
            // Retried until the window has gone; withAboutOpen() then finds it hidden and sends no
            // Escape of its own.
            QTRY_VERIFY(!about->isVisible());
        } else {
            QTRY_COMPARE(boxes.seen.size(), 1);
            // The message box came and went, and the About window must still be open behind it.
            QVERIFY(about->isVisible());
        }
    });
    // Counted again after closing: a row that closes the window must not have raised a box on the
    // way.
    QCOMPARE(boxes.seen.size(), closes ? 0 : 1);
}

void tst_frmAbout::focusRunsPictureOKSystemInfo()
{
    // The first opening ends with the focus on System Info, so the second shows that each opening
    // starts at the picture again.
    for (int opening = 0; opening < 2; ++opening) {
        withAboutOpen([](frmAbout *about) {
            QCOMPARE(QApplication::focusWidget(), about->findChild<QWidget *>("picIcon"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), about->findChild<QWidget *>("cmdOK"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), about->findChild<QWidget *>("cmdSysInfo"));
            // The third Tab wraps round, so these three are the whole tab order.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), about->findChild<QWidget *>("picIcon"));
            about->findChild<QWidget *>("cmdSysInfo")->setFocus(); // left there for the next opening
        });
    }
}

void tst_frmAbout::theMainWindowIsBlockedWhileItIsOpen()
{
    QSignalSpy connects(rig->button("cmdConnect"), &QPushButton::clicked);
    // Clicks and keys through the window system, which knows what is blocked.
    QWindow *mainWindow = rig->window->windowHandle();
    // The click goes to the window, not to the button, so the point is converted to the window's
    // coordinates.
    const QPoint onConnect = rig->button("cmdConnect")->mapTo(rig->window.get(), QPoint(10, 10));
    withAboutOpen([&](frmAbout *) {
        QTest::mouseClick(mainWindow, Qt::LeftButton, {}, onConnect);
        // Alt+C is tried too, since a shortcut could get through where a mouse click does not.
        QTest::keyClick(mainWindow, Qt::Key_C, Qt::AltModifier);
        QVERIFY(Gestures::pressesEnded(rig->window.get()));
        QCOMPARE(connects.count(), 0);
    });
    // Without a window manager nobody hands the activation back.
    rig->window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), rig->window.get());
    // The same click at the same point now connects. That proves the earlier count of zero came
    // from the blocking and not from a click that missed.
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, onConnect);
    QTRY_COMPARE(connects.count(), 1);
}

void tst_frmAbout::systemInfoSaysItIsUnavailableWithoutARegistry()
{
    // Catches the message boxes and keeps their text, title and icon for the checks below.
    ModalBoxCatcher boxes;
    withAboutOpen([&](frmAbout *about) {
        QTest::mouseClick(about->findChild<QPushButton *>("cmdSysInfo"), Qt::LeftButton);
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.at(0).text, QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(boxes.seen.at(0).title, QStringLiteral("Tolvane"));
        QCOMPARE(boxes.seen.at(0).icon, QMessageBox::NoIcon);
        QVERIFY(about->isVisible());
        // The access key presses it too.
        about->activateWindow(); // no window manager hands it back after the box
        QTRY_COMPARE(QApplication::activeWindow(), about);
        QTest::keyClick(about, Qt::Key_S, Qt::AltModifier);
        // The catcher goes on counting, so two means that the access key raised exactly one more
        // box.
        QTRY_COMPARE(boxes.seen.size(), 2);
    });
}

TOLVANE_TEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
