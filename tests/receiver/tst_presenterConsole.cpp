// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "onOwnDesk.h"
#include "platform/make/makeLoginStart.h"
#include "platform/qt/QtScreenCapture.h"
#include "receiver/core/ScreenPicture.h"
#include "receiver/core/ScreenPictureSetting.h"
#include "receiver/window/PointerDot.h"
#include "receiver/window/PresenterConsole.h"
#include "receiver/window/PresenterConsolePanel.h"
#include "receiver/window/frmReceiver.h"
#include "support/core/ReceiverRig.h"
#include "support/core/WindowManagerProcess.h"
#include "support/core/XvfbServer.h"
#include "support/core/endsWithItsParent.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cmath>
#include <cstdio>

namespace {
// Both pointers are handed to runOnOwnDesk in main and must be set before the tests run, as
// initTestCase uses them at once.
XvfbServer *xvfb = nullptr;
WindowManagerProcess *windowManager = nullptr;
// The expected centres, such as 512,384, and the picture's 640 by 480 are worked out from this
// size and written as plain numbers; whoever changes it must change them too.
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
} // namespace

// The pointer's dot and the screen's picture on an X server of the test's
// own under a real window manager, over a full-screen slide of the test's
// own that has the focus; what the dot shows is read back from X, not from
// Qt, and the picture is read as a phone reads it, from its JPEG.
class tst_presenterConsole : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around each test function and each data row, so a slide turned
    // by one test is never the start of the next.
    void init();
    void cleanup();
    void cleanupTestCase();
    void theDotShowsWhereTheFingerPoints_data();
    void theDotShowsWhereTheFingerPoints();
    void theDotNeverTakesTheFocus();
    void aClickOnTheDotReachesTheSlide();
    void liftingHidesTheDot();
    void aBurstOfMovesIsCoalesced();
    void thePictureShowsTheSlideInFront();
    void aNewPictureOnlyWhenTheScreenChanged();
    void watchingFindsTheChangeAndStopsLooking();
    void aPressBringsTheNextSlide();
    void aBusySlideStaysUnderTheLimit();
    void nothingIsGrabbedUnlessShownAndLooked_data();
    void nothingIsGrabbedUnlessShownAndLooked();
    void aPressBringsALookerTheNextSlide();
    void turningTheSettingOffStopsTheGrabs();
    void theWindowsTickIsKeptAndObeyed();
    void aTickThatCannotBeKeptIsSaid();

  private:
    QStringList slideSaid();
    bool slideSays(const QString &line);
    QRect shownAt(unsigned long window, bool *viewable = nullptr);
    unsigned long pixelAt(int x, int y);
    unsigned long focused();
    bool dotShownAt(const QRect &place);
    void pressPageDown();

    // A connection of the test's own beside Qt's. Requests on the two are not ordered against each
    // other, which is why the tests wait or call XSync between acting on one and reading the
    // other.
    Display *display = nullptr;
    QProcess slide;
    // Reading a line takes it out of the process, so what the slide has said since init is kept
    // here to be searched again and again.
    QStringList heard;
    unsigned long slideWindow = 0;
    unsigned long slideColour = 0;
    std::unique_ptr<PointerDot> dot;
};

