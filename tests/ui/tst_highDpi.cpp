// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frmAbout.h"
#include "app/appIdentity.h"
#include "support/widgets/MainWindowRig.h"
#include "ui/pictures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

// Both windows on a screen scaled by QT_SCALE_FACTOR (2 unless the
// environment says otherwise): the layout holds in device-independent
// pixels, every text fits its control, and the pictures are drawn from
// pixels of their own, never enlarged.
class tst_highDpi : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsKeepTheirPlaces_data();
    void controlsKeepTheirPlaces();
    void windowsAreDrawnAtTheScreensResolution();
    void everyTextFitsItsControl();
    void iconComesAtTheScreensSize();
    void aboutPictureIsDrawnPixelForPixel();

  private:
    // Screen pixels per device-independent pixel, read once in initTestCase and used by the tests
    // to work out pixel sizes.
    qreal scale = 1.0;
    std::unique_ptr<MainWindowRig> rig;
    // Built on the rig's platform and window, so it must go before the rig. Declared after it, it
    // is also destroyed first if cleanup has not run.
    std::unique_ptr<frmAbout> about;
};

namespace {

// Twips to pixels at 96 dpi: 1440 twips to the inch make 15 to a pixel. The division drops any
// remainder, but every value used below divides evenly: 4080, 795, 1575, 375 becomes 272, 53, 105,
// 25.
QRect fromTwips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Turns a caption into what is seen: a single & marks the access key, a double one stands for a
// real &. The doubles are parked as \x01 first, or removing the marks would take them too: "&This
// && that" becomes "This & that".
QString shownText(QString caption)
{
    return caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// Where a control draws its text, and the text, or nothing for a control
// without text of its own.
struct TextPlace
{
    // In the widget's own coordinates and in device-independent pixels, the same units as the font
    // metrics it is compared with.
    QRect room;
    QString text;
};

// Asks the style for the room inside frame and padding, since the whole widget is larger than what
// its text may use. Other kinds of widget give an empty text, which the caller skips.
TextPlace textPlace(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // A style may keep extra room for the frame of a default button, which would leave less
        // for the text.
        option.features = button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        return {button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button),
                shownText(button->text())};
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return {label->contentsRect(), label->text()};
    if (const auto *box = qobject_cast<const QLineEdit *>(widget)) {
        QStyleOptionFrame option;
        option.initFrom(box);
        // initFrom does not fill in the frame width; left at 0, the room would come out too large.
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        return {box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box), box->text()};
    }
    return {};
}

} // namespace

// A failure here stops the whole run. An unset or unreadable factor turns into 0 and fails the
// first check.
void tst_highDpi::initTestCase()
{
    scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    QVERIFY2(scale > 1.0, "run with QT_SCALE_FACTOR above 1");
    // Makes sure that Qt really uses the factor, as the pixel sizes below are worked out from it.
    QCOMPARE(qApp->devicePixelRatio(), scale);
}

// Opens both windows for every test and every data row, and waits until each is exposed, so that
// layout and drawing have taken place.
void tst_highDpi::init()
{
    // Real text in the boxes, so that they show that it fits.
    rig = std::make_unique<MainWindowRig>(
        nullptr, MainWindowRig::StoredSettings{
                     {QStringLiteral("Tolvane/Settings/Remote IP"), QStringLiteral("192.168.100.200")},
                     {QStringLiteral("Tolvane/Settings/Remote Port"), QStringLiteral("50001")}});
    rig->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig->window.get()));
    about = std::make_unique<frmAbout>(rig->platform, rig->window.get());
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about.get()));
}

void tst_highDpi::cleanup()
{
    about.reset();
    rig.reset();
}

// Places are relative to the control's parent. Of the twelve command buttons only the top and
// bottom one of each column are listed: Command1 and Command6 at left 64, Command7 and Command12
// at left 304.
void tst_highDpi::controlsKeepTheirPlaces_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::newRow("cmdConnect") << "frmMain"
                                << "cmdConnect" << fromTwips(1080, 795, 1455, 375);
    QTest::newRow("txtIP") << "frmMain"
                           << "txtIP" << fromTwips(4080, 795, 1575, 375);
    QTest::newRow("txtPort") << "frmMain"
                             << "txtPort" << fromTwips(6480, 795, 855, 375);
    QTest::newRow("Command1") << "frmMain"
                              << "Command1" << fromTwips(960, 2040, 2895, 615);
    QTest::newRow("Command6") << "frmMain"
                              << "Command6" << fromTwips(960, 7440, 2895, 615);
    QTest::newRow("Command7") << "frmMain"
                              << "Command7" << fromTwips(4560, 2040, 2895, 615);
    QTest::newRow("Command12") << "frmMain"
                               << "Command12" << fromTwips(4560, 7440, 2895, 615);
    QTest::newRow("picIcon") << "frmAbout"
                             << "picIcon" << fromTwips(240, 240, 540, 540);
    QTest::newRow("lblTitle") << "frmAbout"
                              << "lblTitle" << fromTwips(1050, 240, 3885, 480);
    QTest::newRow("lblDisclaimer") << "frmAbout"
                                   << "lblDisclaimer" << fromTwips(255, 2625, 3870, 300);
    QTest::newRow("Line1") << "frmAbout"
                           << "Line1" << fromTwips(120, 2520, 7200, 15);
    // One pixel wider than cmdSysInfo below: 1380 twips give 92 pixels, 1365 give 91.
    QTest::newRow("cmdOK") << "frmAbout"
                           << "cmdOK" << fromTwips(5760, 3600, 1380, 585);
    QTest::newRow("cmdSysInfo") << "frmAbout"
                                << "cmdSysInfo" << fromTwips(5760, 4440, 1365, 585);
}

