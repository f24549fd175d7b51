/*
 * Gives adaptors their defaults: a sign-in that succeeds inside the call, and a fresh listener
 * made with the adaptor's current opener and wait.
 */
#include "app/export/share/ShareAdaptor.h"

const QString ShareAdaptor::kLinkKey = QStringLiteral("link");

void ShareAdaptor::signIn(SignedIn done)
{
    if (done) done(true);
}

std::unique_ptr<platform::net::LoopbackRedirect> ShareAdaptor::makeRedirect() const
{
    return std::make_unique<platform::net::LoopbackRedirect>(m_opener, m_signInWaitMs);
}
