// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/SendInputKeyMaker.h"

#include <QtTest>
#include <vector>

#include <windows.h>

// The receiver's key maker on Windows against a window of the test's own,
// in front on a display that the test's script started.
class tst_SendInputKeyMaker : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void musicOnAndOffArriveAsPlayAndPause();
    void theProgramInFrontIsNamedByItsFile();
    // Must stay the last slot: Qt Test runs them in this order, and the tests above need the
    // window in front.
    void minimizeTwiceThenNormalBringsTheWindowBack();

  private:
    HWND window = nullptr;
    SendInputKeyMaker keys;
};

namespace {

// Global because the window procedure is a plain function that has no test object. It fills while
// messages are dispatched.
std::vector<int> commands;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APPCOMMAND) {
        commands.push_back(GET_APPCOMMAND_LPARAM(lParam));
        // TRUE marks the command as handled. DefWindowProcW would pass it on.
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void pump()
{
    MSG message;
    // The null handle takes messages for any window of this thread. The loop ends when the queue
    // is empty and never waits, so callers repeat it.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

void tst_SendInputKeyMaker::initTestCase()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TolvaneKeysTest";
    QVERIFY(RegisterClassW(&windowClass));
    window = CreateWindowExW(0, L"TolvaneKeysTest", L"Tolvane keys test", WS_OVERLAPPEDWINDOW, 10, 10, 300,
                             200, nullptr, nullptr, windowClass.hInstance, nullptr);
    QVERIFY(window);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    // Coming to the front takes time, so QTRY_VERIFY evaluates this again and again, pumping
    // before each look. The inner parentheses make the comma an operator.
    QTRY_VERIFY((pump(), GetForegroundWindow() == window));
}

void tst_SendInputKeyMaker::cleanupTestCase()
{
    if (window)
        DestroyWindow(window);
}

void tst_SendInputKeyMaker::musicOnAndOffArriveAsPlayAndPause()
{
    commands.clear();
    keys.press(KeyStroke{Key::MediaPlay, 0});
    keys.press(KeyStroke{Key::MediaPause, 0});
    // The second pause must arrive as a pause again; a key that toggled would start the music.
    keys.press(KeyStroke{Key::MediaPause, 0});
    QTRY_COMPARE((pump(), commands.size()), std::size_t(3));
    QCOMPARE(commands,
             (std::vector<int>{APPCOMMAND_MEDIA_PLAY, APPCOMMAND_MEDIA_PAUSE, APPCOMMAND_MEDIA_PAUSE}));
}

void tst_SendInputKeyMaker::theProgramInFrontIsNamedByItsFile()
{
    const std::vector<std::string> names = keys.programInFront();
    QCOMPARE(names.size(), std::size_t(1));
    // Compared in lower case, since Windows file names ignore case.
    QCOMPARE(QString::fromStdString(names.front()).toLower(), QStringLiteral("tst_sendinputkeymaker.exe"));
}

void tst_SendInputKeyMaker::minimizeTwiceThenNormalBringsTheWindowBack()
{
    keys.changeWindow(WindowAction::Minimize);
    QTRY_VERIFY((pump(), IsIconic(window)));
    // Whatever is in front now is no program's window of ours to lose.
    try {
        keys.changeWindow(WindowAction::Minimize);
    } catch (const std::runtime_error &) {
    }
    pump();
    // The second Minimize must not make the key maker lose the window that the first one put away.
    keys.changeWindow(WindowAction::Normal);
    // A hidden window is not iconic either, so visibility is checked as well.
    QTRY_VERIFY((pump(), !IsIconic(window) && IsWindowVisible(window)));
}

QTEST_GUILESS_MAIN(tst_SendInputKeyMaker)
#include "tst_SendInputKeyMaker.moc"
