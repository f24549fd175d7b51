#pragma once
// Where the member client finds its services and who it says it is: user
// defaults, read on the main thread (current()) and then carried as a value.
// Every value is empty by default except the bucket name ("quibletvideo"),
// the Facebook permissions ("email,public_profile") and the cloud platform
// ("Mac", which the member service files the cloud items under). A host value is a
// base URL ("https://members.example"); one without a scheme means https.

#include <QtCore/QString>

struct MemberSettings {
    QString memberHost;          // "MemberServiceHost"
    QString dataCenterHost;      // "DataCenterHost"
    QString clientID;            // "MemberClientID"
    QString clientSecret;        // "MemberClientSecret"
    QString facebookID;          // "FacebookAppID"
    QString appID;               // "MemberAppID"
    QString bucketName;          // "MemberBucketName"
    QString keychainKey;         // "memberKeychainKey": the RC4 key of the keychain records
    QString bundleIdentifier;    // "bundleIdentifier"
    QString facebookPermissions; // "FacebookPermissions", comma-separated
    QString facebookAuthorizeURL; // "FacebookAuthorizeURL": the sign-in page
    QString facebookGraphURL;    // "FacebookGraphURL": token exchange and "me"
    QString signUpHost;          // "SignUpServiceHost": the sign-up form's service (WebRequest)
    QString converterHost;       // "ConverterServiceHost": the file converter
    QString cloudPlatform;       // "CloudPlatformName": the platform the cloud items are filed under

    static MemberSettings current();

    // The base URL of a host setting with the path appended; empty when the
    // host is empty (no request is made then).
    static QString urlOn(const QString &host, const QString &path);
};
