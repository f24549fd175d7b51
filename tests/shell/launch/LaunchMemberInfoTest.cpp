// The notice client's member record at launch: a signed-in member's
// profile merged with its token record (the token's values win), handed
// over once both fetches ended; none without a member.

#include "tests/member2/MemberFixture.h"

#include "app/member/OVMember.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/notices/OVNotificationCenter.h"
#include "app/shell/launch/AppDelegate.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDir>

class LaunchMemberInfo : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::UserDefaults::standard().setObject(QStringLiteral("GuideView"), 1);
        QDir(OVQuibletManager::projectsDirectory()).removeRecursively();
        m_store = std::make_unique<OVQuibletManager>();
        m_notices = std::make_unique<OVNotificationCenter>();
    }
    void TearDown() override
    {
        m_delegate.reset();
        m_store.reset();
        MemberFixture::TearDown();
    }
    void launch()
    {
        MainWindowServices services;
        services.store = m_store.get();
        services.engine = &m_engine;
        services.server = m_server.get();
        services.quit = [] {};
        m_delegate = std::make_unique<AppDelegate>(services, m_notices.get());
        m_delegate->launch({});
    }

    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<OVNotificationCenter> m_notices;
    SoundEngine m_engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::OwnThread};
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(LaunchMemberInfo, ProfileThenTokenAndTheTokenWins)
{
    const std::shared_ptr<OVMember> member = signIn(*m_server, QStringLiteral("ACCESS-7"));
    // The profile (fresh from the sign-in) holds a value the token record
    // also has: the token's wins.
    QVariantMap profile = member->memberInfo();
    profile.insert(QStringLiteral("uuid"), QStringLiteral("U-1"));
    profile.insert(QStringLiteral("access_token"), QStringLiteral("from-profile"));
    member->setMemberInfo(profile);
    launch();
    ASSERT_TRUE(waitFor([&] { return !m_notices->memberInfo().isEmpty(); }));
    // The client keeps what it reads of the record.
    EXPECT_EQ(m_notices->memberInfo().value("uuid"), "U-1");
    EXPECT_EQ(m_notices->memberInfo().value("access_token"), "ACCESS-7") << "the token record came later";

    // Each run of the block hands a fresh record over.
    member->setMemberInfo({{QStringLiteral("uuid"), QStringLiteral("U-2")}});
    m_delegate->updateMemberInfo(*m_notices);
    ASSERT_TRUE(waitFor([&] { return m_notices->memberInfo().value("uuid") == "U-2"; }));
    EXPECT_EQ(m_notices->memberInfo().value("access_token"), "ACCESS-7");
}

TEST_F(LaunchMemberInfo, WithoutAMemberNothingIsFetched)
{
    launch();
    spin(300);
    EXPECT_TRUE(m_notices->memberInfo().isEmpty());
    m_delegate->updateMemberInfo(*m_notices);
    spin(300);
    EXPECT_TRUE(requestsTo("/api/v1/member_info").isEmpty());
}