void tst_presenterConsole::initTestCase()
{
    if (xvfb->display().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no Xvfb to start (install xvfb): ") + xvfb->failure()));
    QVERIFY2(windowManager->isReady(), qPrintable(windowManager->failure()));
    display = XOpenDisplay(xvfb->display().toLocal8Bit().constData());
    QVERIFY(display);
    // One screen at the origin and without scaling: only then are Qt's coordinates and X's root
    // pixels the same numbers, as the comparisons below take them to be.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, screenWidth, screenHeight));
}

void tst_presenterConsole::cleanupTestCase()
{
    // It is still null when initTestCase skipped before opening it, and cleanupTestCase runs even
    // then.
    if (display)
        XCloseDisplay(display);
}

void tst_presenterConsole::init()
{
    // A "ready" or a colour left from the slide before would end the waits below at once, with the
    // old window's number.
    heard.clear();
    endsWithItsParent(slide);
    slide.start(QStringLiteral(TOLVANE_SLIDE_PATH), {xvfb->display()});
    QTRY_VERIFY_WITH_TIMEOUT(!slideSaid().filter(QStringLiteral("ready ")).isEmpty(), 10000);
    // The rest of the line after the first space is the window's number in decimal: "ready
    // 4194311" gives 4194311.
    slideWindow = heard.filter(QStringLiteral("ready ")).first().section(QLatin1Char(' '), 1).toULong();
    QTRY_VERIFY_WITH_TIMEOUT(slideSays(QStringLiteral("colour #1e50c8")), 10000);
    // XTest keys go to the window with the focus, so no test may press Page Down before the slide
    // has it.
    QTRY_COMPARE_WITH_TIMEOUT(focused(), slideWindow, 10000);
    // Full screen, under the window manager's own panel and frames.
    QTRY_COMPARE_WITH_TIMEOUT(shownAt(slideWindow), QRect(0, 0, screenWidth, screenHeight), 10000);
    // Read from the screen once the slide fills it and before there is a dot to cover the middle;
    // later checks compare other pixels with this one.
    slideColour = pixelAt(screenWidth / 2, screenHeight / 2);
    dot = std::make_unique<PointerDot>();
}

void tst_presenterConsole::cleanup()
{
    dot.reset();
    slide.kill();
    // The same QProcess is started again by the next init, which it refuses while the old slide
    // still runs.
    slide.waitForFinished(5000);
}

QStringList tst_presenterConsole::slideSaid()
{
    // Only whole lines are taken; one that has half arrived stays in the process until the next
    // call.
    while (slide.canReadLine())
        heard << QString::fromLatin1(slide.readLine()).trimmed();
    return heard;
}

bool tst_presenterConsole::slideSays(const QString &line)
{
    return slideSaid().contains(line);
}

// Where X has the window, in the root window's pixels.
QRect tst_presenterConsole::shownAt(unsigned long window, bool *viewable)
{
    XWindowAttributes attributes{};
    // On this path viewable is left as it was, so callers set it first to the value that keeps
    // them waiting.
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame; translating the window's own 0,0 gives its place on the screen.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    // IsViewable also asks that the window's ancestors are mapped, not just the window itself.
    if (viewable)
        *viewable = attributes.map_state == IsViewable;
    return {x, y, attributes.width, attributes.height};
}

// What the screen shows there, whichever window it belongs to.
unsigned long tst_presenterConsole::pixelAt(int x, int y)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    // No colour can equal this value, as a pixel that was read is cut to 24 bits; a failed read
    // therefore fails the comparison.
    if (!image)
        return ~0UL;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

unsigned long tst_presenterConsole::focused()
{
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    return window;
}

bool tst_presenterConsole::dotShownAt(const QRect &place)
{
    bool viewable = false;
    const QRect at = shownAt(dot->winId(), &viewable);
    // The colour is read from the screen and not from the dot's window, so a dot in the right
    // place but underneath the slide does not count as shown.
    return viewable && at == place && pixelAt(place.center().x(), place.center().y()) == 0xff2020;
}

void tst_presenterConsole::theDotShowsWhereTheFingerPoints_data()
{
    QTest::addColumn<QPointF>("fraction");
    // Where the dot's centre must be; (-1, -1) for a dot pushed against an edge.
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QString>("edges");
    QTest::newRow("the middle") << QPointF(0.5, 0.5) << QPoint(512, 384) << QString();
    // A quarter of 1024 is 256. Three quarters of the last row, 767, is 575.25, while three
    // quarters of 768 is 576; the check allows one pixel either way, so both ways of counting
    // pass.
    QTest::newRow("a quarter in") << QPointF(0.25, 0.75) << QPoint(256, 575) << QString();
    QTest::newRow("the top left corner") << QPointF(0, 0) << QPoint(-1, -1) << QStringLiteral("left top");
    QTest::newRow("the bottom right corner")
        << QPointF(1, 1) << QPoint(-1, -1) << QStringLiteral("right bottom");
    // Fractions outside 0 to 1 must end at the nearest edge: 1.7 like 1, and -3 like 0.
    QTest::newRow("beyond the right, above the top")
        << QPointF(1.7, -3) << QPoint(-1, -1) << QStringLiteral("right top");
}

void tst_presenterConsole::theDotShowsWhereTheFingerPoints()
{
    QFETCH(QPointF, fraction);
    QFETCH(QPoint, centre);
    QFETCH(QString, edges);
    dot->pointAt(nullptr, fraction);
    bool viewable = false;
    // The order matters: shownAt() fills viewable, and && reads it only after that call.
    QTRY_VERIFY(shownAt(dot->winId(), &viewable).isValid() && viewable);
    const QRect at = shownAt(dot->winId());
    QVERIFY2(at.width() >= 16 && at.width() == at.height(), qPrintable(QString::number(at.width())));
    QVERIFY(QRect(0, 0, screenWidth, screenHeight).contains(at));
    if (centre.x() >= 0)
        QVERIFY2(std::abs(at.center().x() - centre.x()) <= 1 && std::abs(at.center().y() - centre.y()) <= 1,
                 qPrintable(QStringLiteral("at %1,%2").arg(at.center().x()).arg(at.center().y())));
    if (edges.contains(QLatin1String("left")))
        QCOMPARE(at.left(), 0);
    // The width is added by hand because QRect::right() is left + width - 1, which would give 1023
    // for a dot that touches the edge.
    if (edges.contains(QLatin1String("right")))
        QCOMPARE(at.left() + at.width(), screenWidth);
    if (edges.contains(QLatin1String("top")))
        QCOMPARE(at.top(), 0);
    if (edges.contains(QLatin1String("bottom")))
        QCOMPARE(at.top() + at.height(), screenHeight);
    // Red in the middle above the full-screen slide, and round: the slide
    // shows at the corners of its square.
    QTRY_COMPARE(pixelAt(at.center().x(), at.center().y()), 0xff2020UL);
    // A window that was merely painted round would show its own background here; the slide's
    // colour proves that the corners let it through.
    QCOMPARE(pixelAt(at.left(), at.top()), slideColour);
    QCOMPARE(pixelAt(at.left() + at.width() - 1, at.top() + at.height() - 1), slideColour);
}

void tst_presenterConsole::theDotNeverTakesTheFocus()
{
    const QPointF points[] = {{0.5, 0.5}, {0.1, 0.9}, {0.9, 0.1}};
    for (const QPointF &point : points) {
        dot->pointAt(nullptr, point);
        const QRect place = PointerDot::placeFor(QRect(0, 0, screenWidth, screenHeight), point);
        QTRY_VERIFY(dotShownAt(place));
        QCOMPARE(focused(), slideWindow);
    }
    dot->lift();
    // Hiding and showing again is a case of its own: a window manager may hand out the focus
    // whenever a window is mapped, not only the first time.
    QTRY_VERIFY(!dot->isVisible());
    dot->pointAt(nullptr, {0.3, 0.3});
    QTRY_VERIFY(dotShownAt(PointerDot::placeFor(QRect(0, 0, screenWidth, screenHeight), {0.3, 0.3})));
    // Wait for the window manager: had it given the dot the focus, it
    // would have done it by now.
    XSync(display, False);
    QTest::qWait(0);
    QCOMPARE(focused(), slideWindow);
    // focused() was X's answer and this is Qt's own; the two could differ, so both are asked.
    QVERIFY(!dot->isActiveWindow());
}

void tst_presenterConsole::aClickOnTheDotReachesTheSlide()
{
    dot->pointAt(nullptr, {0.5, 0.5});
    const QRect place = PointerDot::placeFor(QRect(0, 0, screenWidth, screenHeight), {0.5, 0.5});
    QTRY_VERIFY(dotShownAt(place));
    // XTest input enters the server like a real mouse's, and X itself picks the window under the
    // pointer. An event sent straight to the slide would pass even if the dot swallowed clicks.
    // The -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent(display, -1, place.center().x(), place.center().y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    // The slide fills the screen from 0,0, so the place it reports in its own coordinates is the
    // same as on the root window.
    QTRY_VERIFY(slideSays(QStringLiteral("click %1 %2").arg(place.center().x()).arg(place.center().y())));
    QCOMPARE(focused(), slideWindow);
}

void tst_presenterConsole::liftingHidesTheDot()
{
    dot->pointAt(nullptr, {0.6, 0.4});
    const QRect place = PointerDot::placeFor(QRect(0, 0, screenWidth, screenHeight), {0.6, 0.4});
    QTRY_VERIFY(dotShownAt(place));
    dot->lift();
    // It starts as true, so that only an answer from X can end the wait below.
    bool viewable = true;
    // The comma makes the call fill viewable before it is read; the outer parentheses keep the
    // macro from taking the comma as the end of its argument.
    QTRY_VERIFY((shownAt(dot->winId(), &viewable), !viewable));
    // The slide may have to draw the uncovered part again, so its colour can come a little after
    // the dot has gone.
    QTRY_COMPARE(pixelAt(place.center().x(), place.center().y()), slideColour);
    // The next touch brings it back.
    dot->pointAt(nullptr, {0.6, 0.4});
    QTRY_VERIFY(dotShownAt(place));
}

void tst_presenterConsole::aBurstOfMovesIsCoalesced()
{
    dot->pointAt(nullptr, {0.1, 0.1});
    QTRY_VERIFY(dotShownAt(PointerDot::placeFor(QRect(0, 0, screenWidth, screenHeight), {0.1, 0.1})));
    // Let the first move's interval run out, so the burst starts afresh.
    const QRect first = PointerDot::placeFor(QRect(0, 0, screenWidth, screenHeight), {0.1, 0.1});
    QTest::qWait(PointerDot::moveInterval * 2);
    // This asks X to tell the test's connection of the dot window's moves. The XSync makes sure
    // that it is in force before Qt, on its own connection, sends the first move of the burst.
    XSelectInput(display, dot->winId(), StructureNotifyMask);
    XSync(display, False);
    // A finger's moves as they come from a phone in one go: two hundred.
    QPointF last;
    for (int step = 1; step <= 200; ++step) {
        // The last step, 200, gives 0.1 + 0.8 = 0.9 across and 0.1 + 0.6 = 0.7 down; that is where
        // the dot must come to rest, whatever was left out between.
        last = QPointF(0.1 + step * 0.004, 0.1 + step * 0.003);
        dot->pointAt(nullptr, last);
    }
    const QRect place = PointerDot::placeFor(QRect(0, 0, screenWidth, screenHeight), last);
    // Were the two places equal, the wait below would be over before the dot had moved.
    QVERIFY(place != first);
    QTRY_VERIFY(dotShownAt(place));
    int moves = 0;
    // A round trip to the server: the events it made before answering are then in the queue, so
    // the loop can count them without waiting.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == dot->winId())
            ++moves;
    }
    // The connection is shared with the tests that follow, and events nobody reads would pile up
    // in its queue.
    XSelectInput(display, dot->winId(), NoEventMask);
    // The first at once, the latest a frame later; each may come as a move
    // and a raise.
    QVERIFY2(moves >= 1 && moves <= 4, qPrintable(QString::number(moves)));
}