void tst_highDpi::controlsKeepTheirPlaces()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, place);
    const QWidget *owner = window == QLatin1String("frmMain") ? static_cast<QWidget *>(rig->window.get())
                                                              : static_cast<QWidget *>(about.get());
    const auto *widget = owner->findChild<QWidget *>(control);
    QVERIFY(widget);
    // geometry() is in device-independent pixels, so the same numbers hold at every scale.
    QCOMPARE(widget->geometry(), place);
}

void tst_highDpi::windowsAreDrawnAtTheScreensResolution()
{
    QCOMPARE(rig->window->centralWidget()->size(), QSize(562, 601));
    QCOMPARE(about->size(), QSize(492, 362));
    for (QWidget *window : {static_cast<QWidget *>(rig->window.get()), static_cast<QWidget *>(about.get())}) {
        QCOMPARE(window->devicePixelRatioF(), scale);
        // The grab carries the window's pixel ratio. At scale 2 the about window of 492 by 362
        // must give 984 by 724 real pixels, and still report 492 by 362 as its device-independent
        // size.
        const QPixmap drawn = window->grab();
        QCOMPARE(drawn.deviceIndependentSize().toSize(), window->size());
        QCOMPARE(drawn.size(), (QSizeF(window->size()) * scale).toSize());
    }
}

// Collects every text that is too wide or too high and fails once at the end, so that one run
// names them all.
void tst_highDpi::everyTextFitsItsControl()
{
    QStringList cutOff;
    for (const QWidget *window :
         {static_cast<QWidget *>(rig->window.get()), static_cast<QWidget *>(about.get())}) {
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            const TextPlace place = textPlace(widget);
            // findChildren goes down through all levels and can reach into another window that is
            // a child of this one; its widgets are left to that window's own turn.
            if (place.text.isEmpty() || widget->window() != window)
                continue;
            const QFontMetrics metrics(widget->font(), const_cast<QWidget *>(widget));
            // Measured as a single line, so a text that wraps would be reported as too wide.
            const QSize needed(metrics.horizontalAdvance(place.text), metrics.height());
            if (needed.width() > place.room.width() || needed.height() > place.room.height())
                cutOff << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                              .arg(widget->objectName(), place.text)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(place.room.width())
                              .arg(place.room.height());
        }
    }
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(QStringLiteral("; "))));
}

void tst_highDpi::iconComesAtTheScreensSize()
{
    const QIcon icon = QApplication::windowIcon();
    // At scale 2 these need 32 and 64 real pixels, at 1.5 they need 24 and 48.
    for (const int side : {16, 32}) {
        const int deviceSide = qRound(side * scale);
        // Drawn at that size, not made from a smaller one.
        QVERIFY2(icon.availableSizes().contains(QSize(deviceSide, deviceSide)),
                 qPrintable(QString::number(deviceSide)));
        const QPixmap pixmap = icon.pixmap(QSize(side, side), scale);
        // More pixels for the same apparent size: the pixmap holds deviceSide pixels a side but
        // still counts as side wide.
        QCOMPARE(pixmap.size(), QSize(deviceSide, deviceSide));
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(side, side));
    }
}

void tst_highDpi::aboutPictureIsDrawnPixelForPixel()
{
    auto *picIcon = about->findChild<QLabel *>("picIcon");
    const QPixmap picture = picIcon->pixmap();
    // 64 at scale 2, 48 at 1.5.
    const int deviceSide = qRound(32 * scale);
    QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(32, 32));
    QCOMPARE(picture.size(), QSize(deviceSide, deviceSide));

    // What the screen shows inside the frame is the picture itself, each of
    // its pixels on one pixel of the screen.
    const QImage shown = picIcon->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both images get the same format, because QImage finds images of different formats unequal
    // even when they look alike.
    const QImage expected = picture.toImage().convertToFormat(QImage::Format_RGB32);
    // The label is 36 wide and as high, the picture 32, which leaves 2 on each side: 4 real pixels
    // at scale 2. The one inset therefore serves for left and top.
    const int inset = qRound((picIcon->width() - 32) / 2.0 * scale);
    QCOMPARE(shown.copy(inset, inset, deviceSide, deviceSide), expected);

    // At a ratio such as 1.5 a pixel of the 1x picture does not cover whole pixels of the screen,
    // so mixed colours are allowed there and this check is left out.
    if (qFuzzyCompare(scale, std::round(scale))) {
        // At a whole ratio nothing is blended: every pixel has one of the 1x
        // picture's colours.
        const auto coloursOf = [](const QImage &image) {
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y));
            return colours;
        };
        const QSet<QRgb> atOneToOne =
            coloursOf(riverTreesPicture(1.0).toImage().convertToFormat(QImage::Format_RGB32));
        // Holds when every colour drawn is among those of the 1x picture. One blended pixel would
        // add a colour of its own and fail it.
        QVERIFY(atOneToOne.contains(coloursOf(expected)));
    }
}

// Like TOLVANE_TEST_MAIN, with the scale set before Qt reads it.
int main(int argc, char *argv[])
{
    // Made before the application and so removed after it, which keeps the settings folder there
    // for the whole run.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    // A platform or scale already set in the environment is kept; these are only defaults.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    applyAppIdentity();
    // Made after the application, so that any window it still holds is destroyed while the
    // application exists.
    tst_highDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highDpi.moc"
