#include "app/export/share/FacebookShare.h"

#include <QtCore/QTimer>

void FacebookShare::signIn(SignedIn done)
{
    QTimer::singleShot(0, [done = std::move(done)] {
        if (done) done(false);
    });
}

void FacebookShare::upload(const QString &, const QString &, const QString &, Progress, Finished finished)
{
    QTimer::singleShot(0, [finished = std::move(finished)] {
        if (finished) finished(false, {});
    });
}