namespace {
// The picture's colour in its middle, as near as a JPEG keeps it.
bool showsColour(const Picture &picture, unsigned long colour)
{
    const QImage image = QImage::fromData(picture.jpeg, "JPEG");
    // A picture not yet taken or not readable counts as the wrong colour, so a test that waits on
    // this goes on waiting.
    if (image.isNull())
        return false;
    const QColor seen = image.pixelColor(image.width() / 2, image.height() / 2);
    // A pixel from X has no alpha here, and QRgb keeps it in the top byte: 0xff makes the colour
    // opaque.
    const QColor wanted(QRgb(colour | 0xff000000));
    // The tolerance is far below the distance between slides: #1e50c8 and #28b428 are 100 apart in
    // green (80 and 180) and 160 in blue (200 and 40), so neither can pass for the other.
    return std::abs(seen.red() - wanted.red()) <= 12 && std::abs(seen.green() - wanted.green()) <= 12
           && std::abs(seen.blue() - wanted.blue()) <= 12;
}
} // namespace

// Page Down is XK_Next in X. Its key code depends on the keyboard map and is asked for; the
// release follows at once, or X would begin to repeat the key.
void tst_presenterConsole::pressPageDown()
{
    const KeyCode key = XKeysymToKeycode(display, XK_Next);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
}

