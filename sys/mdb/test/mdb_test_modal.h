// Acting on a modal dialog from inside its own loop: `act` runs on the
// dialog once it is the application's active modal widget (polled, so that
// it never runs before the dialog is shown). A dialog that never opens is
// reported by the caller's own checks; the poll gives up after some seconds.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

inline void mdb_when_modal(std::function<void(QDialog*)> act, int tries = 500) {
    auto timer = std::make_shared<QTimer>();
    auto left = std::make_shared<int>(tries);
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [timer, left, act = std::move(act)]() mutable {
        auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr && --*left > 0) return;
        timer->stop();
        if (dialog != nullptr) act(dialog);
        // Let the timer go once this call is over.
        QTimer::singleShot(0, [timer] {});
        timer.reset();
    });
    timer->start();
}
