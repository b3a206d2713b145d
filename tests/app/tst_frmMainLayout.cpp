// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/Gesture.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/testMain.h"

#include <QLabel>
#include <QMenuBar>
#include <QScreen>

// The main window as drawn: places, fonts, focus, keys and menus.
class tst_frmMainLayout : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void placesEveryControl_data();
    void placesEveryControl();
    void captionsAndStartingStates();
    void commandButtonsUseTheLargeBoldFont();
    void clientAreaIsCentredAndCannotBeMaximized();
    void resizingMovesNoControl();
    void tabRunsThroughTheEnabledControlsInOrder();
    void accessKeysAreAllDifferent();
    void enterAndEscapePressNoButton();
    void menusHaveNoAccessKeys();
    void textBoxesTakeAnyLength();

  private:
    // Rebuilt before and torn down after each test and each data row, so text, sizes and enabled
    // states changed by one check do not leak into the next.
    std::unique_ptr<MainWindowRig> rig;
};

// Waits for exposure because the tests read sizes and positions, which are settled only once the
// window has been shown and laid out. QVERIFY ends init() early if that does not happen, and Qt
// Test then skips the test body.
void tst_frmMainLayout::init()
{
    rig = std::make_unique<MainWindowRig>();
    rig->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig->window.get()));
}

void tst_frmMainLayout::cleanup()
{
    rig.reset();
}

// Rectangles are x, y, width and height in twips, and the test divides them by 15 to get pixels.
// Keep new values multiples of 15, as all of these are, or the integer division will drop the
// remainder.
void tst_frmMainLayout::placesEveryControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("cmdConnect") << "cmdConnect" << QRect(1080, 795, 1455, 375);
    QTest::newRow("lblIP") << "lblIP" << QRect(3120, 840, 855, 255);
    QTest::newRow("txtIP") << "txtIP" << QRect(4080, 795, 1575, 375);
    QTest::newRow("lblPort") << "lblPort" << QRect(6000, 840, 495, 255);
    QTest::newRow("txtPort") << "txtPort" << QRect(6480, 795, 855, 375);
    const int lefts[] = {960, 4560};
    const int tops[] = {2040, 3120, 4200, 5280, 6360, 7440};
    // The commands fill two columns of six, top to bottom. Command6 gives lefts[0] and tops[5];
    // Command7 gives 6 / 6 = 1 and 6 % 6 = 0, so it starts the right column at (4560, 2040), which
    // is pixel (304, 136).
    for (int number = 1; number <= 12; ++number) {
        const QString name = QStringLiteral("Command%1").arg(number);
        QTest::newRow(qPrintable(name))
            << name << QRect(lefts[(number - 1) / 6], tops[(number - 1) % 6], 2895, 615);
    }
}

void tst_frmMainLayout::placesEveryControl()
{
    QFETCH(QString, control);
    QFETCH(QRect, twips);
    const auto *widget = rig->window->findChild<QWidget *>(control);
    QVERIFY(widget);
    // geometry() is relative to the parent, so the numbers in the table mean something only if the
    // control sits directly on the central widget.
    QCOMPARE(widget->parentWidget(), rig->window->centralWidget());
    const QRect fromTable(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        // A label ends before its text box, however its row placed it; its
        // caption is drawn small enough to show whole there.
        QCOMPARE(label->geometry().topLeft(), fromTable.topLeft());
        QCOMPARE(label->height(), fromTable.height());
        // The table width is only an upper limit for a label. lblPort starts at 6000 / 15 = 400
        // and is 33 wide in the table, so it would end at 433, one pixel past the left edge of
        // txtPort at 432.
        QVERIFY(label->width() <= fromTable.width());
        // The lower limit keeps the caption from being cut off.
        QVERIFY(label->width() >= label->sizeHint().width());
        return;
    }
    QCOMPARE(widget->geometry(), fromTable);
}