void tst_presenterConsole::thePictureShowsTheSlideInFront()
{
    QtScreenCapture capture;
    ScreenPicture picture(capture);
    // The spy must exist before look(), which has sent its signal by the time it returns: the
    // count is checked without a wait.
    QSignalSpy changed(&picture, &ScreenPicture::changed);
    picture.look();
    QCOMPARE(changed.count(), 1);
    const Picture &seen = picture.latest();
    // 1024 by 768 times 0.625: the width comes down to 640 and the shape stays 4 to 3.
    QCOMPARE(seen.size, QSize(640, 480));
    QCOMPARE(QImage::fromData(seen.jpeg, "JPEG").size(), QSize(640, 480));
    QVERIFY2(seen.jpeg.size() <= ScreenPicture::maxBytes, qPrintable(QString::number(seen.jpeg.size())));
    QVERIFY(showsColour(seen, slideColour));
    QCOMPARE(seen.description, QStringLiteral("The screen: TestSlide, \u201cThe slide\u201d"));
    QCOMPARE(seen.number, 1U);
}

void tst_presenterConsole::aNewPictureOnlyWhenTheScreenChanged()
{
    QtScreenCapture capture;
    ScreenPicture picture(capture);
    QSignalSpy changed(&picture, &ScreenPicture::changed);
    picture.look();
    picture.look();
    picture.look();
    QCOMPARE(changed.count(), 1);
    // DAMAGE has seen nothing drawn since: no grab but the first.
    QCOMPARE(picture.grabs(), 1);
    pressPageDown();
    // look() grabs at once, so it must wait until the slide has said its new colour; otherwise it
    // could find the old one and no change.
    QTRY_VERIFY(slideSays(QStringLiteral("colour #28b428")));
    picture.look();
    QCOMPARE(changed.count(), 2);
    QVERIFY(showsColour(picture.latest(), 0x28b428));
    // Three looks at the unchanged slide did not use up numbers: a number goes with a new picture,
    // not with a look.
    QCOMPARE(picture.latest().number, 2U);
}

