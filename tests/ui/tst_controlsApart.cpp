// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frmAbout.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/testMain.h"

#include <QLabel>

// However large this system's fonts draw the captions, no control of either
// window touches or overlaps another; run at 1x, 1.5x and 2x.
class tst_controlsApart : public QObject
{
    Q_OBJECT

  private slots:
    void noControlTouchesAnother_data();
    void noControlTouchesAnother();
};

void tst_controlsApart::noControlTouchesAnother_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("frmMain") << QStringLiteral("frmMain");
    QTest::newRow("frmAbout") << QStringLiteral("frmAbout");
}

void tst_controlsApart::noControlTouchesAnother()
{
    QFETCH(QString, window);
    // Real text in the address box, as long as an address grows.
    MainWindowRig rig(nullptr,
                      {{QStringLiteral("Tolvane/Settings/Remote IP"), QStringLiteral("192.168.100.200")}});
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    frmAbout about(rig.platform, rig.window.get());
    QWidget *controls = rig.window->centralWidget();
    if (window == QLatin1String("frmAbout")) {
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        controls = &about;
    }

    QList<const QWidget *> shown;
    for (const QWidget *child : controls->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            shown << child;
    QVERIFY(shown.size() >= 4);
    QStringList touching;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            // Grown by one pixel all round: side by side with no pixel between
            // counts as touching.
            const QRect around = shown[i]->geometry().adjusted(-1, -1, 1, 1);
            if (around.intersects(shown[j]->geometry()))
                touching << shown[i]->objectName() + QStringLiteral(" and ") + shown[j]->objectName();
        }
    }
    QVERIFY2(touching.isEmpty(), qPrintable(touching.join(QStringLiteral(", "))));
    // And what does not fit its place is drawn smaller, not cut off.
    for (const QWidget *child : shown) {
        if (const auto *label = qobject_cast<const QLabel *>(child); label && !label->text().isEmpty())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
    }
}

TOLVANE_TEST_MAIN(tst_controlsApart)
#include "tst_controlsApart.moc"
