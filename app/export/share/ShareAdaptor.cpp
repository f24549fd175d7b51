#include "app/export/share/ShareAdaptor.h"

const QString ShareAdaptor::kLinkKey = QStringLiteral("link");

void ShareAdaptor::signIn(SignedIn done)
{
    if (done) done(true);
}