void tst_presenterConsole::watchingFindsTheChangeAndStopsLooking()
{
    QtScreenCapture capture;
    ScreenPicture picture(capture);
    QSignalSpy changed(&picture, &ScreenPicture::changed);
    QCOMPARE(picture.grabs(), 0);
    picture.watch(true);
    // Watching begins with a picture at once, so a phone need not wait for the first change.
    QCOMPARE(changed.count(), 1);
    pressPageDown();
    QTRY_VERIFY(slideSays(QStringLiteral("colour #28b428")));
    // No look() is called here; the watching itself must find the change.
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(showsColour(picture.latest(), 0x28b428));
    picture.watch(false);
    // Counted only after the watching has ended, so that a grab made before that is not held
    // against it.
    const int grabs = picture.grabs();
    pressPageDown();
    QTRY_VERIFY(slideSays(QStringLiteral("colour #e6c81e")));
    // Nobody looks: the change stays unseen, however long one waits.
    QTest::qWait(ScreenPicture::watchInterval * 3);
    QCOMPARE(picture.grabs(), grabs);
    QCOMPARE(changed.count(), 2);
}

void tst_presenterConsole::aPressBringsTheNextSlide()
{
    QtScreenCapture capture;
    ScreenPicture picture(capture);
    picture.look();
    // Made after the first look, so the count below is of pictures that came from the press alone.
    QSignalSpy changed(&picture, &ScreenPicture::changed);
    pressPageDown();
    // Called without waiting for the slide, as in real use: the first grab may still find the old
    // slide, so one look straight after the press would not be enough.
    picture.lookAfterPress();
    QTRY_VERIFY(showsColour(picture.latest(), 0x28b428));
    // One signal only: a look that finds the old slide must not be sent out as a new picture.
    QCOMPARE(changed.count(), 1);
}

