// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frmAbout.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/testMain.h"

#include <QFile>
#include <QLabel>

// Drawing the program's pictures must not load Qt's image-format or
// icon-engine plugins: loading them all is what the image reader does first,
// and the window would pay for it at every start.
class tst_picturesLoadNoPlugin : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void mainWindowAndAboutLoadNoImagePlugin();
    // Last: once loaded, the plugins stay.
    void theImageReaderWouldHaveLoadedThem();

  private:
    static QStringList imagePluginsLoaded();
};

QStringList tst_picturesLoadNoPlugin::imagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/") || line.contains("/iconengines/"))
            plugins << QString::fromLocal8Bit(line.mid(line.indexOf('/')));
    }
    plugins.removeDuplicates();
    return plugins;
}

void tst_picturesLoadNoPlugin::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("needs /proc/self/maps to see which libraries are loaded");
}

void tst_picturesLoadNoPlugin::mainWindowAndAboutLoadNoImagePlugin()
{
    MainWindowRig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QVERIFY(!QApplication::windowIcon().isNull());
    rig.window->grab();
    QCOMPARE(imagePluginsLoaded(), QStringList());

    frmAbout about(rig.platform, rig.window.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(!about.findChild<QLabel *>("picIcon")->pixmap().isNull());
    about.grab();
    QCOMPARE(imagePluginsLoaded(), QStringList());
}

void tst_picturesLoadNoPlugin::theImageReaderWouldHaveLoadedThem()
{
    // Shows that the check above can see a plugin at all: a picture read by
    // name, with its format given, still loads every one of them.
    const QImage picture(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-ok-16.png"), "PNG");
    QVERIFY(!picture.isNull());
    if (imagePluginsLoaded().isEmpty())
        QSKIP("this Qt has no image-format plugins to load");
}

TOLVANE_TEST_MAIN(tst_picturesLoadNoPlugin)
#include "tst_picturesLoadNoPlugin.moc"
