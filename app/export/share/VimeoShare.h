#pragma once
// The Vimeo share adaptor. Until the site's sign-in and upload are in
// place it answers as an adaptor whose site is not configured: the sign-in
// is refused and an upload finishes with false, each at the next turn of
// the main loop. Main thread.

#include "app/export/share/ShareAdaptor.h"

class VimeoShare : public ShareAdaptor {
public:
    void signIn(SignedIn done) override;
    void upload(const QString &path, const QString &title, const QString &description, Progress progress,
                Finished finished) override;
};
