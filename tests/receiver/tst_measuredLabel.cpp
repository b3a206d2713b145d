// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/MeasuredLabel.h"

#include <QApplication>
#include <QtTest>
#include <functional>

// A label that remembers its measurements answers as a plain label does,
// after whatever change of what they depend on.
class tst_measuredLabel : public QObject
{
    Q_OBJECT

  private slots:
    void answersAsAPlainLabelAfterEachChange_data();
    void answersAsAPlainLabelAfterEachChange();
};

using Change = std::function<void(QLabel &)>;
// Test tables hand their values on through Qt's meta types, so the std::function behind Change is
// declared as one for addColumn() and QFETCH().
Q_DECLARE_METATYPE(Change)

void tst_measuredLabel::answersAsAPlainLabelAfterEachChange_data()
{
    QTest::addColumn<Change>("change");

    // The control row: with nothing changed, the second round of questions repeats the first and
    // must get the same answers.
    QTest::newRow("nothing") << Change([](QLabel &) {});
    QTest::newRow("a longer text") << Change([](QLabel &label) {
        label.setText(label.text() + QStringLiteral(" and a good many more words to wrap"));
    });
    QTest::newRow("a larger font") << Change([](QLabel &label) {
        QFont font = label.font();
        font.setPointSizeF(font.pointSizeF() * 2);
        label.setFont(font);
    });
    QTest::newRow("bold") << Change([](QLabel &label) {
        QFont font = label.font();
        font.setBold(true);
        label.setFont(font);
    });
    QTest::newRow("no wrapping") << Change([](QLabel &label) { label.setWordWrap(false); });
    QTest::newRow("a margin") << Change([](QLabel &label) { label.setMargin(9); });
    QTest::newRow("an indent") << Change([](QLabel &label) { label.setIndent(17); });
    // Four different sides, so that a swapped or missing one shows: 3 + 7 = 10 pixels across, 5 +
    // 11 = 16 down.
    QTest::newRow("contents margins") << Change([](QLabel &label) { label.setContentsMargins(3, 5, 7, 11); });
    QTest::newRow("a frame") << Change(
        [](QLabel &label) { label.setFrameStyle(QFrame::Box | QFrame::Raised); });
    QTest::newRow("centred") << Change([](QLabel &label) { label.setAlignment(Qt::AlignCenter); });
    QTest::newRow("rich text") << Change([](QLabel &label) {
        label.setTextFormat(Qt::RichText);
        label.setText(QStringLiteral("<b>Steered</b> by <i>127.0.0.2</i> since 10:04, and more"));
    });
    QTest::newRow("selectable") << Change(
        [](QLabel &label) { label.setTextInteractionFlags(Qt::TextSelectableByMouse); });
    QTest::newRow("right to left") << Change(
        [](QLabel &label) { label.setLayoutDirection(Qt::RightToLeft); });
    QTest::newRow("a style sheet") << Change([](QLabel &label) {
        label.setStyleSheet(QStringLiteral("QLabel { font-size: 31px; padding: 6px }"));
    });
}

// The plain label is the yardstick: no expected size is written down, since sizes vary with the
// fonts and style of the machine.
void tst_measuredLabel::answersAsAPlainLabelAfterEachChange()
{
    QFETCH(Change, change);
    const QString text = QStringLiteral("Type this into Tolvane on the remote computer, then press Connect");
    // Declared before the labels so that it goes after them: a parent destroyed first would delete
    // its children, which stand on the stack here.
    QWidget window;
    QLabel plain(text, &window);
    MeasuredLabel measured(text, &window);
    // Several widths in turn, so that a height remembered for one cannot pass as the answer for
    // another.
    const QList<int> widths{40, 120, 300, 800};
    for (QLabel *label : {&plain, static_cast<QLabel *>(&measured)})
        label->setWordWrap(true);
    // Measured once before the change, as the layouts do.
    for (int width : widths)
        QCOMPARE(measured.heightForWidth(width), plain.heightForWidth(width));
    QCOMPARE(measured.sizeHint(), plain.sizeHint());
    QCOMPARE(measured.minimumSizeHint(), plain.minimumSizeHint());

    // A Change takes a QLabel &, and setters such as setText() are not virtual: QLabel's own run
    // on both labels, and the measured one has to learn of the change in another way.
    change(plain);
    change(measured);
    QCOMPARE(measured.sizeHint(), plain.sizeHint());
    QCOMPARE(measured.minimumSizeHint(), plain.minimumSizeHint());
    for (int width : widths)
        QCOMPARE(measured.heightForWidth(width), plain.heightForWidth(width));
}

int main(int argc, char *argv[])
{
    // Must come before the QApplication, which picks its platform while it is constructed.
    // Offscreen needs no display; a platform already named in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_measuredLabel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_measuredLabel.moc"
