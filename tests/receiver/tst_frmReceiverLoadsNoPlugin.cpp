// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeLoginStart.h"
#include "receiver/window/frmReceiver.h"
#include "receiverTestMain.h"
#include "support/core/ReceiverRig.h"

#include <QApplication>
#include <QFile>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Painting the receiver's window must not load Qt's image-format plugins:
// the image reader loads them all before it reads a picture by name, and
// the window would pay for them before it first shows.
class tst_frmReceiverLoadsNoPlugin : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theFirstPaintLoadsNoImagePlugin();
    // Last: the style reads its picture itself here, and the plugins stay.
    void theGroupBoxesLookAsTheStyleDrawsThem();

  private:
    static QStringList imagePluginsLoaded();

    std::unique_ptr<ReceiverRig> rig;
    std::unique_ptr<LoginStart> loginStart = makeLoginStart();
    std::unique_ptr<frmReceiver> window;
};

QStringList tst_frmReceiverLoadsNoPlugin::imagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/"))
            plugins << QString::fromLocal8Bit(line.mid(line.indexOf('/')));
    }
    plugins.removeDuplicates();
    return plugins;
}

void tst_frmReceiverLoadsNoPlugin::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("needs /proc/self/maps to see which libraries are loaded");
    // The style of a desktop without a theme of its own, which draws group
    // boxes from a picture.
    QApplication::setStyle(QStringLiteral("fusion"));
}

void tst_frmReceiverLoadsNoPlugin::init()
{
    rig = std::make_unique<ReceiverRig>();
    rig->options.address = QHostAddress(QStringLiteral("127.0.0.7"));
    rig->start();
    window = std::make_unique<frmReceiver>(*rig->receiver, *loginStart, QStringLiteral("tolvane-receiver"),
                                           QString());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_frmReceiverLoadsNoPlugin::cleanup()
{
    window.reset();
    rig.reset();
}

void tst_frmReceiverLoadsNoPlugin::theFirstPaintLoadsNoImagePlugin()
{
    QVERIFY(!window->grab().isNull());
    QVERIFY(!window->windowIcon().pixmap(QSize(32, 32)).isNull());
    QCOMPARE(imagePluginsLoaded(), QStringList());
}

void tst_frmReceiverLoadsNoPlugin::theGroupBoxesLookAsTheStyleDrawsThem()
{
    const QImage ours = window->grab().toImage();
    // Without the picture the window put in the cache, the style reads it
    // from its file.
    QPixmapCache::clear();
    const QImage theStyles = window->grab().toImage();
    QCOMPARE(ours, theStyles);
    if (imagePluginsLoaded().isEmpty())
        QSKIP("this Qt has no image-format plugins, or its style read no picture");
}

TOLVANE_RECEIVER_TEST_MAIN(tst_frmReceiverLoadsNoPlugin)
#include "tst_frmReceiverLoadsNoPlugin.moc"