void tst_frmMainLayout::captionsAndStartingStates()
{
    QCOMPARE(rig->window->windowTitle(), QStringLiteral("Tolvane"));
    QCOMPARE(rig->button("cmdConnect")->text(), QStringLiteral("&Connect"));
    QCOMPARE(rig->window->findChild<QLabel *>("lblIP")->text(), QStringLiteral("Remote IP:"));
    QCOMPARE(rig->window->findChild<QLabel *>("lblPort")->text(), QStringLiteral("Port:"));
    const QStringList captions{"&Forward",  "&Back",     "&Start",    "Sto&p",
                               "Slo&wer",   "Fas&ter",   "&Music On", "Music &Off",
                               "Minimi&ze", "Ma&ximize", "&Normal",   "&Quit Slideshow"};
    for (int number = 1; number <= 12; ++number)
        QCOMPARE(rig->command(number)->text(), captions.at(number - 1));
    // One comparison covers the enabled state of the whole command group; a fresh window has
    // nothing to send to.
    QCOMPARE(rig->commandsEnabled(), noCommandEnabled);
    QVERIFY(rig->button("cmdConnect")->isEnabled());
    QVERIFY(rig->textBox("txtIP")->isEnabled());
    QVERIFY(rig->textBox("txtPort")->isEnabled());
    // The text boxes have no caption of their own, so they must carry the label's text as the name
    // that assistive tools read out.
    QCOMPARE(rig->textBox("txtIP")->accessibleName(), QStringLiteral("Remote IP:"));
    QCOMPARE(rig->textBox("txtPort")->accessibleName(), QStringLiteral("Port:"));
    // An icon whose image could not be loaded still exists as an object, so the test asks it for a
    // real pixmap.
    QVERIFY(!rig->window->windowIcon().pixmap(32, 32).isNull());
}

void tst_frmMainLayout::commandButtonsUseTheLargeBoldFont()
{
    // cmdConnect stands for the rest of the window. Its normal weight, checked at the end, shows
    // that bold is set on the commands and not inherited from a window-wide font.
    const QFont windowFont = rig->button("cmdConnect")->font();
    for (int number = 1; number <= 12; ++number) {
        const QFont font = rig->command(number)->font();
        QCOMPARE(font.pointSize(), 12);
        QCOMPARE(font.weight(), QFont::Bold);
        QCOMPARE(font.styleHint(), QFont::SansSerif);
    }
    QCOMPARE(windowFont.weight(), QFont::Normal);
}

void tst_frmMainLayout::clientAreaIsCentredAndCannotBeMaximized()
{
    QCOMPARE(rig->window->centralWidget()->size(), QSize(562, 601));
    // The size above is that of the central widget alone: the menu bar lies on top of it and adds
    // its height to the window.
    QCOMPARE(rig->window->centralWidget()->y(), rig->window->menuBar()->height());
    const QRect screen = rig->window->screen()->availableGeometry();
    // Centred before the frame is known: off by at most the frame's width.
    const QPoint offCentre = rig->window->frameGeometry().center() - screen.center();
    QVERIFY2(qAbs(offCentre.x()) <= 4 && qAbs(offCentre.y()) <= 4,
             qPrintable(QString::number(offCentre.x())));
    const Qt::WindowFlags flags = rig->window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
}

void tst_frmMainLayout::resizingMovesNoControl()
{
    // Command12 is the lowest control of the right column, from (304, 496) to about (497, 537). At
    // 300 by 200 it lies wholly outside the window, at 900 by 900 there is room to spare, and a
    // layout that stretched or squeezed would move it either way.
    const QRect before = rig->command(12)->geometry();
    rig->window->resize(300, 200);
    // The window system may apply a new size later, so the width is polled before the geometry is
    // compared. A minimum width above 300 would make this time out.
    QTRY_COMPARE(rig->window->width(), 300);
    QCOMPARE(rig->command(12)->geometry(), before);
    rig->window->resize(900, 900);
    QTRY_COMPARE(rig->window->width(), 900);
    QCOMPARE(rig->command(12)->geometry(), before);
}

