// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frmAbout.h"

#include "platform/FileTest.h"
#include "platform/MessageDisplay.h"
#include "platform/ProgramStart.h"
#include "platform/TolvaneError.h"
#include "ui/makeLabel.h"
#include "ui/pictures.h"
#include "ui/twips.h"
#include "ui/windowsFont.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVersionNumber>
#include <array>

namespace {

// Lays out an About dialog, fills it from the application's name and version at each opening, and
// starts the Windows system-information tool on request. The constructor builds the widgets once
// with provisional texts; setVisible then has Form_Load replace them before the window shows. The
// System Info button leads through StartSysInfo to GetKeyValue, which is asked for up to two
// registry values in turn, and from there to the program start. The message, registry, file and
// program services are references taken from the Platform, so they must outlive the dialog.
constexpr Twips clientArea{0, 0, 7380, 5430};
// A twip is 1/1440 inch, so 540 is 36 pixels at 96 dots an inch. Only the position of this entry
// lasts: buildWindow resizes the picture to its own hint.
constexpr Twips picIconPlace{240, 240, 540, 540};
constexpr Twips lblTitlePlace{1050, 240, 3885, 480};
constexpr Twips lblVersionPlace{1080, 900, 5805, 345};
constexpr Twips lblDescriptionPlace{1080, 1410, 5805, 330};
constexpr Twips Line1Place{120, 2520, 7200, 15};
constexpr Twips lblDisclaimerPlace{255, 2625, 3870, 300};
constexpr Twips cmdOKPlace{5760, 3600, 1380, 585};
constexpr Twips cmdSysInfoPlace{5760, 4440, 1365, 585};

// The two lookups yield different things: PATH under the first key is used as the whole program
// path, MSINFO under the second as a folder to which msinfoProgram, with its leading backslash, is
// added.
const QString msinfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString msinfoPathValue = QStringLiteral("PATH");
const QString sharedToolsKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString sharedToolsValue = QStringLiteral("MSINFO");
const QString msinfoProgram = QStringLiteral("\\MSINFO32.EXE");

void setTextColour(QWidget *widget, const QColor &colour)
{
    // Changes a copy of the widget's palette, so the other colour roles stay as they were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

std::string ansi(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// Qt's conversion from the Windows code page drops a last zero byte; the
// text keeps every byte it was given, as on other systems.
QString fromAnsi(const unsigned char *bytes, std::uint32_t size)
{
    QString text = QString::fromLocal8Bit(reinterpret_cast<const char *>(bytes), qsizetype(size));
    // Adds the zero back only when the conversion lost it: the bytes 41 00 give two characters
    // either way.
    if (size > 0 && bytes[size - 1] == 0 && !text.endsWith(QChar(0)))
        text.append(QChar(0));
    return text;
}

} // namespace

// CustomizeWindowHint drops the default title-bar hints, so only those named here are asked for.
frmAbout::frmAbout(const Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , messages(platform.messages)
    , registry(platform.registry)
    , files(platform.files)
    , programs(platform.programs)
{
    buildWindow();
}

void frmAbout::buildWindow()
{
    setWindowTitle(QStringLiteral("About MyApp"));
    setFixedSize(toPixels(clientArea.width), toPixels(clientArea.height));

    // Created in focus order: the picture, OK, System Info.
    picIcon = makeLabel(this, QStringLiteral("picIcon"), QString(), picIconPlace);
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->setPixmap(riverTreesPicture(devicePixelRatioF()));
    picIcon->setAlignment(Qt::AlignCenter);
    // Must follow the pixmap and frame settings, since the hint is computed from them.
    picIcon->resize(picIcon->sizeHint());
    // A QLabel takes no focus by default; this policy puts the picture into the tab order.
    picIcon->setFocusPolicy(Qt::StrongFocus);

    lblTitle =
        makeLabel(this, QStringLiteral("lblTitle"), QStringLiteral("Application Title"), lblTitlePlace);
    lblTitle->setFont(windowsFont(18, QFont::Bold));
    setTextColour(lblTitle, QColor(0, 192, 0));
    lblVersion = makeLabel(this, QStringLiteral("lblVersion"), QStringLiteral("Version"), lblVersionPlace);
    lblVersion->setFont(windowsFont(12));
    lblDescription = makeLabel(this, QStringLiteral("lblDescription"), QStringLiteral("App Description"),
                               lblDescriptionPlace);
    lblDescription->setFont(windowsFont(12));
    setTextColour(lblDescription, Qt::black);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setGeometry(toPixels(Line1Place));
    // The line is nothing but its background; without the automatic fill the Window colour set
    // below would not be painted.
    Line1->setAutoFillBackground(true);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::Window, QColor(224, 224, 224));
    Line1->setPalette(linePalette);

    lblDisclaimer = makeLabel(this, QStringLiteral("lblDisclaimer"), QString(), lblDisclaimerPlace);
    setTextColour(lblDisclaimer, Qt::black);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(toPixels(cmdOKPlace));
    cmdOK->setFont(windowsFont(9.75));
    // Enter presses OK even while the focus rests on the picture.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(toPixels(cmdSysInfoPlace));
    cmdSysInfo->setFont(windowsFont(9.75));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::setVisible(bool visible)
{
    // Loads only on the change from hidden to shown, so a repeated setVisible(true) on an open
    // dialog leaves its texts and focus alone.
    if (visible && !isVisible()) {
        Form_Load();
        picIcon->setFocus();
    }
    QDialog::setVisible(visible);
}

void frmAbout::Form_Load()
{
    const QString title = QCoreApplication::applicationName();
    // Missing parts read as zero and a suffix is ignored: "1.4" shows as 1.4.0, and "1.4.2-beta"
    // as 1.4.2.
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    setWindowTitle(QStringLiteral("About ") + title);
    lblDescription->setText(QStringLiteral("Tolvane program"));
    lblDisclaimer->setText(QStringLiteral("For use on trusted networks only."));
    lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                            .arg(version.majorVersion())
                            .arg(version.minorVersion())
                            .arg(version.microVersion()));
    lblTitle->setText(title);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    QString path;
    // The path found is started as the program itself, never as a command
    // line split at blanks: "C:\Program Files\..." could start C:\Program.exe.
    try {
        // This path is started without a file test. When the lookup or the start throws, control
        // goes straight to the message below; the second key is tried only when GetKeyValue
        // returns false.
        if (GetKeyValue(Registry::HKeyLocalMachine, msinfoKey, msinfoPathValue, path)) {
            programs.start(path.toStdWString(), ProgramStart::NormalFocus);
            return;
        }
        // The file test runs only after the lookup has filled path. A value of C:\Tools is tested,
        // and then started, as C:\Tools\MSINFO32.EXE.
        if (GetKeyValue(Registry::HKeyLocalMachine, sharedToolsKey, sharedToolsValue, path)
            && files.normalFileExists((path + msinfoProgram).toStdWString())) {
            path += msinfoProgram;
            programs.start(path.toStdWString(), ProgramStart::NormalFocus);
            return;
        }
    } catch (const std::exception &) {
        // Whatever went wrong, the user hears the same.
    }
    messages.show(QStringLiteral("System Information Is Unavailable At This Time"), MessageIcon::None);
}

bool frmAbout::GetKeyValue(const Registry::Key &KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                           QString &KeyVal)
{
    // Null from the start, so that the guard below has a defined handle on every way out, the
    // throw included.
    Registry::Key key = Registry::NullKey;
    const auto closeKey = qScopeGuard([&] { registry.RegCloseKey(key); });
    const auto failure = [&KeyVal] {
        KeyVal.clear();
        return false;
    };

    // Read rights only: write rights under HKEY_LOCAL_MACHINE are refused to
    // everyone but administrators, and the tool would seem to be missing.
    if (registry.RegOpenKeyExA(KeyRoot, ansi(KeyName), 0, Registry::KeyRead, key) != Registry::Success) {
        // Whatever a failed open left in the handle is no key of ours.
        key = Registry::NullKey;
        return failure();
    }

    std::array<unsigned char, 1024> data{};
    std::uint32_t type = 0;
    std::uint32_t size = data.size();
    // size goes in as the buffer's capacity and comes back as the value's length in bytes.
    if (registry.RegQueryValueExA(key, ansi(SubKeyRef), type, data.data(), size) != Registry::Success)
        return failure();
    // Must come before size - 1 serves as an index, since the unsigned subtraction would wrap
    // round at zero.
    if (size == 0)
        throw TolvaneError(
            QStringLiteral("Invalid procedure call or argument: \"%1\" has no data.").arg(SubKeyRef));

    // A text stored with its terminating zero loses it; one without keeps
    // every byte. Cut on bytes, so that a multi-byte code page stays whole.
    size = std::min<std::uint32_t>(size, data.size());
    // At most one zero is cut: 43 3A 00 has size 3 and keeps 2 bytes, while 43 3A keeps both.
    const std::uint32_t kept = data[size - 1] == 0 ? size - 1 : size;
    switch (type) {
    case Registry::TypeSz:
        KeyVal = fromAnsi(data.data(), kept);
        break;
    case Registry::TypeDword: {
        QString hex = KeyVal;
        // The lowest byte is stored first, so the bytes are taken from last to first. With KeyVal
        // empty on entry, 10 00 00 00 keeps three bytes and gives 000010, which becomes the
        // decimal text 16; the zero byte cut above was a leading one and does not change the
        // number.
        for (std::uint32_t i = kept; i-- > 0;)
            hex += QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0')).toUpper();
        bool isNumber = false;
        const qulonglong number = hex.toULongLong(&isNumber, 16);
        // Digits that overflow 64 bits, or no digits at all, do not convert; the result is then
        // the hex text behind &h.
        KeyVal = isNumber ? QString::number(number) : QStringLiteral("&h") + hex;
        break;
    }
    default:
        // Other types are read but left as they are.
        break;
    }
    return true;
}
