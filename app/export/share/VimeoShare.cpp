#include "app/export/share/VimeoShare.h"

#include <QtCore/QTimer>

void VimeoShare::signIn(SignedIn done)
{
    QTimer::singleShot(0, [done = std::move(done)] {
        if (done) done(false);
    });
}

void VimeoShare::upload(const QString &, const QString &, const QString &, Progress, Finished finished)
{
    QTimer::singleShot(0, [finished = std::move(finished)] {
        if (finished) finished(false, {});
    });
}