void tst_frmMainLayout::tabRunsThroughTheEnabledControlsInOrder()
{
    // Without an active window focusWidget() can be null, and the key clicks below need a widget
    // to go to.
    QVERIFY(QTest::qWaitForWindowActive(rig->window.get()));
    QCOMPARE(QApplication::focusWidget(), rig->button("cmdConnect"));

    // Enable half the commands: Tab must skip the labels and the rest.
    for (int number : {1, 2, 7, 12})
        rig->command(number)->setEnabled(true);
    // cmdConnect stands last because it has the focus at the start: the seventh Tab must wrap
    // round to it.
    const QList<QWidget *> expected{rig->textBox("txtIP"),    rig->textBox("txtPort"), rig->command(1),
                                    rig->command(2),          rig->command(7),         rig->command(12),
                                    rig->button("cmdConnect")};
    for (QWidget *next : expected) {
        // Each key goes to whatever has the focus now, so every step continues from where the one
        // before ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void tst_frmMainLayout::accessKeysAreAllDifferent()
{
    QStringList keys;
    for (QPushButton *button : rig->window->findChildren<QPushButton *>()) {
        const QString caption = button->text();
        const qsizetype amp = caption.indexOf(u'&');
        // An ampersand at the very end would mark no letter, so a character must follow it.
        QVERIFY2(amp >= 0 && amp + 1 < caption.size(), qPrintable(caption));
        keys << caption.mid(amp + 1, 1).toUpper();
    }
    // Sorted and joined, the letters show a clash as a doubled letter: "&Stop" instead of "Sto&p"
    // would give SS and lose the P. A new button needs a free letter and a place in this string.
    keys.sort();
    QCOMPARE(keys.join(QString()), QStringLiteral("BCFMNOPQSTWXZ"));
}

void tst_frmMainLayout::enterAndEscapePressNoButton()
{
    QVERIFY(QTest::qWaitForWindowActive(rig->window.get()));
    QSignalSpy connectClicks(rig->button("cmdConnect"), &QPushButton::clicked);
    rig->textBox("txtIP")->setFocus();
    QTest::keyClick(rig->textBox("txtIP"), Qt::Key_Return);
    QTest::keyClick(rig->textBox("txtIP"), Qt::Key_Escape);
    // Return is tried on the button itself too, since a push button with autoDefault set would be
    // clicked by it even when it is not the default button.
    rig->button("cmdConnect")->setFocus();
    QTest::keyClick(rig->button("cmdConnect"), Qt::Key_Return);
    // A press started by a key may emit clicked after the key event has returned, so the count is
    // read only after this check.
    QVERIFY(Gestures::pressesEnded(rig->window.get()));
    QCOMPARE(connectClicks.count(), 0);
    for (QPushButton *button : rig->window->findChildren<QPushButton *>())
        QVERIFY(!button->isDefault());
}

void tst_frmMainLayout::menusHaveNoAccessKeys()
{
    const QList<QAction *> menus = rig->window->menuBar()->actions();
    // The sizes are compared before at() is used; a failed QCOMPARE leaves the function, so no
    // index runs past the list.
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus.at(0)->text(), QStringLiteral("File"));
    QCOMPARE(menus.at(1)->text(), QStringLiteral("Help"));
    QCOMPARE(menus.at(0)->menu()->actions().size(), 1);
    QCOMPARE(menus.at(1)->menu()->actions().size(), 1);
    const QAction *exit = menus.at(0)->menu()->actions().at(0);
    const QAction *about = menus.at(1)->menu()->actions().at(0);
    QCOMPARE(exit->text(), QStringLiteral("Exit"));
    QCOMPARE(about->text(), QStringLiteral("About"));
    QVERIFY(exit->shortcut().isEmpty() && about->shortcut().isEmpty());
    QVERIFY(exit->isEnabled() && about->isEnabled());
}

void tst_frmMainLayout::textBoxesTakeAnyLength()
{
    // QLineEdit cuts text at 32767 characters unless its limit is raised, so 100000 shows that the
    // limit was lifted.
    const QString longText(100000, u'9');
    rig->textBox("txtIP")->setText(longText);
    QCOMPARE(rig->textBox("txtIP")->text(), longText);
    rig->textBox("txtPort")->setFocus();
    // Typed keys pass through any validator or input mask, which setText() would partly bypass.
    // The letters and the blank must land after the starting text 50001.
    QTest::keyClicks(rig->textBox("txtPort"), QStringLiteral("ab c"));
    QCOMPARE(rig->textBox("txtPort")->text(), QStringLiteral("50001ab c"));
}

TOLVANE_TEST_MAIN(tst_frmMainLayout)
#include "tst_frmMainLayout.moc"
