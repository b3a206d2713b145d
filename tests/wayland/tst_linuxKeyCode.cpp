// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/wayland/linuxKeyCode.h"
#include "receiver/core/keyNames.h"

#include <QtTest>
#include <map>

// Every key that the settings file accepts can be made on Wayland, each as
// a key of its own: a key missing from the table, or two keys on one
// code, would reach the window as nothing or as the wrong key.
class tst_linuxKeyCode : public QObject
{
    Q_OBJECT

  private slots:
    void everyKeyTheSettingsTakeHasACodeOfItsOwn();
    void theModifiersHaveTheirLeftKeys_data();
    void theModifiersHaveTheirLeftKeys();
};

void tst_linuxKeyCode::everyKeyTheSettingsTakeHasACodeOfItsOwn()
{
    QStringList names;
    for (const QString &named : keyNameList().split(QStringLiteral(", "))) {
        if (named.contains(QLatin1String(" to "))) {
            // "A to Z", "0 to 9", "F1 to F24"
            const QStringList ends = named.split(QStringLiteral(" to "));
            if (ends.first().size() == 1) {
                for (char c = ends.first().at(0).toLatin1(); c <= ends.last().at(0).toLatin1(); ++c)
                    names << QString(QLatin1Char(c));
            } else {
                for (int f = 1; f <= 24; ++f)
                    names << QStringLiteral("F%1").arg(f);
            }
        } else {
            names << named;
        }
    }
    QVERIFY(names.size() > 60);
    // Names may be other names of one key (PgDown, Page Down).
    std::map<unsigned, std::pair<Key, QString>> taken;
    for (const QString &name : names) {
        const std::optional<KeyStroke> stroke = parseKeyStroke(name);
        QVERIFY2(stroke, qPrintable(name));
        const unsigned code = linuxKeyCode(stroke->key);
        QVERIFY2(code != 0, qPrintable(name + QStringLiteral(" has no Linux key code")));
        const auto [place, fresh] = taken.emplace(code, std::make_pair(stroke->key, name));
        QVERIFY2(fresh || place->second.first == stroke->key,
                 qPrintable(name + QStringLiteral(" has the code of ") + place->second.second));
    }
}

void tst_linuxKeyCode::theModifiersHaveTheirLeftKeys_data()
{
    QTest::addColumn<unsigned>("modifier");
    QTest::addColumn<unsigned>("code");
    // linux/input-event-codes.h
    QTest::newRow("Shift") << KeyModifier::Shift << 42u;
    QTest::newRow("Ctrl") << KeyModifier::Control << 29u;
    QTest::newRow("Alt") << KeyModifier::Alt << 56u;
    QTest::newRow("Meta") << KeyModifier::Meta << 125u;
}

void tst_linuxKeyCode::theModifiersHaveTheirLeftKeys()
{
    QFETCH(unsigned, modifier);
    QFETCH(unsigned, code);
    QCOMPARE(linuxModifierCode(modifier), code);
}

QTEST_GUILESS_MAIN(tst_linuxKeyCode)
#include "tst_linuxKeyCode.moc"
