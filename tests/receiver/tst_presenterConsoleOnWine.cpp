// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtScreenCapture.h"
#include "receiver/core/ScreenPicture.h"
#include "receiver/window/PointerDot.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

#include <windows.h>

// The presenter's console on Windows' own platform: the screen's picture of
// a Win32 window of the test's own, in front, that paints a known colour,
// and the pointer's dot as a window that takes no input.
class tst_presenterConsoleOnWine : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void thePictureShowsTheWindowInFront();
    void theDotTakesNoInput();

  private:
    // Null until initTestCase makes it, which lets cleanupTestCase run after a failed start. Both
    // tests need it in front: one reads its colour and title from the picture, the other looks for
    // it beneath the dot.
    HWND window = nullptr;
};

namespace {
// The picture test spells out the same three channels, 0x1e, 0x50 and 0xc8, so the two change
// together.
const COLORREF slideColour = RGB(0x1e, 0x50, 0xc8);

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint also marks the region as painted; without it Windows would send WM_PAINT
        // again and again.
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(slideColour);
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

void tst_presenterConsoleOnWine::initTestCase()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TolvaneSlideTest";
    QVERIFY(RegisterClassW(&windowClass));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A popup has no frame or title bar, so the colour fills the whole window.
    window = CreateWindowExW(0, L"TolvaneSlideTest", L"The slide", WS_POPUP, 0, 0, screen.width(),
                             screen.height(), nullptr, nullptr, windowClass.hInstance, nullptr);
    QVERIFY(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    // Windows may refuse or delay the change of foreground, so this polls while events are
    // handled.
    QTRY_VERIFY(GetForegroundWindow() == window);
}

void tst_presenterConsoleOnWine::cleanupTestCase()
{
    if (window)
        DestroyWindow(window);
}

void tst_presenterConsoleOnWine::thePictureShowsTheWindowInFront()
{
    QtScreenCapture capture;
    ScreenPicture picture(capture);
    QColor seen;
    // Each try takes a new look and decodes a pixel only once there is a JPEG. JPEG is lossy, so
    // each channel may be off by 12: red 0x1e is 30, and 18 to 42 pass. Column 320 is the middle
    // of a picture 640 wide.
    QTRY_VERIFY_WITH_TIMEOUT(
        (picture.look(), !picture.latest().jpeg.isEmpty()
                             && (seen = QImage::fromData(picture.latest().jpeg, "JPEG").pixelColor(320, 100),
                                 std::abs(seen.red() - 0x1e) <= 12 && std::abs(seen.green() - 0x50) <= 12
                                     && std::abs(seen.blue() - 0xc8) <= 12)),
        10000);
    QVERIFY(picture.latest().jpeg.size() <= ScreenPicture::maxBytes);
    QCOMPARE(picture.latest().size.width(), 640);
    QCOMPARE(picture.latest().description.toLower(),
             QStringLiteral("the screen: tst_presenterconsoleonwine, \u201cthe slide\u201d"));
}

void tst_presenterConsoleOnWine::theDotTakesNoInput()
{
    PointerDot dot;
    dot.pointAt(nullptr, {0.5, 0.5});
    QTRY_VERIFY(dot.isVisible());
    const auto dotWindow = reinterpret_cast<HWND>(dot.winId());
    const LONG_PTR style = GetWindowLongPtrW(dotWindow, GWL_EXSTYLE);
    QVERIFY2(style & WS_EX_TRANSPARENT, "clicks go through");
    QVERIFY2(style & WS_EX_TOPMOST, "above every other window");
    // Shown without being activated, and never in front.
    QCOMPARE(GetForegroundWindow(), window);
    // The dot covers its own centre, so finding the test's window at that point shows that the hit
    // test passes through the dot.
    const QPoint centre = dot.geometry().center();
    QCOMPARE(WindowFromPoint(POINT{centre.x(), centre.y()}), window);
    dot.lift();
    QTRY_VERIFY(!dot.isVisible());
}

QTEST_MAIN(tst_presenterConsoleOnWine)
#include "tst_presenterConsoleOnWine.moc"