void tst_presenterConsole::aBusySlideStaysUnderTheLimit()
{
    QtScreenCapture capture;
    ScreenPicture picture(capture);
    // Noise is what JPEG packs worst, so this slide puts the limit to the test where a plain
    // colour would stay far below it.
    slide.write("noise\n");
    QTRY_VERIFY(slideSays(QStringLiteral("noise")));
    picture.look();
    const Picture &seen = picture.latest();
    QVERIFY2(!seen.jpeg.isEmpty() && seen.jpeg.size() <= ScreenPicture::maxBytes,
             qPrintable(QString::number(seen.jpeg.size())));
    // The picture may be made smaller to fit, but not narrower than 160.
    QVERIFY(seen.size.width() <= 640 && seen.size.width() >= 160);
    QCOMPARE(QImage::fromData(seen.jpeg, "JPEG").size(), seen.size);
}

void tst_presenterConsole::nothingIsGrabbedUnlessShownAndLooked_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("looking");
    // The fourth case, setting on and a page in front, is the one that must grab;
    // aPressBringsALookerTheNextSlide has it.
    QTest::newRow("the setting off, a page in front") << false << 1;
    QTest::newRow("the setting on, no page in front") << true << 0;
    QTest::newRow("the setting off, no page in front") << false << 0;
}

void tst_presenterConsole::nothingIsGrabbedUnlessShownAndLooked()
{
    QFETCH(bool, shown);
    QFETCH(int, looking);
    QtScreenCapture capture;
    PresenterConsole console(capture, shown);
    QSignalSpy pictures(&console, &PresenterConsole::pictureChanged);
    console.setLooking(looking);
    pressPageDown();
    console.pressMade();
    QTRY_VERIFY(slideSays(QStringLiteral("colour #28b428")));
    // Two intervals of watching, so that a timer left running would have fired and shown up in the
    // counts.
    QTest::qWait(ScreenPicture::watchInterval * 2);
    QCOMPARE(console.picture().grabs(), 0);
    QCOMPARE(pictures.count(), 0);
}

void tst_presenterConsole::aPressBringsALookerTheNextSlide()
{
    QtScreenCapture capture;
    PresenterConsole console(capture, true);
    QSignalSpy pictures(&console, &PresenterConsole::pictureChanged);
    console.setLooking(1);
    QCOMPARE(pictures.count(), 1);
    // A spy keeps one list of arguments for each signal: last() is the latest signal and first()
    // the picture it carried.
    QVERIFY(showsColour(pictures.last().first().value<Picture>(), slideColour));
    pressPageDown();
    console.pressMade();
    // Two or more, because a picture taken while the slide is being redrawn may come between; only
    // the latest has to show the new slide.
    QTRY_VERIFY(pictures.count() >= 2 && showsColour(pictures.last().first().value<Picture>(), 0x28b428));
}

