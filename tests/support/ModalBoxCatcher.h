#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QTimer>
#include <functional>

// Watches for real message boxes, records what they show and presses their
// OK button, as a person reading them would.
class ModalBoxCatcher
{
  public:
    struct Seen
    {
        QString text;
        QMessageBox::Icon icon;
        QString title;
        bool modal;
    };

    ModalBoxCatcher()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { catchOpenBox(); });
        timer.start();
    }

    QList<Seen> seen;
    // Runs while a box is open, before it is dismissed.
    std::function<void()> whileOpen;

  private:
    void catchOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.append({box->text(), box->icon(), box->windowTitle(), box->isModal()});
        if (whileOpen)
            whileOpen();
        box->button(QMessageBox::Ok)->click();
    }

    QTimer timer;
};
