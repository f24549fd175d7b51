/*
 * Turns the callbacks of a Facebook web sign-in into one-shot answers to a token or an e-mail
 * request. A fetch stores its completion and then asks the component for a token; the outcome
 * comes back through the delegate methods, which continue on the main thread. A success serves
 * both waiting completions: the token one directly, the e-mail one after a further "me" request.
 * Failure or cancel ends both.
 */
#include "app/member/OVFacebook.h"

#include "app/member/LoopbackFacebookSignIn.h"
#include "app/member/MemberSettings.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NullFilter.h"

#include <QtCore/QJsonDocument>

const QString OVFacebook::kLoginErrorDomain = QStringLiteral("Facebook Login Error!");
const QString OVFacebook::kCancelErrorDomain = QStringLiteral("Facebook Login Cancel!");

namespace {

// Takes a one-shot completion out of its slot.
OVFacebook::Block take(OVFacebook::Block &slot)
{
    // A moved-from std::function has an unspecified state, so the slot is cleared by hand.
    // Emptying it before the call lets a completion store a new one in the same slot.
    OVFacebook::Block block = std::move(slot);
    slot = nullptr;
    return block;
}

} // namespace

OVFacebook &OVFacebook::facebookWithID(const QString &facebookID)
{
    static OVFacebook *shared = [&facebookID] {
        const MemberSettings settings = MemberSettings::current();
        return new OVFacebook(std::make_unique<LoopbackFacebookSignIn>(facebookID, settings.facebookAuthorizeURL,
                                                                       settings.facebookGraphURL));
    }();
    return *shared;
}

OVFacebook::OVFacebook(std::unique_ptr<FacebookWebSignIn> component, QStringList permissions, QObject *parent)
    : QObject(parent), m_component(std::move(component)), m_permissions(std::move(permissions))
{
    if (m_permissions.isEmpty())
        m_permissions = MemberSettings::current().facebookPermissions.split(QLatin1Char(','), Qt::SkipEmptyParts);
    m_component->setDelegate(this);
}

// The component is still alive here; without this it could call a delegate whose members are
// already going.
OVFacebook::~OVFacebook() { m_component->setDelegate(nullptr); }

void OVFacebook::fetchAccessTokenWithBlock(Block block)
{
    m_accessTokenBlock = std::move(block);
    m_component->dropToken();
    m_component->requestAccessToken(m_permissions);
}

void OVFacebook::fetchEmailWithBlock(Block block)
{
    m_emailBlock = std::move(block);
    m_component->requestAccessToken(m_permissions);
}

void OVFacebook::clearToken()
{
    m_accessToken.clear();
    m_userInfo.clear();
    m_component->dropToken();
}

void OVFacebook::facebookLoginDidSuccess(FacebookWebSignIn &component)
{
    m_accessToken = component.accessToken();
    platform::dispatchMain(this, [this] {
        // The token completion runs first, so an e-mail request it makes is seen by the next test.
        if (Block block = take(m_accessTokenBlock)) block(*this, m_accessToken, {});
        if (m_emailBlock) m_component->graphRequest(QStringLiteral("me"));
    });
}

void OVFacebook::facebookLoginDidFail(FacebookWebSignIn &)
{
    platform::dispatchMain(this, [this] { failAll(platform::Error{kLoginErrorDomain, kLoginErrorCode, {}}); });
}

void OVFacebook::facebookCancel(FacebookWebSignIn &)
{
    platform::dispatchMain(this, [this] { failAll(platform::Error{kCancelErrorDomain, kCancelErrorCode, {}}); });
}

void OVFacebook::facebookRequestDidFinish(FacebookWebSignIn &, const QString &path, const QString &result,
                                          const platform::Error &error)
{
    platform::dispatchMain(this, [this, path, result, error] {
        if (path != QLatin1String("me")) return;
        Block block = take(m_emailBlock);
        if (!error.isNull()) {
            if (block) block(*this, {}, error);
            return;
        }
        m_userInfo = platform::NullFilter::filterNullObject(QJsonDocument::fromJson(result.toUtf8()).toVariant()).toMap();
        // A reply without "email" ends with an empty value and no error, so a completion has to
        // test the value too.
        if (block) block(*this, m_userInfo.value(QStringLiteral("email")).toString(), {});
    });
}

void OVFacebook::failAll(const platform::Error &error)
{
    // Both slots are emptied before either completion runs; a request started from inside one is
    // then not failed with the old error.
    Block tokenBlock = take(m_accessTokenBlock);
    Block emailBlock = take(m_emailBlock);
    if (tokenBlock) tokenBlock(*this, {}, error);
    if (emailBlock) emailBlock(*this, {}, error);
}