void tst_presenterConsole::turningTheSettingOffStopsTheGrabs()
{
    QtScreenCapture capture;
    PresenterConsole console(capture, true);
    QSignalSpy shown(&console, &PresenterConsole::showScreenChanged);
    // Two pages go on looking throughout, so what stops the grabs below can only be the setting.
    console.setLooking(2);
    QTRY_VERIFY(console.picture().watching());
    console.setShowScreen(false);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toBool(), false);
    QVERIFY(!console.picture().watching());
    // Taken after the setting went off: the press that follows must not add to it, neither through
    // pressMade() nor through watching.
    const int grabs = console.picture().grabs();
    pressPageDown();
    console.pressMade();
    QTRY_VERIFY(slideSays(QStringLiteral("colour #28b428")));
    QTest::qWait(ScreenPicture::watchInterval * 2);
    QCOMPARE(console.picture().grabs(), grabs);
}

void tst_presenterConsole::theWindowsTickIsKeptAndObeyed()
{
    ReceiverRig rig;
    rig.start();
    const std::unique_ptr<LoginStart> loginStart = makeLoginStart();
    frmReceiver window(*rig.receiver, *loginStart, QStringLiteral("tolvane-receiver"), QString());
    ScreenPictureSetting setting(rig.settingsPath());
    QtScreenCapture capture;
    PresenterConsole console(capture, setting.showToPhones());
    PresenterConsolePanel::showIn(window, console, setting);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tick = window.findChild<QCheckBox *>(QStringLiteral("chkScreenToPhones"));
    QVERIFY(tick);
    // The ampersand is not shown; it makes the n the key to press with Alt.
    QCOMPARE(tick->text(), QStringLiteral("Show the scree&n on paired phones"));
    QVERIFY(!tick->isChecked());
    // A page looks while the setting is off: nothing may be watched yet, and the tick alone must
    // start it below.
    console.setLooking(1);
    QVERIFY(!console.picture().watching());
    // A check box answers only where its box and text are. A click in the middle could miss them
    // in a wide window, so this one goes to the left end, where the box is.
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    QTRY_VERIFY(tick->isChecked());
    QVERIFY(console.showsScreen());
    QVERIFY(console.picture().watching());
    // A second object on the same path must read true, so the choice is in the file and not just
    // in the memory of the first.
    QVERIFY(ScreenPictureSetting(rig.settingsPath()).showToPhones());
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    QTRY_VERIFY(!tick->isChecked());
    QVERIFY(!console.showsScreen());
    QVERIFY(!console.picture().watching());
    QVERIFY(!ScreenPictureSetting(rig.settingsPath()).showToPhones());
}

void tst_presenterConsole::aTickThatCannotBeKeptIsSaid()
{
    ReceiverRig rig;
    rig.start();
    const std::unique_ptr<LoginStart> loginStart = makeLoginStart();
    frmReceiver window(*rig.receiver, *loginStart, QStringLiteral("tolvane-receiver"), QString());
    // A missing folder is made; a file where the folder belongs cannot be.
    QFile inTheWay(QFileInfo(rig.settingsPath()).dir().filePath(QStringLiteral("a file, not a folder")));
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    // The path leads through a plain file, so the setting can be neither read nor written there.
    const QString nowhere = inTheWay.fileName() + QStringLiteral("/tolvane-receiver.conf");
    ScreenPictureSetting setting(nowhere);
    QtScreenCapture capture;
    PresenterConsole console(capture, false);
    PresenterConsolePanel::showIn(window, console, setting);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tick = window.findChild<QCheckBox *>(QStringLiteral("chkScreenToPhones"));
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    QTRY_VERIFY(window.findChild<QLabel *>(QStringLiteral("lblProblem"))->text().contains(nowhere));
    // It holds all the same, until the receiver stops.
    QVERIFY(console.showsScreen());
}

int main(int argc, char *argv[])
{
    // The text becomes "1024x768x24": width, height and colour depth. QTEST_MAIN would not do
    // here, as a QApplication connects to its display when it is made and the X server must be
    // running by then.
    return runOnOwnDesk<tst_presenterConsole>(
        argc, argv, QStringLiteral("%1x%2x24").arg(screenWidth).arg(screenHeight), xvfb, windowManager);
}

#include "tst_presenterConsole.moc"
