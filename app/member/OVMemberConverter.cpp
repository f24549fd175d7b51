// The file-converter calls of a member.

#include "app/member/OVMember.h"

#include "app/member/ActivityControl.h"
#include "app/member/ConverterCalls.h"
#include "app/member/URLEncoding.h"

namespace {

// The job's "id", encoded for the query; left out when missing.
QVariantMap jobParams(const QString &jobID)
{
    // A null ID gives an empty map, so no "id" entry reaches the call. The test is isNull, not
    // isEmpty: an empty but non-null ID still produces an entry with an empty value to encode.
    if (jobID.isNull()) return {};
    return {{QStringLiteral("id"), urlEncoding(jobID)}};
}

} // namespace

void OVMember::fetchSupportTypeWithInfo(const QVariantMap &info, Handler handler)
{
    MemberCall::run(shared_from_this(), ConverterCalls::supportTypes(), info, std::move(handler));
}

void OVMember::commitConvertFileUploadRequestWithInfo(const QVariantMap &info, Handler handler)
{
    MemberCall::run(shared_from_this(), ConverterCalls::createMission(), info, std::move(handler));
}

void OVMember::convertFileWithInfo(const QVariantMap &info, Handler handler)
{
    MemberCall::run(shared_from_this(), ConverterCalls::convert(), info, std::move(handler));
}

void OVMember::fetchConvertedFileStatus(const QString &jobID, Handler handler)
{
    MemberCall::run(shared_from_this(), ConverterCalls::status(), jobParams(jobID), std::move(handler));
}

void OVMember::fetchConvertListWithComplention(Handler handler)
{
    // Listing takes no parameters, so the handler is the sole thing the caller supplies.
    MemberCall::run(shared_from_this(), ConverterCalls::list(), {}, std::move(handler));
}

void OVMember::deleteConvertFile(const QString &jobID, Handler handler)
{
    MemberCall::run(shared_from_this(), ConverterCalls::remove(), jobParams(jobID), std::move(handler));
}

bool OVMember::invalidOfflineConvertList()
{
    // Withdraws the freshness mark of this member's convert list in the shared control.
    // freshnessKey turns the list's constant into the key that is used there; nothing is requested
    // from the service here.
    ActivityControl::defaultActivityControl().invalidOfflineDataForKey(freshnessKey(ConverterCalls::kConvertListKey));
    // The result is a constant and says nothing about whether a mark existed.
    return true;
}
