#include "app/export/share/YouKuShare.h"

#include <QtCore/QTimer>

void YouKuShare::signIn(SignedIn done)
{
    QTimer::singleShot(0, [done = std::move(done)] {
        if (done) done(false);
    });
}

void YouKuShare::upload(const QString &, const QString &, const QString &, Progress, Finished finished)
{
    QTimer::singleShot(0, [finished = std::move(finished)] {
        if (finished) finished(false, {});
    });
}
